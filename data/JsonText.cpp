/*
 * Finds where JSON strings and values end by scanning bytes; valueEnd relies on stringEnd so that
 * brackets inside strings are not counted.
 */
#include "data/JsonText.h"

#include <cstring>

namespace JsonText {

const char* stringEnd(const char* p, const char* end) {
    ++p;
    while (p < end) {
        const char* q = static_cast<const char*>(std::memchr(p, '"', size_t(end - p)));
        if (!q)
            return nullptr;
        // The quote ends the text unless an odd number of backslashes stands before it.
        const char* b = q;
        // Two backslashes before the quote are an escaped backslash, so the string ends; a single
        // one escapes the quote, and the search goes on past it.
        while (b > p && b[-1] == '\\')
            --b;
        p = q + 1;
        if ((q - b) % 2 == 0)
            return p;
    }
    return nullptr;
}

const char* valueEnd(const char* p, const char* end) {
    if (p >= end)
        return nullptr;
    if (*p == '"')
        return stringEnd(p, end);
    if (*p != '{' && *p != '[') {
        // strchr also matches its own terminating zero, so a zero byte ends a scalar too.
        while (p < end && !std::strchr(",:]} \n\r\t", *p))
            ++p;
        return p;
    }
    // For {"a":[1]} depth runs 1, 2, 1, 0.
    qsizetype depth = 0;
    while (p < end) {
        const char c = *p;
        if (c == '"') {
            p = stringEnd(p, end);
            if (!p)
                return nullptr;
            continue;
        }
        ++p;
        if (c == '{' || c == '[')
            ++depth;
        else if ((c == '}' || c == ']') && --depth == 0)
            return p;
    }
    return nullptr;
}

} // namespace JsonText
