#include "platform/controls/MapTiles.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Platform.h"
#include "platform/services/Worker.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QUrl>
#include <algorithm>
#include <list>
#include <unordered_map>

namespace platform::maptiles {

namespace {
// A failed tile is asked for again only after this long, so an offline map does not send
// the same requests at every pan.
constexpr qint64 kRetryAfterMs = 30000;
// Tiles older than this are shown but fetched again.
constexpr qint64 kMaxAgeSeconds = 7 * 24 * 3600;
constexpr int kPruneEveryWrites = 50;
constexpr int kRequestTimeoutMs = 30000;
// A tile is 256 pixels square, 512 on a dense screen. Larger answers are refused before they
// are kept or decoded: a small compressed picture can decode to hundreds of megabytes, and
// the memory set and the disk cache hold many tiles.
constexpr int kMaxTileSide = 512;
constexpr qint64 kMaxTileBytes = 2LL * 1024 * 1024;

// Runs on a worker. The image comes back in the format the screen draws fastest.
QImage decodeTile(const QByteArray& data) {
    if (data.size() > kMaxTileBytes)
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxTileSide || size.height() > kMaxTileSide)
        return {};
    QImage img = reader.read();
    if (!img.isNull())
        img.convertTo(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return img;
}

// What a worker hands back for one tile.
struct Decoded {
    QImage image;
    bool written = false; // a new file in the disk cache
};
} // namespace

QString tileUrl(const QString& urlTemplate, const TileKey& key) {
    QString u = urlTemplate;
    u.replace("{z}", QString::number(key.z));
    u.replace("{x}", QString::number(key.x));
    u.replace("{y}", QString::number(key.y));
    return u;
}

void pruneCache(const QString& dir, qint64 maxBytes) {
    QFileInfoList files = QDir(dir).entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo& f : files)
        total += f.size();
    for (const QFileInfo& f : files) {
        if (total <= maxBytes)
            break;
        // Another map's pruning may have taken it first: gone counts as removed.
        if (QFile::remove(f.absoluteFilePath()) || !QFileInfo::exists(f.absoluteFilePath()))
            total -= f.size();
    }
}

struct TileStore::Private {
    Options o;
    std::function<void(const TileKey&)> onArrived;
    std::unordered_map<TileKey, QImage, TileKeyHash> memory;
    std::list<TileKey> recency; // most recently wanted first
    QList<TileKey> wanted;      // the last list given to want()
    QList<TileKey> queue;       // waiting for a request slot, most wanted first
    std::unordered_map<TileKey, Handle, TileKeyHash> fetching;
    struct Decoding {
        Handle job;
        bool fromDisk = false;
    };
    std::unordered_map<TileKey, Decoding, TileKeyHash> decoding;
    std::unordered_map<TileKey, qint64, TileKeyHash> failedAt; // clock time of the last failure
    int writesSincePrune = 0;
    Handle pruning;

    void pump();
    void enqueue(const TileKey& key);
    void finished(const TileKey& key, const Http::Response& r);
    void loadFromDisk(const TileKey& key, const QString& file);
    void decoded(const TileKey& key, Decoded result, bool fromDisk);
    void prune();
    void remember(const TileKey& key, QImage image);
    QString cacheFile(const TileKey& key) const;
};

TileStore::TileStore(Options options, std::function<void(const TileKey&)> onArrived) : d(new Private) {
    d->o = std::move(options);
    d->onArrived = std::move(onArrived);
    d->prune();
}

TileStore::~TileStore() {
    cancelAll();
}

void TileStore::cancelAll() {
    d->queue.clear();
    // Each handle's destruction aborts its request or drops its worker's result.
    d->fetching.clear();
    d->decoding.clear();
}

int TileStore::fetchesInFlight() const {
    return int(d->fetching.size() + d->decoding.size());
}

const QImage* TileStore::image(const TileKey& key) const {
    auto it = d->memory.find(key);
    return it == d->memory.end() ? nullptr : &it->second;
}

void TileStore::want(const QList<TileKey>& keys) {
    d->wanted = keys;
    // Drop what is no longer wanted; answers already on a worker still go into the cache.
    std::erase_if(d->fetching, [&](const auto& f) { return !keys.contains(f.first); });
    std::erase_if(d->decoding, [&](const auto& f) { return f.second.fromDisk && !keys.contains(f.first); });
    d->queue.clear();
    const qint64 now = clock().now();
    for (const TileKey& k : keys) {
        if (d->memory.count(k)) {
            d->recency.remove(k);
            d->recency.push_front(k);
            continue;
        }
        if (d->fetching.count(k) || d->decoding.count(k))
            continue;
        if (auto f = d->failedAt.find(k); f != d->failedAt.end() && now - f->second < kRetryAfterMs)
            continue;
        const QString file = d->cacheFile(k);
        const QFileInfo info(file);
        if (!file.isEmpty() && info.exists()) {
            d->loadFromDisk(k, file);
            // An old tile shows until a fresh one comes.
            if (info.lastModified().secsTo(QDateTime::currentDateTime()) < kMaxAgeSeconds)
                continue;
        }
        d->queue << k;
    }
    d->pump();
}

