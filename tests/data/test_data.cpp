// The species data store: the index, accent folding, regions and abundance, media
// look-ups, the life list, the glossary links and the description pages.
#include "fixtures/EditionFixture.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "data/CreateDescription.h"
#include "data/Data.h"
#include "data/SpeciesIndex.h"
#include "data/SpeciesQueries.h"
#include "data/StripAccents.h"
#include "platform/services/Database.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Scene.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using editionfixture::abundance;
using editionfixture::Edition;
using editionfixture::record;

namespace {

// A file that does not decode yields an empty object here, since fromJson returns a null document
// without raising an error. A check on a value or a key count of the result then fails, so callers
// need no separate parse test.
QJsonObject readObject(const QString& path) {
    return QJsonDocument::fromJson(editionfixture::readFile(path)).object();
}

// Two digests compare equal when the file contents do, and a mismatch prints as a short value
// instead of a whole database.
QByteArray sha(const QString& path) {
    return QCryptographicHash::hash(editionfixture::readFile(path), QCryptographicHash::Sha256);
}

// Runs a statement on the store's index file through a connection of the test's own.
std::optional<platform::Database::Rows> sql(const DataPtr& data, const QString& statement,
                                            const QVariantList& values = {}) {
    // The connection is local, so it closes on return and does not outlive the query. The path is
    // rebuilt from the store's language the way the store names its index, which means a change to
    // indexFileName is followed here without an edit. The values fill the question marks of the
    // statement in order. Nothing comes back when the file does not open.
    platform::Database db;
    if (!db.open(platform::device().documentsDir() + "/" + Data::indexFileName(data->language())))
        return std::nullopt;
    return db.query(statement, values);
}

// COUNT(*) gives one row even for an empty table, so 0 means a readable index without species and
// -1 means that the index or its SPECIES table could not be read.
// interruptedBuildNeverLeavesAnIndex relies on that difference.
int rowCount(const DataPtr& data) {
    const auto rows = sql(data, "SELECT COUNT(*) FROM SPECIES");
    return rows && !rows->isEmpty() ? rows->first().value(0).toInt() : -1;
}

// The order matters: row() joins these names into its SELECT and then pairs result column i with
// name i. A column added here needs no other change in row().
const QStringList kColumns = {"COMNAME", "LASTNAME",   "COMNAMESTRIPPED", "GROUPID",   "GROUPNAME",
                              "SPECIESORDER", "SCINAME", "SCILASTNAME", "CODENAMES", "TAXONID"};

// Reads one species back as a map from column name to value. An unknown id gives an empty map,
// whose values read as empty text or 0, so a caller should also compare a value that is neither.
QVariantMap row(const DataPtr& data, qint64 taxonId) {
    const auto rows = sql(data, "SELECT " + kColumns.join(", ") + " FROM SPECIES WHERE TAXONID = ?", {taxonId});
    QVariantMap out;
    if (rows && !rows->isEmpty())
        for (int i = 0; i < kColumns.size(); ++i)
            out.insert(kColumns[i], rows->first().value(i));
    return out;
}

// Builds the entries of a sound index for species 42 from pairs of file address and title. The
// recordist is fixed because soundItems expects to find it again as the author of the item.
QJsonArray sounds(std::initializer_list<std::pair<QString, QString>> soundAndTitle) {
    QJsonArray out;
    for (const auto& [sound, title] : soundAndTitle)
        out << QJsonObject{{"taxon_id", 42}, {"sound", sound}, {"title", title}, {"recordist", "M. Quist"}};
    return out;
}

// The compact form puts the whole array on one line, without the line breaks of the indented form.
QString indexLine(const QJsonArray& entries) {
    return QJsonDocument(entries).toJson(QJsonDocument::Compact);
}

} // namespace

// Qt Test runs the private slots in turn on one object, and a slot whose name ends in _data fills
// the table that its namesake then runs through row by row. Tests that need a platform assign a
// new scratch directory, so files of an earlier row or test do not leak into the next. The tests
// of plain functions, such as accent folding and glossary linking, do without one.
class TestData : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    // Needs a started platform, because scratch is null until the first assignment.
    QString docs(const QString& name) const { return scratch->documents() + "/" + name; }

    // Starts the platform on the edition and builds the store as start-up does.
    DataPtr start(const Edition& e) {
        // The edition's files have to be on disk before this call, since the store is built at
        // once. A test that wants something in the documents directory before the store looks
        // there cannot use start(): it calls startPlatform itself, writes its files and then calls
        // open().
        scratch = testsupport::startPlatform("android", 0, 0, e.dir());
        return open();
    }
    // Works on whatever platform is running, so a second call in the same test stands for a later
    // start with the same documents directory. The list name comes from the edition's specs; a
    // test that needs another list calls Data::create directly.
    DataPtr open() { return Data::create(Specs::get().text("speciesCache"), "en-US"); }

