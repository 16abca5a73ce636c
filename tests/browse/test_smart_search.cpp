// The smart search's scoring and buckets on a small edition, and the filter panel's rules.
#include "../data/EditionFixture.h"
#include "app/Specs.h"
#include "browse/SearchAlgorithm.h"
#include "browse/SmartSearchMenu.h"
#include "data/Data.h"
#include "support/TestSupport.h"

#include <QtTest>

using fixture::Edition;
using fixture::record;

namespace {

// A year of abundance that is `inMarch` at quarter-months 9..12 (March) and `rest` elsewhere.
QJsonArray year(const QList<double>& inMarch, double rest = 0) {
    // The array has 48 entries, four per month, and the loop counts quarter-months from 1, so
    // entry 0 is quarter-month 1. inMarch is indexed from q - 9 and must hold at least four
    // values; quarter-month 9 takes inMarch[0] and 12 takes inMarch[3].
    QJsonArray a;
    for (int q = 1; q <= 48; ++q)
        a << (q >= 9 && q <= 12 ? inMarch[q - 9] : rest);
    return a;
}

// Pattern percentages are merged in first and the two season months written over them, so one
// object carries both, as a species record's variants do. Months are doubles because the season
// tests also need fractional ones.
QJsonObject variant(double start, double end, const QJsonObject& patterns = {}) {
    QJsonObject v = patterns;
    v["month_start"] = start;
    v["month_end"] = end;
    return v;
}

// Quarter-months 9..12, the same four that year() fills from inMarch. If the two drifted apart,
// the score rows would be filtered on months that hold the `rest` value.
const QList<int> kMarch = SearchAlgorithm::quarterMonthsOf(3);

} // namespace

// Score rows and the bucket test each build their own edition and data store, so no row sees
// another's species or abundance. The season, abundance and selection tests call static functions
// and need no platform at all.
class TestSmartSearch : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

    // One species (id 7) with these variants and, in the region "nearby", this year.
    DataPtr oneSpecies(const QJsonArray& variants, const QJsonArray& abundance) {
        // The order matters: the edition is written to disk, the platform is started on its
        // directory, the data store is created from it, and the nearby records are put in last.
        Edition e;
        e.species = {record(7, "Seven", "Septima", 1, {{"variants", variants}})};
        e.writeContent();
        // Kept in a member because the returned data store is used after this function ends, while
        // the edition object is local. Assigning here also releases the scratch of the previous
        // row.
        scratch = testsupport::startPlatform("android", 0, 0, e.dir());
        DataPtr data = Data::create(Specs::get().text("speciesCache"), "en-US");
        // An empty array stands for a species with no abundance data: the key is left out of the
        // record altogether, which is a different input from a year full of zeros.
        if (!abundance.isEmpty())
            data->setNearbyRecords(
                {QVariantMap{{"taxon_id", 7}, {"year_abundance", abundance.toVariantList()}}});
        else
            data->setNearbyRecords({QVariantMap{{"taxon_id", 7}}});
        return data;
    }

