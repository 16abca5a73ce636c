#pragma once
// Reading JSON files with simdjson where Qt's reader would give the same values: files in
// which the two could differ (a byte order mark, escaped surrogates, deep nesting, repeated
// keys of the members read) are left to Qt's parser by the callers.
#include <QByteArray>
#include <QFile>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <simdjson.h>
#include <string_view>

namespace FastJson {

// Room behind a file's bytes, which lets the parser read them where they lie.
inline constexpr qsizetype kReadPadding = 64;
static_assert(kReadPadding >= qsizetype(simdjson::SIMDJSON_PADDING));

// A file's bytes with kReadPadding behind them.
QByteArray readFile(QFile& file);

// Room in the parser for texts of up to bytes, so that a parser used for many texts
// allocates once; false when there is no memory for it.
bool reserve(simdjson::dom::parser& parser, qsizetype bytes);
// Parses bytes that simdjson reads as Qt would; false when it may not or refuses them.
bool parse(simdjson::dom::parser& parser, const QByteArray& bytes, simdjson::dom::element* root);
// Parses a file whose top value should be an object. *refused when simdjson may not or does
// not take the bytes (Qt's parser decides then); false without refusal when they hold no object.
bool parseObject(simdjson::dom::parser& parser, const QByteArray& bytes, simdjson::dom::object* top,
                 bool* refused);

inline std::string_view view(const QByteArray& utf8) {
    return {utf8.constData(), size_t(utf8.size())};
}
inline QString utf8Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A scalar as Qt's reader gives it. Containers keep only their type. A whole number
// outside the 64-bit signed range is a double to Qt.
QJsonValue scalar(const simdjson::dom::element& e);

// The fields of an object named by keys, each found at most once; false when one of them
// is repeated (which of two values Qt keeps is Qt's business: its reader decides).
template <size_t N>
bool uniqueFields(const simdjson::dom::object& object, const std::string_view (&keys)[N],
                  std::optional<simdjson::dom::element> (&out)[N]) {
    for (auto& o : out)
        o.reset();
    for (const auto field : object)
        for (size_t i = 0; i < N; ++i)
            if (field.key == keys[i]) {
                if (out[i])
                    return false;
                out[i] = field.value;
            }
    return true;
}

inline QJsonValue valueOf(const std::optional<simdjson::dom::element>& e) {
    return e ? scalar(*e) : QJsonValue(QJsonValue::Undefined);
}
// The UTF-8 of a text value; empty for another type or none.
inline std::string_view textOf(const std::optional<simdjson::dom::element>& e) {
    return e && e->is_string() ? e->get_string().value_unsafe() : std::string_view();
}

// A walk over JSON text that the parser accepted: it finds where values begin and end. The
// members of an object come in the parser's order.
class Scanner {
public:
    Scanner(const char* p, const char* end) : p_(p), end_(end) {}
    const char* position() const { return p_; }
    bool take(char c);
    void skipBlanks();
    bool skipValue();
    // From the start of the text to just inside the array that is the top object's member key.
    bool enterMember(const simdjson::dom::object& top, std::string_view key);

private:
    bool skipString();
    const char* p_;
    const char* end_;
};

} // namespace FastJson
