#pragma once
// The statements the species screens run on the index SPECIES, each with its values bound.
// Region ids travel as one bound JSON list, "TAXONID IN (SELECT value FROM json_each(?))":
// Qt's SQLite driver takes time quadratic in the number of placeholders, so an IN list of
// thousands of "?" would cost tens of milliseconds.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// What the species list asks for.
struct SpeciesListRequest {
    QString searchText;
    QString location = "noloc"; // a region name, or "noloc" for every species
    QString sortType = "COMNAME"; // "COMNAME", "TAXONID" or "LASTNAME"
    QString nameType = "commonName"; // or "scientificName"
};

// One species of the list, in display order.
struct SpeciesListRow {
    QString taxonId;
    qint64 groupId = 0;
    bool operator==(const SpeciesListRow&) const = default;
};

// One species of the list as numbers: for lists too long for a string per row.
struct SpeciesListEntry {
    qint64 taxonId = 0;
    qint64 groupId = 0;
    bool operator==(const SpeciesListEntry&) const = default;
};

// One group of the contents, in the species list's group order.
struct GroupCount {
    QString groupName;
    int count = 0;
    bool operator==(const GroupCount&) const = default;
};

// A statement and its bound values. matchesNothing: a region without a valid id, which
// yields no rows without running anything.
struct BoundStatement {
    QString sql;
    QVariantList values;
    bool matchesNothing = false;
};

namespace SpeciesQueries {

// The species list's statement for the request, with the region's taxon ids.
BoundStatement speciesList(const SpeciesListRequest& request, const QStringList& regionIds);
// The group counts of a region ("noloc" for all) in the order sortType gives the list.
BoundStatement groups(const QString& location, const QStringList& regionIds, const QString& sortType);
// The ORDER BY terms of the species list.
QString speciesListOrder(const QString& sortType, const QString& nameType);
// The search text's other apostrophe form: every "'" made "’" when it holds one, else
// every "’" made "'".
QString otherApostrophe(const QString& text);
// The whole numbers >= 0 among a region's ids, in order.
QList<qint64> regionTaxonIds(const QStringList& ids);
// The ids as a JSON array of canonical whole numbers; anything else is left out.
QString jsonIdList(const QStringList& taxonIds);

} // namespace SpeciesQueries
