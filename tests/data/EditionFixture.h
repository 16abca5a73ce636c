#pragma once
// A small edition in a scratch folder: the shipped sheet (with cells of this edition
// replaced as a test needs) and content files that each test writes for itself.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace fixture {

class Edition {
public:
    // cells: sheet fields of this edition's row to replace (e.g. "audioFilePrefix" -> "none").
    explicit Edition(const QMap<QString, QString>& cells = {});
    QString dir() const { return dir_.path() + "/resources"; }

    void write(const QString& relative, const QByteArray& bytes) const;
    void json(const QString& relative, const QJsonValue& value) const;

    // The content the defaults below hold; tests change them before writeContent().
    QJsonArray species;
    QJsonArray groups;
    QJsonArray variantLabels;
    QJsonArray texts;
    QString defaultText = "<p>No text yet.</p>";
    QJsonArray locations; // the first element is a header, skipped by the store
    QJsonObject glossary;
    // Writes species_qf.json, descriptions_qf/text-en-US.txt, locations_qf.json and
    // glossary_qf.json from the members.
    void writeContent() const;

private:
    QTemporaryDir dir_;
};

// A species record with the edition's key names; extra keys replace or add fields.
QJsonObject record(qint64 taxonId, const QString& comName, const QString& sciName, int groupId,
                   const QJsonObject& extra = {});
// A texts entry with a first text.
QJsonObject text(qint64 taxonId, const QString& html);
// An abundance record with 48 values, all `value`.
QJsonObject abundance(qint64 taxonId, int value);

// Writes a file, creating its folders.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace fixture
