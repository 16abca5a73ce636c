#include "data/SpeciesIndex.h"

#include "platform/services/Database.h"

#include <QFile>
#include <QVariant>
#include <memory>
#include <algorithm>
#include <iterator>
#include <utility>

namespace SpeciesIndex {

namespace {

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool fail(QString* error, const QString& what) {
    if (error)
        *error = what;
    return false;
}

constexpr std::pair<const char*, const char*> kTableColumns[] = {
    {"COMNAME", "TEXT"},   {"LASTNAME", "TEXT"},      {"COMNAMESTRIPPED", "TEXT"}, {"GROUPID", "INTEGER"},
    {"GROUPNAME", "TEXT"}, {"SPECIESORDER", "INTEGER"}, {"SCINAME", "TEXT"},       {"SCILASTNAME", "TEXT"},
    {"CODENAMES", "TEXT"}, {"TAXONID", "INTEGER"}};
constexpr int kColumns = int(std::size(kTableColumns));

// One row per run of one prepared statement, its values bound straight into SQLite: this
// costs a tenth of wrapping each value for Qt's binding. An absent name, group or code
// list is stored as '', as the column's other values are texts.
bool insertRows(platform::Database& db, const QList<SpeciesRow>& rows, QString* error) {
    QString sql = "INSERT INTO SPECIES VALUES (";
    for (int c = 0; c < kColumns; ++c)
        sql += c ? ", ?" : "?";
    std::unique_ptr<platform::Database::Cursor> insert = db.cursor(sql + ")", error);
    if (!insert)
        return false;
    for (const SpeciesRow& r : rows) {
        insert->bindUtf8(0, r.comName);
        insert->bindUtf8(1, r.lastName);
        insert->bindUtf8(2, r.comNameStripped);
        insert->bind(3, r.groupId);
        insert->bindUtf8(4, r.groupName);
        insert->bind(5, r.speciesOrder);
        insert->bindUtf8(6, r.sciName);
        insert->bindUtf8(7, r.sciLastName);
        insert->bindUtf8(8, r.codeNames);
        insert->bind(9, r.taxonId);
        if (!insert->exec(error))
            return false;
    }
    return true;
}

bool fill(platform::Database& db, const QList<SpeciesRow>& rows, QString* error) {
    // The file is thrown away unless the build completes and is renamed into place only
    // after its connection is closed.
    for (const char* pragma : kBuildPragmas)
        if (!db.exec(pragma, {}, error))
            return false;
    QString columns;
    for (const auto& [name, type] : kTableColumns)
        columns += QString(columns.isEmpty() ? "" : ", ") + name + " " + type;
    if (!db.exec("CREATE TABLE SPECIES (" + columns + ")", {}, error))
        return false;
    if (!db.transaction(error))
        return false;
    if (!insertRows(db, rows, error)) {
        db.rollback();
        return false;
    }
    return db.commit(error);
}

} // namespace

QByteArray lastName(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    qsizetype end = bytes.size();
    while (end > 0) {
        while (end > 0 && !isAsciiAlnum(bytes[end - 1]))
            --end;
        qsizetype start = end;
        while (start > 0 && isAsciiAlnum(bytes[start - 1]))
            --start;
        out.append(bytes.constData() + start, end - start);
        end = start;
    }
    return out;
}

bool build(const QString& path, const QList<SpeciesRow>& rows, QString* error) {
    const QString part = path + ".part";
    QFile::remove(part);
    QFile::remove(part + "-journal");
    bool ok = false;
    {
        platform::Database db;
        ok = db.open(part, error) && fill(db, rows, error);
    }
    if (ok) {
        QFile::remove(path);
        ok = QFile::rename(part, path) || fail(error, "could not move the index into place");
    }
    if (!ok)
        QFile::remove(part);
    return ok;
}

bool buildInMemory(platform::Database& db, const QList<SpeciesRow>& rows, QString* error) {
    if (db.open(":memory:", error) && fill(db, rows, error))
        return true;
    db.close();
    return false;
}

bool hasSpeciesTable(const platform::Database& db) {
    if (!db.isOpen())
        return false;
    // The table with exactly the columns the queries name, in the order the rows are written.
    const auto info = db.query("PRAGMA table_info(SPECIES)");
    if (!info || info->size() != kColumns)
        return false;
    for (int i = 0; i < kColumns; ++i)
        if ((*info)[i].value(1).toString() != kTableColumns[i].first ||
            (*info)[i].value(2).toString().compare(kTableColumns[i].second, Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

} // namespace SpeciesIndex
