#pragma once
// A resource folder of a test's own: shipped entries linked or copied into a scratch folder,
// cells of the edition's sheet row replaced, content files written by the test.
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

class EditionFolder {
public:
    EditionFolder();
    QString path() const { return dir_.path(); }

    // Links every shipped top-level entry but those named (cheap; the test must not write
    // into a linked entry).
    void linkShipped(const QStringList& except = {});
    // Copies the named shipped entries, files or whole folders; none named: all of them.
    void copyShipped(const QStringList& names = {});
    // Writes the edition sheet: the shipped one with these cells of the edition's row
    // replaced (field -> raw cell text; a cell with a comma is quoted).
    void writeSheet(const QMap<QString, QString>& cells);
    // Replaces every `from` in the sheet as it stands in the folder; fails when there is none.
    void editSheet(const QString& from, const QString& to);

    void write(const QString& relative, const QByteArray& bytes) const;
    void json(const QString& relative, const QJsonValue& value) const;

private:
    QTemporaryDir dir_;
};

// Writes a file, creating its folders; a file that cannot be written ends the test run.
void writeFile(const QString& path, const QByteArray& bytes);
void writeJson(const QString& path, const QJsonValue& value);
// A file's bytes, empty when it cannot be read.
QByteArray readFile(const QString& path);

} // namespace testsupport
