/*
 * Ranks a region's species by how abundant they are in the chosen quarter-months and how well they
 * match the chosen patterns. getList scores each species, sorts by score and deals the result into
 * three bands; score takes the best of a species' variants. The arithmetic stays in whole numbers
 * from the first rounding to the band comparison.
 */
#include "browse/SearchAlgorithm.h"
#include "app/SharedKeys.h"
#include "app/Specs.h"

#include <algorithm>
#include <cmath>

namespace {

// Millionths: an abundance (0..10) or a percentage (0..100) as an exact whole number.
constexpr qint64 kMillion = 1'000'000;

// Rounds to nearest: truncating a product a hair under 2300000 would lose a unit.
qint64 millionths(double v) {
    return std::llround(v * kMillion);
}

// The largest selected pattern percentage of the first variant, clamped to 0..100.
double patternPercent(const Data& data, const QString& taxonId, const QList<int>& selected) {
    // With no pattern picked the factor is 100 percent, so the season alone decides.
    if (selected.isEmpty())
        return 100;
    const QVariantMap patterns = data.getPatterns(taxonId);
    double best = 0;
    for (int n : selected) {
        const QVariant v = patterns.value("pattern" + QString::number(n));
        const double p = v.isValid() ? v.toDouble() : 0;
        if (!std::isnan(p))
            best = std::max(best, std::clamp(p, 0.0, 100.0));
    }
    return best;
}

} // namespace

QList<int> SearchAlgorithm::quarterMonthsOf(int month) {
    return {4 * month - 3, 4 * month - 2, 4 * month - 1, 4 * month};
}

// A start that is zero, negative or not a number means in season all year.
bool SearchAlgorithm::inSeason(double monthStart, double monthEnd, int month) {
    if (!(monthStart > 0))
        return true;
    // A season across the new year: start 11 and end 2 accept months 11, 12, 1 and 2.
    if (monthStart > monthEnd)
        return month >= monthStart || month <= monthEnd;
    return month >= monthStart && month <= monthEnd;
}

// With four quarter-months at abundance 10 and no pattern, the sum is 4 × 100e6, and times 100e6
// that is 4e16, the full score. With abundance 0 throughout it is 4 × 10e6 × 100e6 = 4e15, exactly
// kMedium, which getList puts in the low band.
qint64 SearchAlgorithm::score(const Data& data, const QString& region, const QString& taxonId,
                              const FilterRecord& filter) {
    const std::optional<QVariantList> variants = data.getPlumages(taxonId);
    if (!variants || variants->isEmpty())
        return 0;
    const Specs& specs = Specs::get();
    const QString startKey = specs.text("termMonthStart"), endKey = specs.text("termMonthEnd");
    const std::optional<QVariantList> abundance = data.getAbundanceData(taxonId, region);
    const qint64 pattern = millionths(patternPercent(data, taxonId, filter.pattern));
    qint64 best = 0;
    for (const QVariant& v : *variants) {
        const QVariantMap variant = v.toMap();
        const double start = variant.value(startKey).toDouble();
        const double end = variant.value(endKey).toDouble();
        // Each quarter-month's value 0.1 + 0.9 a / 10 in hundred-millionths: 10e6 + 9 A.
        qint64 values = 0;
        for (int q : filter.quarterMonths) {
            // The inverse of quarterMonthsOf: 9 to 12 all give month 3.
            const int month = (q + 3) / 4;
            qint64 a = 0;
            // Missing data, a number out of range or a month off season leaves a at 0; the base of
            // 10e6 is still added.
            if (abundance && q >= 1 && q <= abundance->size() && inSeason(start, end, month))
                a = millionths(Data::abundanceValue(abundance->at(q - 1)));
            values += 10 * kMillion + 9 * a;
        }
        best = std::max(best, values * pattern);
    }
    return best;
}

SearchResult SearchAlgorithm::getList(const Data& data, const QString& region, const FilterRecord& filter) {
    QList<ScoredSpecies> scored;
    for (const QString& id : data.getTaxonsInLocation(region))
        scored.append({id, score(data, region, id, filter)});
    // Stable, so species with equal scores keep the order in which the store lists them.
    std::stable_sort(scored.begin(), scored.end(), [](const ScoredSpecies& a, const ScoredSpecies& b) {
        return a.exactScore > b.exactScore;
    });
    SearchResult r;
    for (const ScoredSpecies& s : scored) {
        // The bounds are exclusive. As the list is sorted, the cap on the low band keeps its best
        // entries; scores at or below kLow are dropped.
        if (s.exactScore > kHigh)
            r.highScore << s;
        else if (s.exactScore > kMedium)
            r.medScore << s;
        else if (s.exactScore > kLow && r.lowScore.size() < kMaxLow)
            r.lowScore << s;
    }
    return r;
}

SearchResult SearchAlgorithm::getList(const FilterRecord& filter) {
    const DataPtr data = platform::vars().get(keys::data);
    if (!data)
        return {};
    return getList(*data, platform::vars().get(keys::curLocation), filter);
}
