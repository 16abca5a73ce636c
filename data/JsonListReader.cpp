#include "data/JsonListReader.h"
#include "data/JsonText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

using namespace FastJson;

namespace {

// Qt's reader refuses a text nested deeper than this.
constexpr int kMaxNesting = 1024;
// Room for the brackets a piece is wrapped in.
constexpr qsizetype kWrapBytes = 2 * kMaxNesting + 2;

using JsonText::isBlank;
using JsonText::stringEnd;

// Where the value that starts at p ends, or null when none starts there or the text ends
// first. A container is followed only up to limit bytes: past that, *longer is set and the
// place reached is returned.
const char* valueEnd(const char* p, const char* end, qsizetype limit, bool* longer) {
    *longer = false;
    if (p >= end)
        return nullptr;
    const char c = *p;
    if (c == '"')
        return stringEnd(p, end);
    if (c == ',' || c == ':' || c == ']' || c == '}' || isBlank(c))
        return nullptr;
    if (c != '[' && c != '{') {
        while (p < end && !std::strchr(",:]} \n\r\t", *p))
            ++p;
        return p;
    }
    const char* stop = end - p > limit ? p + limit : end;
    int depth = 0;
    while (p < stop) {
        const char d = *p;
        if (d == '"') {
            p = stringEnd(p, end);
            if (!p)
                return nullptr;
            continue;
        }
        ++p;
        if (d == '[' || d == '{')
            ++depth;
        else if ((d == ']' || d == '}') && --depth == 0)
            return p;
    }
    if (stop == end)
        return nullptr;
    *longer = true;
    return p;
}

QJsonValue toJson(const simdjson::dom::element& e) {
    simdjson::dom::array array;
    if (e.get_array().get(array) == simdjson::SUCCESS) {
        QJsonArray out;
        for (const simdjson::dom::element v : array)
            out.append(toJson(v));
        return out;
    }
    simdjson::dom::object object;
    if (e.get_object().get(object) == simdjson::SUCCESS) {
        QJsonObject out;
        for (const auto field : object) // a repeated key: the later value stands, as in Qt's reader
            out.insert(utf8Text(field.key), toJson(field.value));
        return out;
    }
    return scalar(e);
}

} // namespace

// Variant maps of one answer mostly repeat a few keys: each key's text is made once.
class JsonListReader::KeyTexts {
public:
    QString text(std::string_view key) {
        auto it = texts_.find(key);
        if (it != texts_.end())
            return it->second;
        QString t = utf8Text(key);
        if (texts_.size() < kMaxKeys)
            texts_.emplace(std::string(key), t);
        return t;
    }

    QVariant toVariant(const simdjson::dom::element& e) {
        simdjson::dom::array array;
        if (e.get_array().get(array) == simdjson::SUCCESS) {
            QVariantList out;
            out.reserve(qsizetype(array.size()));
            for (const simdjson::dom::element v : array)
                out.append(toVariant(v));
            return out;
        }
        simdjson::dom::object object;
        if (e.get_object().get(object) == simdjson::SUCCESS) {
            QVariantMap out;
            for (const auto field : object)
                out.insert(text(field.key), toVariant(field.value));
            return out;
        }
        return scalar(e).toVariant();
    }

private:
    static constexpr size_t kMaxKeys = 4096;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> texts_;
};

QJsonValue JsonListReader::Element::member(std::string_view key) const {
    if (qt_)
        return qt_->toObject().value(utf8Text(key));
    simdjson::dom::object object;
    if (fast_->get_object().get(object) != simdjson::SUCCESS)
        return QJsonValue(QJsonValue::Undefined);
    std::optional<simdjson::dom::element> found;
    for (const auto field : object)
        if (field.key == key)
            found = field.value;
    return found ? ::toJson(*found) : QJsonValue(QJsonValue::Undefined);
}

QJsonValue JsonListReader::Element::toJson() const {
    return qt_ ? *qt_ : ::toJson(*fast_);
}

