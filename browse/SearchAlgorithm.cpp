/*
 * Scores every species of a region for the chosen quarter-months and patterns and sorts the
 * results into three buckets. getList() calls score() for each species, which takes the best of
 * its variants; inSeason() decides which abundance values count for a variant. Nothing is kept
 * between calls.
 */
#include "browse/SearchAlgorithm.h"
#include "app/SharedKeys.h"
#include "app/Specs.h"

#include <algorithm>
#include <cmath>

namespace {

// A missing value converts to 0, which inSeason() takes as a season without limits when it is the
// start month.
qint64 whole(const QVariant& v) {
    return std::llround(v.toDouble());
}

// The largest selected pattern percentage of the first variant, clamped to 0..100.
qint64 patternPercent(const Data& data, const QString& taxonId, const QList<int>& selected) {
    // With no pattern picked, 100 leaves the score to the season alone. A picked pattern without
    // data counts as 0 and can bring the whole score to 0.
    if (selected.isEmpty())
        return 100;
    const QVariantMap patterns = data.getPatterns(taxonId);
    qint64 best = 0;
    for (int n : selected) {
        const QVariant v = patterns.value("pattern" + QString::number(n));
        const qint64 p = v.isValid() ? std::clamp<qint64>(whole(v), 0, 100) : 0;
        best = std::max(best, p);
    }
    return best;
}

} // namespace

QList<int> SearchAlgorithm::quarterMonthsOf(int month) {
    return {4 * month - 3, 4 * month - 2, 4 * month - 1, 4 * month};
}

bool SearchAlgorithm::inSeason(int monthStart, int monthEnd, int month) {
    if (monthStart <= 0)
        return true;
    // The season runs over the new year: 11 to 2 accepts months 11, 12, 1 and 2.
    if (monthStart > monthEnd)
        return month >= monthStart || month <= monthEnd;
    return month >= monthStart && month <= monthEnd;
}

qint64 SearchAlgorithm::score(const Data& data, const QString& region, const QString& taxonId,
                              const FilterRecord& filter) {
    const std::optional<QVariantList> variants = data.getPlumages(taxonId);
    if (!variants || variants->isEmpty())
        return 0;
    const Specs& specs = Specs::get();
    const QString startKey = specs.text("termMonthStart"), endKey = specs.text("termMonthEnd");
    const std::optional<QVariantList> abundance = data.getAbundanceData(taxonId, region);
    const qint64 pattern = patternPercent(data, taxonId, filter.pattern);
    qint64 best = 0;
    for (const QVariant& v : *variants) {
        const QVariantMap variant = v.toMap();
        const int start = int(whole(variant.value(startKey)));
        const int end = int(whole(variant.value(endKey)));
        qint64 sum = 0;
        for (int q : filter.quarterMonths) {
            // Quarter-months 1 to 4 give month 1, 5 gives 2 and 48 gives 12.
            const int month = (q + 3) / 4;
            // q counts from 1 and the list from 0. A missing or short list adds nothing, but the
            // base value remains.
            if (abundance && q >= 1 && q <= abundance->size() && inSeason(start, end, month))
                sum += whole(abundance->at(q - 1));
        }
        // Four values of 0.1 + 0.9 a / 10 average to (40 + 9 sum) / 400.
        const qint64 s = (10 * qint64(filter.quarterMonths.size()) + 9 * sum) * pattern;
        // With four quarter-months, no abundance and a percentage of 100, s is 40 × 100 = 4000.
        // That is not above kMedium, so such a species lands in the low bucket.
        best = std::max(best, s);
    }
    return best;
}

SearchResult SearchAlgorithm::getList(const Data& data, const QString& region, const FilterRecord& filter) {
    QList<ScoredSpecies> scored;
    for (const QString& id : data.getTaxonsInLocation(region))
        scored.append({id, score(data, region, id, filter)});
    // Sorting comes before the split so that the cap on the low bucket keeps the best entries.
    // Equal scores stay in the order the data store gave.
    std::stable_sort(scored.begin(), scored.end(), [](const ScoredSpecies& a, const ScoredSpecies& b) {
        return a.exactScore > b.exactScore;
    });
    SearchResult r;
    for (const ScoredSpecies& s : scored) {
        // The bounds are exclusive: exactly 12000 is medium, and 400 or less is dropped.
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
