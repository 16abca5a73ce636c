#pragma once
// The smart search's scoring: every species of the region scored by the season of the
// current month and, when picked, a pattern, and sorted into three buckets.
//
// Scores are kept as whole numbers: with the four quarter-month abundances a1..a4 (0..10)
// and the pattern percentage P (0..100; 100 without a pattern), a variant scores
// (40 + 9 × (a1 + a2 + a3 + a4)) × P, which is 40000 times the score 0..1. The buckets'
// bounds 0.3, 0.1 and 0.01 are 12000, 4000 and 400 in that form, so rounding can never move
// a species between bands.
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
    qint64 exactScore = 0; // 40000 × the score
    double taxonScore() const { return double(exactScore) / kScale; }
    static constexpr qint64 kScale = 40000;
};

struct SearchResult {
    QList<ScoredSpecies> highScore, medScore, lowScore;
};

class SearchAlgorithm {
public:
    static constexpr qint64 kHigh = 12000, kMedium = 4000, kLow = 400;
    static constexpr int kMaxLow = 50;

    // For the region in curLocation of the data store in data.
    static SearchResult getList(const FilterRecord& filter);
    // The same for an explicit store and region.
    static SearchResult getList(const Data& data, const QString& region, const FilterRecord& filter);
    // One species' score in exact form (0 without variants).
    static qint64 score(const Data& data, const QString& region, const QString& taxonId,
                        const FilterRecord& filter);
    // Whether a variant with these season months is in season in month (1..12).
    static bool inSeason(int monthStart, int monthEnd, int month);
    // The four quarter-months of month m: 4m-3 .. 4m.
    static QList<int> quarterMonthsOf(int month);
};
