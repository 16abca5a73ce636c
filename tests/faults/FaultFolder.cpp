#include "FaultFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace faults {

namespace {

bool privateMounts = false;
// The soft limit in force before the fault, which the destructor puts back.
rlim_t savedFileSizeLimit = RLIM_INFINITY;

bool writeProc(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    // The kernel takes an id map in a single write, so a short write counts as failure and is not
    // continued.
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Copies every file and folder of `from` into `to` (which exists).
bool copyTree(const QString& from, const QString& to, const QString& skip = {}) {
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Each step stands before "&& ok", so one failure is remembered but the remaining entries are
    // still copied.
    bool ok = true;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(from).relativeFilePath(path);
        // The slash keeps a neighbour whose name merely begins with skip from being left out.
        if (!skip.isEmpty() && (relative == skip || relative.startsWith(skip + "/")))
            continue;
        const QFileInfo info = it.fileInfo();
        if (info.isDir() && !info.isSymLink())
            ok = QDir().mkpath(to + "/" + relative) && ok;
        else
            ok = QFile::copy(path, to + "/" + relative) && ok;
    }
    return ok;
}

void setWritable(const QString& folder, bool writable) {
    auto apply = [writable](const QString& path) {
        struct stat st {};
        // chmod follows links, so a link is passed over to keep from changing a target outside the
        // folder.
        if (::lstat(path.toLocal8Bit().constData(), &st) != 0 || S_ISLNK(st.st_mode))
            return;
        // For example 0644 becomes 0444, and 0644 again when the owner's bit is given back.
        const mode_t mode = writable ? (st.st_mode | S_IWUSR) : (st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH));
        ::chmod(path.toLocal8Bit().constData(), mode);
    };
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Paths are gathered before any mode changes, so the walk is not disturbed. The folder itself
    // is added last, as the iterator lists only what is in it.
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths << folder;
    for (const QString& p : std::as_const(paths))
        apply(p);
}

// Writes until the file system has no byte left, then gives back freeBytes.
void fill(const QString& path, qint64 freeBytes) {
    const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    static const char zeros[65536] = {};
    // Chunks halve from 65536 down to 1 byte, each size repeated until a write falls short, so the
    // gap left by a large chunk is filled by smaller ones.
    for (size_t chunk = sizeof zeros; chunk > 0; chunk /= 2)
        while (::write(fd, zeros, chunk) == ssize_t(chunk)) {
        }
    if (freeBytes > 0) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        // With 65536 to free, a filler of 4000000 bytes is cut to 3934464; one no larger than
        // freeBytes is emptied.
        if (::ftruncate(fd, size > freeBytes ? size - freeBytes : 0) != 0)
            qWarning("the filler could not give space back");
    }
    ::close(fd);
}

} // namespace

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qWarning("could not write %s", qPrintable(path));
}

bool enterPrivateMounts() {
    if (::unshare(CLONE_NEWNS) != 0) {
        // Not privileged: a user namespace of our own may mount all the same.
        const uid_t uid = ::geteuid();
        // Both ids are read before the new namespace exists, since until the maps are written the
        // process no longer sees its own ids there.
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // Without privilege the kernel accepts a gid map only after setgroups has been denied.
        writeProc("/proc/self/setgroups", "deny");
        // "0 1000 1" makes user 1000 outside root inside, for one id.
        if (!writeProc("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
            !writeProc("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return false;
    }
    // Mounts made from now on stay inside this process's namespace.
    privateMounts = ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return privateMounts;
}

bool hasPrivateMounts() {
    return privateMounts;
}

Injected::Injected(const QString& folder, Fault fault, qint64 freeBytes)
    : folder_(QFileInfo(folder).absoluteFilePath()) {
    QDir().mkpath(folder_);
    const QByteArray path = folder_.toLocal8Bit();
    if (privateMounts && fault == Fault::FullDisk) {
        holding_ = folder_ + ".held";
        if (!QDir().rename(folder_, holding_)) {
            skipReason_ = "the folder could not be moved aside";
            return;
        }
        if (!QDir().mkpath(folder_) ||
            ::mount("tmpfs", path.constData(), "tmpfs", 0, "size=4m,mode=0755") != 0) {
            // The new empty folder has to go before the held one can take its name back. how_ is
            // still None, so the destructor leaves the folder alone.
            QDir().rmdir(folder_);
            QDir().rename(holding_, folder_);
            {
                skipReason_ = "no small file system could be mounted";
                return;
            }
        }
        how_ = How::Tmpfs;
        copyTree(holding_, folder_);
        QDir(holding_).removeRecursively();
        // In a folder of its own, which the release check's wipe of top-level files leaves alone.
        QDir().mkpath(folder_ + "/" + fillerName());
        // The filler comes after the content, so it takes only the room the content left.
        fill(folder_ + "/" + fillerName() + "/filler", freeBytes);
    } else if (privateMounts) {
        // Binding the folder onto itself makes it a mount of its own, so the read-only flag
        // reaches this folder and not the file system around it.
        if (::mount(path.constData(), path.constData(), nullptr, MS_BIND | MS_REC, nullptr) != 0) {
            skipReason_ = "no bind mount could be made";
            return;
        }
        // Set before the remount, so the destructor removes the bind even when the next step
        // fails.
        how_ = How::ReadOnlyBind;
        // A bind mount ignores the read-only flag when it is first made; it takes a second call.
        if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            skipReason_ = "the bind mount could not be made read-only";
            return;
        }
    } else if (fault == Fault::FullDisk) {
        // No file may grow: every write that adds a byte fails as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        savedFileSizeLimit = limit.rlim_cur;
        // Only the soft limit drops. The hard limit stays, which lets an unprivileged process
        // raise the soft one again later.
        limit.rlim_cur = rlim_t(freeBytes);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            skipReason_ = "the file size limit could not be set";
            return;
        }
        how_ = How::FileSizeLimit;
    } else {
        if (::geteuid() == 0) {
            skipReason_ = "root writes through permissions, and this process may not mount";
            return;
        }
        setWritable(folder_, false);
        how_ = How::Permissions;
    }
    // Reached only with the fault in place; each failure above has returned with its reason.
    active_ = true;
}

Injected::~Injected() {
    const QByteArray path = folder_.toLocal8Bit();
    switch (how_) {
    case How::None:
        break;
    case How::Tmpfs:
        // What the full disk holds now goes back into the folder under it.
        holding_ = folder_ + ".held";
        QDir().mkpath(holding_);
        // The content is saved beside the mount first, because it vanishes with the tmpfs; the
        // filler stays behind.
        copyTree(folder_, holding_, fillerName());
        ::umount2(path.constData(), MNT_DETACH);
        copyTree(holding_, folder_);
        QDir(holding_).removeRecursively();
        break;
    case How::ReadOnlyBind:
        ::umount2(path.constData(), MNT_DETACH);
        break;
    case How::FileSizeLimit: {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = savedFileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        break;
    }
    case How::Permissions:
        setWritable(folder_, true);
        break;
    }
}

} // namespace faults
