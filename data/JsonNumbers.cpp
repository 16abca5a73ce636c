/*
 * Turns JSON numbers and decimal texts into integers: wholeNumber and taxonId reject what is not a
 * whole number, while numberOr truncates or falls back.
 */
#include "data/JsonNumbers.h"
#include "core/TaxonId.h"

namespace JsonNumbers {

std::optional<qint64> wholeNumber(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Below 2^53 a double holds each whole number exactly; 12.5 fails because it casts to 12,
        // which compares unequal.
        if (d >= 0 && d < 9.0e15 && d == double(qint64(d)))
            return qint64(d);
        return std::nullopt;
    }
    if (v.isString()) {
        if (auto id = TaxonId::parse(v.toString()))
            return id->number();
    }
    return std::nullopt;
}

std::optional<QString> taxonId(const QJsonValue& v) {
    if (auto n = wholeNumber(v))
        return QString::number(*n);
    return std::nullopt;
}

qint64 numberOr(const QJsonValue& v, qint64 fallback) {
    if (v.isDouble()) {
        // A double outside the 64-bit range has no integer value: converting it is undefined.
        constexpr double kLimit = 9223372036854775808.0; // 2^63
        const double d = v.toDouble();
        // A fraction is cut towards zero, so the number -3.9 gives -3, while the text "-3.9" gives
        // fallback.
        return d > -kLimit && d < kLimit ? qint64(d) : fallback;
    }
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().toLongLong(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

} // namespace JsonNumbers
