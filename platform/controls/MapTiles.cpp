#include "platform/controls/MapTiles.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Platform.h"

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

QImage decodeTile(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxTileSide || size.height() > kMaxTileSide)
        return {};
    return reader.read();
}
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
        if (QFile::remove(f.absoluteFilePath()))
            total -= f.size();
    }
}

struct TileStore::Private {
    Options o;
    std::function<void()> onArrived;
    std::unordered_map<TileKey, QImage, TileKeyHash> memory;
    std::list<TileKey> recency; // most recently wanted first
    QList<TileKey> queue;
    std::unordered_map<TileKey, Handle, TileKeyHash> inFlight;
    std::unordered_map<TileKey, qint64, TileKeyHash> failedAt; // clock time of the last failure
    int writesSincePrune = 0;

    void pump();
    void finished(const TileKey& key, const Http::Response& r);
    bool loadFromDisk(const TileKey& key);
    void remember(const TileKey& key, QImage image);
    QString cacheFile(const TileKey& key) const;
};

TileStore::TileStore(Options options, std::function<void()> onArrived) : d(new Private) {
    d->o = std::move(options);
    d->onArrived = std::move(onArrived);
    if (!d->o.cacheDir.isEmpty()) {
        QDir().mkpath(d->o.cacheDir);
        pruneCache(d->o.cacheDir, d->o.maxCacheBytes);
    }
}

TileStore::~TileStore() {
    cancelAll();
}

void TileStore::cancelAll() {
    d->queue.clear();
    d->inFlight.clear(); // each handle's destructor aborts its request
}

int TileStore::fetchesInFlight() const {
    return int(d->inFlight.size());
}

const QImage* TileStore::image(const TileKey& key) const {
    auto it = d->memory.find(key);
    return it == d->memory.end() ? nullptr : &it->second;
}

void TileStore::want(const QList<TileKey>& keys) {
    auto& inFlight = d->inFlight;
    // Drop what is no longer wanted.
    for (auto it = inFlight.begin(); it != inFlight.end();) {
        if (!keys.contains(it->first))
            it = inFlight.erase(it);
        else
            ++it;
    }
    d->queue.clear();
    const qint64 now = clock().now();
    for (const TileKey& k : keys) {
        if (d->memory.count(k)) {
            d->recency.remove(k);
            d->recency.push_front(k);
            continue;
        }
        if (inFlight.count(k))
            continue;
        if (auto f = d->failedAt.find(k); f != d->failedAt.end() && now - f->second < kRetryAfterMs)
            continue;
        if (d->loadFromDisk(k))
            continue;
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

bool TileStore::Private::loadFromDisk(const TileKey& key) {
    const QString file = cacheFile(key);
    if (file.isEmpty() || !QFileInfo::exists(file))
        return false;
    QImage img(file);
    if (img.isNull()) {
        QFile::remove(file);
        return false;
    }
    remember(key, std::move(img));
    const QDateTime written = QFileInfo(file).lastModified();
    return written.secsTo(QDateTime::currentDateTime()) < kMaxAgeSeconds;
}

void TileStore::Private::pump() {
    while (int(inFlight.size()) < o.maxParallel && !queue.isEmpty()) {
        const TileKey key = queue.takeFirst();
        Http::Request r;
        r.url = QUrl(tileUrl(o.urlTemplate, key));
        r.headers["User-Agent"] = o.userAgent;
        r.timeoutMs = kRequestTimeoutMs;
        r.maxBytes = kMaxTileBytes;
        // The handle lives in inFlight, owned by this store: its destruction aborts the
        // request, so the callback never sees a removed store.
        inFlight[key] = http().request(r, [this, key](const Http::Response& resp) { finished(key, resp); });
    }
}

void TileStore::Private::finished(const TileKey& key, const Http::Response& r) {
    QImage img;
    if (!r.isError && r.status == 200)
        img = decodeTile(r.body);
    const bool arrived = !img.isNull();
    if (!arrived) {
        failedAt[key] = clock().now();
    } else {
        failedAt.erase(key);
        if (const QString file = cacheFile(key); !file.isEmpty()) {
            QSaveFile f(file);
            // Unflushed bytes would be committed as a short tile: flush first.
            if (f.open(QIODevice::WriteOnly) && f.write(r.body) == r.body.size() && f.flush())
                f.commit();
            if (++writesSincePrune >= kPruneEveryWrites) {
                writesSincePrune = 0;
                pruneCache(o.cacheDir, o.maxCacheBytes);
            }
        }
        remember(key, std::move(img));
    }
    inFlight.erase(key); // destroys the handle of the request that is calling us: allowed
    pump();
    if (arrived && onArrived)
        onArrived();
}

} // namespace platform::maptiles
