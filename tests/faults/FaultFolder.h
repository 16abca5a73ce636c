#pragma once
// Faults of the file system under a real folder: a full disk and a read-only folder, made
// with mounts in a mount namespace of the test process's own (so no mount reaches the
// machine), or, where the process may not mount, with the closest stand-in it can make.
#include <QByteArray>
#include <QString>

namespace faults {

// Call first in main, before any thread exists: moves the process into a mount namespace
// of its own (a user namespace as well when it is not privileged). False when neither is
// allowed; the stand-ins are used then.
bool enterPrivateMounts();
bool hasPrivateMounts();

// A file's bytes (empty when it cannot be read), and a file written with its folders.
QByteArray readAll(const QString& path);
void put(const QString& path, const QByteArray& bytes);

enum class Fault { FullDisk, ReadOnly };

// Puts the fault on `folder`, keeping what the folder holds; the destructor takes it off,
// again keeping what the folder then holds. A full disk keeps `freeBytes` free. Without
// mounts a full disk is a limit of `freeBytes` on the size of every file the process writes,
// and a read-only folder is the folder and everything in it without write permission (which
// root ignores: skipReason says so).
class Injected {
public:
    Injected(const QString& folder, Fault fault, qint64 freeBytes = 0);
    ~Injected();
    Injected(const Injected&) = delete;
    Injected& operator=(const Injected&) = delete;

    bool isActive() const { return active_; }
    // Why the fault could not be made on this machine; empty when it is active.
    QString skipReason() const { return skipReason_; }
    // The folder of the filler that takes the last free byte of a full disk; not part of the
    // folder's content.
    static QString fillerName() { return ".disk-filler"; }

private:
    enum class How { None, Tmpfs, ReadOnlyBind, FileSizeLimit, Permissions };
    QString folder_;
    How how_ = How::None;
    bool active_ = false;
    QString skipReason_;
    QString holding_; // the folder's content while a tmpfs lies over it
};

} // namespace faults

// Skips the test when the fault could not be made.
#define FAULTS_REQUIRE(injected)                                                                             \
    do {                                                                                                     \
        if (!(injected).isActive())                                                                          \
            QSKIP(qPrintable((injected).skipReason()));                                                      \
    } while (false)
