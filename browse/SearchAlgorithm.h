#pragma once
// The smart search's scoring: every species of the region scored by the season of the
// current month and, when picked, a pattern, and sorted into three buckets.
//
// Scores are kept as whole numbers, the inputs as exact decimals of six places (so that
// 2.3 is 2.3, not the nearest double): with the four quarter-month abundances A1..A4 and the
// pattern percentage P in millionths (clamped to 0..10e6 and 0..100e6; 100e6 without a
// pattern), a variant scores (10e6 + 9 A1 + 10e6 + 9 A2 + ...) × P, which is 4e16 times the
// score 0..1 and never more than 4e16. The buckets' bounds 0.3, 0.1 and 0.01 are whole
// numbers in that form, so rounding can never move a species between bands.
#include "data/Data.h"

#include <QList>
#include <QString>
#include <QVariantList>

struct FilterRecord {
    QList<int> pattern;                // selected pattern numbers 1..5, in selection order
    QList<int> quarterMonths;          // the season: four quarter-month numbers 1..48
    QVariantList size, habitat, color; // handed along; not scored in this edition
};

struct ScoredSpecies {
    QString taxonid;
    qint64 exactScore = 0; // kScale × the score
    double taxonScore() const { return double(exactScore) / kScale; }
    static constexpr qint64 kScale = 40'000'000'000'000'000;
};

struct SearchResult {
    QList<ScoredSpecies> highScore, medScore, lowScore;
};

class SearchAlgorithm {
public:
    static constexpr qint64 kHigh = ScoredSpecies::kScale / 10 * 3, kMedium = ScoredSpecies::kScale / 10,
                            kLow = ScoredSpecies::kScale / 100;
    static constexpr int kMaxLow = 50;

    // For the region in curLocation of the data store in data.
    static SearchResult getList(const FilterRecord& filter);
    // The same for an explicit store and region.
    static SearchResult getList(const Data& data, const QString& region, const FilterRecord& filter);
    // One species' score in exact form (0 without variants).
    static qint64 score(const Data& data, const QString& region, const QString& taxonId,
                        const FilterRecord& filter);
    // Whether a variant with these season months is in season in month (1..12).
    static bool inSeason(double monthStart, double monthEnd, int month);
    // The four quarter-months of month m: 4m-3 .. 4m.
    static QList<int> quarterMonthsOf(int month);
};
