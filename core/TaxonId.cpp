/*
 * Turns text or a number into a taxon id, with nullopt for bad input, and writes its folder name.
 */
#include "core/TaxonId.h"

std::optional<TaxonId> TaxonId::parse(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // toLongLong alone would also accept a sign, as in "+5"; after this loop only overflow can
    // make it fail.
    for (QChar c : t)
        if (c < '0' || c > '9')
            return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return TaxonId(n);
}

std::optional<TaxonId> TaxonId::fromNumber(qint64 number) {
    if (number < 0)
        return std::nullopt;
    return TaxonId(number);
}

QString TaxonId::folder() const {
    return QStringLiteral("%1").arg(number_, 6, 10, QChar('0'));
}
