#pragma once
// The interface terms in English and Spanish.
#include <QString>

namespace LocalizableStrings {
// The term of key in the language (first two letters, any case); empty when the
// language is neither "en" nor "es" or the key is unknown.
QString getTerm(const QString& key, const QString& language);
bool hasTerm(const QString& key);
} // namespace LocalizableStrings
