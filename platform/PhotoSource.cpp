#include "platform/PhotoSource.h"
#include "platform/PhotoSource_qt.h"

#include <QDir>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryFile>

namespace platform {

namespace {

// Enough for a decoded photo at the largest size we keep, with room for the reader's own buffers.
constexpr int kAllocationLimitMb = 1024;

const char* const kUnreadable = "This photo could not be opened.";
const char* const kTooLarge = "This photo is too large to open.";

QSize boundedSize(const QSize& s, int maxEdge = PhotoSource::kMaxPhotoEdge) {
    const int edge = std::max(s.width(), s.height());
    if (edge <= maxEdge)
        return s;
    const double f = double(maxEdge) / edge;
    return QSize(std::max(1, qRound(s.width() * f)), std::max(1, qRound(s.height() * f)));
}

PhotoResult failed(const QString& why) {
    PhotoResult r;
    r.status = PhotoResult::Failed;
    r.error = why;
    return r;
}

} // namespace

QImage readPhoto(const QString& sourcePath, int maxEdge, QString* error) {
    QImageReader reader(sourcePath);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kAllocationLimitMb);
    const QSize stored = reader.size();
    if (!stored.isValid()) {
        *error = kUnreadable;
        return {};
    }
    if (qint64(stored.width()) * stored.height() > PhotoSource::kMaxSourcePixels) {
        *error = kTooLarge;
        return {};
    }
    // The stored size, before rotation: scaling keeps the proportions, so the long edge is
    // bounded either way.
    if (boundedSize(stored, maxEdge) != stored)
        reader.setScaledSize(boundedSize(stored, maxEdge));
    QImage image = reader.read();
    if (image.isNull())
        *error = kUnreadable;
    return image;
}

PhotoResult preparePhotoFile(const QString& sourcePath, const QString& tempDir) {
    QString error;
    QImage image = readPhoto(sourcePath, PhotoSource::kMaxPhotoEdge, &error);
    if (image.isNull())
        return failed(error);
    return preparePhotoImage(std::move(image), tempDir);
}

PhotoResult preparePhotoImage(QImage image, const QString& tempDir) {
    if (image.isNull())
        return failed(kUnreadable);
    const QSize target = boundedSize(image.size());
    if (target != image.size())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // One photo at a time lives here: the previous one was shown already.
    QDir dir(tempDir);
    for (const QString& old : dir.entryList({"sourcePhoto-*"}, QDir::Files))
        dir.remove(old);
    const bool alpha = image.hasAlphaChannel();
    // A new name for every photo: the display's image cache is keyed by path.
    QTemporaryFile name(dir.filePath(alpha ? "sourcePhoto-XXXXXX.png" : "sourcePhoto-XXXXXX.jpg"));
    name.setAutoRemove(false);
    if (!name.open())
        return failed(kUnreadable);
    const QString path = name.fileName();
    name.close();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return failed(kUnreadable);
    QImageWriter writer(&out, alpha ? "png" : "jpeg");
    writer.setQuality(92);
    if (!writer.write(image) || !out.commit()) {
        QFile::remove(path);
        return failed(kUnreadable);
    }
    PhotoResult r;
    r.status = PhotoResult::Completed;
    r.file = path;
    return r;
}

} // namespace platform
