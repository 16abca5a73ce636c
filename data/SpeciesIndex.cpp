#include "data/SpeciesIndex.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <utility>

namespace SpeciesIndex {

namespace {

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

QString nextBuildConnection() {
    static std::atomic<int> counter{0};
    return "quill-index-build-" + QString::number(++counter);
}

bool fail(QString* error, const QString& what) {
    if (error)
        *error = what;
    return false;
}

// Rows per INSERT statement, and named placeholders (":p0", ":p1", ...): with Qt's SQLite
// driver both cut the cost per bound value well below one positional statement per row.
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

void bindRow(QSqlQuery& insert, int slot, const SpeciesRow& r) {
    const QString* n = placeholders().constData() + slot * kColumns;
    insert.bindValue(n[0], text(r.comName));
    insert.bindValue(n[1], text(r.lastName));
    insert.bindValue(n[2], text(r.comNameStripped));
    insert.bindValue(n[3], r.groupId);
    insert.bindValue(n[4], text(r.groupName));
    insert.bindValue(n[5], r.speciesOrder);
    insert.bindValue(n[6], text(r.sciName));
    insert.bindValue(n[7], text(r.sciLastName));
    insert.bindValue(n[8], text(r.codeNames));
    insert.bindValue(n[9], r.taxonId);
}

bool fill(QSqlDatabase& db, const QList<SpeciesRow>& rows, QString* error) {
    QSqlQuery q(db);
    // The file is thrown away unless the build completes and is renamed into place only
    // after its connection is closed.
    for (const char* pragma : kBuildPragmas)
        if (!q.exec(pragma))
            return fail(error, q.lastError().text());
    QString columns;
    for (const auto& [name, type] : kTableColumns)
        columns += QString(columns.isEmpty() ? "" : ", ") + name + " " + type;
    if (!q.exec("CREATE TABLE SPECIES (" + columns + ")"))
        return fail(error, q.lastError().text());
    if (!db.transaction())
        return fail(error, db.lastError().text());
    QSqlQuery full(db);
    if (!full.prepare(insertStatement(kRowsPerInsert))) {
        db.rollback();
        return fail(error, full.lastError().text());
    }
    for (qsizetype start = 0; start < rows.size(); start += kRowsPerInsert) {
        const int count = int(std::min<qsizetype>(kRowsPerInsert, rows.size() - start));
        QSqlQuery rest(db);
        QSqlQuery& insert = count == kRowsPerInsert ? full : rest;
        if (count != kRowsPerInsert && !rest.prepare(insertStatement(count))) {
            db.rollback();
            return fail(error, rest.lastError().text());
        }
        for (int k = 0; k < count; ++k)
            bindRow(insert, k, rows[start + k]);
        if (!insert.exec()) {
            const QString what = insert.lastError().text();
            db.rollback();
            return fail(error, what);
        }
    }
    if (!db.commit())
        return fail(error, db.lastError().text());
    return true;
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
    const QString name = nextBuildConnection();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(part);
        if (!db.open())
            fail(error, db.lastError().text());
        else
            ok = fill(db, rows, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (ok) {
        QFile::remove(path);
        ok = QFile::rename(part, path) || fail(error, "could not move the index into place");
    }
    if (!ok)
        QFile::remove(part);
    return ok;
}

bool hasSpeciesTable(const QString& connectionName) {
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen())
        return false;
    // The table with exactly the columns the queries name, in the order the rows are written.
    QSqlQuery q(db);
    if (!q.exec("PRAGMA table_info(SPECIES)"))
        return false;
    int i = 0;
    for (; q.next(); ++i)
        if (i >= kColumns || q.value(1).toString() != kTableColumns[i].first ||
            q.value(2).toString().compare(kTableColumns[i].second, Qt::CaseInsensitive) != 0)
            return false;
    return i == kColumns;
}

} // namespace SpeciesIndex