QVariant JsonListReader::Element::toVariant() const {
    return qt_ ? qt_->toVariant() : keys_->toVariant(*fast_);
}

// One read: the walk over the text with its cursor. Containers are walked with their
// nesting level (the top value's is 1); a run of their children that fits a piece is parsed
// as that container alone, wrapped in as many brackets as stand around it in the text, so
// that the parsers judge its depth as in the whole text.
class JsonListReader::Walk {
public:
    Walk(JsonListReader& reader, const QByteArray& text, const platform::StopToken& stop)
        : r_(reader), p_(text.constData()), end_(text.constData() + text.size()), textSize_(text.size()),
          stop_(stop) {}

    Outcome document() {
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0)
            p_ += 3; // Qt's reader passes over a byte order mark at the very start
        skipBlanks();
        if (p_ >= end_ || (*p_ != '[' && *p_ != '{'))
            return Outcome::NotJson;
        const bool topIsList = r_.listKey_.isEmpty() && *p_ == '[';
        if (topIsList)
            r_.onList();
        if (!container(1, topIsList))
            return stopped_ ? Outcome::Stopped : Outcome::NotJson;
        skipBlanks();
        if (p_ != end_)
            return Outcome::NotJson;
        return topIsList || listAtKey_ ? Outcome::List : Outcome::NoList;
    }

