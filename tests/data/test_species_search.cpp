// The species list's search in memory against the list's SQL statement on the same index:
// identical rows, in identical order (ties included), for a table of searches under every
// sort order, name type and region, on the shipped edition and on a synthetic one, with the
// sort orders read by each query or read ahead on a worker; and the work read ahead dropped
// with its owner.
#include "fixtures/EditionFixture.h"
#include "core/Specs.h"
#include "data/Data.h"
#include "data/SpeciesIndex.h"
#include "data/SpeciesQueries.h"
#include "data/SpeciesSearch.h"
#include "platform/services/Database.h"
#include "platform/runtime/Device.h"
#include "platform/services/Worker_fake.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QTest>

using editionfixture::Edition;
using editionfixture::record;

namespace {

// The index sits in the documents folder under a name derived from the store's language, so data
// must be open and the platform started before this is called.
QString indexPath(const DataPtr& data) {
    return platform::device().documentsDir() + "/" + Data::indexFileName(data->language());
}

// The list's statement, run on a connection of the test's own.
QList<SpeciesListRow> bySql(const QString& path, const SpeciesListRequest& request, const QStringList& ids) {
    // The region's taxon ids come from the caller, so the statement and the search in memory work
    // from the same list.
    const BoundStatement statement = SpeciesQueries::speciesList(request, ids);
    QList<SpeciesListRow> out;
    // Here the builder already knows that no row can match, and the empty list is the expected
    // answer without opening the file.
    if (statement.matchesNothing)
        return out;
    platform::Database db;
    if (!db.open(path))
        return out;
    // A failed query counts as no rows, like a failed open above. Row order is kept as the
    // database returns it, since the order is part of what is compared.
    const auto rows = db.query(statement.sql, statement.values);
    for (const platform::Database::Row& r : rows.value_or(platform::Database::Rows()))
        out.append({r.value(0).toString(), r.value(1).toLongLong()});
    return out;
}

std::vector<SpeciesListEntry> entriesOf(const QList<SpeciesListRow>& rows) {
    std::vector<SpeciesListEntry> out;
    for (const SpeciesListRow& r : rows)
        out.push_back({r.taxonId.toLongLong(), r.groupId});
    return out;
}

// The count covers the whole list but only the first 12 rows are spelled out, as in "2 rows: 5/1
// 3/1". Two lists that first differ at row 13 therefore read the same in a failure message.
QString describe(const QList<SpeciesListRow>& rows) {
    QStringList out;
    for (const SpeciesListRow& r : rows.mid(0, 12))
        out << r.taxonId + "/" + QString::number(r.groupId);
    return QString::number(rows.size()) + " rows: " + out.join(' ');
}

// Four sorts times two name types make eight requests for each region and search.
const QStringList kSorts = {"COMNAME", "TAXONID", "LASTNAME", "unknown"};
const QStringList kNameTypes = {"commonName", "scientificName"};

} // namespace

class TestSpeciesSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    QString edition;
    DataPtr data;
    // A search on the same index whose orders all came from the worker.
    platform::Database aheadIndex;
    std::unique_ptr<SpeciesSearch> ahead;

    void startOn(const QString& name) {
        if (edition == name)
            return;
        ahead.reset();
        aheadIndex.close();
        data.reset();
        testsupport::PlatformOptions o;
        o.resourceDir = name == "shipped" ? QString() : QStringLiteral(SYNTHETIC_EDITION);
        o.services.fakeWorker = true;
        scratch = testsupport::startPlatform(o);
        data = Data::create(Specs::get().text("speciesCache"), "en-US");
        edition = name;
        QVERIFY(aheadIndex.open(indexPath(data)));
        ahead = SpeciesSearch::load(aheadIndex);
        QVERIFY(ahead);
        ahead->prepareOrders(indexPath(data));
        // The store's orders and regions' species, and those of the second search.
        QCOMPARE(platform::testing::fakeWorker().runAll(), 3);
        QVERIFY(ahead->ordersPrepared());
    }

