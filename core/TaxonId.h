#pragma once
// A species' taxon id: a whole number >= 0. Files and answers write it as a number or as a
// decimal text; the app passes its shortest decimal text, and media folders use six digits.
#include <QString>
#include <compare>
#include <optional>

class TaxonId {
public:
    // Digits only, spaces around them allowed, within 64 bits; anything else is no id.
    static std::optional<TaxonId> parse(const QString& text);
    static std::optional<TaxonId> fromNumber(qint64 number);

    qint64 number() const { return number_; }
    // "42" for 42, whatever leading zeros the source wrote.
    QString text() const { return QString::number(number_); }
    // The media folder's name: six digits at least ("000042").
    QString folder() const;

    friend auto operator<=>(const TaxonId&, const TaxonId&) = default;

private:
    explicit TaxonId(qint64 number) : number_(number) {}
    qint64 number_;
};
