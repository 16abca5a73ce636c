/*
 * Answers species list requests from columns held in memory. load reads the table once into folded
 * byte columns; a query marks the matching rows in one byte per row, narrows them by the region's
 * flags and collects them by walking a sort order. All of these share one key, the row's position
 * in the order load read it, so columns, flags and orders must come from the same load. Sort
 * orders and region flags are filled in by const methods on first use, so even a const query may
 * change the object.
 */
#include "data/SpeciesSearch.h"

#include "platform/services/Database.h"
#include "platform/services/Worker.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// LIKE's case folding: ASCII letters only; every other byte (UTF-8 included) as it is.
void foldInto(std::string& out, QByteArrayView bytes) {
    // out may already hold the values of earlier rows; only the part appended here is folded.
    const size_t start = out.size();
    out.append(bytes.data(), size_t(bytes.size()));
    for (size_t i = start; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = char(out[i] + ('a' - 'A'));
}

std::string folded(const QString& text) {
    std::string out;
    foldInto(out, text.toUtf8());
    return out;
}

// Longer patterns than SQLite's LIKE limit fail there; leave such texts to it.
constexpr qsizetype kLongestSearch = 1000;

// Every ORDER BY the species list asks for, one for each sort order and name type.
QStringList listOrders() {
    // An order that reads the same for both name types is listed once, so the worker does not sort
    // for it twice.
    QStringList out;
    for (const char* sort : {"COMNAME", "TAXONID", "LASTNAME"})
        for (const char* names : {"commonName", "scientificName"})
            if (const QString o = SpeciesQueries::speciesListOrder(sort, names); !out.contains(o))
                out << o;
    return out;
}

// The table's rows (by their position in rowIds) in SQLite's order; empty when stopped.
std::vector<int> readOrder(const platform::Database& index, const QString& orderBy,
                           const std::vector<qint64>& rowIds, const platform::StopToken* stop = nullptr) {
    std::vector<int> rows;
    rows.reserve(rowIds.size());
    if (auto sorted = index.cursor("SELECT rowid FROM SPECIES ORDER BY " + orderBy)) {
        while (sorted->next()) {
            // The stop request is looked at when 0, 4096, 8192 and so on rows are held, which
            // keeps the check cheap in long tables.
            if (stop && (rows.size() & 0xfff) == 0 && stop->stopRequested())
                return {};
            // Turns a rowid into a position by binary search, which needs rowIds ascending. With
            // rowIds 3, 7, 9 the rowid 7 gives position 1, while 8, a row added since the load, is
            // skipped.
            const auto at = std::lower_bound(rowIds.begin(), rowIds.end(), sorted->integer(0));
            if (at != rowIds.end() && *at == sorted->integer(0))
                rows.push_back(int(at - rowIds.begin()));
        }
    }
    return rows;
}

} // namespace

void SpeciesSearch::Column::append(QByteArrayView value) {
    // The offset is taken before the bytes grow, so it is the row's start. Appending "Ab" and "C"
    // gives "ab", NUL, "c", NUL with offsets 0 and 3; finish() adds 5.
    offsets.push_back(uint32_t(bytes.size()));
    foldInto(bytes, value);
    bytes.push_back('\0');
}

std::unique_ptr<SpeciesSearch> SpeciesSearch::load(const platform::Database& index, QString* error) {
    using Type = platform::Database::Cursor::Type;
    std::unique_ptr<platform::Database::Cursor> rows = index.cursor(
        "SELECT rowid, TAXONID, GROUPID, COMNAME, SCINAME, COMNAMESTRIPPED, CODENAMES FROM SPECIES", error);
    if (!rows)
        return nullptr;
    std::unique_ptr<SpeciesSearch> s(new SpeciesSearch(index));
    std::vector<qint64> rowIds;
    QString failure;
    while (rows->next(&failure)) {
        // A table of other types returns null with error left untouched, unlike a failed read
        // further down.
        if (rows->type(1) != Type::Integer || rows->type(2) != Type::Integer)
            return nullptr;
        for (int c = 3; c <= 6; ++c) {
            if (rows->type(c) != Type::Text) // asked before reading: reading converts
                return nullptr;
            // LIKE stops at a NUL where the byte scan would read on, so such a value could match
            // here and not there.
            const QByteArrayView text = rows->text(c);
            if (text.contains('\0') || !text.isValidUtf8())
                return nullptr;
        }
        const qint64 taxonId = rows->integer(1);
        rowIds.push_back(rows->integer(0));
        // An empty taxonNumbers_ marks the first row, so both lines must run before the push_back
        // below. Ids 500 and 700 give the range 500 to 700; starting from the members' 0 and -1
        // would give 0 to 700.
        s->taxonMin_ = s->taxonNumbers_.empty() ? taxonId : std::min(s->taxonMin_, taxonId);
        s->taxonMax_ = s->taxonNumbers_.empty() ? taxonId : std::max(s->taxonMax_, taxonId);
        s->taxonIds_.append(QString::number(taxonId));
        s->taxonNumbers_.push_back(taxonId);
        s->groupIds_.push_back(rows->integer(2));
        s->taxonIdText_.append(QByteArray::number(taxonId));
        s->comName_.append(rows->text(3));
        s->sciName_.append(rows->text(4));
        s->comNameStripped_.append(rows->text(5));
        s->codeNames_.append(rows->text(6));
    }
    // next() ends the loop after the last row and on a failed read alike; only failure tells them
    // apart, and half a table must not answer queries.
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return nullptr;
    }
    // The closing offset gives the last row an end: both mark functions read offsets[row + 1].
    for (Column* c : {&s->comName_, &s->sciName_, &s->comNameStripped_, &s->taxonIdText_, &s->codeNames_})
        c->finish();
    s->rowIds_ = std::make_shared<const std::vector<qint64>>(std::move(rowIds));
    return s;
}

