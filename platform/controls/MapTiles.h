#pragma once
// Raster map tiles for the map view: a memory set of decoded tiles in front of a disk
// cache in front of the network, with a limit on parallel fetches. Decoding, cache writes
// and pruning run on workers (platform/Worker.h); the UI thread only takes finished images.
#include "platform/services/Http.h"
#include "platform/runtime/Handle.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QImage;

namespace platform::maptiles {

struct TileKey {
    int z = 0, x = 0, y = 0;
    bool operator==(const TileKey&) const = default;
};

struct TileKeyHash {
    size_t operator()(const TileKey& k) const noexcept {
        return (size_t(k.z) * 0x9E3779B97F4A7C15ULL) ^ (size_t(k.x) << 21) ^ size_t(k.y);
    }
};

// The template with {z}, {x} and {y} replaced.
QString tileUrl(const QString& urlTemplate, const TileKey& key);

// Deletes the oldest files of dir until the rest take at most maxBytes.
void pruneCache(const QString& dir, qint64 maxBytes);

class TileStore {
public:
    struct Options {
        QString urlTemplate;
        QString userAgent;
        QString cacheDir;
        int maxParallel = 4;
        qint64 maxCacheBytes = 64LL * 1024 * 1024;
        int memoryTiles = 64;
    };
    // onArrived: a tile came into memory (from the disk cache or the network), on the UI
    // thread; never after the store is gone.
    TileStore(Options options, std::function<void(const TileKey&)> onArrived);
    ~TileStore();
    TileStore(const TileStore&) = delete;
    TileStore& operator=(const TileStore&) = delete;

    // The tiles the view needs now, most wanted first: cached ones are read on a worker, the
    // others fetched; fetches, cache reads and queued tiles not in the list are dropped.
    void want(const QList<TileKey>& keys);
    void cancelAll();
    // A decoded tile in memory, or null.
    const QImage* image(const TileKey& key) const;

    // Tiles on their way: requests on the wire and answers or files being decoded.
    int fetchesInFlight() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform::maptiles
