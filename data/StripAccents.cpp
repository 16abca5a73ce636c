/*
 * Folds accented letters in one pass over the bytes. Each step takes a start byte with the
 * continuation bytes after it as one unit, then folds or copies that unit. The QString overload
 * goes through UTF-8 and back, so both share the same table.
 */
#include "data/StripAccents.h"

namespace StripAccents {

namespace {

// The second byte of a two-byte letter after 0xC3, from 0x80 (À) to 0xBF (ÿ); 0 keeps it.
constexpr char kFolded[64] = {
    'A', 'A', 'A', 'A', 'A', 0,   0,   'C', 'E', 'E', 'E', 'E', 'I', 'I', 'I', 'I', // 80-8F
    0,   'N', 'O', 'O', 'O', 'O', 'O', 0,   0,   'U', 'U', 'U', 'U', 'Y', 0,   0,   // 90-9F
    'a', 'a', 'a', 'a', 'a', 0,   0,   'c', 'e', 'e', 'e', 'e', 'i', 'i', 'i', 'i', // A0-AF
    0,   'n', 'o', 'o', 'o', 'o', 'o', 0,   0,   'u', 'u', 'u', 'u', 'y', 0,   'y', // B0-BF
};

bool isContinuation(unsigned char b) {
    return b >= 0x80 && b <= 0xBF;
}
bool startsUnit(unsigned char b) {
    return b <= 0x7F || (b >= 0xC2 && b <= 0xF4);
}

} // namespace

QByteArray stripAccents(const QByteArray& utf8) {
    QByteArray out;
    out.reserve(utf8.size());
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // Reached by a stray continuation byte, or by 0xC0, 0xC1 and 0xF5 to 0xFF, which never
        // occur in valid UTF-8.
        if (!startsUnit(lead)) {
            ++i; // a byte no unit takes
            continue;
        }
        qsizetype end = i + 1;
        while (end < n && isContinuation(static_cast<unsigned char>(utf8[end])))
            ++end;
        // É is C3 89: 0x89 - 0x80 = 9, and kFolded[9] is 'E'. The length check keeps the index
        // within 0 to 63.
        if (lead == 0xC3 && end - i == 2) {
            const char folded = kFolded[static_cast<unsigned char>(utf8[i + 1]) - 0x80];
            if (folded) {
                out.append(folded);
                i = end;
                continue;
            }
        }
        out.append(utf8.constData() + i, end - i);
        i = end;
    }
    return out;
}

QString stripAccents(const QString& text) {
    return QString::fromUtf8(stripAccents(text.toUtf8()));
}

} // namespace StripAccents
