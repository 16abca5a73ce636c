#pragma once
// Numbers and taxon ids as the data files give them: a JSON number or a decimal text.
#include <QJsonValue>
#include <QString>
#include <optional>

namespace JsonNumbers {

// A whole number >= 0 from a JSON value (a number without fraction or a decimal text).
std::optional<qint64> wholeNumber(const QJsonValue& v);
// The canonical id text of such a value.
std::optional<QString> taxonId(const QJsonValue& v);
// The integer value of a number or a numeric text, else fallback.
qint64 numberOr(const QJsonValue& v, qint64 fallback);

} // namespace JsonNumbers
