#include "data/SpeciesIndex.h"

#include "platform/Database.h"

#include <QFile>
#include <QVariant>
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

// Rows per INSERT statement, and named placeholders (":p0", ":p1", ...) bound in order: with
// Qt's SQLite driver both cut the cost per bound value well below one positional statement
// per row.
constexpr int kRowsPerInsert = 16;
constexpr std::pair<const char*, const char*> kTableColumns[] = {
    {"COMNAME", "TEXT"},   {"LASTNAME", "TEXT"},      {"COMNAMESTRIPPED", "TEXT"}, {"GROUPID", "INTEGER"},
    {"GROUPNAME", "TEXT"}, {"SPECIESORDER", "INTEGER"}, {"SCINAME", "TEXT"},       {"SCILASTNAME", "TEXT"},
    {"CODENAMES", "TEXT"}, {"TAXONID", "INTEGER"}};
constexpr int kColumns = int(std::size(kTableColumns));

const QStringList& placeholders() {
    static const QStringList names = [] {
        QStringList out;
        for (int i = 0; i < kRowsPerInsert * kColumns; ++i)
            out << ":p" + QString::number(i);
        return out;
    }();
    return names;
}

QString insertStatement(int rows) {
    QString sql = "INSERT INTO SPECIES VALUES ";
    for (int row = 0; row < rows; ++row) {
        sql += row ? ", (" : "(";
        for (int c = 0; c < kColumns; ++c)
            sql += (c ? ", " : "") + placeholders()[row * kColumns + c];
        sql += ")";
    }
    return sql;
}

// Qt binds a null QString as NULL; an absent name, group or code list is stored as an
// empty text, as the column's other values are texts.
QString text(const QString& value) {
    static const QString empty = QString::fromLatin1("");
    return value.isNull() ? empty : value;
}

void appendRow(QVariantList& values, const SpeciesRow& r) {
    values << text(r.comName) << text(r.lastName) << text(r.comNameStripped) << r.groupId << text(r.groupName)
           << r.speciesOrder << text(r.sciName) << text(r.sciLastName) << text(r.codeNames) << r.taxonId;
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
    std::unique_ptr<platform::Database::Statement> full = db.prepare(insertStatement(kRowsPerInsert), error);
    if (!full) {
        db.rollback();
        return false;
    }
    QVariantList values;
    values.reserve(kRowsPerInsert * kColumns);
    for (qsizetype start = 0; start < rows.size(); start += kRowsPerInsert) {
        const int count = int(std::min<qsizetype>(kRowsPerInsert, rows.size() - start));
        std::unique_ptr<platform::Database::Statement> rest;
        if (count != kRowsPerInsert && !(rest = db.prepare(insertStatement(count), error))) {
            db.rollback();
            return false;
        }
        values.clear();
        for (int k = 0; k < count; ++k)
            appendRow(values, rows[start + k]);
        if (!(rest ? rest : full)->run(values, error)) {
            db.rollback();
            return false;
        }
    }
    return db.commit(error);
}

} // namespace

QString lastName(const QString& name) {
    const QByteArray bytes = name.toUtf8();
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
    return QString::fromLatin1(out);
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