QString TileStore::Private::cacheFile(const TileKey& key) const {
    if (o.cacheDir.isEmpty())
        return {};
    // Named by the whole address, so tiles of different sources never mix.
    const QByteArray h =
        QCryptographicHash::hash(tileUrl(o.urlTemplate, key).toUtf8(), QCryptographicHash::Sha1).toHex();
    return o.cacheDir + "/" + QString::fromLatin1(h) + ".tile";
}

void TileStore::Private::remember(const TileKey& key, QImage image) {
    memory[key] = std::move(image);
    recency.remove(key);
    recency.push_front(key);
    while (int(memory.size()) > o.memoryTiles && !recency.empty()) {
        memory.erase(recency.back());
        recency.pop_back();
    }
}

void TileStore::Private::loadFromDisk(const TileKey& key, const QString& file) {
    decoding[key] = {runInBackground<Decoded>(
                         "map tile",
                         [file](const StopToken&) {
                             QFile f(file);
                             Decoded r;
                             if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxTileBytes)
                                 r.image = decodeTile(f.readAll());
                             f.close();
                             // An unreadable file would fail at every look: it goes.
                             if (r.image.isNull())
                                 QFile::remove(file);
                             return r;
                         },
                         [this, key](Decoded r) { decoded(key, std::move(r), true); }),
                     true};
}

void TileStore::Private::enqueue(const TileKey& key) {
    const qsizetype rank = wanted.indexOf(key);
    if (rank < 0 || queue.contains(key) || fetching.count(key))
        return;
    // Kept in the order of the wanted list: nearest the centre first.
    auto at = std::find_if(queue.begin(), queue.end(), [&](const TileKey& k) { return wanted.indexOf(k) > rank; });
    queue.insert(at, key);
}

void TileStore::Private::pump() {
    while (int(fetching.size()) < o.maxParallel && !queue.isEmpty()) {
        const TileKey key = queue.takeFirst();
        Http::Request r;
        r.url = QUrl(tileUrl(o.urlTemplate, key));
        r.headers["User-Agent"] = o.userAgent;
        r.timeoutMs = kRequestTimeoutMs;
        r.maxBytes = kMaxTileBytes;
        // The handle lives in fetching, owned by this store: its destruction aborts the
        // request, so the callback never sees a removed store.
        fetching[key] = http().request(r, [this, key](const Http::Response& resp) { finished(key, resp); });
    }
}

void TileStore::Private::finished(const TileKey& tile, const Http::Response& r) {
    const TileKey key = tile; // the callback that holds tile goes with its handle
    fetching.erase(key);      // destroys the handle of the request that is calling us: allowed
    if (r.isError || r.status != 200) {
        failedAt[key] = clock().now();
    } else {
        // Decoded and written to the cache on a worker; a store gone by then gets nothing,
        // and a job whose store went writes nothing.
        const QString file = cacheFile(key);
        const QByteArray body = r.body;
        decoding[key] = {runInBackground<Decoded>(
                             "map tile",
                             [body, file](const StopToken& stop) {
                                 Decoded out;
                                 out.image = decodeTile(body);
                                 if (out.image.isNull() || file.isEmpty() || stop.stopRequested())
                                     return out;
                                 QDir().mkpath(QFileInfo(file).path());
                                 QSaveFile f(file);
                                 // Unflushed bytes would be committed as a short tile: flush first.
                                 out.written = f.open(QIODevice::WriteOnly) && f.write(body) == body.size() &&
                                               f.flush() && f.commit();
                                 return out;
                             },
                             [this, key](Decoded d) { decoded(key, std::move(d), false); }),
                         false};
    }
    pump();
}

void TileStore::Private::decoded(const TileKey& tile, Decoded result, bool fromDisk) {
    const TileKey key = tile;
    decoding.erase(key); // the job's handle; its result is already ours
    if (result.image.isNull()) {
        if (fromDisk)
            enqueue(key); // the file was unusable: the network, if it is still wanted
        else
            failedAt[key] = clock().now();
        pump();
        return;
    }
    if (!fromDisk)
        failedAt.erase(key);
    if (result.written && ++writesSincePrune >= kPruneEveryWrites) {
        writesSincePrune = 0;
        prune();
    }
    remember(key, std::move(result.image));
    if (onArrived)
        onArrived(key);
}

void TileStore::Private::prune() {
    if (o.cacheDir.isEmpty() || pruning.isActive())
        return;
    pruning = runInBackground<bool>(
        "map tile cache",
        [dir = o.cacheDir, max = o.maxCacheBytes](const StopToken&) {
            QDir().mkpath(dir);
            pruneCache(dir, max);
            return true;
        },
        [](bool) {});
}

} // namespace platform::maptiles
