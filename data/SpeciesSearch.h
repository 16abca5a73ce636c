#pragma once
// The species list's search answered in memory, row for row what the list's statement
// (SpeciesQueries::speciesList) gives on the same index: the searched columns folded as
// LIKE folds them (ASCII letters only) and kept column by column, scanned with memchr and
// memmem; the sort orders taken from SQLite's own ORDER BY, once each (read ahead on a
// worker, so that a change of sort order finds its order ready); each region's rows kept
// between keystrokes. SQLite's sort keeps rows with equal keys in table order, so filtering
// the sorted rows gives the statement's order, ties included.
#include "data/SpeciesQueries.h"
#include "platform/runtime/Handle.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Database;
}

class SpeciesSearch {
public:
    // Reads the table SPECIES of the open index, which must outlive the search (the sort
    // orders are read on first use). Null when a value is not of the type the statement's
    // LIKE tests see in a table we wrote (NULLs, blobs, text taxon ids, texts holding NUL
    // or broken UTF-8): the statement then answers every request.
    static std::unique_ptr<SpeciesSearch> load(const platform::Database& index, QString* error = nullptr);

    // Whether the search answers this text the way LIKE does: "%" and "_" are patterns to
    // LIKE, a NUL ends its pattern, and broken UTF-16 or very long texts are left to SQLite.
    static bool handles(const QString& searchText);

    // The species list for a request whose text handles() accepts; regionIds are the
    // region's taxon ids (unused for "noloc").
    QList<SpeciesListRow> query(const SpeciesListRequest& request, const QStringList& regionIds) const;
    // The same list as numbers.
    std::vector<SpeciesListEntry> queryEntries(const SpeciesListRequest& request,
                                               const QStringList& regionIds) const;

    int rowCount() const { return int(taxonIds_.size()); }

    // Reads every sort order the list can ask for on a worker, through a connection of its
    // own to the index file at indexPath, and keeps those no query has read meanwhile. Until
    // they arrive (and for an index in memory, which no other connection sees) a query reads
    // its order itself. Destroying the search cancels the work.
    void prepareOrders(const QString& indexPath);
    // Whether every order the list can ask for is at hand.
    bool ordersPrepared() const;

private:
    // The values of one column, folded, each followed by a NUL; row r starts at offsets[r].
    struct Column {
        std::string bytes;
        std::vector<uint32_t> offsets;
        void append(QByteArrayView value);
        void finish() { offsets.push_back(uint32_t(bytes.size())); }
    };
    struct Region {
        QStringList ids; // the list the rows were found for
        std::vector<uint8_t> rows;
    };

    explicit SpeciesSearch(const platform::Database& index) : index_(index) {}
    // The rows of the answer, in display order.
    std::vector<int> matchingRows(const SpeciesListRequest& request, const QStringList& regionIds) const;
    const std::vector<int>& order(const QString& orderBy) const;
    const std::vector<uint8_t>& regionRows(const QString& location, const QStringList& ids) const;
    static void markContaining(const Column& column, const std::string& needle, std::vector<uint8_t>& hit);
    static void markBeginning(const Column& column, const std::string& prefix, std::vector<uint8_t>& hit);

    const platform::Database& index_;
    // SQLite's rowid of each row, in table order; shared with the worker reading the orders.
    std::shared_ptr<const std::vector<qint64>> rowIds_;
    QList<QString> taxonIds_;
    std::vector<qint64> groupIds_;
    std::vector<qint64> taxonNumbers_;
    qint64 taxonMin_ = 0, taxonMax_ = -1;
    Column comName_, sciName_, comNameStripped_, taxonIdText_, codeNames_;
    mutable QHash<QString, std::vector<int>> orders_;
    mutable QHash<QString, Region> regions_;
    platform::Handle preparing_;
};
