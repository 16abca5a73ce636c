/*
 * Builds a scratch resource folder out of the shipped one and lets a test change it without
 * touching the original. Shipped entries are linked or copied in first, and sheets or other files
 * are then laid over them. Sheet changes go through write(), which swaps a link for a real file.
 * writeSheet() begins again from the shipped sheet on every call, while editSheet() works on the
 * one in the folder, so edits belong after it.
 */
#include "support/Edition.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace testsupport {

namespace {

QString shipped() {
    return sourceDir() + "/resources";
}

// Cells of a sheet row: quoted and braced cells keep their commas.
QStringList splitRow(const QString& line) {
    QStringList cells;
    QString cur;
    bool quoted = false;
    int depth = 0;
    for (QChar c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        // Quotes and braces stay in the cell text, so joining the cells with commas gives the row
        // back: a,"b,c",{d,e} splits into a then "b,c" then {d,e}.
        if (c == ',' && !quoted && depth == 0) {
            cells << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last cell has no comma after it; an empty line thus yields one empty cell.
    cells << cur;
    return cells;
}

// QFile::copy does not overwrite, so a file already at the target stays as it is.
void copyTree(const QString& from, const QString& to) {
    if (QFileInfo(from).isFile()) {
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
        return;
    }
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + "/" + QDir(from).relativeFilePath(src);
        QDir().mkpath(QFileInfo(dst).path());
        QFile::copy(src, dst);
    }
}

} // namespace

EditionFolder::EditionFolder() {
    if (!dir_.isValid())
        qFatal("no scratch folder for an edition");
}

void EditionFolder::linkShipped(const QStringList& except) {
    for (const QFileInfo& fi : QDir(shipped()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
        if (!except.contains(fi.fileName()))
            QFile::link(fi.absoluteFilePath(), path() + "/" + fi.fileName());
}

void EditionFolder::copyShipped(const QStringList& names) {
    if (names.isEmpty()) {
        copyTree(shipped(), path());
        return;
    }
    for (const QString& name : names)
        copyTree(shipped() + "/" + name, path() + "/" + name);
}

void EditionFolder::writeSheet(const QMap<QString, QString>& cells) {
    QStringList lines = QString::fromUtf8(readFile(shipped() + "/specsSheet.csv")).split('\n');
    if (lines.isEmpty())
        qFatal("no shipped sheet");
    // Quotes are dropped from the header line so that its names match the bare field names in
    // `cells`.
    const QStringList keys = splitRow(QString(lines[0]).remove('"'));
    for (QString& line : lines) {
        if (!line.startsWith("quiquistart"))
            continue;
        QStringList row = splitRow(line);
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const qsizetype at = keys.indexOf(it.key());
            // The second test covers a row with fewer cells than the header has names.
            if (at < 0 || at >= row.size())
                qFatal("no sheet field %s", qPrintable(it.key()));
            const QString& v = it.value();
            // A cell that holds a comma needs quotes to stay one cell: a,b is stored as "a,b",
            // while text that already starts with a quote goes in unchanged.
            row[at] = v.contains(',') && !v.startsWith('"') ? '"' + v + '"' : v;
        }
        // `line` is a reference into `lines`, so this puts the new row into the text joined below;
        // other rows pass through untouched.
        line = row.join(',');
    }
    write("specsSheet.csv", lines.join('\n').toUtf8());
}

void EditionFolder::editSheet(const QString& from, const QString& to) {
    const QString sheet = path() + "/specsSheet.csv";
    QString text = QString::fromUtf8(readFile(sheet));
    // replace() would do nothing without a word, and the test would then run on an unchanged
    // sheet.
    if (!text.contains(from))
        qFatal("the edition sheet has no %s", qPrintable(from));
    write("specsSheet.csv", text.replace(from, to).toUtf8());
}

void EditionFolder::write(const QString& relative, const QByteArray& bytes) const {
    const QString target = path() + "/" + relative;
    // Never write through a link into the shipped resources.
    if (QFileInfo(target).isSymLink())
        QFile::remove(target);
    QDir().mkpath(QFileInfo(target).path());
    // canonicalFilePath() resolves links and is empty for a missing path, so the folders are made
    // first. Both sides are resolved because the temporary folder may itself be reached through a
    // link.
    if (!QFileInfo(QFileInfo(target).path()).canonicalFilePath().startsWith(QFileInfo(path()).canonicalFilePath()))
        qFatal("%s lies in a linked shipped folder", qPrintable(relative));
    writeFile(target, bytes);
}

void EditionFolder::json(const QString& relative, const QJsonValue& value) const {
    writeJson(path() + "/" + relative, value);
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void writeJson(const QString& path, const QJsonValue& value) {
    // A value that is neither array nor object comes out as an empty object.
    writeFile(path, value.isArray() ? QJsonDocument(value.toArray()).toJson()
                                    : QJsonDocument(value.toObject()).toJson());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // Callers cannot tell a missing file from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace testsupport
