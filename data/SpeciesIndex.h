#pragma once
// The SQLite species index: one table SPECIES, built once from the species list into a
// temporary file that is renamed into place only when complete.
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace platform {
class Database;
}

// One row of the index, its texts in UTF-8: SQLite stores them as they are.
struct SpeciesRow {
    QByteArray comName;
    QByteArray lastName;
    QByteArray comNameStripped;
    qint64 groupId = 0;
    QByteArray groupName;
    qint64 speciesOrder = 0;
    QByteArray sciName;
    QByteArray sciLastName;
    QByteArray codeNames;
    qint64 taxonId = 0;
};

namespace SpeciesIndex {

// The connection settings of a build (the benchmark's plain SQLite program uses the same).
// No rollback journal: a failed build's file is deleted, never rolled back. The commit still
// syncs, so the file that is renamed into place is on disk whole.
inline constexpr const char* kBuildPragmas[] = {"PRAGMA journal_mode=OFF", "PRAGMA cache_size=-16384"};

// The runs of ASCII letters and digits of the name's UTF-8 bytes, last run first, with
// nothing between them ("Abeja Común" gives "nComAbeja").
QByteArray lastName(QByteArrayView utf8);

// Writes a complete index at path (replacing any file there) through path + ".part".
// Returns false, leaving no file at path, when the build fails.
bool build(const QString& path, const QList<SpeciesRow>& rows, QString* error = nullptr);
// The same index in memory on db, for a run whose documents folder cannot hold the file.
bool buildInMemory(platform::Database& db, const QList<SpeciesRow>& rows, QString* error = nullptr);

// Whether the open database holds the table SPECIES with the index's columns (a damaged or
// foreign file, or a table of another shape, does not).
bool hasSpeciesTable(const platform::Database& db);

} // namespace SpeciesIndex
