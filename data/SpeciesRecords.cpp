#include "data/SpeciesRecords.h"

#include "data/JsonNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <cstring>
#include <simdjson.h>
#include <string_view>
#include <vector>

static_assert(SpeciesRecords::kReadPadding >= qsizetype(simdjson::SIMDJSON_PADDING));

namespace {

// Shallower than Qt's own limit, so that a file the fast reader takes Qt takes too.
constexpr size_t kMaxDepth = 512;

std::string_view view(const QByteArray& utf8) {
    return {utf8.constData(), size_t(utf8.size())};
}

QString utf8Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// A scalar as Qt's reader gives it. Containers keep only their type: the store reads no
// value of theirs through this. A whole number outside the 64-bit signed range is a double
// to Qt.
QJsonValue scalar(const simdjson::dom::element& e) {
    using T = simdjson::dom::element_type;
    switch (e.type()) {
    case T::STRING:
        return utf8Text(e.get_string().value_unsafe());
    case T::INT64:
        return QJsonValue(qint64(e.get_int64().value_unsafe()));
    case T::UINT64:
        return QJsonValue(double(e.get_uint64().value_unsafe()));
    case T::DOUBLE:
        return QJsonValue(e.get_double().value_unsafe());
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

QJsonValue valueOf(const std::optional<simdjson::dom::element>& e) {
    return e ? scalar(*e) : QJsonValue(QJsonValue::Undefined);
}

std::string_view textOf(const std::optional<simdjson::dom::element>& e) {
    return e && e->is_string() ? e->get_string().value_unsafe() : std::string_view();
}

// A walk over JSON text already validated: it finds where values begin and end.
class Scanner {
public:
    Scanner(const char* p, const char* end) : p_(p), end_(end) {}
    const char* position() const { return p_; }
    bool take(char c) {
        skipBlanks();
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool peek(char c) {
        skipBlanks();
        return p_ < end_ && *p_ == c;
    }
    void skipBlanks() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t'))
            ++p_;
    }
    bool skipValue() {
        skipBlanks();
        if (p_ >= end_)
            return false;
        if (*p_ == '"')
            return skipString();
        if (*p_ != '{' && *p_ != '[') {
            while (p_ < end_ && !std::strchr(",:]} \n\r\t", *p_))
                ++p_;
            return true;
        }
        int depth = 0;
        while (p_ < end_) {
            const char c = *p_;
            if (c == '"') {
                if (!skipString())
                    return false;
                continue;
            }
            ++p_;
            if (c == '{' || c == '[')
                ++depth;
            else if ((c == '}' || c == ']') && --depth == 0)
                return true;
        }
        return false;
    }

private:
    bool skipString() {
        ++p_;
        while (p_ < end_) {
            const char* q = static_cast<const char*>(std::memchr(p_, '"', size_t(end_ - p_)));
            if (!q)
                return false;
            // The quote ends the text unless an odd number of backslashes stands before it.
            const char* b = q;
            while (b > p_ && b[-1] == '\\')
                --b;
            p_ = q + 1;
            if ((q - b) % 2 == 0)
                return true;
        }
        return false;
    }

    const char* p_;
    const char* end_;
};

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

} // namespace

QByteArray SpeciesRecords::readFile(QFile& file) {
    QByteArray bytes;
    bytes.reserve(file.size() + kReadPadding);
    bytes.resize(file.size());
    const qint64 read = file.read(bytes.data(), bytes.size());
    bytes.resize(read < 0 ? 0 : read);
    if (!file.atEnd()) // a file that grew while it was read
        bytes += file.readAll();
    return bytes;
}

std::optional<SpeciesRecords> SpeciesRecords::read(const QByteArray& bytes, const Keys& keys) {
    bool refused = false;
    std::optional<SpeciesRecords> fast = readFast(bytes, keys, &refused);
    if (!refused)
        return fast;
    return readWithQt(bytes, keys);
}

std::optional<SpeciesRecords> SpeciesRecords::readFast(const QByteArray& bytes, const Keys& keys,
                                                       bool* refused) {
    *refused = true;
    if (bytes.startsWith("\xEF\xBB\xBF") || hasSurrogateEscape(bytes))
        return std::nullopt;
    simdjson::dom::parser parser;
    if (parser.allocate(size_t(bytes.size()), kMaxDepth) != simdjson::SUCCESS)
        return std::nullopt;
    // Bytes read with room behind them are parsed where they lie, without a copy.
    const bool padded = bytes.capacity() - bytes.size() >= kReadPadding;
    simdjson::dom::element root;
    if (parser.parse(bytes.constData(), size_t(bytes.size()), !padded).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    *refused = false;
    simdjson::dom::object top;
    if (root.get_object().get(top) != simdjson::SUCCESS)
        return std::nullopt;

    const QByteArray listKey = keys.list.toUtf8(), labelsKey = keys.variantLabels.toUtf8();
    const std::string_view topKeys[] = {view(listKey), "groups", view(labelsKey)};
    std::optional<simdjson::dom::element> topValues[3];
    *refused = !uniqueFields(top, topKeys, topValues);
    if (*refused)
        return std::nullopt;
    simdjson::dom::array list;
    if (!topValues[0] || topValues[0]->get_array().get(list) != simdjson::SUCCESS)
        return std::nullopt;
    *refused = true;

    // The list's place in the text: the members of the top object come in the parser's order.
    Scanner scan(bytes.constData(), bytes.constData() + bytes.size());
    if (!scan.take('{'))
        return std::nullopt;
    for (const auto field : top) {
        if (!scan.skipValue() || !scan.take(':'))
            return std::nullopt;
        if (field.key == view(listKey))
            break;
        if (!scan.skipValue() || !scan.take(','))
            return std::nullopt;
    }
    if (!scan.take('['))
        return std::nullopt;

    SpeciesRecords out;
    out.bytes_ = bytes;
    out.pool_.reserve(bytes.size() / 3);
    out.taxonList_.reserve(qsizetype(list.size()));
    out.byTaxon_.reserve(qsizetype(list.size()));
    const QByteArray taxonKey = keys.taxonId.toUtf8(), comKey = keys.comName.toUtf8(),
                     sciKey = keys.sciName.toUtf8(), codesKey = keys.codes.toUtf8(),
                     groupKey = keys.groupId.toUtf8(), orderKey = keys.order.toUtf8(),
                     thumbsKey = keys.thumbnails.toUtf8();
    const std::string_view recordKeys[] = {view(taxonKey), view(comKey),   view(sciKey),   view(codesKey),
                                           view(groupKey), view(orderKey), view(thumbsKey)};
    std::optional<simdjson::dom::element> v[7];
    bool firstElement = true;
    for (const simdjson::dom::element e : list) {
        if (!firstElement && !scan.take(','))
            return std::nullopt;
        firstElement = false;
        scan.skipBlanks();
        const char* start = scan.position();
        if (!scan.skipValue())
            return std::nullopt;
        simdjson::dom::object rec;
        if (e.get_object().get(rec) != simdjson::SUCCESS)
            continue;
        if (!uniqueFields(rec, recordKeys, v))
            return std::nullopt;
        const std::optional<QString> id = JsonNumbers::taxonId(valueOf(v[0]));
        if (!id)
            continue;
        Entry entry;
        entry.offset = start - bytes.constData();
        entry.size = scan.position() - start;
        entry.texts[int(Text::ComName)] = out.addUtf8(textOf(v[1]));
        entry.texts[int(Text::SciName)] = out.addUtf8(textOf(v[2]));
        simdjson::dom::array codes;
        if (v[3] && v[3]->get_array().get(codes) == simdjson::SUCCESS) {
            Span& joined = entry.texts[int(Text::CodeNames)];
            joined.at = out.pool_.size();
            bool firstCode = true;
            for (const simdjson::dom::element c : codes) {
                if (!firstCode)
                    out.pool_.append(u' ');
                firstCode = false;
                out.addUtf8(c.is_string() ? c.get_string().value_unsafe() : std::string_view());
            }
            joined.size = out.pool_.size() - joined.at;
        }
        entry.numbers[int(Number::GroupId)] = JsonNumbers::numberOr(valueOf(v[4]), 0);
        entry.numbers[int(Number::Order)] = JsonNumbers::numberOr(valueOf(v[5]), 0);
        simdjson::dom::array thumbs;
        simdjson::dom::object firstThumb;
        if (v[6] && v[6]->get_array().get(thumbs) == simdjson::SUCCESS && thumbs.size() > 0 &&
            thumbs.at(0).get_object().get(firstThumb) == simdjson::SUCCESS) {
            const std::string_view thumbKey[] = {"thumbnail"};
            std::optional<simdjson::dom::element> thumb[1];
            if (!uniqueFields(firstThumb, thumbKey, thumb))
                return std::nullopt;
            entry.texts[int(Text::Thumbnail)] = out.addUtf8(textOf(thumb[0]));
        }
        out.taxonList_ << *id;
        out.byTaxon_.insert(*id, std::move(entry));
    }
    if (!scan.take(']'))
        return std::nullopt;

    // The small lists of groups and variant labels: id -> name, a later entry winning.
    const auto readLabels = [](const std::optional<simdjson::dom::element>& value, std::string_view textKey,
                               QMap<qint64, QString>& into) {
        simdjson::dom::array items;
        if (!value || value->get_array().get(items) != simdjson::SUCCESS)
            return true;
        const std::string_view labelKeys[] = {"id", textKey};
        std::optional<simdjson::dom::element> f[2];
        for (const simdjson::dom::element item : items) {
            simdjson::dom::object o;
            if (item.get_object().get(o) != simdjson::SUCCESS)
                continue;
            if (!uniqueFields(o, labelKeys, f))
                return false;
            if (auto lid = JsonNumbers::wholeNumber(valueOf(f[0])))
                into.insert(*lid, utf8Text(textOf(f[1])));
        }
        return true;
    };
    if (!readLabels(topValues[1], "name", out.groupNames_) ||
        !readLabels(topValues[2], "short", out.variantShorts_))
        return std::nullopt;
    out.pool_.squeeze();
    *refused = false;
    return out;
}

std::optional<SpeciesRecords> SpeciesRecords::readWithQt(const QByteArray& bytes, const Keys& keys) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value(keys.list).isArray())
        return std::nullopt;
    const QJsonObject top = doc.object();
    SpeciesRecords out;
    for (const QJsonValue& v : top.value(keys.list).toArray()) {
        const QJsonObject rec = v.toObject();
        const std::optional<QString> id = JsonNumbers::taxonId(rec.value(keys.taxonId));
        if (!id)
            continue;
        Entry entry;
        entry.texts[int(Text::ComName)] = out.add(rec.value(keys.comName).toString());
        entry.texts[int(Text::SciName)] = out.add(rec.value(keys.sciName).toString());
        entry.texts[int(Text::Thumbnail)] =
            out.add(rec.value(keys.thumbnails).toArray().at(0).toObject().value("thumbnail").toString());
        QStringList codes;
        for (const QJsonValue& c : rec.value(keys.codes).toArray())
            codes << c.toString();
        entry.texts[int(Text::CodeNames)] = out.add(codes.join(' '));
        entry.numbers[int(Number::GroupId)] = JsonNumbers::numberOr(rec.value(keys.groupId), 0);
        entry.numbers[int(Number::Order)] = JsonNumbers::numberOr(rec.value(keys.order), 0);
        out.taxonList_ << *id;
        out.byTaxon_.insert(*id, std::move(entry));
        out.decoded_.insert(*id, rec);
    }
    for (const QJsonValue& v : top.value("groups").toArray()) {
        const QJsonObject g = v.toObject();
        if (auto gid = JsonNumbers::wholeNumber(g.value("id")))
            out.groupNames_.insert(*gid, g.value("name").toString());
    }
    for (const QJsonValue& v : top.value(keys.variantLabels).toArray()) {
        const QJsonObject label = v.toObject();
        if (auto lid = JsonNumbers::wholeNumber(label.value("id")))
            out.variantShorts_.insert(*lid, label.value("short").toString());
    }
    out.pool_.squeeze();
    return out;
}

SpeciesRecords::Span SpeciesRecords::add(QStringView text) {
    const Span span{pool_.size(), text.size()};
    pool_.append(text);
    return span;
}

SpeciesRecords::Span SpeciesRecords::addUtf8(std::string_view text) {
    const qsizetype at = pool_.size();
    const qsizetype size = qsizetype(text.size());
    pool_.resize(at + size);
    QChar* out = pool_.data() + at;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[size_t(i)]);
        if (c >= 0x80) { // most names are ASCII; the others are decoded whole
            pool_.resize(at);
            pool_.append(QString::fromUtf8(text.data(), size));
            return {at, pool_.size() - at};
        }
        out[i] = QChar(c);
    }
    return {at, size};
}

std::optional<QString> SpeciesRecords::text(const QString& id, Text field) const {
    auto it = byTaxon_.constFind(id);
    if (it == byTaxon_.constEnd())
        return std::nullopt;
    const Span& span = it->texts[int(field)];
    return QString(pool_.constData() + span.at, span.size);
}

std::optional<qint64> SpeciesRecords::number(const QString& id, Number field) const {
    auto it = byTaxon_.constFind(id);
    if (it == byTaxon_.constEnd())
        return std::nullopt;
    return it->numbers[int(field)];
}

std::optional<QJsonObject> SpeciesRecords::record(const QString& id) const {
    auto it = byTaxon_.constFind(id);
    if (it == byTaxon_.constEnd())
        return std::nullopt;
    auto done = decoded_.constFind(id);
    if (done != decoded_.constEnd())
        return *done;
    // Validated as part of the whole file: the record's own text decodes to the same object.
    const QJsonObject rec =
        QJsonDocument::fromJson(QByteArray::fromRawData(bytes_.constData() + it->offset, it->size)).object();
    decoded_.insert(id, rec);
    return rec;
}
