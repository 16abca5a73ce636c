/*
 * Turns the bytes of the species list file into a lookup by taxon id, through a fast simdjson
 * reader with Qt's JSON parser as fallback. Both readers fill the same pool, entries and label
 * maps, and must skip the same records and give the same defaults, since callers get either
 * result. The fast reader also notes where each record lies in the text, and record decodes it
 * from there on demand. The Qt reader stores the decoded objects at once instead.
 */
#include "data/SpeciesRecords.h"

#include "data/FastJson.h"
#include "data/JsonNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

using namespace FastJson;

// A nullopt from readFast has two meanings: with refused false it is the final answer, with
// refused true the fast reader could not decide and its result is dropped in favour of Qt's.
std::optional<SpeciesRecords> SpeciesRecords::read(const QByteArray& bytes, const Keys& keys) {
    bool refused = false;
    std::optional<SpeciesRecords> fast = readFast(bytes, keys, &refused);
    if (!refused)
        return fast;
    return readWithQt(bytes, keys);
}

std::optional<SpeciesRecords> SpeciesRecords::readFast(const QByteArray& bytes, const Keys& keys,
                                                       bool* refused) {
    // The parser owns the parsed document, and the elements and text views below point into it.
    // Whatever must outlive this call is therefore copied into out.
    simdjson::dom::parser parser;
    simdjson::dom::object top;
    if (!parseObject(parser, bytes, &top, refused))
        return std::nullopt;

    const QByteArray listKey = keys.list.toUtf8(), labelsKey = keys.variantLabels.toUtf8();
    const std::string_view topKeys[] = {view(listKey), "groups", view(labelsKey)};
    std::optional<simdjson::dom::element> topValues[3];
    *refused = !uniqueFields(top, topKeys, topValues);
    if (*refused)
        return std::nullopt;
    // Reached with refused false, so a missing list or one that is no array is a final nullopt.
    // From the assignment below on, every early return counts as a refusal, until the flag is
    // cleared just before the result is returned.
    simdjson::dom::array list;
    if (!topValues[0] || topValues[0]->get_array().get(list) != simdjson::SUCCESS)
        return std::nullopt;
    *refused = true;

    // The list's place in the text: the members of the top object come in the parser's order.
    Scanner scan(bytes.constData(), bytes.constData() + bytes.size());
    if (!scan.enterMember(top, view(listKey)))
        return std::nullopt;

    SpeciesRecords out;
    // Entries store offsets into these bytes rather than pointers, so they stay valid when the
    // object is copied or moved.
    out.bytes_ = bytes;
    // Only a starting size: 3,000,000 bytes reserve room for 1,000,000 characters. The pool grows
    // if needed and is squeezed at the end.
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
    // The parsed elements and the scanner over the raw text advance in step, one value per turn.
    // The scanner passes a value before any check can skip its record; otherwise every later
    // offset would point at the wrong record.
    for (const simdjson::dom::element e : list) {
        if (!firstElement && !scan.take(','))
            return std::nullopt;
        firstElement = false;
        scan.skipBlanks();
        // Taken after the blanks, so offset and size cover exactly the record's own text.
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
            // The codes are appended piece by piece and end to end, so one span covers them all:
            // "ab" and "cd" give "ab cd" with size 5. A code that is not a string adds an empty
            // text but keeps its blank, as the join in readWithQt does. No other text may enter
            // the pool until the size is set.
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
        // The size is tested before the first element is asked for. Without a usable first entry
        // the span keeps size 0 and reads as an empty text.
        if (v[6] && v[6]->get_array().get(thumbs) == simdjson::SUCCESS && thumbs.size() > 0 &&
            thumbs.at(0).get_object().get(firstThumb) == simdjson::SUCCESS) {
            const std::string_view thumbKey[] = {"thumbnail"};
            std::optional<simdjson::dom::element> thumb[1];
            if (!uniqueFields(firstThumb, thumbKey, thumb))
                return std::nullopt;
            entry.texts[int(Text::Thumbnail)] = out.addUtf8(textOf(thumb[0]));
        }
        out.taxonList_ << *id;
        // Replaces an earlier entry with the same id; that entry's texts stay in the pool,
        // unreferenced.
        out.byTaxon_.insert(*id, std::move(entry));
    }
    // The scanner must now stand at the end of the list. If it does not, it and the parser
    // disagreed about the elements, so the offsets cannot be used.
    if (!scan.take(']'))
        return std::nullopt;

    // The small lists of groups and variant labels: id -> name, a later entry winning.
    const auto readLabels = [](const std::optional<simdjson::dom::element>& value, std::string_view textKey,
                               QMap<qint64, QString>& into) {
        simdjson::dom::array items;
        // A missing list is no failure: the map stays empty. Only repeated keys make this lambda
        // return false and so refuse the file.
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

// Leaves bytes_ empty and the entries' offsets at 0, so each record kept here must also go into
// decoded_; record has no text to decode it from.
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
        // An absent or empty array yields an undefined value at index 0, which turns into an empty
        // object and then an empty text, matching readFast.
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

// Assumes ASCII first, where one byte makes one character, and sizes the pool for that. The first
// byte from 0x80 up drops the attempt and decodes the whole text again: "José" has 5 bytes but
// gives a span of size 4.
SpeciesRecords::Span SpeciesRecords::addUtf8(std::string_view text) {
    const qsizetype at = pool_.size();
    const qsizetype size = qsizetype(text.size());
    pool_.resize(at + size);
    // Fetched after the resize, which may move the pool's storage.
    QChar* out = pool_.data() + at;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[size_t(i)]);
        if (c >= 0x80) { // most names are ASCII; the others are decoded whole
            // Cuts off the partly written text, so that the decoded one starts at the same
            // position.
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
    // Makes a copy, so the result does not depend on the pool's lifetime.
    return QString(pool_.constData() + span.at, span.size);
}

std::optional<qint64> SpeciesRecords::number(const QString& id, Number field) const {
    auto it = byTaxon_.constFind(id);
    if (it == byTaxon_.constEnd())
        return std::nullopt;
    return it->numbers[int(field)];
}

// Parses the record's slice of bytes_ without copying it first, and keeps the object for later
// calls. This const method writes to decoded_, so calls from several threads on one object need a
// lock outside.
std::optional<QJsonObject> SpeciesRecords::record(const QString& id) const {
    auto it = byTaxon_.constFind(id);
    if (it == byTaxon_.constEnd())
        return std::nullopt;
    // After readWithQt every known id is found here, so the decoding below runs only when bytes_
    // holds the file.
    auto done = decoded_.constFind(id);
    if (done != decoded_.constEnd())
        return *done;
    // Validated as part of the whole file: the record's own text decodes to the same object.
    const QJsonObject rec =
        QJsonDocument::fromJson(QByteArray::fromRawData(bytes_.constData() + it->offset, it->size)).object();
    decoded_.insert(id, rec);
    return rec;
}