private:
    void skipBlanks() {
        while (p_ < end_ && isBlank(*p_))
            ++p_;
    }

    // A run of whole children of one container, parsed as one piece.
    struct Run {
        const char* start = nullptr;
        const char* end = nullptr;
    };

    // The container at p_, of the given level; isList: the list whose elements go out.
    bool container(int level, bool isList) {
        if (level > kMaxNesting)
            return false;
        const bool isObject = *p_ == '{';
        const char close = isObject ? '}' : ']';
        ++p_;
        skipBlanks();
        if (p_ < end_ && *p_ == close) {
            ++p_;
            return true;
        }
        Run run;
        for (;;) {
            if (!child(level, isObject, isList, run))
                return false;
            skipBlanks();
            if (p_ < end_ && *p_ == ',') {
                ++p_;
                skipBlanks();
                continue;
            }
            if (p_ >= end_ || *p_ != close)
                return false;
            ++p_;
            return flush(run, level, isObject, isList);
        }
    }

    // The child at p_ (an element, or a member with its key): added to the run, or checked
    // on its own when it is a container too long for a piece.
    bool child(int level, bool isObject, bool isList, Run& run) {
        const char* start = p_;
        const char* keyEnd = nullptr;
        if (isObject) {
            if (p_ >= end_ || *p_ != '"' || !(keyEnd = stringEnd(p_, end_)))
                return false;
            p_ = keyEnd;
            skipBlanks();
            if (p_ >= end_ || *p_ != ':')
                return false;
            ++p_;
            skipBlanks();
            if (level == 1 && !r_.listKey_.isEmpty()) {
                const std::optional<bool> isKey = isListKey(start, keyEnd);
                if (!isKey)
                    return false;
                if (*isKey)
                    return flush(run, level, isObject, false) && listMember(level);
            }
        }
        bool longer = false;
        const char* end = valueEnd(p_, end_, r_.pieceBytes_, &longer);
        if (!end)
            return false;
        if (longer && !isList) {
            if (!flush(run, level, isObject, false) || (keyEnd && !piece(start, keyEnd, 1, false, false)))
                return false;
            return container(level + 1, false);
        }
        if (longer && !(end = valueEnd(p_, end_, end_ - p_, &longer))) // an element is parsed whole
            return false;
        if (run.start && end - run.start > r_.pieceBytes_ && !flush(run, level, isObject, isList))
            return false;
        if (!run.start)
            run.start = start;
        run.end = end;
        p_ = end;
        return true;
    }

    bool flush(Run& run, int level, bool isObject, bool isList) {
        const Run done = std::exchange(run, Run{});
        return !done.start || piece(done.start, done.end, level, isObject, isList);
    }

    // The value of the list's key in the top object (level 1), at p_.
    bool listMember(int level) {
        listAtKey_ = p_ < end_ && *p_ == '[';
        if (listAtKey_) {
            r_.onList();
            return container(level + 1, true);
        }
        bool longer = false;
        const char* start = p_;
        const char* end = valueEnd(p_, end_, r_.pieceBytes_, &longer);
        if (!end)
            return false;
        if (longer)
            return container(level + 1, false);
        p_ = end;
        return piece(start, end, level, false, false);
    }

    // Whether the key text [key, keyEnd) names the list; nullopt when it is no valid text.
    std::optional<bool> isListKey(const char* key, const char* keyEnd) {
        const std::string_view raw(key + 1, size_t(keyEnd - key - 2));
        if (raw.find('\\') == std::string_view::npos)
            return raw == view(r_.listKey_) ? std::optional<bool>(true) : std::optional<bool>(false);
        // Written with escapes: decoded by Qt's reader, which also judges it.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + QByteArray(key, keyEnd - key) + "]");
        if (!doc.isArray())
            return std::nullopt;
        return doc.array().at(0).toString().toUtf8() == r_.listKey_;
    }

    // Parses the children [start, end) of a container of the given level on their own;
    // hands them over when they are elements of the list.
    bool piece(const char* start, const char* end, int level, bool isObject, bool isList) {
        if (stop_.stopRequested()) {
            stopped_ = true;
            return false;
        }
        const qsizetype size = end - start;
        buffer_.resize(0); // keeps the room of earlier pieces
        buffer_.reserve(size + kWrapBytes + kReadPadding);
        buffer_.append(level - 1, '[');
        buffer_.append(isObject ? '{' : '[');
        buffer_.append(start, size);
        buffer_.append(isObject ? '}' : ']');
        buffer_.append(level - 1, ']');
        r_.largestPiece_ = std::max(r_.largestPiece_, buffer_.size());
        // Room for a whole piece at once, so that the parser allocates once for most texts.
        if (!reserve(parser_, std::max(buffer_.size(), std::min(r_.pieceBytes_, textSize_) + kWrapBytes)))
            return false;
        simdjson::dom::element root;
        if (parse(parser_, buffer_, &root)) {
            if (!isList)
                return true;
            simdjson::dom::array list;
            for (int i = 1; i < level; ++i)
                root = root.at(0).value_unsafe();
            if (root.get_array().get(list) != simdjson::SUCCESS)
                return false;
            for (const simdjson::dom::element e : list) {
                const Element element(&e, nullptr, r_.keys_.get());
                r_.onElement(element);
            }
            return true;
        }
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(buffer_, &err);
        if (err.error != QJsonParseError::NoError)
            return false;
        if (isList) {
            QJsonArray list = doc.array();
            for (int i = 1; i < level; ++i)
                list = list.at(0).toArray();
            for (const QJsonValue& v : std::as_const(list)) {
                const Element element(nullptr, &v, r_.keys_.get());
                r_.onElement(element);
            }
        }
        return true;
    }

    JsonListReader& r_;
    const char* p_;
    const char* end_;
    const qsizetype textSize_;
    const platform::StopToken& stop_;
    simdjson::dom::parser parser_;
    QByteArray buffer_;
    bool listAtKey_ = false;
    bool stopped_ = false;
};

JsonListReader::JsonListReader(QByteArray listKey, qsizetype pieceBytes)
    : listKey_(std::move(listKey)), pieceBytes_(std::max<qsizetype>(pieceBytes, 1)),
      keys_(std::make_unique<KeyTexts>()) {}

JsonListReader::~JsonListReader() = default;

JsonListReader::Outcome JsonListReader::read(const QByteArray& text, const platform::StopToken& stop) {
    largestPiece_ = 0;
    if (!onList)
        onList = [] {};
    if (!onElement)
        onElement = [](const Element&) {};
    Walk walk(*this, text, stop);
    return walk.document();
}
