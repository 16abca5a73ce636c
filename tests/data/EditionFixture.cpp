/*
 * Builds a small resources folder in a temporary directory, so that tests can run the store on
 * content they control. The constructor copies the shipped settings files, rewrites the edition's
 * row in the shipped sheet and fills the public members with default content. Those members reach
 * the disk only through writeContent, so a test changes them first, and files written by hand with
 * write or json under the same names must come after it. The free functions build single records
 * and do the plain file work.
 */
#include "EditionFixture.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace fixture {

namespace {

// Cells of a sheet row; braced cells keep their commas.
QStringList splitRow(const QString& line) {
    QStringList cells;
    QString cur;
    int depth = 0;
    for (QChar c : line) {
        if (c == '{')
            ++depth;
        else if (c == '}')
            --depth;
        // A comma separates cells only outside braces: a,{b,c},d gives the three cells a, {b,c}
        // and d. Quotes mean nothing here and stay in the cell.
        if (c == ',' && depth == 0) {
            cells << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last cell has no comma after it, so it is added here; an empty line gives one empty
    // cell.
    cells << cur;
    return cells;
}

} // namespace

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(bytes);
}

// A file that cannot be opened reads as empty bytes, so callers cannot tell it from an empty file.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Edition::Edition(const QMap<QString, QString>& cells) {
    const QString src = testsupport::sourceDir() + "/resources";
    for (const char* name : {"settings.json", "preloadedDatetime.txt", "projects_qf.txt"})
        writeFile(dir() + "/" + name, readFile(src + "/" + name));

    // The default region file is entered first, so a "locations" cell passed by the test replaces
    // it.
    QMap<QString, QString> all = {{"locations", "{North-Ridge.json}"}};
    for (auto it = cells.begin(); it != cells.end(); ++it)
        all[it.key()] = it.value();
    QStringList lines = QString::fromUtf8(readFile(src + "/specsSheet.csv")).split('\n');
    // The first line holds the field names. Their quotes are removed because the look-up below
    // needs the exact name.
    const QStringList keys = splitRow(QString(lines[0]).remove('"'));
    // The loop works on references, so assigning the joined row changes the list that is written
    // out afterwards.
    for (QString& line : lines) {
        if (!line.startsWith("quiquistart"))
            continue;
        QStringList row = splitRow(line);
        for (auto it = all.begin(); it != all.end(); ++it) {
            const qsizetype at = keys.indexOf(it.key());
            if (at < 0)
                qFatal("no sheet field %s", qPrintable(it.key()));
            row[at] = it.value().contains(',') ? "\"" + it.value() + "\"" : it.value();
        }
        line = row.join(',');
    }
    writeFile(dir() + "/specsSheet.csv", lines.join('\n').toUtf8());

    groups = {QJsonObject{{"id", 1}, {"name", "Tufted Quills"}},
              QJsonObject{{"id", 2}, {"name", "Creeping Quills"}}};
    variantLabels = {QJsonObject{{"id", 1}, {"short", "Spring"}},
                     QJsonObject{{"id", 2}, {"short", "Summer"}}};
    // Species 42 has a text of its own below and 1234567 has none, which gives tests one species
    // on each side of the default page.
    species = {record(42, "Common Tufted Quill", "Pennafilix vulgaris", 1),
               record(1234567, "Hermit Quill", "Eremopteris solitaria", 2)};
    texts = {text(42, "<p>Fronds rise from a rhizome.</p>")};
    locations = {QJsonObject{{"name", "Regions"}, {"latitude", 44.3}, {"longitude", -72.6}},
                 QJsonObject{{"name", "North Ridge"}, {"latitude", 44.9}, {"longitude", -72.4}}};
    glossary = {{"rhizome", "A creeping stem."}};
}

void Edition::write(const QString& relative, const QByteArray& bytes) const {
    writeFile(dir() + "/" + relative, bytes);
}

// Anything that is not an array is written as an object, so a bare number or string would come out
// as an empty object.
void Edition::json(const QString& relative, const QJsonValue& value) const {
    write(relative, value.isArray() ? QJsonDocument(value.toArray()).toJson()
                                    : QJsonDocument(value.toObject()).toJson());
}

void Edition::writeContent() const {
    json("species_qf.json",
         QJsonObject{
             {"version", 1}, {"quills", species}, {"groups", groups}, {"variant_labels", variantLabels}});
    json("descriptions_qf/text-en-US.txt", QJsonObject{{"taxa", texts}, {"default", defaultText}});
    json("locations_qf.json", locations);
    json("glossary_qf.json", glossary);
}

QJsonObject record(qint64 taxonId, const QString& comName, const QString& sciName, int groupId,
                   const QJsonObject& extra) {
    // The folder part of the address is padded to six digits and the file name is not: 42 gives
    // 000042/42-1.jpg, while 1234567 is already longer and stays as it is.
    QJsonObject r{{"taxon_id", taxonId},
                  {"common_name", comName},
                  {"scientific_name", sciName},
                  {"codes", QJsonArray{"QUIL"}},
                  {"group_id", groupId},
                  {"order", 1},
                  {"thumbnails",
                   QJsonArray{QJsonObject{{"thumbnail", QString("https://c.example/thumbnails/%1/%2-1.jpg")
                                                            .arg(taxonId, 6, 10, QChar('0'))
                                                            .arg(taxonId)}}}}};
    // Runs last, so an extra key wins over the default of the same name.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

QJsonObject text(qint64 taxonId, const QString& html) {
    return {{"taxon_id", taxonId}, {"text", QJsonArray{html}}, {"blurb", QJsonArray{"short"}}};
}

QJsonObject abundance(qint64 taxonId, int value) {
    QJsonArray values;
    for (int i = 0; i < 48; ++i)
        values << value;
    return {{"taxon_id", taxonId}, {"year_abundance", values}};
}

} // namespace fixture
