/*
 * Finds each species' first text with one of two readers. The fast one moves through simdjson's
 * tree and the raw bytes in step, so that it can note where a text's token lies instead of
 * decoding it. When it refuses a file, Qt's parser reads the bytes again and the texts are kept
 * decoded. Only the fast reader fills bytes_, and text() tells by it which of the two maps to
 * search. The tokens are offsets into bytes_, so the two belong together and the bytes must not
 * change.
 */
#include "data/DescriptionTexts.h"

#include "data/FastJson.h"
#include "data/JsonNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace FastJson;

std::optional<DescriptionTexts> DescriptionTexts::read(const QByteArray& bytes, const QString& taxonKey) {
    bool refused = false;
    std::optional<DescriptionTexts> fast = readFast(bytes, taxonKey, &refused);
    // A nullopt without refusal is final: the bytes parsed but hold no object or no "taxa" array,
    // so a second parse would find none either.
    if (!refused)
        return fast;
    return readWithQt(bytes, taxonKey);
}

std::optional<DescriptionTexts> DescriptionTexts::readFast(const QByteArray& bytes, const QString& taxonKey,
                                                           bool* refused) {
    simdjson::dom::parser parser;
    simdjson::dom::object top;
    if (!parseObject(parser, bytes, &top, refused))
        return std::nullopt;
    const std::string_view topKeys[] = {"taxa", "default"};
    std::optional<simdjson::dom::element> topValues[2];
    *refused = !uniqueFields(top, topKeys, topValues);
    simdjson::dom::array taxa;
    if (*refused || !topValues[0] || topValues[0]->get_array().get(taxa) != simdjson::SUCCESS)
        return std::nullopt;
    *refused = true;

    // From here on the refusal stays set until the walk is complete, so each early return hands
    // the file to Qt's parser.
    Scanner scan(bytes.constData(), bytes.constData() + bytes.size());
    if (!scan.enterMember(top, "taxa"))
        return std::nullopt;

    DescriptionTexts out;
    // QByteArray shares its data, so this copies no text, and offsets measured from bytes hold for
    // bytes_ too.
    out.bytes_ = bytes;
    out.tokens_.reserve(qsizetype(taxa.size()));
    const QByteArray idKey = taxonKey.toUtf8();
    const std::string_view entryKeys[] = {view(idKey), "text"};
    std::optional<simdjson::dom::element> v[2];
    bool firstEntry = true;
    for (const simdjson::dom::element e : taxa) {
        if (!firstEntry && !scan.take(','))
            return std::nullopt;
        firstEntry = false;
        simdjson::dom::object entry;
        if (e.get_object().get(entry) != simdjson::SUCCESS) {
            // An entry that is no object gives no text, but the scanner must still pass it to stay
            // level with the tree.
            if (!scan.skipValue())
                return std::nullopt;
            continue;
        }
        if (!uniqueFields(entry, entryKeys, v))
            return std::nullopt;
        // The members of the entry, to the first of its texts.
        Token token;
        if (!scan.take('{'))
            return std::nullopt;
        bool firstMember = true;
        for (const auto member : entry) {
            // The first skipValue() passes the member's key, which is a string token like any
            // other.
            if ((!firstMember && !scan.take(',')) || !scan.skipValue() || !scan.take(':'))
                return std::nullopt;
            firstMember = false;
            scan.skipBlanks();
            if (member.key == "text" && member.value.is_array()) {
                if (!scan.take('['))
                    return std::nullopt;
                scan.skipBlanks();
                // Taken after the blanks, so that the token begins at its opening quote.
                const char* start = scan.position();
                if (!scan.take(']')) {
                    if (!scan.skipValue())
                        return std::nullopt;
                    // A first item of another type leaves the token empty, and the size test below
                    // drops the entry. For ["Hi", 3] the token is "Hi" with its quotes, size 4.
                    if (*start == '"')
                        token = {start - bytes.constData(), scan.position() - start};
                    while (scan.take(','))
                        if (!scan.skipValue())
                            return std::nullopt;
                    if (!scan.take(']'))
                        return std::nullopt;
                }
            } else if (!scan.skipValue()) {
                return std::nullopt;
            }
        }
        if (!scan.take('}'))
            return std::nullopt;
        // An entry without an id or a text is not inserted, so it leaves an earlier text of the
        // same id standing.
        const std::optional<QString> id = JsonNumbers::taxonId(valueOf(v[0]));
        if (id && token.size > 2) // "" is an empty text; every other token holds one character at least
            out.tokens_.insert(*id, token);
    }
    if (!scan.take(']'))
        return std::nullopt;
    out.default_ = utf8Text(textOf(topValues[1]));
    *refused = false;
    return out;
}

std::optional<DescriptionTexts> DescriptionTexts::readWithQt(const QByteArray& bytes,
                                                             const QString& taxonKey) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // A top value that is no object gives an empty object here, so it fails the same test.
    if (err.error != QJsonParseError::NoError || !doc.object().value("taxa").isArray())
        return std::nullopt;
    DescriptionTexts out;
    for (const QJsonValue& v : doc.object().value("taxa").toArray()) {
        const QJsonObject entry = v.toObject();
        const std::optional<QString> id = JsonNumbers::taxonId(entry.value(taxonKey));
        // at(0) of an empty list is undefined, which isString() turns away.
        const QJsonValue first = entry.value("text").toArray().at(0);
        if (id && first.isString() && !first.toString().isEmpty())
            out.texts_.insert(*id, first.toString());
    }
    out.default_ = doc.object().value("default").toString();
    return out;
}

std::optional<QString> DescriptionTexts::text(const QString& id) const {
    // Bytes the fast reader accepted are never empty, as they hold at least the object with
    // "taxa".
    if (bytes_.isEmpty()) {
        auto it = texts_.constFind(id);
        return it == texts_.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    auto it = tokens_.constFind(id);
    if (it == tokens_.constEnd())
        return std::nullopt;
    const QByteArrayView token(bytes_.constData() + it->at, it->size);
    // Without a backslash the text is what lies between the quotes: a token of 4 bytes gives the 2
    // from offset 1.
    if (!token.contains('\\'))
        return QString::fromUtf8(token.sliced(1, token.size() - 2));
    // Escapes are Qt's to decode: the token alone in a list is valid JSON.
    return QJsonDocument::fromJson("[" + token.toByteArray() + "]").array().at(0).toString();
}