void SpeciesSearch::prepareOrders(const QString& indexPath) {
    using Orders = std::vector<std::pair<QString, std::vector<int>>>;
    // The job on the worker captures no "this": it has its own path, connection and order list,
    // and shares ownership of the row ids. Only the second function touches the search, and it
    // writes orders_.
    preparing_ = platform::runInBackground<Orders>(
        "species list orders",
        [indexPath, rowIds = rowIds_, orders = listOrders()](const platform::StopToken& stop) {
            Orders out;
            platform::Database index;
            // Without a connection the result is empty, and queries go on reading their orders
            // themselves.
            if (!index.openReadOnly(indexPath))
                return out;
            for (const QString& orderBy : orders) {
                std::vector<int> rows = readOrder(index, orderBy, *rowIds, &stop);
                if (stop.stopRequested())
                    return Orders();
                // A file that lost rows meanwhile is not the table the search holds.
                if (rows.size() == rowIds->size())
                    out.emplace_back(orderBy, std::move(rows));
            }
            return out;
        },
        [this](Orders orders) {
            for (auto& [orderBy, rows] : orders)
                if (!orders_.contains(orderBy))
                    orders_.insert(orderBy, std::move(rows));
        });
}

bool SpeciesSearch::ordersPrepared() const {
    for (const QString& orderBy : listOrders())
        if (!orders_.contains(orderBy))
            return false;
    return true;
}

bool SpeciesSearch::handles(const QString& searchText) {
    // size() counts UTF-16 units of at most three UTF-8 bytes each, so 1000 units stay within 3000
    // bytes, well under SQLite's default pattern limit of 50000.
    return searchText.size() <= kLongestSearch && !searchText.contains('%') && !searchText.contains('_') &&
           !searchText.contains(QChar(0)) && searchText.isValidUtf16();
}

// The reference points into orders_ and holds only until the next insert there, so use it before
// asking for another order.
const std::vector<int>& SpeciesSearch::order(const QString& orderBy) const {
    auto it = orders_.find(orderBy);
    if (it != orders_.end())
        return *it;
    return *orders_.insert(orderBy, readOrder(index_, orderBy, *rowIds_));
}

const std::vector<uint8_t>& SpeciesSearch::regionRows(const QString& location, const QStringList& ids) const {
    // The same list as last time (a region's list is shared, "nearby" changes when filled).
    auto it = regions_.find(location);
    // The sharing test is cheap and spares comparing thousands of ids. A list that differs falls
    // through, and the insert at the end replaces the location's old rows.
    if (it != regions_.end() && (it->ids.isSharedWith(ids) || it->ids == ids))
        return it->rows;
    const QList<qint64> wanted = SpeciesQueries::regionTaxonIds(ids);
    Region region{ids, std::vector<uint8_t>(taxonNumbers_.size())};
    // Unsigned arithmetic keeps the difference from overflowing. An empty table (0 and -1) gives
    // 0, and so does the full 64-bit range, whose + 1 wraps; both take the sorted branch. With
    // 1000 rows the flags are used up to a span of 17024.
    const quint64 span = taxonMax_ >= taxonMin_ ? quint64(taxonMax_) - quint64(taxonMin_) + 1 : 0;
    if (span > 0 && span <= 16 * quint64(taxonNumbers_.size()) + 1024) {
        // Ids spread over a range not much wider than the table: one flag per id of the range.
        std::vector<bool> inRegion(span);
        // A region may name ids outside the table's range, which would index past the flags. The
        // table's own ids need no such test, as the range was taken from them.
        for (qint64 id : wanted)
            if (id >= taxonMin_ && id <= taxonMax_)
                inRegion[size_t(id - taxonMin_)] = true;
        for (size_t r = 0; r < taxonNumbers_.size(); ++r)
            region.rows[r] = inRegion[size_t(taxonNumbers_[r] - taxonMin_)];
    } else {
        std::vector<qint64> sorted(wanted.begin(), wanted.end());
        std::sort(sorted.begin(), sorted.end());
        for (size_t r = 0; r < taxonNumbers_.size(); ++r)
            region.rows[r] = std::binary_search(sorted.begin(), sorted.end(), taxonNumbers_[r]);
    }
    return regions_.insert(location, std::move(region))->rows;
}

