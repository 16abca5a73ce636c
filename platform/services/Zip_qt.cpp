/*
 * Unpacks a zip archive in two passes: the first checks the name, type and declared size of each
 * entry, the second writes them. extractNow() does the work on the calling thread; extract() runs
 * it through QtConcurrent and brings the Result back through a QFutureWatcher. The handle and the
 * worker share an atomic stop flag, while the delivered flag is a plain bool because the worker
 * never touches it.
 */
#include "platform/services/Zip_qt.h"
#include "platform/runtime/Runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

namespace platform {

namespace {

using Options = Zip::Options;
using Result = Zip::Result;

constexpr quint16 kMadeByUnix = 3;
constexpr quint32 kTypeMask = 0170000;
constexpr quint32 kRegular = 0100000;
constexpr quint32 kDirectory = 0040000;
constexpr quint16 kEncryptedFlag = 0x1;

struct Entry {
    QString name;
    bool isDir = false;
};

Result failure(const QString& error) {
    Result r;
    r.error = error;
    return r;
}

// Links, devices and pipes are refused by their Unix mode, when the archive carries one.
QString checkEntryType(const QuaZipFileInfo64& info) {
    if (info.isSymbolicLink())
        return "is a link";
    // The upper 16 bits of externalAttr are read as a file mode only when the high byte of
    // versionCreated says Unix. A mode of 0100644 masks to 0100000 and passes, a pipe's 0010644
    // masks to 0010000 and is refused, and a type of 0 means no mode was stored and passes.
    if ((info.versionCreated >> 8) == kMadeByUnix) {
        const quint32 type = (info.externalAttr >> 16) & kTypeMask;
        if (type != 0 && type != kRegular && type != kDirectory)
            return "is not a plain file or folder";
    }
    if (info.flags & kEncryptedFlag)
        return "is encrypted";
    return {};
}

} // namespace

QString Zip::checkEntryName(const QString& name, const QStringList& allowedFolders) {
    if (name.isEmpty())
        return "has no name";
    if (name.contains('\\'))
        return "holds a backslash";
    if (name.startsWith('/'))
        return "is an absolute path";
    static const QRegularExpression drive("^[A-Za-z]:");
    if (drive.match(name).hasMatch())
        return "names a drive";
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return "holds a control character";
    // "maps/a/" splits into "maps", "a" and an empty tail, which is dropped; "maps//a" keeps its
    // empty middle part and is refused below. At least one part is left, since "" and "/" were
    // refused above.
    QStringList parts = name.split('/');
    if (parts.last().isEmpty())
        parts.removeLast(); // a folder entry ends in "/"
    for (const QString& p : parts) {
        if (p.isEmpty())
            return "holds an empty path segment";
        if (p == "." || p == "..")
            return "holds \".\" or \"..\"";
    }
    if (!allowedFolders.isEmpty()) {
        const bool isFolderEntry = name.endsWith('/');
        // With "maps" allowed, "maps/" and "maps/a.png" pass, but a plain file named "maps" does
        // not. The match is case-sensitive.
        if (!allowedFolders.contains(parts.first()) || (parts.size() < 2 && !isFolderEntry))
            return "lies outside " + allowedFolders.join(", ");
    }
    return {};
}

Zip::Result QtZip::extractNow(const QString& archivePath, const QString& destination, const Options& options,
                              const std::atomic<bool>* stop) {
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return failure(QString("%1 is not a readable zip archive").arg(QFileInfo(archivePath).fileName()));

    // First every entry is checked, so a refused archive writes nothing.
    std::vector<Entry> entries;
    qint64 declared = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return failure("an entry of the archive cannot be read");
        QString why = checkEntryName(info.name, options.allowedFolders);
        if (why.isEmpty())
            why = checkEntryType(info);
        if (!why.isEmpty())
            return failure(QString("the entry \"%1\" %2").arg(info.name, why));
        // Sizes are rounded up to whole blocks with a minimum of one: 0 bytes and 1 byte both
        // count as 4096, 4097 bytes count as 8192. Folder entries take a block too.
        const qint64 blocks =
            std::max<qint64>(1, (qint64(info.uncompressedSize) + kBlockBytes - 1) / kBlockBytes);
        declared += blocks * kBlockBytes;
        if (declared > options.maxTotalBytes)
            return failure(QString("the archive unpacks to more than %1 bytes").arg(options.maxTotalBytes));
        entries.push_back({info.name, info.name.endsWith('/')});
    }
    // The loop ends the same way after the last entry and on a read error; the error code tells
    // them apart.
    if (zip.getZipError() != UNZ_OK)
        return failure("the archive's table of entries is damaged");

