#pragma once
// Walking JSON text without decoding it: where a string or a whole value ends. The readers
// that take a large text piece by piece find their way with these and decode only pieces.
#include <QtGlobal>

namespace JsonText {

// The blanks Qt's reader skips between values.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Past the closing quote of the string whose opening quote is at p; null when the text
// ends first.
const char* stringEnd(const char* p, const char* end);

// Past the value that starts at p: a string, a whole array or object (its brackets counted,
// strings skipped), or a scalar up to the next , : ] } or blank. Null when the text ends
// inside a string or a container.
const char* valueEnd(const char* p, const char* end);

} // namespace JsonText
