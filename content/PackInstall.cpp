/*
 * Moves staged files into the live folder by single renames, under a journal that lets a
 * broken-off install be settled later. install lists the staged files, checks every target,
 * records what each move replaces and which folders it makes, writes the journal and runs forward,
 * with backward as the way out. recover reads journals left in the run folders, and settle runs
 * the same two directions on them. Neither direction keeps a position: both work out from the disk
 * how far each file got, so the journal must be written before the first rename and removed only
 * after the last.
 */
#include "content/PackInstall.h"
#include "core/Utils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

namespace PackInstall {

namespace {

struct Move {
    // The same relative path is used under live, staged and kept, so one string gives all three
    // places of a file.
    QString relative;
    bool replaces = false; // a live file stood there when the journal was written
};

struct Journal {
    Paths paths;
    // forward takes these front to back and backward takes them in reverse.
    std::vector<Move> moves;
    QStringList madeFolders; // under live, each made by the install, outer ones first
};

// Joins with "/" and checks nothing; text read from a journal has to pass isPlainRelative before
// it comes here.
QString under(const QString& documents, const QString& folder, const QString& relative = {}) {
    return relative.isEmpty() ? documents + "/" + folder : documents + "/" + folder + "/" + relative;
}

// What stands at a path, from one look that does not follow a link.
enum class Kind { None, File, Folder, Link };

Kind kindOf(const QString& path) {
    std::error_code ec;
    // On an error such as a denied look, symlink_status gives a type that is neither not_found nor
    // a file or folder. It lands in the default case, so a place that cannot be examined is
    // refused rather than taken as free.
    switch (std::filesystem::symlink_status(path.toStdString(), ec).type()) {
    case std::filesystem::file_type::not_found:
        return Kind::None;
    case std::filesystem::file_type::directory:
        return Kind::Folder;
    case std::filesystem::file_type::regular:
        return Kind::File;
    default:
        return Kind::Link; // a link, or anything else that no file of ours may go through
    }
}

// A link counts as standing there even when what it points to is gone, unlike with QFile::exists,
// which follows it.
bool exists(const QString& path) {
    return kindOf(path) != Kind::None;
}

// Replaces a file already at the target, makes no folders, and fails when the two paths lie on
// different file systems, so staged, kept and live must share one.
bool renameFile(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(from.toStdString(), to.toStdString(), ec);
    return !ec;
}

// Whether files may be moved to places inside `root`: every folder on the way is a real
// folder or not there yet, and the target itself is no folder. Folders found real are
// remembered, as a pack's files share most of their way.
class Places {
public:
    explicit Places(const QString& root) : root_(root), rootIsLink_(kindOf(root) == Kind::Link) {}
    bool canPlace(const QString& relative) {
        if (rootIsLink_)
            return false;
        const QStringList parts = relative.split('/');
        QString path = root_;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            path += "/" + parts[i];
            const bool last = i == parts.size() - 1;
            // The last part is looked up each time, as only folders are remembered.
            if (!last && realFolders_.contains(path))
                continue;
            const Kind kind = kindOf(path);
            // Nothing stands here, so nothing can stand further down either, and mkpath will make
            // the rest as real folders.
            if (kind == Kind::None)
                return true;
            // The comparison covers both wrong cases. For "a/b.png", a file at "a" gives false ==
            // false and is refused, and a folder at "b.png" gives true == true and is refused; an
            // existing file at "b.png" passes and will be replaced.
            if (kind == Kind::Link || (kind == Kind::Folder) == last)
                return false;
            if (!last)
                realFolders_.insert(path);
        }
        return true;
    }

private:
    QString root_;
    bool rootIsLink_;
    QSet<QString> realFolders_;
};

// A path of ours below a folder: no empty, "." or ".." part, no backslash, not absolute.
bool isPlainRelative(const QString& path) {
    if (path.isEmpty() || path.contains('\\'))
        return false;
    const QStringList parts = path.split('/');
    return std::none_of(parts.begin(), parts.end(),
                        [](const QString& p) { return p.isEmpty() || p == "." || p == ".."; });
}

// The documents folder is left out, so the journal holds relative paths only and decode takes the
// absolute part from its caller.
QByteArray encode(const Journal& j) {
    QJsonArray moves;
    for (const Move& m : j.moves)
        moves << QJsonArray{m.relative, m.replaces};
    return QJsonDocument(QJsonObject{{"live", j.paths.live},
                                     {"staged", j.paths.staged},
                                     {"kept", j.paths.kept},
                                     {"moves", moves},
                                     {"madeFolders", QJsonArray::fromStringList(j.madeFolders)}})
        .toJson(QJsonDocument::Compact);
}

std::optional<Journal> decode(const QString& documents, const QString& work, const QString& journalPath,
                              const QStringList& packFolders) {
    QFile f(under(documents, journalPath));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Text that is no JSON object becomes an empty object here; its live folder is then empty and
    // fails the look-up in packFolders below.
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    Journal j;
    j.paths = {documents, o.value("live").toString(), o.value("staged").toString(),
               o.value("kept").toString(), journalPath};
    // The slash keeps out neighbours with a longer name: for work "w", "w/run1/new" passes and
    // "w2/new" does not.
    const QString inWork = work + "/";
    if (!packFolders.contains(j.paths.live) || !isPlainRelative(j.paths.staged) ||
        !isPlainRelative(j.paths.kept) || !j.paths.staged.startsWith(inWork) ||
        !j.paths.kept.startsWith(inWork))
        return std::nullopt;
    for (const QJsonValue& v : o.value("moves").toArray()) {
        const QJsonArray m = v.toArray();
        // One bad entry refuses the whole journal, before any file has been touched.
        if (m.size() != 2 || !m.at(0).isString() || !m.at(1).isBool() || !isPlainRelative(m.at(0).toString()))
            return std::nullopt;
        j.moves.push_back({m.at(0).toString(), m.at(1).toBool()});
    }
    for (const QJsonValue& v : o.value("madeFolders").toArray()) {
        // A value that is no string reads as empty and is refused as well.
        if (!isPlainRelative(v.toString()))
            return std::nullopt;
        j.madeFolders << v.toString();
    }
    return j;
}

// Each file is in one of three states: not moved (new file staged, old one live), half
// moved (new file staged, old one kept) or moved (new file live, old one kept); both
// directions go from any mix of them, one rename at a time.
bool forward(const Journal& j, Places& places) {
    const Paths& p = j.paths;
    const QString live = under(p.documents, p.live);
    QSet<QString> folders;
    // Makes each folder once per call. The name is remembered before mkpath runs, which is sound
    // because a failed mkpath makes forward return at once.
    auto folderFor = [&](const QString& path) {
        const QString folder = QFileInfo(path).absolutePath();
        if (folders.contains(folder))
            return true;
        folders.insert(folder);
        return QDir().mkpath(folder);
    };
    for (const Move& m : j.moves) {
        const QString staged = under(p.documents, p.staged, m.relative);
        // No staged file means this move is already done, which is what lets forward run again
        // over a half-finished pack.
        if (!exists(staged))
            continue;
        const QString target = live + "/" + m.relative;
        const QString kept = under(p.documents, p.kept, m.relative);
        if (!places.canPlace(m.relative))
            return false;
        // The old file is set aside only while kept has none. After a stop between the two renames
        // the target is empty and kept holds the old file, so this step is passed over and only
        // the staged file still moves.
        if (m.replaces && exists(target) && !exists(kept) && (!folderFor(kept) || !renameFile(target, kept)))
            return false;
        if (!folderFor(target) || !renameFile(staged, target))
            return false;
    }
    return true;
}

// Undoes the moves from the last to the first and carries on past a failure, so that as many old
// files as possible return; the result is false if any rename failed.
bool backward(const Journal& j, Places& places) {
    const Paths& p = j.paths;
    const QString live = under(p.documents, p.live);
    bool ok = true;
    for (auto m = j.moves.rbegin(); m != j.moves.rend(); ++m) {
        const QString staged = under(p.documents, p.staged, m->relative);
        const QString target = live + "/" + m->relative;
        const QString kept = under(p.documents, p.kept, m->relative);
        // With the staged file gone, the one at the target is the new file and goes back to
        // staged. If it is still staged, whatever stands at the target is the old file and stays.
        if (!exists(staged) && exists(target) && places.canPlace(m->relative)) {
            if (!QDir().mkpath(QFileInfo(staged).absolutePath()) || !renameFile(target, staged)) {
                ok = false;
                // The new file still holds the target, so the old one has to wait in kept.
                continue;
            }
        }
        if (m->replaces && exists(kept) && !exists(target) && !renameFile(kept, target))
            ok = false;
    }
    // Inner folders go first, since rmdir removes only empty ones; for the same reason a folder
    // that has gained other files stays.
    for (auto f = j.madeFolders.crbegin(); f != j.madeFolders.crend(); ++f)
        QDir().rmdir(live + "/" + *f);
    return ok;
}

// Forward, else back; the journal goes once its pack is whole again.
bool settle(const Journal& j) {
    Places places(under(j.paths.documents, j.paths.live));
    // backward runs only when forward failed, and if both fail the journal stays for another try.
    const bool whole = forward(j, places) || backward(j, places);
    if (whole)
        QFile::remove(under(j.paths.documents, j.paths.journal));
    return whole;
}

} // namespace

