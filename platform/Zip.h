#pragma once
// Zip extraction, entry by entry. Archives come from a server, so every entry is checked
// before anything is written: names with "..", absolute names, drive letters, backslashes,
// links and special files are refused, and so are entries outside the allowed folders and
// archives that unpack to more than the size cap. A refused archive writes nothing.
#include <QString>
#include <QStringList>
#include <functional>

namespace platform::zip {

struct Options {
    // Top-level folders the entries must lie in; empty allows any safe name.
    QStringList allowedFolders;
    // The most the archive may unpack to, in bytes.
    qint64 maxTotalBytes = 2LL * 1024 * 1024 * 1024;
};

struct Result {
    bool ok = false;
    QString error;
    QStringList files; // written, relative to the destination, in archive order
    qint64 bytes = 0;  // unpacked bytes written
};

// Extracts now, on the calling thread. On a failure after the checks (a damaged entry, a
// full disk) the destination may hold part of the archive: extract into a folder of your
// own and move the result into place only when ok.
Result extractNow(const QString& archivePath, const QString& destination, const Options& options);

// The same in the background; `done` runs once on the event loop, whether or not it
// succeeded. It is dropped if the app quits first.
void extract(const QString& archivePath, const QString& destination, const Options& options,
             std::function<void(const Result&)> done);

// Why an entry name is refused, or empty when it is safe.
QString checkEntryName(const QString& name, const QStringList& allowedFolders);

} // namespace platform::zip