private slots:
    // ---- the shipped edition ----

    void shippedEditionFreshStartThenReuse() {
        // Without arguments the platform runs on the shipped content and not on a fixture, so the
        // numbers and names in the shipped tests depend on that content and change with it.
        scratch = testsupport::startPlatform();
        const QJsonArray shipped =
            readObject(platform::device().resourceDir() + "/species_qf.json").value("quills").toArray();
        // The lower bound keeps the later comparisons meaningful: a list that failed to load has
        // size 0, and an empty index would match it.
        QVERIFY(shipped.size() >= 60);
        const QString index = docs("speciesen-US.sql");
        {
            // The block ends this test's hold on the first store before the index file is hashed
            // and opened again below.
            DataPtr data = open();
            QVERIFY(QFile::exists(index));
            QCOMPARE(rowCount(data), int(shipped.size()));
            QCOMPARE(data->getNumSpecies(), int(shipped.size()));
        }
        QVERIFY(
            editionfixture::readFile(docs("description_default.html")).contains("No description of this species"));
        const QJsonObject lifeList = readObject(docs("list.json"));
        // A set, because the life list is keyed by common name: two species that share a name give
        // one entry, so the file may have fewer keys than the list has species.
        QSet<QString> names;
        for (const QJsonValue& v : shipped)
            names << v.toObject().value("common_name").toString();
        QCOMPARE(lifeList.size(), names.size());
        for (const QString& n : names)
            QCOMPARE(lifeList.value(n), QJsonValue(false));

        // Both the digest and the modification time are needed. A rebuild from the same list could
        // write the same bytes and pass the digest check, but it would change the time.
        const QByteArray before = sha(index);
        const QDateTime modified = QFileInfo(index).lastModified();
        DataPtr again = open();
        QCOMPARE(sha(index), before);
        QCOMPARE(QFileInfo(index).lastModified(), modified);
        QCOMPARE(rowCount(again), int(shipped.size()));
        // The build writes to the .part name, so a file left there would point to a build that ran
        // or stopped half-way.
        QVERIFY(!QFile::exists(index + ".part"));
    }

    // Goes through the real start-up sequence instead of open(), to show that it publishes the
    // store under both keys. The second check compares the two handles, so a second store with
    // equal content would not pass.
    void shippedEditionThroughStartUp() {
        scratch = testsupport::startPlatform();
        testsupport::runStartup();
        auto data = platform::vars().get(keys::data);
        QVERIFY(data);
        QCOMPARE(platform::vars().get(keys::dataenUS), data);
        QCOMPARE(rowCount(data), data->getNumSpecies());
        QVERIFY(QFile::exists(docs("description_default.html")));
        QVERIFY(QFile::exists(docs("list.json")));
    }

    void shippedEditionServesEveryKindOfContent() {
        scratch = testsupport::startPlatform();
        DataPtr data = open();
        const QString res = platform::device().resourceDir();
        QCOMPARE(data->getLocations().size(), 5);
        QVERIFY(!data->getTaxonsInLocation("Île des Fougères (Sud)").isEmpty());
        QVERIFY(data->getTaxonsInLocation("Hollow Creek Basin").isEmpty());
        // Counts the species whose 48 values for the region are all zero; the bool from all_of
        // adds 0 or 1. The check after the loop wants more than 50 of them, which shows that a
        // species with an all-zero year stays in the region's list and is not filtered out.
        int zero = 0;
        for (const QString& id : data->getTaxonsInLocation("Saltmarsh Coast")) {
            const QVariantList year = data->getAbundanceData(id, "Saltmarsh Coast").value();
            QCOMPARE(year.size(), 48);
            zero += std::all_of(year.begin(), year.end(), [](const QVariant& v) { return v.toInt() == 0; });
        }
        QVERIFY(zero > 50);
        QVERIFY(data->getGlossaryTerms().size() >= 20);
        // Both spellings have to be keys because linking is case-sensitive. descriptionPages shows
        // the store adding the lower-case form of a term that has a capital.
        QVERIFY(data->getGlossaryTerms().contains("Boreal Zone") &&
                data->getGlossaryTerms().contains("boreal zone"));
        QVERIFY(!data->getGlossaryTerms().contains("lateral"));
        // The look-ups return paths relative to the resource directory, so each is joined to it
        // before the file is looked for. The documents directory holds no media here, so the
        // shipped copies are the ones found. Illustrations are left out of the loop because their
        // files may be absent from the shipped folder, as the last check of this test shows.
        for (const QString& id : data->getTaxonList()) {
            if (auto thumb = data->getThumbnail(id))
                QVERIFY2(QFile::exists(res + "/" + *thumb), qPrintable(*thumb));
            for (const SoundItem& s : data->getSounds(id))
                QVERIFY2(QFile::exists(res + "/" + s.soundFile), qPrintable(s.soundFile));
            for (const ImageItem& p : data->getIllustrationsAndTitles(id, "photos"))
                QVERIFY2(QFile::exists(res + "/" + p.path), qPrintable(p.path));
        }
        for (const QString& slide : data->getTutorialImages())
            QVERIFY(QFile::exists(res + "/" + slide));
        // The checks on the first item depend on sounds keeping the order of their index file. The
        // subspecies arrives as a field of its own and is no longer part of the title.
        const QList<SoundItem> s42 = data->getSounds("42");
        QVERIFY(s42.size() >= 2);
        QCOMPARE(s42[0].title, QString("Song"));
        QCOMPARE(s42[0].subssp, std::optional<QString>("alpha"));
        QCOMPARE(data->getIllustrationsAndTitles("1105", "illustrations").size(), 2);
        const QString page = QString::fromUtf8(editionfixture::readFile(data->getDescriptionPage("42").path()));
        // The blank before a term belongs to the link text, which is why the expected piece has a
        // space after the bracket. In a two-word term the blank is written as 9 in the target, so
        // Boreal Zone becomes Boreal9Zone.
        QVERIFY(page.contains("startTermrhizome\"> rhizome</a>"));
        QVERIFY(page.contains("startTermBoreal9Zone\"> Boreal Zone</a>"));
        // The page generator turns the entity &le; into a blank and the word in, and an en dash
        // into a plain hyphen. generatedPage traces both on one short text.
        QVERIFY(page.contains(" in long") && !page.contains("&le;") && !page.contains(QChar(0x2013)));
        QVERIFY(!QFile::exists(res + "/illustrations_qf/001105/001105-2.jpg")); // fetched on demand
    }

    // ---- the index ----

    void speciesRows_data() {
        // The two last-name columns come from one rule: the name is cut into runs of ASCII letters
        // and digits, and the runs are joined in reverse order without blanks. For example, Lesser
        // Silver-backed Quill gives the runs Lesser, Silver, backed, Quill and so
        // QuillbackedSilverLesser. The stripped column only folds accents and keeps blanks and
        // punctuation.
        QTest::addColumn<qint64>("taxonId");
        QTest::addColumn<QString>("comName");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("stripped");
        QTest::addColumn<QString>("sciLastName");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<qint64>("order");
        QTest::addColumn<QString>("groupName");
        // The apostrophe ends a run, so the runs are Hollis, s and Quill, and reversed they read
        // QuillsHollis. The s belongs to Hollis and is no plural.
        QTest::newRow("apostrophe stays, last name drops it") << qint64(1) << "Hollis's Quill"
                                                              << "QuillsHollis"
                                                              << "Hollis's Quill"
                                                              << "hollisiiPennafilix"
                                                              << "HOQU" << qint64(3) << "Tufted Quills";
        // The curly apostrophe is not ASCII and splits the name just as the straight one does. It
        // also passes through the stripped column unchanged, because it is not an accented letter.
        QTest::newRow("typographic apostrophe splits") << qint64(2) << "Marrow’s Quill"
                                                       << "QuillsMarrow"
                                                       << "Marrow’s Quill"
                                                       << "marrowiiPennafilix"
                                                       << "HOQU" << qint64(3) << "Tufted Quills";
        // The runs are taken from the name as written and not from its folded form. The ú
        // therefore cuts Común into Com and n, giving nComAbeja, while the stripped column has
        // Comun.
        QTest::newRow("accented letter splits the word") << qint64(3) << "Abeja Común"
                                                         << "nComAbeja"
                                                         << "Abeja Comun"
                                                         << "mellifera"
                                                         << "HOQU" << qint64(3) << "Tufted Quills";
        QTest::newRow("one word") << qint64(4) << "Stonecrawler"
                                  << "Stonecrawler"
                                  << "Stonecrawler"
                                  << "saxatilisR"
                                  << "HOQU" << qint64(3) << "Tufted Quills";
        QTest::newRow("three words, hyphen") << qint64(5) << "Lesser Silver-backed Quill"
                                             << "QuillbackedSilverLesser"
                                             << "Lesser Silver-backed Quill"
                                             << ""
                                             << "HOQU" << qint64(3) << "Tufted Quills";
        // A name without a letter or digit has no runs, so its last name is empty while the name
        // itself is stored as it stands. The digits in 7b2 do not split it, so Quill 7b2 becomes
        // 7b2Quill.
        QTest::newRow("digits are letters of a run, no letters gives empty")
            << qint64(6) << "--- ..."
            << ""
            << "--- ..."
            << "7b2Quill"
            << "HOQU" << qint64(3) << "Tufted Quills";
        // A missing order is stored as 0, missing codes as empty text, and group 77, which has no
        // name in the edition, as an empty group name. The species still gets its row.
        QTest::newRow("no order field, no codes key, unknown group") << qint64(7) << "Dwarf Tuft"
                                                                     << "TuftDwarf"
                                                                     << "Dwarf Tuft"
                                                                     << "Pnana"
                                                                     << "" << qint64(0) << "";
        // The id has seven digits, one more than the six that media folder names are padded to.
        // This record brings its own codes, which withBase leaves alone, and takes order 3 from
        // the base.
        QTest::newRow("empty codes, two codes joined by a blank")
            << qint64(1234567) << "Hermit Quill"
            << "QuillHermit"
            << "Hermit Quill"
            << ""
            << "HEQU HERM" << qint64(3) << "Tufted Quills";
        // 1e300 does not fit a 64-bit integer, so the order is stored as 0 and no group name is
        // found, as if the fields were absent. This record does not go through withBase, so its
        // codes are the ones record() supplies.
        QTest::newRow("numbers beyond 64 bits count as missing") << qint64(8) << "Far Quill"
                                                                 << "QuillFar"
                                                                 << "Far Quill"
                                                                 << "far"
                                                                 << "QUIL" << qint64(0) << "";
    }
    void speciesRows() {
        QFETCH(qint64, taxonId);
        QFETCH(QString, comName);
        QFETCH(QString, lastName);
        QFETCH(QString, stripped);
        QFETCH(QString, sciLastName);
        QFETCH(QString, codes);
        QFETCH(qint64, order);
        QFETCH(QString, groupName);
        Edition e;
        const QJsonObject base{{"codes", QJsonArray{"HOQU"}}, {"order", 3}};
        // Adds the shared codes and order where the record has none of its own. A key already in
        // extra wins, which is how species 1234567 keeps HEQU and HERM but gets order 3.
        auto withBase = [&](QJsonObject extra) {
            for (auto it = base.begin(); it != base.end(); ++it)
                if (!extra.contains(it.key()))
                    extra[it.key()] = it.value();
            return extra;
        };
        // record() fills in order and codes by itself, so the two keys have to be removed
        // afterwards to test a record without them.
        QJsonObject noOrderNoCodes = record(7, "Dwarf Tuft", "nana P.", 77);
        noOrderNoCodes.remove("order");
        noOrderNoCodes.remove("codes");
        e.species = {
            record(1, "Hollis's Quill", "Pennafilix hollisii", 1, withBase({})),
            record(2, "Marrow’s Quill", "Pennafilix marrowii", 1, withBase({})),
            record(3, "Abeja Común", "mellifera", 1, withBase({})),
            record(4, "Stonecrawler", "R. saxatilis", 1, withBase({})),
            record(5, "Lesser Silver-backed Quill", "", 1, withBase({})),
            record(6, "--- ...", "Quill 7b2", 1, withBase({})),
            noOrderNoCodes,
            record(1234567, "Hermit Quill", "", 1, withBase({{"codes", QJsonArray{"HEQU", "HERM"}}})),
            record(8, "Far Quill", "far", 1, {{"group_id", 1e300}, {"order", -1e300}})};
        // Every row of the table builds the same nine species and looks at one, so the odd records
        // also have to load side by side.
        e.writeContent();
        DataPtr data = start(e);
        const QVariantMap r = row(data, taxonId);
        QCOMPARE(r.value("COMNAME").toString(), comName);
        QCOMPARE(r.value("LASTNAME").toString(), lastName);
        QCOMPARE(r.value("COMNAMESTRIPPED").toString(), stripped);
        QCOMPARE(r.value("SCILASTNAME").toString(), sciLastName);
        QCOMPARE(r.value("CODENAMES").toString(), codes);
        QCOMPARE(r.value("SPECIESORDER").toLongLong(), order);
        QCOMPARE(r.value("GROUPNAME").toString(), groupName);
        QCOMPARE(r.value("TAXONID").toLongLong(), taxonId);
        // Empty values are empty texts, never NULL.
        const auto types = sql(data,
                               "SELECT typeof(COMNAME), typeof(LASTNAME), typeof(COMNAMESTRIPPED), typeof(GROUPID), "
                               "typeof(GROUPNAME), typeof(SPECIESORDER), typeof(SCINAME), typeof(SCILASTNAME), "
                               "typeof(CODENAMES), typeof(TAXONID) FROM SPECIES WHERE TAXONID = ?",
                               {taxonId});
        QVERIFY(types && types->size() == 1);
        QStringList declared;
        for (const QVariant& t : types->first())
            declared << t.toString();
        QCOMPARE(declared.join(' '), QString("text text text integer text integer text text text integer"));
    }

    void indexColumnsAndRowOrder() {
        Edition e;
        // The list order 30, 10, 20 differs from the order by id, by name (10, 30, 20) and by
        // group (10, 20, 30), so an index sorted on one of them would fail the last check.
        e.species = {record(30, "B", "b", 2), record(10, "A", "a", 1), record(20, "C", "c", 1)};
        e.writeContent();
        DataPtr data = start(e);
        // In the rows of table_info, column 1 is the name and column 2 the declared type. The
        // comparison fixes the order of the columns as well as their names.
        const auto info = sql(data, "PRAGMA table_info(SPECIES)");
        QVERIFY(info);
        QStringList columns;
        for (const platform::Database::Row& c : *info)
            columns << c.value(1).toString() + " " + c.value(2).toString();
        QCOMPARE(columns,
                 QStringList({"COMNAME TEXT", "LASTNAME TEXT", "COMNAMESTRIPPED TEXT", "GROUPID INTEGER",
                              "GROUPNAME TEXT", "SPECIESORDER INTEGER", "SCINAME TEXT", "SCILASTNAME TEXT",
                              "CODENAMES TEXT", "TAXONID INTEGER"}));
        // The statement has no ORDER BY on purpose, so the rows come back as the table scan meets
        // them.
        const auto stored = sql(data, "SELECT TAXONID FROM SPECIES");
        QVERIFY(stored);
        QList<qint64> ids;
        for (const platform::Database::Row& r : *stored)
            ids << r.value(0).toLongLong();
        QCOMPARE(ids, QList<qint64>({30, 10, 20})); // storage order is the list's order
    }

    void taxonIdsMustBeWholeNumbers() {
        Edition e;
        // record() takes a number as the id, so the three odd ids are put in afterwards. Objects
        // taken out of a QJsonArray are copies, which is why the list is put together again from
        // the changed ones below.
        e.species = {record(42, "A", "a", 1), record(0, "B", "b", 1), record(0, "C", "c", 1),
                     record(0, "D", "d", 1)};
        QJsonObject asText = e.species[1].toObject();
        asText["taxon_id"] = "0077";
        QJsonObject notNumber = e.species[2].toObject();
        notNumber["taxon_id"] = "1; DROP TABLE SPECIES";
        QJsonObject fraction = e.species[3].toObject();
        fraction["taxon_id"] = 3.5;
        e.species = {e.species[0], asText, notNumber, fraction};
        e.writeContent();
        DataPtr data = start(e);
        // The text 0077 is accepted and becomes 77. The text with letters and the fraction 3.5 are
        // dropped together with their species, which leaves two rows. A look-up ignores leading
        // zeros too, so 077 finds the same species.
        QCOMPARE(data->getTaxonList(), QStringList({"42", "77"}));
        QCOMPARE(rowCount(data), 2);
        QCOMPARE(data->getComName("077"), std::optional<QString>("B"));
        // An id that is not made of digits gets the empty answer of the query it is passed to: no
        // name, an empty list, an empty path or the default page. Note that 1e3 is refused
        // although it reads as a number, and that ../42 must not end up in a media path.
        for (const QString bad : {"", "-1", "4x", "../42", "1e3", "42 OR 1=1"}) {
            QVERIFY2(!data->getComName(bad), qPrintable(bad));
            QVERIFY(data->getIllustrationsAndTitles(bad, "illustrations").isEmpty());
            QVERIFY(data->getSounds(bad).isEmpty());
            QCOMPARE(data->getRangeMap(bad), QString());
            QCOMPARE(data->getDescriptionPage(bad).fileName, QString("description_default.html"));
        }
    }

    void existingIndexIsReusedOrRepaired_data() {
        // An empty value stands for the valid index, while the text empty stands for a file of
        // zero bytes. The test below tells the cases apart by these words.
        QTest::addColumn<QByteArray>("existing"); // "" = a valid index of one row
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("a valid index of an older list is kept") << QByteArray() << false;
        QTest::newRow("an empty file is rebuilt") << QByteArray("empty") << true;
        QTest::newRow("a damaged file is rebuilt") << QByteArray("garbage") << true;
        QTest::newRow("a database without SPECIES is rebuilt") << QByteArray("other") << true;
        QTest::newRow("a SPECIES table of another shape is rebuilt") << QByteArray("shape") << true;
    }
    void existingIndexIsReusedOrRepaired() {
        QFETCH(QByteArray, existing);
        QFETCH(bool, rebuilt);
        Edition e;
        // The edition has three species and the files prepared below have at most one row, so the
        // row count alone shows whether the store kept the file (1) or built a new one (3).
        e.species = {record(1, "A", "a", 1), record(2, "B", "b", 1), record(3, "C", "c", 1)};
        e.writeContent();
        scratch = testsupport::startPlatform("android", 0, 0, e.dir());
        const QString index = docs("speciesen-US.sql");
        if (existing.isEmpty()) {
            // The single default row matches no species of the edition, yet the index is kept.
            // What is checked is that the file is a usable index, not that it agrees with the
            // current list.
            QVERIFY(SpeciesIndex::build(index, {SpeciesRow{}}));
        } else if (existing == "empty") {
            editionfixture::writeFile(index, {});
        } else if (existing == "garbage") {
            editionfixture::writeFile(index, QByteArray(4096, 'x'));
        } else {
            // Building a proper index first and then dropping its table leaves a file that is
            // still a sound SQLite database. The check for the table is tested here, apart from
            // the check for a damaged file.
            QVERIFY(SpeciesIndex::build(index, {}));
            // This connection closes at the end of the block, before the store opens the same
            // file.
            platform::Database db;
            QVERIFY(db.open(index));
            QVERIFY(db.exec("DROP TABLE SPECIES"));
            if (existing == "shape") {
                // The wrong table gets one row, so a store that kept it would count 1 and not 3.
                QVERIFY(db.exec("CREATE TABLE SPECIES (COMNAME TEXT, TAXONID INTEGER)"));
                QVERIFY(db.exec("INSERT INTO SPECIES VALUES ('A', 1)"));
            } else {
                QVERIFY(db.exec("CREATE TABLE NOTES (T TEXT)"));
            }
        }
        DataPtr data = open();
        QCOMPARE(rowCount(data), rebuilt ? 3 : 1);
    }

    void interruptedBuildNeverLeavesAnIndex() {
        Edition e;
        e.writeContent();
        scratch = testsupport::startPlatform("android", 0, 0, e.dir());
        const QString index = docs("speciesen-US.sql");
        // A leftover of a crashed build is not trusted; an obstacle where the build writes
        // makes this build fail.
        QDir().mkpath(index + ".part");
        {
            // A directory stands where the build wants to write its .part file, so the build
            // fails. The store is still constructed, but without an index. The file's absence is
            // checked first, before rowCount opens a connection on the same path.
            DataPtr data = open();
            QVERIFY(!QFile::exists(index));
            QCOMPARE(rowCount(data), -1);
        }
        QDir(index + ".part").removeRecursively();
        // Now an ordinary file is in the way, as after a build that was cut short. It is replaced
        // and the build succeeds with the two species of the default edition. The .part file is
        // gone at the end, because the finished index stands under its final name.
        editionfixture::writeFile(index + ".part", "half a database");
        DataPtr data = open();
        QCOMPARE(rowCount(data), 2);
        QVERIFY(!QFile::exists(index + ".part"));
    }

    // ---- accent folding ----

    void stripAccents_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("folded");
        // The 51 are 26 small and 25 capital letters; capital Ÿ is the one without a fold and
        // appears in the next row. Two UTF-8 bytes become one ASCII byte, so the result is half as
        // long as the input.
        QTest::newRow("the 51 letters")
            << QString("àáâãäçèéêëìíîïñòóôõöùúûüýÿÀÁÂÃÄÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝ").toUtf8()
            << QByteArray("aaaaaceeeeiiiinooooouuuuyyAAAAACEEEEIIIINOOOOOUUUUY");
        QTest::newRow("not folded") << QString("åæøßœðþÅÆØŒÐÞŸ€").toUtf8()
                                    << QString("åæøßœðþÅÆØŒÐÞŸ€").toUtf8();
        // The input is a plain e followed by the combining acute accent U+0301. Folding knows the
        // composed letters and does not normalise, so both characters stay.
        QTest::newRow("decomposed accent keeps its mark")
            << QByteArray("e\xCC\x81") << QByteArray("e\xCC\x81");
        QTest::newRow("ascii and a four-byte letter")
            << QByteArray("Île (Sud) \xF0\x9F\x8C\xBF") // fern emoji
            << QByteArray("Ile (Sud) \xF0\x9F\x8C\xBF");
        // The dropped bytes cannot start a UTF-8 character: a stray continuation byte, C0, F5 and
        // FF, with the continuation bytes that follow them. The literal is written in pieces
        // because a hex escape takes in as many hex digits as follow it, and a, b and c are hex
        // digits.
        QTest::newRow("bytes no unit takes are dropped") << QByteArray("\x80"
                                                                       "a\xC0\xA9"
                                                                       "b\xF5\xBF"
                                                                       "c\xFF")
                                                         << QByteArray("abc");
        // C3 is a valid first byte of a two-byte character, so it is kept even though the text
        // ends before the second byte.
        QTest::newRow("a lead byte missing its tail stays") << QByteArray("x\xC3") << QByteArray("x\xC3");
    }
    void stripAccents() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, folded);
        QCOMPARE(StripAccents::stripAccents(input), folded);
    }

    // ---- regions and abundance ----

    void abundanceFileKeys_data() {
        // A region and its abundance file are matched by comparing two derived keys. The file name
        // loses .json and everything from its first digit on, and the region name is folded to the
        // same form. So Ile-Sud-2019.json and Île (Sud) meet, with the year left out.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("region");
        QTest::addColumn<bool>("matches");
        QTest::newRow("accents and brackets") << "Ile-Sud-2019.json"
                                              << "Île (Sud)" << true;
        QTest::newRow("no digits: the name less .json") << "Ontario.json"
                                                        << "Ontario" << true;
        // The dashes in front of the digits are dropped however many there are, and letters after
        // the year go with the cut.
        QTest::newRow("dashes before the digit cut") << "North-Ridge---2024b.json"
                                                     << "North Ridge" << true;
        // A blank in a region name corresponds to a dash in the file name, so a file named with a
        // blank finds no region.
        QTest::newRow("blank in the file name is no dash") << "North Ridge.json"
                                                           << "North Ridge" << false;
        QTest::newRow("case matters") << "north-ridge.json"
                                      << "North Ridge" << false;
        // The cut comes at the first digit, so just Route is left of the file name and the region
        // Route 66 Flats cannot be matched.
        QTest::newRow("digit inside the name cuts there") << "Route-66-Flats.json"
                                                          << "Route 66 Flats" << false;
        QTest::newRow("without .json taken whole") << "Ontario"
                                                   << "Ontario" << true;
    }
    void abundanceFileKeys() {
        QFETCH(QString, file);
        QFETCH(QString, region);
        QFETCH(bool, matches);
        // Compares the outcome of the match and not the keys themselves, so the form of the keys
        // may change as long as the same pairs meet.
        QCOMPARE(Data::abundanceFileKey(file) == Data::regionKey(region), matches);
    }

    void regionsAndAbundance() {
        // The order of the files in this list is significant: two of them belong to North Ridge,
        // and the one named later decides.
        Edition e({{"locations",
                    "{Ile-Sud-2019.json,North-Ridge-2019.json,North-Ridge-2024.json,Nowhere-2020.json}"}});
        e.species = {record(5, "E", "e", 1), record(3, "C", "c", 1), record(9, "I", "i", 1)};
        // The first entry of the locations file is skipped whatever it holds, so Île (Sud) ends up
        // at index 0 of the store's list.
        e.locations = {QJsonObject{{"name", "Skipped header"}, {"latitude", 0}, {"longitude", 0}},
                       QJsonObject{{"name", "Île (Sud)"},
                                   {"latitude", 45.2},
                                   {"longitude", -73.1},
                                   {"description", "Shaded ravines."}},
                       QJsonObject{{"name", "North Ridge"}, {"latitude", 44.9}, {"longitude", -72.4}},
                       QJsonObject{{"name", "Unsurveyed"}, {"latitude", 44.0}, {"longitude", -73.0}}};
        e.writeContent();
        // A record whose id is not a whole number is left out, while its neighbours in the same
        // file stay: the region still lists 5, 3 and 9.
        QJsonObject badId = abundance(0, 1);
        badId["taxon_id"] = "5) OR (1=1";
        e.json("abundance_qf/Ile-Sud-2019.json",
               QJsonArray{abundance(5, 2), badId, abundance(3, 4), abundance(9, 6)});
        e.json("abundance_qf/North-Ridge-2019.json", QJsonArray{abundance(5, 1)});
        e.json("abundance_qf/North-Ridge-2024.json", QJsonArray{abundance(9, 7)});
        // A file that does not decode, and that no region matches either, must not disturb the
        // regions read from the other files.
        e.write("abundance_qf/Nowhere-2020.json", "not json");
        DataPtr data = start(e);

        QCOMPARE(data->getLocations(), QStringList({"Île (Sud)", "North Ridge", "Unsurveyed"}));
        // The addresses are compared, so both calls have to return a reference to the same list
        // and not to equal copies.
        QCOMPARE(&data->getLocationsData(), &data->getMapData());
        QVERIFY(data->getLocationsData()[0].hasDescription);
        QCOMPARE(data->getLocationsData()[0].description, QString("Shaded ravines."));
        QVERIFY(!data->getLocationsData()[1].hasDescription);
        QCOMPARE(data->getLocationsData()[1].latitude, 44.9);

        QCOMPARE(data->getTaxonsInLocation("Île (Sud)"), QStringList({"5", "3", "9"}));
        // A year has 48 values, so index 47 is the last one and the check covers the far end of
        // the list.
        QCOMPARE(data->getAbundanceData("3", "Île (Sud)")->value(47).toInt(), 4);
        // The 2024 file replaces the 2019 one as a whole and is not merged with it. Species 5
        // appears just in the older file, so it has no record for the region any more.
        QCOMPARE(data->getTaxonsInLocation("North Ridge"), QStringList({"9"})); // the later file wins
        QVERIFY(!data->getAbundanceData("5", "North Ridge"));
        // A region without an abundance file and a region that does not exist give the same
        // answers: an empty list and no data.
        QVERIFY(data->getTaxonsInLocation("Unsurveyed").isEmpty());
        QVERIFY(!data->getAbundanceData("5", "Unsurveyed"));
        QVERIFY(data->getTaxonsInLocation("Atlantis").isEmpty());
        QVERIFY(!data->getAbundanceData("5", "Atlantis"));

        // The nearby answer's slot: empty until it arrives, then in answer order.
        QVERIFY(data->getTaxonsInLocation("nearby").isEmpty());
        QVERIFY(!data->getAbundanceData("5", "nearby"));
        // Species 3 has nothing but zeros and is still listed, as it would be in a region read
        // from a file.
        data->setNearbyRecords(
            QJsonArray{abundance(5, 3), abundance(3, 0), abundance(9, 10)}.toVariantList());
        QCOMPARE(data->getTaxonsInLocation("nearby"), QStringList({"5", "3", "9"}));
        QCOMPARE(data->getAbundanceData("9", "nearby")->value(0).toInt(), 10);
    }

    void indexQueries_data() {
        // The word noloc as location asks for all species, whereas an unknown region gives none.
        // The two must not be confused: a mistyped region would otherwise show the complete list.
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("sortType");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("species");
        QTest::addColumn<QStringList>("groups");
        QTest::newRow("all, common names") << "noloc" << "COMNAME" << ""
                                           << QStringList{"3", "5", "9"} << QStringList{"Aa:2", "Bb:1"};
        // Despite its name, the TAXONID sort does not go by id. Species 9 of group 0 comes first,
        // then 3, then 5, which was given order 2. The groups follow suit, with Bb before Aa.
        QTest::newRow("all, taxonomic") << "noloc" << "TAXONID" << "" << QStringList{"9", "3", "5"}
                                        << QStringList{"Bb:1", "Aa:2"};
        // The search narrows the species but not the groups, since queryGroups receives just the
        // location and the sort type. The counts therefore stay Aa:2 and Bb:1 although one species
        // is found.
        QTest::newRow("search text") << "noloc" << "COMNAME" << "e" << QStringList{"5"} << QStringList{"Aa:2", "Bb:1"};
        QTest::newRow("a region") << "Ridge" << "COMNAME" << "" << QStringList{"5"} << QStringList{"Aa:1"};
        QTest::newRow("a region without species") << "Bare" << "COMNAME" << "" << QStringList{} << QStringList{};
        QTest::newRow("an unknown region") << "Atlantis" << "COMNAME" << "" << QStringList{} << QStringList{};
    }
    void indexQueries() {
        QFETCH(QString, location);
        QFETCH(QString, sortType);
        QFETCH(QString, search);
        QFETCH(QStringList, species);
        QFETCH(QStringList, groups);
        Edition e({{"locations", "{Ridge-2019.json,Bare-2019.json}"}});
        // The group whose name sorts last has the lowest id, so sorting by name and sorting
        // taxonomically give different group orders.
        e.groups = {QJsonObject{{"id", 1}, {"name", "Aa"}}, QJsonObject{{"id", 0}, {"name", "Bb"}}};
        e.species = {record(5, "E", "e", 1, {{"order", 2}}), record(3, "C", "c", 1), record(9, "I", "i", 0)};
        e.locations = {QJsonObject{{"name", "header"}, {"latitude", 0}, {"longitude", 0}},
                       QJsonObject{{"name", "Ridge"}, {"latitude", 1}, {"longitude", 1}},
                       QJsonObject{{"name", "Bare"}, {"latitude", 2}, {"longitude", 2}}};
        e.writeContent();
        e.json("abundance_qf/Ridge-2019.json", QJsonArray{abundance(5, 1)});
        e.json("abundance_qf/Bare-2019.json", QJsonArray{});
        DataPtr data = start(e);

        QStringList foundSpecies;
        for (const SpeciesListRow& r : data->querySpeciesList({search, location, sortType, "commonName"}))
            foundSpecies << r.taxonId;
        QCOMPARE(foundSpecies, species);
        QStringList foundGroups;
        for (const GroupCount& g : data->queryGroups(location, sortType))
            foundGroups << g.groupName + ":" + QString::number(g.count);
        QCOMPARE(foundGroups, groups);
    }

    void regionClauseBindsItsIdsAsOneValue() {
        Edition e;
        e.species = {record(5, "E", "e", 1), record(3, "C", "c", 1), record(9, "I", "i", 1)};
        e.writeContent();
        DataPtr data = start(e);
        // Ids that are not whole numbers are left out, 0003 is written as 3, and the order of the
        // input is kept.
        const QString ids = SpeciesQueries::jsonIdList({"9", "x); DROP TABLE SPECIES; --", "0003", "-4"});
        QCOMPARE(ids, QString("[9,3]"));
        // json_each turns the one bound text into a row per id. The statement thus stays the same
        // for a region of any size and does not run into a limit on the number of placeholders.
        const auto rows = sql(data,
                              "SELECT TAXONID FROM SPECIES WHERE TAXONID IN (SELECT value FROM json_each(?)) "
                              "ORDER BY COMNAME",
                              {ids});
        QVERIFY(rows);
        QStringList found;
        for (const platform::Database::Row& r : *rows)
            found << r.value(0).toString();
        QCOMPARE(found, QStringList({"3", "9"}));
        // An empty list has to become valid JSON that matches no row; an empty text would not be
        // JSON.
        QCOMPARE(SpeciesQueries::jsonIdList({}), QString("[]"));
    }

    void undecodableRegionFilesGiveNoRegions() {
        Edition e;
        e.writeContent();
        // The locations file is cut off in mid-entry. Regions are optional for the store, so it is
        // built without them, unlike the species list and the texts, which
        // missingContentStopsTheConstruction covers.
        e.write("locations_qf.json", "[{\"name\": ");
        DataPtr data = start(e);
        QVERIFY(data->getLocations().isEmpty());
        QVERIFY(data->getTaxonsInLocation("North Ridge").isEmpty());
    }

    // ---- names, variants and other queries ----

    void speciesQueries() {
        Edition e;
        // Group 9 has no name in the edition, so the group query for species 7 returns an empty
        // text. A species that does not exist gives no value at all. The checks below keep those
        // two answers apart.
        QJsonObject noVariants = record(7, "Bare", "b", 9, {{"states", QJsonArray{"VT", "Québec"}}});
        // A thumbnail address that ends in none.png means that the species has no thumbnail, so no
        // path is returned for it.
        noVariants["thumbnails"] = QJsonArray{QJsonObject{{"thumbnail", "https://c.example/t/none.png"}}};
        e.species = {
            record(42, "Common Tufted Quill", "Pennafilix vulgaris", 1,
                   {{"variants",
                     QJsonArray{QJsonObject{{"month_start", 11}, {"pattern1", 30}, {"pattern5", 120}},
                                QJsonObject{{"pattern1", 90}}}}}),
            record(1234567, "Hermit Quill", "Eremopteris solitaria", 2), noVariants};
        e.writeContent();
        DataPtr data = start(e);
        QCOMPARE(data->getTaxonList(), QStringList({"42", "1234567", "7"}));
        QCOMPARE(data->getSciName("42"), std::optional<QString>("Pennafilix vulgaris"));
        QCOMPARE(data->getGroup("1234567"), std::optional<QString>("Creeping Quills"));
        QCOMPARE(data->getGroup("7"), std::optional<QString>(""));
        // The folder is the id padded with zeros to six digits, while the file name is used as it
        // is. Seven digits are already wider, so 1234567 is left as it stands.
        QCOMPARE(data->getThumbnail("42"), std::optional<QString>("thumbnails_qf/000042/42-1.jpg"));
        QCOMPARE(data->getThumbnail("1234567"),
                 std::optional<QString>("thumbnails_qf/1234567/1234567-1.jpg"));
        QVERIFY(!data->getThumbnail("7"));
        QCOMPARE(data->getStatesData("7"), std::optional<QStringList>(QStringList({"VT", "Québec"})));
        // A known species without states gives an empty list and an unknown one gives no value,
        // and variants behave likewise. A caller can therefore tell nothing recorded from no such
        // species.
        QCOMPARE(data->getStatesData("42"), std::optional<QStringList>(QStringList()));
        QCOMPARE(data->getPlumages("42")->size(), 2);
        QCOMPARE(data->getPlumages("7"), std::optional<QVariantList>(QVariantList()));
        QVERIFY(!data->getPlumages("8"));
        // Patterns come from the first variant: pattern1 is 30 and not the 90 of the second. Other
        // fields, such as month_start, are left out.
        QCOMPARE(data->getPatterns("42"), QVariantMap({{"pattern1", 30}, {"pattern5", 120}}));
        QVERIFY(data->getPatterns("7").isEmpty());
        QVERIFY(data->getPatterns("8").isEmpty());
        for (auto absent :
             {data->getComName("8"), data->getSciName("8"), data->getGroup("8"), data->getThumbnail("8")})
            QVERIFY(!absent);
        QVERIFY(!data->getStatesData("8"));
        QCOMPARE(data->getTutorialImages(),
                 QStringList({"tutorial_qf/slide1.png", "tutorial_qf/slide2.png", "tutorial_qf/slide3.png",
                              "tutorial_qf/slide4.png", "tutorial_qf/slide5.png"}));
        QCOMPARE(data->getStoreLink(), QString("https://quillfern.example/get"));
    }

    // ---- media look-ups ----

    void illustrationsDocumentsBeforeResources() {
        Edition e;
        e.writeContent();
        e.write("illustrations_qf/000042/resourceIndex.txt",
                indexLine({QJsonObject{{"illustration", "http://c.example/i/000042-1.jpg"}, {"title", "A"}},
                           QJsonObject{{"illustration", "http://c.example/i/000042-2.jpg"}, {"title", "B"}}})
                    .toUtf8());
        DataPtr data = start(e);
        // Both entries come from the shipped index, which gives the next step something to hide.
        QCOMPARE(data->getIllustrationsAndTitles("42", "illustrations").size(), 2);

        // A documents index hides the shipped one completely, even with fewer entries.
        editionfixture::writeFile(
            docs("illustrations/000042/resourceIndex.txt"),
            indexLine({QJsonObject{{"illustration", "https://c.example/i/000042-7.jpg"}}}).toUtf8());
        // The two shipped entries are gone, so the indexes are not merged. An illustration's path
        // starts at the species folder, without the name of the folder above it, and an entry
        // without a title gets an empty one.
        const QList<ImageItem> items = data->getIllustrationsAndTitles("42", "illustrations");
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].path, QString("000042/000042-7.jpg"));
        QCOMPARE(items[0].title, QString());

        // Even when it does not decode.
        editionfixture::writeFile(docs("illustrations/000042/resourceIndex.txt"), "[{\"illustration\": ");
        // A broken index gives no illustrations and does not bring the shipped ones back. This
        // differs from the species list and the texts, where a copy that does not decode gives way
        // to the shipped file.
        QVERIFY(data->getIllustrationsAndTitles("42", "illustrations").isEmpty());
    }

    void imageItems_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("urls"); // '|' between entries
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("downloads");
        // The name is cut after .jpg, so ?v=3 is missing from the path but stays in the download
        // address. The number after the last dash picks the label: 2 gives the second variant,
        // Summer. The result is sorted by file name, although the index lists number 2 first.
        QTest::newRow("illustration: http raised, https kept, label of variant 2")
            << "illustrations"
            << "https://c.example/i/000042-2.jpg|http://c.example/i/000042-1.jpg?v=3"
            << QStringList({"000042/000042-1.jpg", "000042/000042-2.jpg"})
            << QStringList({"Spring", "Summer"})
            << QStringList({"https://c.example/i/000042-1.jpg?v=3", "https://c.example/i/000042-2.jpg"});
        // A photo's path names its top folder, which an illustration's path does not. That way the
        // caller can tell a shipped photo from an updated one.
        QTest::newRow("photo path in the shipped folder")
            << "photos"
            << "https://c.example/p/000042-2.jpg" << QStringList({"photos_qf/000042/000042-2.jpg"})
            << QStringList({"Summer"}) << QStringList({"https://c.example/p/000042-2.jpg"});
        // Bytewise order puts capitals before small letters, so the result is B, a, b. The 9 in
        // a-x-9 points past the last variant and gives an empty label.
        QTest::newRow("sorted bytewise, no label without a dash number")
            << "illustrations"
            << "http://c.example/i/b.jpg|http://c.example/i/B.jpg|http://c.example/i/a-x-9.jpg"
            << QStringList({"000042/B.jpg", "000042/a-x-9.jpg", "000042/b.jpg"}) << QStringList({"", "", ""})
            << QStringList({"https://c.example/i/B.jpg", "https://c.example/i/a-x-9.jpg",
                            "https://c.example/i/b.jpg"});
        // One of the four entries survives. The .png has no .jpg to cut at, ..jpg begins with two
        // dots, and the third has backslashes in its name. In the last, everything after .jpg
        // falls away for the path, while the download address keeps .tmp.
        QTest::newRow("no .jpg, dot-dot and backslash names are skipped")
            << "illustrations"
            << "http://c.example/i/000042-1.png|http://c.example/i/..jpg|http://c.example/i/a\\..\\b.jpg|"
               "http://c.example/i/000042-1.jpg.tmp"
            << QStringList({"000042/000042-1.jpg"}) << QStringList({"Spring"})
            << QStringList({"https://c.example/i/000042-1.jpg.tmp"});
        QTest::newRow("unknown label number")
            << "photos"
            << "https://c.example/p/000042-9.jpg" << QStringList({"photos_qf/000042/000042-9.jpg"})
            << QStringList({""}) << QStringList({"https://c.example/p/000042-9.jpg"});
    }
    void imageItems() {
        QFETCH(QString, kind);
        QFETCH(QString, urls);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, downloads);
        Edition e;
        e.writeContent();
        QJsonArray entries;
        // The key that holds the address depends on the kind: photo for photos and illustration
        // for the other.
        for (const QString& url : urls.split('|'))
            entries << QJsonObject{
                {"taxon_id", 42}, {kind == "photos" ? "photo" : "illustration", url}, {"title", "t"}};
        e.write(kind + "_qf/000042/resourceIndex.txt", indexLine(entries).toUtf8());
        DataPtr data = start(e);
        QStringList gotPaths, gotLabels, gotDownloads;
        for (const ImageItem& item : data->getIllustrationsAndTitles("42", kind)) {
            gotPaths << item.path;
            gotLabels << item.variantLabel;
            gotDownloads << item.url;
        }
        QCOMPARE(gotPaths, paths);
        QCOMPARE(gotLabels, labels);
        QCOMPARE(gotDownloads, downloads);
    }

    void updatedPhotosAndMapsAreFoundInTheDocumentsFolders() {
        Edition e;
        e.writeContent();
        e.write("photos_qf/000042/resourceIndex.txt",
                indexLine({QJsonObject{{"photo", "https://c.example/p/000042-1.jpg"}},
                           QJsonObject{{"photo", "https://c.example/p/000042-2.jpg"}}})
                    .toUtf8());
        DataPtr data = start(e);
        // Asks the store again on each call, because the store has to notice files that appear in
        // the documents folder while it is running.
        auto paths = [&] {
            QStringList out;
            for (const ImageItem& item : data->getIllustrationsAndTitles("42", "photos"))
                out << item.path;
            return out;
        };
        QCOMPARE(paths(), QStringList({"photos_qf/000042/000042-1.jpg", "photos_qf/000042/000042-2.jpg"}));
        // An updated photo keeps its place: the order is by file name, whichever folder holds it.
        editionfixture::writeFile(docs("photos/000042/000042-2.jpg"), "jpeg");
        QCOMPARE(paths(), QStringList({"photos_qf/000042/000042-1.jpg", "photos/000042/000042-2.jpg"}));
        editionfixture::writeFile(docs("photos/000042/000042-1.jpg"), "jpeg");
        QCOMPARE(paths(), QStringList({"photos/000042/000042-1.jpg", "photos/000042/000042-2.jpg"}));

        // No index file is involved: the path is put together from the id padded to six digits,
        // with -1.jpg at the end. A file of the same name under maps in the documents directory
        // takes its place.
        QCOMPARE(data->getRangeMap("42"), QString("maps_qf/000042/000042-1.jpg"));
        editionfixture::writeFile(docs("maps/000042/000042-1.jpg"), "jpeg");
        QCOMPARE(data->getRangeMap("42"), QString("maps/000042/000042-1.jpg"));
        QCOMPARE(data->getRangeMap("1234567"), QString("maps_qf/1234567/1234567-1.jpg"));
    }

    void soundItems_data() {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("sound");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("file"); // empty: the entry is skipped
        QTest::addColumn<QString>("expectedTitle");
        QTest::addColumn<QString>("subssp"); // "-" for absent
        QTest::newRow("subspecies in the title") << "qf_"
                                                 << "https://c.example/s/000042-1.mp3"
                                                 << "Song; subssp: alpha"
                                                 << "sounds_qf/000042/qf_000042-1.mp3"
                                                 << "Song"
                                                 << "alpha";
        QTest::newRow("plain title") << "qf_"
                                     << "000042-2.mp3"
                                     << "Rustle in wind"
                                     << "sounds_qf/000042/qf_000042-2.mp3"
                                     << "Rustle in wind"
                                     << "-";
        // The word none as prefix means that nothing is put in front. The end is the last mp3, so
        // the doubled ending survives and just ?x is cut off.
        QTest::newRow("prefix none, up to the last mp3") << "none"
                                                         << "https://c.example/s/7-a.mp3.mp3?x"
                                                         << "Call"
                                                         << "sounds_qf/000042/7-a.mp3.mp3"
                                                         << "Call"
                                                         << "-";
        QTest::newRow("long title")
            << "qf_"
            << "1.mp3"
            << "Dawn chorus of fronds in a stiff westerly breeze; subssp: vulgaris minor"
            << "sounds_qf/000042/qf_1.mp3"
            << "Dawn chorus of fronds in a stiff westerly breeze"
            << "vulgaris minor";
        QTest::newRow("no digit") << "qf_"
                                  << "https://c.example/s/song.mp3"
                                  << "Song"
                                  << ""
                                  << ""
                                  << "";
        // The first digit is the 3 of the folder name mp3, and no mp3 follows it, so the entry is
        // skipped.
        QTest::newRow("no mp3 after the digit") << "qf_"
                                                << "mp3/000042-1.ogg"
                                                << "Song"
                                                << ""
                                                << ""
                                                << "";
        // From the first digit on, the name contains slashes. It is refused as a whole, so the
        // result cannot point outside the species folder.
        QTest::newRow("a path in the name is refused") << "qf_"
                                                       << "1/../../list.mp3"
                                                       << "Song"
                                                       << ""
                                                       << ""
                                                       << "";
    }
    void soundItems() {
        QFETCH(QString, prefix);
        QFETCH(QString, sound);
        QFETCH(QString, title);
        QFETCH(QString, file);
        QFETCH(QString, expectedTitle);
        QFETCH(QString, subssp);
        Edition e({{"audioFilePrefix", prefix}});
        e.writeContent();
        e.write("sounds_qf/000042/resourceIndex.txt", indexLine(sounds({{sound, title}})).toUtf8());
        DataPtr data = start(e);
        const QList<SoundItem> items = data->getSounds("42");
        // Has to return here, because the checks below read the first item and the list is empty.
        if (file.isEmpty()) {
            QVERIFY(items.isEmpty());
            return;
        }
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].soundFile, file);
        QCOMPARE(items[0].title, expectedTitle);
        // The dash in the table stands for no subspecies, which differs from an empty one.
        QCOMPARE(items[0].subssp, subssp == "-" ? std::nullopt : std::optional<QString>(subssp));
        QCOMPARE(items[0].author, QString("M. Quist"));
    }

    void soundsKeepIndexOrderAndPreferDocuments() {
        Edition e;
        e.writeContent();
        // The index lists number 2 before number 1 and the result must keep that order. Images, by
        // contrast, are sorted by file name.
        e.write("sounds_qf/000042/resourceIndex.txt",
                indexLine(sounds({{"000042-2.mp3", "B"}, {"000042-1.mp3", "A"}})).toUtf8());
        DataPtr data = start(e);
        // Just one of the two recordings is in the documents directory. The folder is chosen for
        // each file, so the other keeps its shipped path.
        editionfixture::writeFile(docs("sounds/000042/qf_000042-1.mp3"), "mp3");
        const QList<SoundItem> items = data->getSounds("42");
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].soundFile, QString("sounds_qf/000042/qf_000042-2.mp3"));
        QCOMPARE(items[1].soundFile, QString("sounds/000042/qf_000042-1.mp3"));
        QVERIFY(data->getSounds("1234567").isEmpty());
    }

    // ---- the life list ----

    void lifeListToggle() {
        Edition e;
        e.species = {record(1, "Twin Quill", "a", 1), record(2, "Twin Quill", "b", 1),
                     record(3, "Lone Quill", "c", 1)};
        e.writeContent();
        DataPtr data = start(e);
        // On the first start the file is written with every common name set to false. The two
        // species called Twin Quill share one key, so three species give two entries.
        QCOMPARE(readObject(docs("list.json")), QJsonObject({{"Twin Quill", false}, {"Lone Quill", false}}));
        data->changeWhetherSpeciesSeen("Twin Quill", "tag");
        QCOMPARE(data->inLifeList("Twin Quill"), std::optional<bool>(true)); // both records share it
        QCOMPARE(readObject(docs("list.json")).value("Twin Quill"), QJsonValue(true));
        // Two toggles bring the value back to false. The entry stays in the file and is not
        // removed.
        data->changeWhetherSpeciesSeen("Lone Quill");
        data->changeWhetherSpeciesSeen("Lone Quill");
        QCOMPARE(readObject(docs("list.json")).value("Lone Quill"), QJsonValue(false));
        // A name outside the list has no value, and toggling it counts as going from not seen to
        // seen, so it is added as true.
        QVERIFY(!data->inLifeList("Stray Quill"));
        data->changeWhetherSpeciesSeen("Stray Quill");
        QCOMPARE(readObject(docs("list.json")),
                 QJsonObject({{"Twin Quill", true}, {"Lone Quill", false}, {"Stray Quill", true}}));
        QCOMPARE(data->getLifeList().size(), 3);
        // The pattern asks for at least one more character after list.json, so the file itself
        // does not match but a temporary file beside it would. Hidden files are included in the
        // search.
        QVERIFY(QDir(scratch->documents()).entryList({"list.json?*"}, QDir::Files | QDir::Hidden).isEmpty());
    }

    void lifeListOfALaterStart() {
        Edition e;
        e.writeContent();
        DataPtr data = start(e);
        data->changeWhetherSpeciesSeen("Hermit Quill");
        data.reset();
        // The bytes are kept from before the later start, to show that opening the store does not
        // rewrite an existing list.
        const QByteArray before = editionfixture::readFile(docs("list.json"));
        e.species.append(record(77, "New Quill", "n", 1));
        e.writeContent();
        data = open();
        // The names are filled in when the file is first created and not on later starts. A
        // species added since then gives no value, which callers have to treat as not seen.
        QVERIFY(!data->inLifeList("New Quill")); // not seen, and not in the file
        QCOMPARE(data->inLifeList("Hermit Quill"), std::optional<bool>(true));
        QCOMPARE(editionfixture::readFile(docs("list.json")), before);
    }

    void undecodableLifeListIsEmptyUntilTheNextToggle() {
        Edition e;
        e.writeContent();
        scratch = testsupport::startPlatform("android", 0, 0, e.dir());
        // Written after the platform starts and before the store opens, so the store finds a file
        // that exists but cannot be read.
        editionfixture::writeFile(docs("list.json"), "[true, false");
        DataPtr data = open();
        // The damaged file is not filled with the species names as a missing one would be. The
        // next toggle replaces it with a list that holds that single name.
        QVERIFY(data->getLifeList().isEmpty());
        data->changeWhetherSpeciesSeen("Hermit Quill");
        QCOMPARE(readObject(docs("list.json")), QJsonObject({{"Hermit Quill", true}}));
    }

    // ---- glossary links and pages ----

    void glossaryLinks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("linked");
        // Builds the opening tag expected for a key: the base address, startTerm and the key in
        // its encoded form.
        auto a = [](const QString& key) { return "<a href=\"https://g.example/startTerm" + key + "\">"; };
        // A term is linked when a blank stands before it and the next character is not an ASCII
        // letter. The 2 and the é both count as an end of the word, so frond is linked in all
        // three places, with the blank moved inside the link.
        QTest::newRow("followed by punctuation, digit, non-ASCII letter")
            << "<p>a frond, a frond2 and a frondé.</p>" << QStringList({"frond"})
            << "<p>a" + a("frond") + " frond</a>, a" + a("frond") + " frond</a>2 and a" + a("frond") +
                   " frond</a>é.</p>";
        // Each place breaks one condition: a letter follows in fronds, a tag or a line break comes
        // before the next two, and the last has no character after it.
        QTest::newRow("followed by a letter, after a tag, at a line start, at the end: not linked")
            << "<p>fronds <b>frond</b>\nfrond  frond" << QStringList({"frond"})
            << "<p>fronds <b>frond</b>\nfrond  frond";
        QTest::newRow("followed by a tag")
            << "the frond</p>" << QStringList({"frond"}) << "the" + a("frond") + " frond</a></p>";
        QTest::newRow("lateral is never linked") << "a lateral vein." << QStringList({"lateral", "vein"})
                                                 << "a lateral" + a("vein") + " vein</a>.";
        // The longer term is linked as a whole, and the wing inside it does not get a second link.
        QTest::newRow("two-word key, blank as 9") << "the hind wing is" << QStringList({"hind wing", "wing"})
                                                  << "the" + a("hind9wing") + " hind wing</a> is";
        // Matching is by exact case, so each spelling needs a key of its own and BOREAL ZONE,
        // which has none, stays plain.
        QTest::newRow("capitals as written and lower case, not other forms")
            << "the Boreal Zone; the boreal zone; the BOREAL ZONE."
            << QStringList({"Boreal Zone", "boreal zone"})
            << "the" + a("Boreal9Zone") + " Boreal Zone</a>; the" + a("boreal9zone") +
                   " boreal zone</a>; the BOREAL ZONE.";
        // The word class has a blank before it and an equals sign after it, so by the word rule
        // alone it would be linked. It is left out because it lies within a tag.
        QTest::newRow("not inside a tag")
            << "<span class=\"sciname\"> span.</span>" << QStringList({"class", "span"})
            << "<span class=\"sciname\">" + a("span") + " span</a>.</span>";
        // Quotes and brackets are percent-encoded in the target, since a raw quote would end the
        // href attribute early. The visible text keeps them as written.
        QTest::newRow("quotes and > in a key stay inside the quoted target")
            << "an \"odd\">x term" << QStringList({"\"odd\">x"})
            << "an" + a("%22odd%22%3Ex") + " \"odd\">x</a> term";
        // The encoding works on UTF-8, so é becomes the two bytes C3 and A9.
        QTest::newRow("key percent-encoded in the target")
            << "a sépale> b" << QStringList({"sépale>"}) << "a" + a("s%C3%A9pale%3E") + " sépale></a> b";
    }
    void glossaryLinks() {
        QFETCH(QString, text);
        QFETCH(QStringList, keys);
        QFETCH(QString, linked);
        QMap<QString, QString> glossary;
        // The definition is the same for each key because it does not appear in the linked text.
        // The map sorts its keys, so their order in the table has no influence.
        for (const QString& k : keys)
            glossary.insert(k, "definition");
        QCOMPARE(CreateDescription::linkGlossaryTerms(text, glossary, "https://g.example/"), linked);
    }

    void firstParagraphStartsAtTheTop_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("page");
        // The margin goes to the first paragraph alone; the second stays as it was.
        QTest::newRow("paragraph without a style")
            << "<p class=\"x\">A</p><p>B</p>" << "<p style=\"margin-top:0\" class=\"x\">A</p><p>B</p>";
        // A paragraph that has a style gets the margin added to it, since HTML ignores a second
        // style attribute on the same tag.
        QTest::newRow("its own style gets the margin")
            << "<p style=\"color: red\">A</p>" << "<p style=\"color: red;margin-top:0\">A</p>";
        // The style already ends in a semicolon, so none is added. The new margin stands after
        // margin-top: 9px and wins, because the later of two equal CSS declarations counts. The
        // quotes and capitals stay as written.
        QTest::newRow("its own style in single quotes, capitals")
            << "<P class=x STYLE='margin-top: 9px;'>A</P>" << "<P class=x STYLE='margin-top: 9px;margin-top:0'>A</P>";
        QTest::newRow("upper-case tag") << "<P>A</P><p>B</p>" << "<P style=\"margin-top:0\">A</P><p>B</p>";
        QTest::newRow("no paragraph, other tags starting with p")
            << "<pre>A</pre><param>" << "<pre>A</pre><param>";
    }
    void firstParagraphStartsAtTheTop() {
        QFETCH(QString, text);
        QFETCH(QString, page);
        const QString html = CreateDescription::generate(text, {}, "#29734D", "https://g.example");
        // The line breaks on both sides make sure that the text stands in the page exactly as
        // expected, with nothing before or after it on its lines.
        QVERIFY2(html.contains("\n" + page + "\n"), qPrintable(html));
    }

    void generatedPage() {
        // The term script also occurs in the page's own markup, which would break if it were
        // linked. rhizome stands right after its tag without a blank, so it is not linked either
        // and the page has to be free of startTerm altogether.
        const QString page =
            CreateDescription::generate("<p class=\"x\">Fronds 8\u201314&le; long</p><p>rhizome.</p>",
                                        {{"rhizome", "d"}, {"script", "d"}}, "#29734D", "https://g.example");
        QVERIFY(
            page.contains("<p style=\"margin-top:0\" class=\"x\">Fronds 8-14 in long</p><p>rhizome.</p>"));
        QVERIFY(!page.contains(QChar(0x2013)));
        QVERIFY(page.contains("color: #29734D; text-decoration: none"));
        QVERIFY(page.contains("user-scalable=no"));
        QVERIFY(page.contains("telephone=no"));
        QVERIFY(page.contains("pointerdown") && page.contains("touchstart"));
        QVERIFY(!page.contains("startTerm")); // the head and the script are never linked
    }

    void descriptionPages() {
        Edition e;
        e.species = {record(42, "A", "a", 1), record(43, "B", "b", 1), record(44, "C", "c", 1)};
        // The three ways to have no text are covered together: 43 has an empty array, 44 has no
        // entry and 999 is not a species.
        e.texts = {editionfixture::text(42, "<p>The rhizome creeps; the Frond arches.</p>"),
                   QJsonObject{{"taxon_id", 43}, {"text", QJsonArray()}}};
        e.defaultText = "<p>Every rhizome and Frond.</p>";
        e.glossary = {{"rhizome", "stem"}, {"Frond", "leaf"}};
        e.writeContent();
        DataPtr data = start(e);
        // Frond adds its lower-case form as a further key, so two entries become three. The map
        // sorts capitals first.
        QCOMPARE(data->getGlossaryTerms().keys(), QStringList({"Frond", "frond", "rhizome"}));

        const DescriptionPageRef page = data->getDescriptionPage("42");
        // Language and id are both part of the name, so pages of different languages do not
        // overwrite each other. Generated pages go to the temporary directory, while the default
        // page lies in the documents directory.
        QCOMPARE(page.fileName, QString("description-en-US-42.html"));
        QCOMPARE(page.baseDir, platform::device().temporaryDir());
        const QString html = QString::fromUtf8(editionfixture::readFile(page.path()));
        QVERIFY(html.contains("<a href=\"https://quillfern.example/glossary/startTermrhizome\"> rhizome</a>"));
        QVERIFY(html.contains("startTermFrond\"> Frond</a>"));
        // Built once: a page that exists is used as it is.
        editionfixture::writeFile(page.path(), "kept");
        QCOMPARE(data->getDescriptionPage("42").path(), page.path());
        QCOMPARE(editionfixture::readFile(page.path()), QByteArray("kept"));

        for (const QString id : {"43", "44", "999"}) {
            const DescriptionPageRef d = data->getDescriptionPage(id);
            QCOMPARE(d.fileName, QString("description_default.html"));
            QCOMPARE(d.baseDir, platform::device().documentsDir());
        }
        // The default text contains both terms, each after a blank, and still has no links: it is
        // written without the glossary.
        const QByteArray defaultPage = editionfixture::readFile(docs("description_default.html"));
        QVERIFY(defaultPage.contains("Every rhizome and Frond."));
        QVERIFY(!defaultPage.contains("startTerm"));
    }

    void editionWithoutGlossary_data() {
        QTest::addColumn<QString>("glossaryFile");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("none") << "none" << QByteArray();
        QTest::newRow("undecodable") << "glossary.json" << QByteArray("{\"rhizome\": ");
    }
    void editionWithoutGlossary() {
        QFETCH(QString, glossaryFile);
        QFETCH(QByteArray, content);
        // The spec value none means that the edition has no glossary. The second row names a file
        // whose content is then cut short.
        Edition e({{"glossaryFile", glossaryFile}});
        e.writeContent();
        // Has to come after writeContent, which would otherwise write its own glossary over the
        // broken one, and before start, which reads it.
        if (!content.isEmpty())
            e.write("glossary_qf.json", content);
        DataPtr data = start(e);
        QVERIFY(data->getGlossaryTerms().isEmpty());
        // Species 42 still gets its page; it just has no links.
        QVERIFY(!editionfixture::readFile(data->getDescriptionPage("42").path()).contains("startTerm"));
    }

    // ---- bad and partial files ----

    void documentsCopiesFallBackToShippedFiles_data() {
        QTest::addColumn<QString>("file"); // in the documents directory
        QTest::addColumn<QByteArray>("content");
        // Most rows use the edition's own list name; one uses the name of a cached list, which is
        // why this test calls Data::create directly.
        QTest::addColumn<QString>("listName"); // the species list the store is built from
        const QString shipped = "species_qf.json";
        QTest::newRow("species list that does not decode")
            << "species_qf.json" << QByteArray("{\"quills\": [") << shipped;
        QTest::newRow("species list without species")
            << "species_qf.json" << QByteArray("{\"version\": 2}") << shipped;
        // A cached list has no shipped copy of its own name: the edition's list stands in.
        QTest::newRow("cached species list that does not decode")
            << "cache-en-US.txt" << QByteArray("\x01garbage") << "cache-en-US.txt";
        // The two rows on texts cover a file that does not decode and one that decodes but has no
        // taxa. In the second, the default text x must not be used either: the shipped file
        // replaces the copy as a whole.
        QTest::newRow("texts that do not decode")
            << "descriptions/text-en-US.txt" << QByteArray("{\"taxa\"") << shipped;
        QTest::newRow("texts without taxa")
            << "descriptions/text-en-US.txt" << QByteArray("{\"default\": \"x\"}") << shipped;
    }
    void documentsCopiesFallBackToShippedFiles() {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, listName);
        Edition e;
        e.writeContent();
        scratch = testsupport::startPlatform("android", 0, 0, e.dir());
        editionfixture::writeFile(docs(file), content);
        DataPtr data = Data::create(listName, "en-US");
        // These are the two species of the default edition, so the list must have come from the
        // shipped file.
        QCOMPARE(data->getTaxonList(), QStringList({"42", "1234567"}));
        QCOMPARE(data->getDescriptionPage("42").fileName, QString("description-en-US-42.html"));
        QVERIFY(editionfixture::readFile(docs("description_default.html")).contains("No text yet."));
    }

    void documentsCopiesWin() {
        Edition e;
        e.writeContent();
        scratch = testsupport::startPlatform("android", 0, 0, e.dir());
        // The copies decode and have content, so they replace the shipped files completely:
        // species 5 is the whole list, and 42 is gone.
        editionfixture::writeFile(
            docs("species_qf.json"),
            QJsonDocument(QJsonObject{{"quills", QJsonArray{record(5, "Newer", "n", 1)}}}).toJson());
        editionfixture::writeFile(
            docs("descriptions/text-en-US.txt"),
            QJsonDocument(QJsonObject{{"taxa", QJsonArray{editionfixture::text(5, "<p>new</p>")}}}).toJson());
        DataPtr data = open();
        QCOMPARE(data->getTaxonList(), QStringList({"5"}));
        QCOMPARE(data->getDescriptionPage("5").fileName, QString("description-en-US-5.html"));
        // The copy of the texts has no default entry, and the shipped default is not borrowed to
        // fill the gap. Files are replaced as a whole and not merged field by field.
        QVERIFY(
            !editionfixture::readFile(docs("description_default.html")).contains("No text yet.")); // absent default
    }

    void missingContentStopsTheConstruction_data() {
        // The species list and the texts are the two files the store cannot do without. Broken
        // regions, glossary or media indexes leave it running with empty answers, as the tests
        // above show.
        QTest::addColumn<QString>("file");
        QTest::newRow("species list") << "species_qf.json";
        QTest::newRow("texts") << "descriptions_qf/text-en-US.txt";
    }
    void missingContentStopsTheConstruction() {
        QFETCH(QString, file);
        Edition e;
        e.writeContent();
        // Overwrites the shipped file itself. The fresh documents directory has no copy to turn
        // to, so the construction ends with a DataError.
        e.write(file, "not json");
        scratch = testsupport::startPlatform("android", 0, 0, e.dir());
        QVERIFY_THROWS_EXCEPTION(DataError, open());
    }
};

// Creates main, which sets up the application object and runs the slots. The class with Q_OBJECT
// is defined in a .cpp file, so the generated .moc file has to be included here, after the class.
QTEST_MAIN(TestData)
#include "test_data.moc"