// Adds to hit the rows whose value holds the needle, which must not be empty. For "oak" and "elm"
// (offsets 0, 4, 8) the needle "l" is found at byte 5; offsets[1] is 4, so the walk moves to row 1
// and marks it.
void SpeciesSearch::markContaining(const Column& column, const std::string& needle, std::vector<uint8_t>& hit) {
    const char* base = column.bytes.data();
    const size_t end = column.bytes.size();
    const size_t rows = hit.size();
    size_t row = 0;
    while (row < rows) {
        while (row < rows && hit[row]) // found already through another column
            ++row;
        if (row == rows)
            break;
        const size_t from = column.offsets[row];
        // The scan runs to the end of the column, not of the row, so rows without a match are
        // passed over in one call, and finding nothing settles all the remaining rows.
        const void* found = needle.size() == 1 ? std::memchr(base + from, needle[0], end - from)
                                               : memmem(base + from, end - from, needle.data(), needle.size());
        if (!found)
            break;
        const uint32_t at = uint32_t(static_cast<const char*>(found) - base);
        // Values end in NUL, which the needle never holds, so a match lies in one row. Hits
        // are mostly near (a common letter hits nearly every row): walk to it.
        while (column.offsets[row + 1] <= at)
            ++row;
        // Going on from the next row skips further matches in this one.
        hit[row++] = 1;
    }
}

void SpeciesSearch::markBeginning(const Column& column, const std::string& prefix, std::vector<uint8_t>& hit) {
    const char* base = column.bytes.data();
    for (size_t r = 0; r < hit.size(); ++r) {
        if (hit[r])
            continue;
        const uint32_t start = column.offsets[r];
        // The 1 taken off is the closing NUL. Comparing lengths first keeps memcmp inside the row:
        // "421" is too long to begin "42".
        const size_t length = column.offsets[r + 1] - start - 1;
        hit[r] = length >= prefix.size() && std::memcmp(base + start, prefix.data(), prefix.size()) == 0;
    }
}

std::vector<int> SpeciesSearch::matchingRows(const SpeciesListRequest& request,
                                             const QStringList& regionIds) const {
    // Null means no narrowing by region. The pointer into regions_ stays good to the end, since
    // nothing below inserts there.
    const std::vector<uint8_t>* region = nullptr;
    if (request.location != "noloc")
        region = &regionRows(request.location, regionIds);

    // An empty text matches every row, as "%%" and "%" do.
    std::vector<uint8_t> hit(taxonIds_.size(), request.searchText.isEmpty());
    if (!request.searchText.isEmpty()) {
        const bool scientific = request.nameType == "scientificName";
        const std::string t = folded(request.searchText);
        const std::string t2 = folded(SpeciesQueries::otherApostrophe(request.searchText));
        const Column& name = scientific ? sciName_ : comName_;
        // Each call only adds hits, so a row needs to match in just one column, and rows already
        // marked are not tested again.
        markContaining(name, t, hit);
        markBeginning(taxonIdText_, t, hit);
        // A text without apostrophes has the same other form, and a second scan would find nothing
        // new.
        if (t2 != t)
            markContaining(name, t2, hit);
        markContaining(comNameStripped_, t, hit);
        // For scientific names this column was already searched as name.
        if (!scientific)
            markContaining(sciName_, t, hit);
        markBeginning(codeNames_, t, hit);
    }

    const std::vector<int>& rows = order(SpeciesQueries::speciesListOrder(request.sortType, request.nameType));
    std::vector<int> out;
    // Only here is the size of the answer known beforehand.
    if (request.searchText.isEmpty() && !region)
        out.reserve(rows.size());
    for (int r : rows)
        if (hit[size_t(r)] && (!region || (*region)[size_t(r)]))
            out.push_back(r);
    return out;
}

QList<SpeciesListRow> SpeciesSearch::query(const SpeciesListRequest& request, const QStringList& regionIds) const {
    const std::vector<int> rows = matchingRows(request, regionIds);
    QList<SpeciesListRow> out;
    out.reserve(qsizetype(rows.size()));
    // The id texts were made by load, so a row shares its string instead of formatting a number.
    for (int r : rows)
        out.append({taxonIds_[r], groupIds_[size_t(r)]});
    return out;
}

std::vector<SpeciesListEntry> SpeciesSearch::queryEntries(const SpeciesListRequest& request,
                                                          const QStringList& regionIds) const {
    const std::vector<int> rows = matchingRows(request, regionIds);
    std::vector<SpeciesListEntry> out;
    out.reserve(rows.size());
    for (int r : rows)
        out.push_back({taxonNumbers_[size_t(r)], groupIds_[size_t(r)]});
    return out;
}