private slots:
    void quarterMonths() {
        // Month m covers 4(m - 1) + 1 to 4m, counted from 1: March gives 9..12, and December ends
        // at 48, the last quarter-month of the year.
        QCOMPARE(SearchAlgorithm::quarterMonthsOf(3), (QList<int>{9, 10, 11, 12}));
        QCOMPARE(SearchAlgorithm::quarterMonthsOf(12), (QList<int>{45, 46, 47, 48}));
    }

    void seasons_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("inSeason");
        // A start of 0 means no season limit. Read as a plain range, 0 to 0 would leave June out.
        QTest::newRow("all year") << 0.0 << 0.0 << 6 << true;
        QTest::newRow("inside") << 4.0 << 6.0 << 5 << true;
        QTest::newRow("edges") << 4.0 << 6.0 << 6 << true;
        QTest::newRow("outside") << 4.0 << 6.0 << 7 << false;
        // A start later than the end wraps over the new year: 11 to 2 takes in November to
        // February, so 12 and 1 are inside and 6 is not.
        QTest::newRow("across new year, December") << 11.0 << 2.0 << 12 << true;
        QTest::newRow("across new year, January") << 11.0 << 2.0 << 1 << true;
        QTest::newRow("across new year, June") << 11.0 << 2.0 << 6 << false;
        // Months as they stand, not rounded: 3.4 starts after March, 0.4 is a start month.
        QTest::newRow("from 3.4, March is out") << 3.4 << 5.0 << 3 << false;
        QTest::newRow("from 3.4, April is in") << 3.4 << 5.0 << 4 << true;
        QTest::newRow("0.4 to 2.6, March is out") << 0.4 << 2.6 << 3 << false;
        QTest::newRow("0.4 to 2.6, January is in") << 0.4 << 2.6 << 1 << true;
        // As a plain range, -3 to 2 would leave out June; a start at or below 0 is taken as no
        // limit instead.
        QTest::newRow("a negative start is all year") << -3.0 << 2.0 << 6 << true;
    }
    void seasons() {
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(int, month);
        QFETCH(bool, inSeason);
        QCOMPARE(SearchAlgorithm::inSeason(start, end, month), inSeason);
    }

    // The expected scores follow 0.1 + 0.9 * mean abundance / 10 over the chosen quarter-months,
    // multiplied by the pattern percentage when patterns are chosen. 3 4 5 4 has the mean 4, so
    // 0.1 + 0.36 = 0.46. The buckets are high above 0.3, med above 0.1, low above 0.01, and an
    // empty name for a species that is in none of them.
    void scores_data() {
        QTest::addColumn<QJsonArray>("variants");
        QTest::addColumn<QJsonArray>("abundance");
        QTest::addColumn<QList<int>>("patterns");
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("bucket");
        const QJsonArray allYear{variant(0, 0)};
        auto pattern1 = [](double percent) { return QJsonArray{variant(0, 0, {{"pattern1", percent}})}; };
        QTest::newRow("no variants") << QJsonArray() << year({9, 9, 9, 9}) << QList<int>() << 0.0 << "";
        QTest::newRow("good: 3 4 5 4 is 0.46")
            << allYear << year({3, 4, 5, 4}) << QList<int>() << 0.46 << "high";
        QTest::newRow("possible: 1 throughout is 0.19")
            << allYear << year({1, 1, 1, 1}, 1) << QList<int>() << 0.19 << "med";
        // The variant runs from June to August, so in March the abundance of 9 adds nothing and
        // just the base of 0.1 is left.
        QTest::newRow("out of season is 0.1, a low match")
            << QJsonArray{variant(6, 8)} << year({9, 9, 9, 9}) << QList<int>() << 0.1 << "low";
        QTest::newRow("no abundance data is 0.1") << allYear << QJsonArray() << QList<int>() << 0.1 << "low";
        QTest::newRow("season across the new year, in March: out")
            << QJsonArray{variant(11, 2)} << year({9, 9, 9, 9}) << QList<int>() << 0.1 << "low";
        // The first variant is out of season and gives 0.1, the second is in season and gives 1.0;
        // the larger one is the species' score.
        QTest::newRow("the best variant counts") << QJsonArray{variant(6, 8), variant(2, 4)}
                                                 << year({10, 10, 10, 10}) << QList<int>() << 1.0 << "high";
        // No abundance leaves 0.1, and the larger of 20 and 50 percent makes it 0.05. Adding the
        // patterns would give 0.07, and taking the second variant's 90 would give 0.09, so the
        // number tells these readings apart.
        QTest::newRow("pattern: the larger of 2 and 4, of the first variant")
            << QJsonArray{variant(0, 0, {{"pattern2", 20}, {"pattern4", 50}}),
                          variant(0, 0, {{"pattern2", 90}})}
            << year({0, 0, 0, 0}) << QList<int>{2, 4} << 0.05 << "low";
        QTest::newRow("pattern above 100 clamps")
            << pattern1(150) << year({10, 10, 10, 10}) << QList<int>{1} << 1.0 << "high";
        QTest::newRow("negative pattern clamps to 0")
            << pattern1(-20) << year({10, 10, 10, 10}) << QList<int>{1} << 0.0 << "";
        // The filter asks for pattern 3 and the variant has no such key, so the product is 0 in
        // spite of full abundance.
        QTest::newRow("missing pattern counts 0")
            << allYear << year({10, 10, 10, 10}) << QList<int>{3} << 0.0 << "";
        // Exactly on the bounds: never the higher band, whatever floating point would say.
        QTest::newRow("exactly 0.3 is possible")
            << pattern1(30) << year({10, 10, 10, 10}) << QList<int>{1} << 0.3 << "med";
        QTest::newRow("exactly 0.1 is not-so-good")
            << allYear << year({0, 0, 0, 0}) << QList<int>() << 0.1 << "low";
        // 0.1 * 10 % lands on the lowest bound, which itself is outside the low bucket.
        QTest::newRow("exactly 0.01 is not shown")
            << pattern1(10) << year({0, 0, 0, 0}) << QList<int>{1} << 0.01 << "";
        // Abundance 6 gives 0.1 + 0.54 = 0.64, and 0.64 * 0.46875 = 0.3. The product reaches the
        // bound by another road than the plain 30 % row.
        QTest::newRow("0.64 x 46.875 % is exactly 0.3")
            << pattern1(46.875) << year({6, 6, 6, 6}) << QList<int>{1} << 0.3 << "med";
        // Abundances beyond 0..10 count as its ends; an overflowing product once scored 0.
        QTest::newRow("1e17 counts as 10")
            << allYear << year({1e17, 1e17, 1e17, 1e17}) << QList<int>() << 1.0 << "high";
        QTest::newRow("1e17 with a pattern")
            << pattern1(100) << year({1e17, 1e17, 1e17, 1e17}) << QList<int>{1} << 1.0 << "high";
        QTest::newRow("negative abundance counts as 0")
            << allYear << year({-1e17, -5, -5, -5}) << QList<int>() << 0.1 << "low";
        // Fractions as the formula gives them, not rounded first.
        QTest::newRow("2.3 throughout is 0.307, good")
            << allYear << year({2.3, 2.3, 2.3, 2.3}) << QList<int>() << 0.307 << "high";
        QTest::newRow("0.4 throughout is 0.136, possible")
            << allYear << year({0.4, 0.4, 0.4, 0.4}) << QList<int>() << 0.136 << "med";
        // Rounding the percentage to 30 would put this species on 0.3 and so into med.
        QTest::newRow("30.4 % is 0.304, good")
            << pattern1(30.4) << year({10, 10, 10, 10}) << QList<int>{1} << 0.304 << "high";
        QTest::newRow("0.6 % is 0.006, not shown")
            << pattern1(0.6) << year({10, 10, 10, 10}) << QList<int>{1} << 0.006 << "";
        // Rounded to 3, the start would let March in and the score would be 1.0.
        QTest::newRow("season from month 3.4 leaves March out")
            << QJsonArray{variant(3.4, 5)} << year({10, 10, 10, 10}) << QList<int>() << 0.1 << "low";
        // Rounding would go wrong at both ends: 0.4 would become 0, which means all year, and 2.6
        // would become 3, which takes in March.
        QTest::newRow("season from month 0.4 to 2.6 leaves March out")
            << QJsonArray{variant(0.4, 2.6)} << year({10, 10, 10, 10}) << QList<int>() << 0.1 << "low";
    }
    void scores() {
        QFETCH(QJsonArray, variants);
        QFETCH(QJsonArray, abundance);
        QFETCH(QList<int>, patterns);
        QFETCH(double, score);
        QFETCH(QString, bucket);
        DataPtr data = oneSpecies(variants, abundance);
        // The first two fields are the patterns and the quarter-months; the other three stay
        // empty, so nothing but these two affects the result.
        const FilterRecord f{patterns, kMarch, {}, {}, {}};
        const ScoredSpecies s{"7", SearchAlgorithm::score(*data, "nearby", "7", f)};
        // The tolerance absorbs the last bits of the arithmetic but is far below the 0.004 that
        // separates 0.304 from its bound. Seventeen digits in the failure text show the double
        // exactly enough to tell neighbours apart.
        QVERIFY2(qAbs(s.taxonScore() - score) < 1e-12, qPrintable(QString::number(s.taxonScore(), 'g', 17)));
        const SearchResult r = SearchAlgorithm::getList(*data, "nearby", f);
        // The bucket comes from getList(), a separate road from score(). Checking all three sizes
        // also proves that an empty bucket name means the species is listed nowhere.
        QCOMPARE(r.highScore.size(), bucket == "high" ? 1 : 0);
        QCOMPARE(r.medScore.size(), bucket == "med" ? 1 : 0);
        QCOMPARE(r.lowScore.size(), bucket == "low" ? 1 : 0);
    }

    // The values are kept as they came; their readers take them as 0..10.
    void abundanceValuesAsTheirReadersTakeThem_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("value");
        QTest::newRow("inside") << QVariant(7.25) << 7.25;
        QTest::newRow("far above") << QVariant(1e17) << 10.0;
        QTest::newRow("below") << QVariant(-0.5) << 0.0;
        QTest::newRow("a numeric text") << QVariant("4") << 4.0;
        // Text that does not parse as a number reads as 0 and does not fail.
        QTest::newRow("not a number") << QVariant("many") << 0.0;
        QTest::newRow("null") << QVariant() << 0.0;
    }
    void abundanceValuesAsTheirReadersTakeThem() {
        QFETCH(QVariant, stored);
        QFETCH(double, value);
        QCOMPARE(Data::abundanceValue(stored), value);
    }

    void bucketsSortAndCapTheLowMatches() {
        Edition e;
        QVariantList nearby;
        // 60 good matches (abundance 10) and 70 low ones (no abundance), in mixed order.
        for (int i = 1; i <= 130; ++i) {
            e.species.append(
                record(i, QString("S%1").arg(i), "s", 1, {{"variants", QJsonArray{variant(0, 0)}}}));
            // Even ids up to 120 are the 60 good ones; the odd ids and the even ones from 122 to
            // 130 make 70 low ones.
            const bool good = i % 2 == 0 && i <= 120;
            QVariantMap rec{{"taxon_id", i}};
            // The first March value cycles through 8, 9 and 10, so the means are 9.5, 9.75 and 10
            // and the scores 0.955, 0.9775 and 1.0. All are high, yet they differ, which gives the
            // sort something to do.
            if (good)
                rec["year_abundance"] = year({double(i % 3 + 8), 10, 10, 10}).toVariantList();
            nearby << rec;
        }
        e.writeContent();
        scratch = testsupport::startPlatform("android", 0, 0, e.dir());
        DataPtr data = Data::create(Specs::get().text("speciesCache"), "en-US");
        data->setNearbyRecords(nearby);
        const SearchResult r = SearchAlgorithm::getList(*data, "nearby", {{}, kMarch, {}, {}, {}});
        QCOMPARE(r.highScore.size(), 60);
        QCOMPARE(r.medScore.size(), 0);
        // All 70 low candidates score 0.1, and the list is cut to the cap; the high list above
        // keeps its full 60.
        QCOMPARE(r.lowScore.size(), SearchAlgorithm::kMaxLow);
        // Equal neighbours are allowed, since twenty species share each of the three scores.
        for (int i = 1; i < r.highScore.size(); ++i)
            QVERIFY(r.highScore[i - 1].exactScore >= r.highScore[i].exactScore);
        QCOMPARE(r.highScore.first().taxonScore(), 1.0);
    }

    void selectionRules_data() {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("most");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("first") << QList<int>() << 2 << 3 << QList<int>{2};
        // The selection is in order of choosing. At the limit of 3 the oldest entry, at the front,
        // makes room and the new one goes to the end.
        QTest::newRow("a fourth pattern drops the first")
            << QList<int>{1, 2, 3} << 4 << 3 << QList<int>{2, 3, 4};
        QTest::newRow("a second size replaces the first") << QList<int>{2} << 5 << 1 << QList<int>{5};
        // Choosing an option that is already selected removes it, and the limit plays no part.
        QTest::newRow("a selected option goes") << QList<int>{1, 3} << 1 << 3 << QList<int>{3};
    }
    void selectionRules() {
        QFETCH(QList<int>, before);
        QFETCH(int, option);
        QFETCH(int, most);
        QFETCH(QList<int>, after);
        QCOMPARE(SmartSearchMenu::select(before, option, most), after);
    }
};

// Provides main() with a Qt application. The moc output is included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
QTEST_MAIN(TestSmartSearch)
#include "test_smart_search.moc"