bool install(const Paths& paths, QString* why) {
    const QString staged = under(paths.documents, paths.staged);
    const QString live = under(paths.documents, paths.live);
    Journal j;
    j.paths = paths;
    if (QFileInfo(staged).isDir()) {
        // Hidden files are listed too; without that flag they would be left behind in staged
        // without an error.
        QDirIterator it(staged, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            j.moves.push_back({QDir(staged).relativeFilePath(it.next()), false});
    }
    if (j.moves.empty())
        return true;
    // The iterator promises no order, so sorting gives the journal and the moves a fixed one.
    std::sort(j.moves.begin(), j.moves.end(),
              [](const Move& a, const Move& b) { return a.relative < b.relative; });
    QSet<QString> seen;
    // forward and backward use this same object later, so folders found real here are not looked
    // up again.
    Places places(live);
    for (Move& m : j.moves) {
        if (!places.canPlace(m.relative)) {
            *why = "something stands where " + m.relative + " goes";
            return false;
        }
        // Must be noted before any move: afterwards a file at this place could be the new one, and
        // backward could not tell whether an old one is owed.
        m.replaces = exists(live + "/" + m.relative);
        // The folders the move will make, outer ones first.
        const QStringList parts = m.relative.split('/');
        QString folder;
        // Stops before the file name: "a/b/c.png" gives "a", then "a/b". Those missing under live
        // are recorded, so backward never removes a folder that was there before.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            folder += (i ? "/" : "") + parts[i];
            if (!seen.contains(folder)) {
                seen.insert(folder);
                if (kindOf(live + "/" + folder) == Kind::None)
                    j.madeFolders << folder;
            }
        }
    }
    if (!Utils::writeFileAtomic(under(paths.documents, paths.journal), encode(j))) {
        *why = "the journal could not be written";
        return false;
    }
    if (forward(j, places)) {
        // From here recover no longer sees this pack, and the kept files are mere leftovers.
        QFile::remove(under(paths.documents, paths.journal));
        Utils::removeFolder(under(paths.documents, paths.kept));
        return true;
    }
    *why = "a file could not be moved into place";
    // If some file could not be put back, the journal stays so that recover can settle the pack
    // later.
    if (backward(j, places))
        QFile::remove(under(paths.documents, paths.journal));
    return false;
}

QStringList recover(const QString& documents, const QString& work, const QStringList& packFolders) {
    QStringList unsettled;
    const QString workFolder = under(documents, work);
    // isDir follows links, so the link test is needed beside it; the same holds for each run
    // folder below.
    if (QFileInfo(workFolder).isSymLink() || !QFileInfo(workFolder).isDir())
        return unsettled;
    const QStringList runs = QDir(workFolder).entryList({"run*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& run : runs) {
        const QString runPath = work + "/" + run;
        if (QFileInfo(under(documents, runPath)).isSymLink())
            continue;
        const QStringList journals = QDir(under(documents, runPath)).entryList({"*.journal"}, QDir::Files);
        for (const QString& name : journals) {
            const QString journal = runPath + "/" + name;
            const std::optional<Journal> j = decode(documents, work, journal, packFolders);
            if (!j) {
                QFile::remove(under(documents, journal));
                continue;
            }
            // A run folder can hold several journals but is reported once.
            if (!settle(*j) && !unsettled.contains(runPath))
                unsettled << runPath;
        }
    }
    return unsettled;
}

} // namespace PackInstall