    const QString root = QDir(destination).absolutePath();
    if (!QDir().mkpath(root))
        return failure(QString("cannot create %1").arg(root));

    Result result;
    size_t index = 0;
    char buffer[64 * 1024];
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        if (index >= entries.size())
            return failure("the archive changed while it was read");
        if (stop && stop->load())
            return failure("cancelled");
        // The name comes from the checked list by position and is not read from the archive again,
        // so the name that was checked is the one written.
        const Entry& entry = entries[index];
        const QString target = QDir::cleanPath(root + "/" + entry.name);
        // The slash after root matters: with root /tmp/out, a target of /tmp/out2/a must not count
        // as inside it.
        if (!target.startsWith(root + "/"))
            return failure(QString("the entry \"%1\" leaves the destination").arg(entry.name));
        if (entry.isDir) {
            if (!QDir().mkpath(target))
                return failure(QString("cannot create %1").arg(target));
            continue;
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return failure(QString("cannot create the folder of %1").arg(entry.name));
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return failure(QString("cannot read the entry \"%1\"").arg(entry.name));
        QFile out(target);
        // An existing file is replaced, so if a name occurs twice the later entry wins and files
        // lists it twice.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return failure(QString("cannot write %1").arg(target));
        for (;;) {
            const qint64 n = in.read(buffer, sizeof buffer);
            if (n < 0)
                return failure(QString("the entry \"%1\" is damaged").arg(entry.name));
            if (n == 0)
                break;
            result.bytes += n;
            // The declared sizes were checked; this guards against sizes that lie.
            if (result.bytes > options.maxTotalBytes)
                return failure(
                    QString("the archive unpacks to more than %1 bytes").arg(options.maxTotalBytes));
            if (out.write(buffer, n) != n)
                return failure(QString("cannot write %1").arg(target));
        }
        // A checksum mismatch is reported when the entry is closed, so the close must come before
        // the error check.
        in.close();
        if (in.getZipError() != UNZ_OK)
            return failure(QString("the entry \"%1\" is damaged (checksum)").arg(entry.name));
        // Buffered bytes may fail to reach the disk only at this point, and close() returns
        // nothing to check.
        if (!out.flush())
            return failure(QString("cannot write %1").arg(target));
        out.close();
        result.files << entry.name;
    }
    if (index != entries.size())
        return failure("the archive changed while it was read");
    result.ok = true;
    return result;
}

namespace {

// The worker's result comes back to this watcher; cancelling drops the callback and asks
// the worker to stop at its next entry.
class ExtractWork final : public Handle::Work {
public:
    ExtractWork(QFutureWatcher<Result>* watcher, std::shared_ptr<std::atomic<bool>> stop,
                std::shared_ptr<bool> delivered)
        : watcher_(watcher), stop_(std::move(stop)), delivered_(std::move(delivered)) {}
    void cancel() override {
        // Once the callback has begun there is nothing left to stop, and the watcher arranges its
        // own deletion.
        if (*delivered_) {
            watcher_ = nullptr;
            return;
        }
        stop_->store(true);
        if (watcher_) {
            watcher_->disconnect();
            // The worker still holds the archive; the watcher goes when it is done.
            QObject::connect(watcher_, &QFutureWatcher<Result>::finished, watcher_, &QObject::deleteLater);
            // The finished signal may already have passed, so deletion is asked for here as well;
            // Qt allows repeated deleteLater() calls.
            if (watcher_->isFinished())
                watcher_->deleteLater();
        }
        watcher_ = nullptr;
    }
    bool isActive() const override { return watcher_ && !*delivered_; }

private:
    QPointer<QFutureWatcher<Result>> watcher_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<bool> delivered_;
};

} // namespace

Handle QtZip::extract(const QString& archivePath, const QString& destination, const Options& options,
                      std::function<void(const Result&)> done) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto delivered = std::make_shared<bool>(false);
    auto* watcher = new QFutureWatcher<Result>(QCoreApplication::instance());
    // Connected before setFuture() so that a job finishing at once is not missed. The flag is set
    // before done runs, so cancelling the handle from inside done has no effect.
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, watcher,
                     [watcher, delivered, done = std::move(done)] {
                         *delivered = true;
                         const Result r = watcher->result();
                         watcher->deleteLater();
                         if (done)
                             Runtime::guarded("unzip", [&] { done(r); });
                     });
    // The lambda holds copies of the strings, the options and the stop pointer, so the flag lives
    // as long as the worker needs it, even after the handle is gone.
    watcher->setFuture(
        QtConcurrent::run([=] { return extractNow(archivePath, destination, options, stop.get()); }));
    return Handle(std::make_unique<ExtractWork>(watcher, stop, delivered));
}

} // namespace platform
