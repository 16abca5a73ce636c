/*
 * Builds the SQL text and bound values for the species list and its groups, and checks the ids
 * that go into them. speciesList and groups both start with regionIds, which adds one value for a
 * region, adds none for "noloc", or reports that nothing can match. User text and ids travel as
 * bound values; the SQL itself is put together from fixed pieces.
 */
#include "data/SpeciesQueries.h"
#include "core/TaxonId.h"

namespace SpeciesQueries {

namespace {

// The region's clause and value; false when the region holds no valid id.
bool regionIds(const QString& location, const QStringList& ids, QVariantList& values) {
    // No value is added here, and the callers take empty values as the sign to leave the region
    // clause out.
    if (location == "noloc")
        return true;
    const QList<qint64> whole = regionTaxonIds(ids);
    if (whole.isEmpty())
        return false;
    // The ids "12", " 7 " and "x" become the one text "[12,7]", so the statement has a single
    // placeholder however many ids the region holds.
    QString list = "[";
    for (qint64 id : whole)
        list += (list.size() > 1 ? "," : "") + QString::number(id);
    values << list + "]";
    return true;
}

const QString kRegionClause = "TAXONID IN (SELECT value FROM json_each(?))";

} // namespace

QList<qint64> regionTaxonIds(const QStringList& ids) {
    QList<qint64> out;
    for (const QString& id : ids) {
        bool ok = false;
        const qint64 n = id.trimmed().toLongLong(&ok);
        if (ok && n >= 0)
            out << n; // only whole numbers reach the statement
    }
    return out;
}

QString otherApostrophe(const QString& text) {
    QString out = text;
    // "O'o" is searched with the typographic apostrophe as well, and the other way round. Text
    // with neither comes back unchanged.
    if (out.contains('\''))
        out.replace('\'', QChar(0x2019));
    else if (out.contains(QChar(0x2019)))
        out.replace(QChar(0x2019), '\'');
    return out;
}

QString speciesListOrder(const QString& sortType, const QString& nameType) {
    // The result is pasted into the SQL, where a column cannot be bound, so it must stay one of
    // these fixed texts and never carry the arguments.
    if (sortType == "TAXONID")
        return "CAST(GROUPID as integer), SPECIESORDER";
    if (sortType == "LASTNAME")
        return nameType == "scientificName" ? "GROUPNAME, CAST(GROUPID as integer), SCILASTNAME"
                                            : "GROUPNAME, CAST(GROUPID as integer), LASTNAME";
    return "GROUPNAME, CAST(GROUPID as integer), COMNAME";
}

BoundStatement speciesList(const SpeciesListRequest& r, const QStringList& ids) {
    BoundStatement q;
    if (!regionIds(r.location, ids, q.values)) {
        // sql stays empty in this case, so a caller must test matchesNothing before running it.
        q.matchesNothing = true;
        return q;
    }
    const bool scientific = r.nameType == "scientificName";
    const QString t2 = otherApostrophe(r.searchText);
    const QString order = speciesListOrder(r.sortType, r.nameType);
    const QString name = scientific ? "SCINAME" : "COMNAME";
    // The region's placeholder comes before the search ones, matching its value, which regionIds
    // has already put first.
    const QString region = q.values.isEmpty() ? QString() : kRegionClause + " AND ";
    q.sql = "SELECT TAXONID, GROUPID FROM SPECIES WHERE " + region + "(" + name + " LIKE ? OR TAXONID LIKE ? OR " +
            name + " LIKE ? OR COMNAMESTRIPPED LIKE ? OR SCINAME LIKE ? OR CODENAMES LIKE ?) ORDER BY " + order;
    const QString contains = "%" + r.searchText + "%";
    const QString begins = r.searchText + "%";
    // These follow the order of the six placeholders; a change to one needs the same change to the
    // other. For "owl", names are matched with "%owl%" anywhere in the text, but TAXONID and
    // CODENAMES with "owl%" from their start.
    q.values << contains << begins << ("%" + t2 + "%") << contains << contains << begins;
    return q;
}

BoundStatement groups(const QString& location, const QStringList& ids, const QString& sortType) {
    BoundStatement q;
    if (!regionIds(location, ids, q.values)) {
        q.matchesNothing = true;
        return q;
    }
    // The species list's group order: by group id for the taxonomic order, else by name.
    QString order;
    if (sortType == "TAXONID")
        order = "CAST(GROUPID as integer), TAXONID";
    else if (sortType == "LASTNAME")
        order = "GROUPNAME, CAST(GROUPID as integer), LASTNAME";
    else
        order = "GROUPNAME, CAST(GROUPID as integer), COMNAME";
    // Here too, empty values mean no region, so all species are counted.
    const QString where = q.values.isEmpty() ? QString() : "WHERE " + kRegionClause + " ";
    q.sql = "SELECT GROUPNAME, COUNT(*) AS num FROM SPECIES " + where + "GROUP BY GROUPID ORDER BY " + order;
    return q;
}

QString jsonIdList(const QStringList& taxonIds) {
    QString out = "[";
    for (const QString& id : taxonIds) {
        if (const std::optional<TaxonId> valid = TaxonId::parse(id)) {
            // The comma depends on what has been written, not on the position in the input, so a
            // skipped id leaves no gap: "x", "5", "9" give "[5,9]", and no valid id gives "[]".
            if (out.size() > 1)
                out += ',';
            out += valid->text();
        }
    }
    return out + "]";
}

} // namespace SpeciesQueries
