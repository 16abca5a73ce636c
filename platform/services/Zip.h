#pragma once
// Zip extraction, entry by entry. Archives come from a server, so every entry is checked
// before anything is written: names with "..", absolute names, drive letters, backslashes,
// links and special files are refused, and so are entries outside the allowed folders and
// archives that unpack to more than the size cap. A refused archive writes nothing.
// The Qt implementation (QuaZip on a worker thread) is Zip_qt.
#include "platform/runtime/Handle.h"
#include "platform/runtime/Platform.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

class Zip {
public:
    struct Options {
        // Top-level folders the entries must lie in; empty allows any safe name.
        QStringList allowedFolders;
        // The most disk the archive may take once unpacked, in bytes: every entry counts
        // at least one block (kBlockBytes), however small, so many tiny files cannot pass.
        qint64 maxTotalBytes = 2LL * 1024 * 1024 * 1024;
    };

    static constexpr qint64 kBlockBytes = 4096;

    struct Result {
        bool ok = false;
        QString error;
        QStringList files; // written, relative to the destination, in archive order
        qint64 bytes = 0;  // unpacked bytes written
    };

    virtual ~Zip() = default;

    // Extracts in the background; `done` runs once on the event loop, whether or not it
    // succeeded, unless the handle is cancelled first: then extraction stops at the next
    // entry and `done` never runs. On a failure after the checks (a damaged entry, a full
    // disk) or a cancel, the destination may hold part of the archive: extract into a
    // folder of your own and move the result into place only when ok.
    [[nodiscard]] virtual Handle extract(const QString& archivePath, const QString& destination,
                                         const Options& options, std::function<void(const Result&)> done) = 0;

    // Why an entry name is refused, or empty when it is safe.
    static QString checkEntryName(const QString& name, const QStringList& allowedFolders);
};

} // namespace platform
