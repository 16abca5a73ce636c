#pragma once
// Puts a pack's new files into the live media so that the pack is wholly old or wholly new
// wherever the process ends. Before the first file moves, a journal naming every move is
// written through a temporary file and a rename; from then on the pack counts as new: the
// next start finishes the moves and puts the old files back only when it cannot. Each move
// is one rename, so a reader sees a file's old bytes or its new ones, never half of either.
// Plain file work only: it runs on a worker thread.
#include <QString>
#include <QStringList>

namespace PackInstall {

// The folders of one install, relative to the documents folder.
struct Paths {
    QString documents; // absolute
    QString live;      // the pack's folder ("illustrations")
    QString staged;    // the new files, laid out as under live
    QString kept;      // the files they replace wait here until the last new one is in
    QString journal;
};

// Moves every file under staged to the same place under live, replacing what is there.
// False, with why, when a file may not be placed there (nothing has moved then), when the
// journal cannot be written, or when a move failed (the old files are back then).
bool install(const Paths& paths, QString* why);

// Settles the journals that a process which ended during its moves left in the run folders
// of work (relative to the documents folder): each pack goes forward to new or, when that
// fails, back to old. A journal whose pack folder is not among packFolders, or that names a
// path outside its folders, is dropped. Returns the run folders holding a journal that
// could not be settled (kept for the next start).
QStringList recover(const QString& documents, const QString& work, const QStringList& packFolders);

} // namespace PackInstall