private slots:
    void cleanupTestCase() {
        ahead.reset();
        aheadIndex.close();
        data.reset();
        scratch.reset();
    }

    void matchesTheStatement_data() {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("search");
        const QStringList searches = {
            "", "a", "E", "qu", "QUILL", "tufted q", " ", "quill ", "lantern",
            // accents: folded in COMNAMESTRIPPED only, and LIKE folds no accented letter
            "común", "comun", "COMÚN", "Común", "rosée", "rosee", "île", "Île", "ile", "ñandú", "éclat", "ÉCLAT",
            "ê",
            // both apostrophes, each finding the other
            "'", "’", "'s", "’s", "o'dell", "o’dell", "marrow's", "MARROW’S", "''",
            // LIKE patterns: the statement answers these
            "%", "_", "%a", "a_b", "fifty%", "_quill", "50%",
            // quotes and other marks
            "\"", "\"fifty", "-", "(", "\\",
            // taxon id and code prefixes
            "1", "10", "100", "11", "42", "1234567", "12345678", "2500", "cotu", "COTU", "qu", "hosq", "q", "x",
            "zzzz"};
        for (const QString& e : {QString("shipped"), QString("synthetic")})
            for (const QString& s : searches)
                QTest::addRow("%s \"%s\"", qPrintable(e), qPrintable(s)) << e << s;
    }
    void matchesTheStatement() {
        QFETCH(QString, edition);
        QFETCH(QString, search);
        startOn(edition);
        const QString path = indexPath(data);
        platform::Database db;
        QVERIFY(db.open(path));
        std::unique_ptr<SpeciesSearch> memory = SpeciesSearch::load(db);
        QVERIFY(memory);
        QCOMPARE(memory->rowCount(), data->getNumSpecies());

        QStringList regions = data->getLocations();
        regions << "noloc" << "Atlantis" << "nearby";
        for (const QString& region : std::as_const(regions)) {
            const QStringList ids = region == "noloc" ? QStringList() : data->getTaxonsInLocation(region);
            for (const QString& sort : kSorts) {
                for (const QString& nameType : kNameTypes) {
                    const SpeciesListRequest request{search, region, sort, nameType};
                    const QList<SpeciesListRow> expected = bySql(path, request, ids);
                    const QString where = region + ", " + sort + ", " + nameType + ": ";
                    // The store's answer, whichever way it takes.
                    const QList<SpeciesListRow> stored = data->querySpeciesList(request);
                    QVERIFY2(stored == expected,
                             qPrintable(where + "store " + describe(stored) + " / SQL " + describe(expected)));
                    QVERIFY2(data->querySpeciesEntries(request) == entriesOf(expected),
                             qPrintable(where + "store's entries differ"));
                    if (!SpeciesSearch::handles(search))
                        continue;
                    const QList<SpeciesListRow> found = memory->query(request, ids);
                    QVERIFY2(found == expected,
                             qPrintable(where + "memory " + describe(found) + " / SQL " + describe(expected)));
                    QVERIFY2(ahead->query(request, ids) == expected, qPrintable(where + "orders read ahead"));
                    QVERIFY2(memory->queryEntries(request, ids) == entriesOf(expected),
                             qPrintable(where + "memory's entries differ"));
                }
            }
        }
    }

    void likePatternsAndBrokenTextsAreLeftToTheStatement_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("handled");
        QTest::newRow("plain") << "Quill" << true;
        QTest::newRow("apostrophes and quotes") << "o'’\"" << true;
        QTest::newRow("percent") << "50%" << false;
        QTest::newRow("underscore") << "a_b" << false;
        // The NUL is joined on as a QChar because inside a plain literal it would end the string
        // at "a".
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b" << false;
        // U+D800 is the first half of a surrogate pair, so alone it is not valid text.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) << false;
        // The length limit is inclusive: 1000 letters are handled, 1001 are not.
        QTest::newRow("1000 letters") << QString(1000, 'a') << true;
        QTest::newRow("1001 letters") << QString(1001, 'a') << false;
    }
    void likePatternsAndBrokenTextsAreLeftToTheStatement() {
        QFETCH(QString, search);
        QFETCH(bool, handled);
        QCOMPARE(SpeciesSearch::handles(search), handled);
    }

    // An index that holds what the search does not fold (a NULL, a blob for a name, a
    // NUL inside a text) is answered by the statement alone, rows unchanged.
    void indexesOfOtherValuesAreLeftToTheStatement_data() {
        // Each change touches species 3 alone, so one odd value among three rows must be enough
        // for the load to refuse.
        QTest::addColumn<QString>("change");
        QTest::newRow("NULL name") << "UPDATE SPECIES SET COMNAME = NULL WHERE TAXONID = 3";
        QTest::newRow("blob as name") << "UPDATE SPECIES SET SCINAME = x'41' WHERE TAXONID = 3";
        QTest::newRow("NUL in a name") << "UPDATE SPECIES SET COMNAME = 'Ab' || char(0) || 'cd' WHERE TAXONID = 3";
        QTest::newRow("text taxon id") << "UPDATE SPECIES SET TAXONID = 'x3' WHERE TAXONID = 3";
    }
    void indexesOfOtherValuesAreLeftToTheStatement() {
        QFETCH(QString, change);
        // The platform is about to be replaced by one on an edition of this test's own, so the
        // store goes first and the name is cleared to keep startOn from reusing it.
        data.reset();
        edition.clear();
        Edition e;
        // Two names share the beginning "Abcd" and the ids are out of order, so a search can give
        // several rows whose order matters.
        e.species = {record(5, "Abcd Five", "e", 1), record(3, "Abcd Three", "c", 1), record(9, "Nine", "i", 1)};
        // The content has to be on disk before the platform is started on its folder.
        e.writeContent();
        scratch = testsupport::startPlatform("android", 0, 0, e.dir());
        const QString path = platform::device().documentsDir() + "/" + Data::indexFileName("en-US");
        Data::create(Specs::get().text("speciesCache"), "en-US").reset(); // builds the index
        {
            // This connection closes at the end of the block, before the store opens the changed
            // file.
            platform::Database db;
            QVERIFY(db.open(path));
            QVERIFY(db.exec(change));
            // The table must still be recognised, which shows that the load below refuses because
            // of the values and not because the table is missing.
            QVERIFY(SpeciesIndex::hasSpeciesTable(db));
            QVERIFY(!SpeciesSearch::load(db));
        }
        data = Data::create(Specs::get().text("speciesCache"), "en-US");
        // "cd" lies inside "Abcd" and also after the NUL of the changed name; "3" is the id of the
        // changed species.
        for (const QString& search : {QString(), QString("abcd"), QString("cd"), QString("3")}) {
            const SpeciesListRequest request{search, "noloc", "COMNAME", "commonName"};
            QCOMPARE(data->querySpeciesList(request), bySql(path, request, {}));
        }
        // The store is closed while the edition e, a local of this function, still exists.
        data.reset();
    }

    // The orders and the regions' species lists read ahead on a worker: delivered, they
    // answer the list (a region's list then needs its file no more); their owner gone
    // first, nothing arrives.
    void readAheadAndDroppedWithItsOwner() {
        ahead.reset();
        aheadIndex.close();
        data.reset();
        edition.clear();
        Edition e;
        e.species = {record(5, "Five", "e", 1), record(3, "Three", "c", 1), record(9, "Nine", "i", 2)};
        e.locations = {QJsonObject{{"name", "all"}}, QJsonObject{{"name", "North Ridge"}}};
        e.json("abundance_qf/North-Ridge.json", QJsonArray{editionfixture::abundance(9, 2), editionfixture::abundance(5, 1)});
        e.writeContent();
        testsupport::PlatformOptions o;
        o.resourceDir = e.dir();
        o.services.fakeWorker = true;
        scratch = testsupport::startPlatform(o);
        auto& worker = platform::testing::fakeWorker();

        data = Data::create(Specs::get().text("speciesCache"), "en-US");
        QCOMPARE(worker.pending(), 2); // the orders and the regions' lists
        data.reset();
        QCOMPARE(worker.runAll(), 0);

        data = Data::create(Specs::get().text("speciesCache"), "en-US");
        QCOMPARE(worker.runAll(), 2);
        QVERIFY(QFile::remove(e.dir() + "/abundance_qf/North-Ridge.json"));
        QCOMPARE(data->getTaxonsInLocation("North Ridge"), QStringList({"9", "5"}));
        const SpeciesListRequest taxonomic{"", "North Ridge", "TAXONID", "commonName"};
        QCOMPARE(data->querySpeciesList(taxonomic), bySql(indexPath(data), taxonomic, {"9", "5"}));
        data.reset();

        platform::Database index;
        QVERIFY(index.open(platform::device().documentsDir() + "/" + Data::indexFileName("en-US")));
        std::unique_ptr<SpeciesSearch> search = SpeciesSearch::load(index);
        QVERIFY(search);
        search->prepareOrders(platform::device().documentsDir() + "/" + Data::indexFileName("en-US"));
        search.reset();
        QCOMPARE(worker.runAll(), 0);
    }
};

QTEST_MAIN(TestSpeciesSearch)
#include "test_species_search.moc"
