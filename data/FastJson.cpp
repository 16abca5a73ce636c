#include "data/FastJson.h"
#include "data/JsonText.h"

#include <cmath>
#include <cstring>

namespace FastJson {

namespace {

// Shallower than Qt's own limit, so that a file the fast reader takes Qt takes too.
constexpr size_t kMaxDepth = 512;

// An escaped UTF-16 surrogate: simdjson and Qt may disagree about an unpaired one.
bool hasSurrogateEscape(const QByteArray& bytes) {
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (const void* hit = std::memchr(p, '\\', size_t(end - p))) {
        const char* q = static_cast<const char*>(hit) + 1;
        if (end - q >= 3 && q[0] == 'u' && (q[1] == 'd' || q[1] == 'D') && q[2] &&
            std::strchr("89abcdefABCDEF", q[2]))
            return true;
        p = q + (q < end && *q == '\\'); // an escaped backslash escapes nothing after it
    }
    return false;
}

// A byte order mark that opens a text or key: Qt's reader keeps it in the key (a look-up
// without it misses) but drops it from the text it hands out; simdjson keeps it everywhere.
bool hasMarkOpeningText(const QByteArray& bytes) {
    return bytes.contains("\"\xEF\xBB\xBF");
}

} // namespace

QByteArray readFile(QFile& file) {
    QByteArray bytes;
    // Reserved before the size is set, because parse() measures the capacity beyond the size.
    bytes.reserve(file.size() + kReadPadding);
    bytes.resize(file.size());
    const qint64 read = file.read(bytes.data(), bytes.size());
    bytes.resize(read < 0 ? 0 : read);
    // Appending may use up the spare room; parse() then notices and lets the parser copy.
    if (!file.atEnd()) // a file that grew while it was read
        bytes += file.readAll();
    return bytes;
}

bool reserve(simdjson::dom::parser& parser, qsizetype bytes) {
    if (parser.capacity() >= size_t(bytes) && parser.max_depth() == kMaxDepth)
        return true;
    return parser.allocate(size_t(bytes), kMaxDepth) == simdjson::SUCCESS;
}

bool parse(simdjson::dom::parser& parser, const QByteArray& bytes, simdjson::dom::element* root) {
    if (bytes.startsWith("\xEF\xBB\xBF") || hasSurrogateEscape(bytes) || hasMarkOpeningText(bytes))
        return false;
    if (!reserve(parser, bytes.size()))
        return false;
    // Bytes read with room behind them are parsed where they lie, without a copy.
    const bool padded = bytes.capacity() - bytes.size() >= kReadPadding;
    return parser.parse(bytes.constData(), size_t(bytes.size()), !padded).get(*root) == simdjson::SUCCESS;
}

bool parseObject(simdjson::dom::parser& parser, const QByteArray& bytes, simdjson::dom::object* top,
                 bool* refused) {
    simdjson::dom::element root;
    *refused = !parse(parser, bytes, &root);
    return !*refused && root.get_object().get(*top) == simdjson::SUCCESS;
}

QJsonValue scalar(const simdjson::dom::element& e) {
    using T = simdjson::dom::element_type;
    switch (e.type()) {
    case T::STRING:
        return utf8Text(e.get_string().value_unsafe());
    case T::INT64:
        return QJsonValue(qint64(e.get_int64().value_unsafe()));
    case T::UINT64:
        return QJsonValue(double(e.get_uint64().value_unsafe()));
    case T::DOUBLE: {
        // Qt's reader keeps a whole number that fits 64 bits as an integer, however written.
        const double d = e.get_double().value_unsafe();
        if (d >= -0x1p63 && d < 0x1p63 && std::trunc(d) == d)
            return QJsonValue(qint64(d));
        return QJsonValue(d);
    }
    case T::BOOL:
        return QJsonValue(e.get_bool().value_unsafe());
    case T::NULL_VALUE:
        return QJsonValue(QJsonValue::Null);
    case T::ARRAY:
        return QJsonValue(QJsonValue::Array);
    case T::OBJECT:
        return QJsonValue(QJsonValue::Object);
    }
    return QJsonValue(QJsonValue::Undefined);
}

// On a mismatch only blanks are consumed, so the caller can go on to try something else at the
// same place.
bool Scanner::take(char c) {
    skipBlanks();
    if (p_ < end_ && *p_ == c) {
        ++p_;
        return true;
    }
    return false;
}

void Scanner::skipBlanks() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
        ++p_;
}

bool Scanner::skipValue() {
    skipBlanks();
    const char* e = JsonText::valueEnd(p_, end_);
    p_ = e ? e : end_;
    return e != nullptr;
}

bool Scanner::enterMember(const simdjson::dom::object& top, std::string_view key) {
    if (!take('{'))
        return false;
    for (const auto field : top) {
        if (!skipValue() || !take(':'))
            return false;
        if (field.key == key)
            return take('[');
        // After the last member a brace stands where the comma would, so a key that is absent ends
        // here with false.
        if (!skipValue() || !take(','))
            return false;
    }
    return false;
}

bool Scanner::skipString() {
    const char* e = JsonText::stringEnd(p_, end_);
    p_ = e ? e : end_;
    return e != nullptr;
}

} // namespace FastJson
