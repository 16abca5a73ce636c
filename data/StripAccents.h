#pragma once
// Folds the accented Latin-1 letters to ASCII: the accent-free name column of the species
// index and the match of region names to abundance file names.
#include <QByteArray>
#include <QString>

namespace StripAccents {

// Works on UTF-8 bytes: bytes that cannot start or continue a character are dropped, the
// 51 letters with grave, acute, circumflex, tilde, diaeresis or cedilla become their ASCII
// letter, everything else stays as it is.
QByteArray stripAccents(const QByteArray& utf8);
QString stripAccents(const QString& text);

} // namespace StripAccents
