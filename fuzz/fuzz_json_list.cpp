// The JSON list reader against Qt's reader on the same text, cut into small pieces: the
// first byte picks the piece size and whether the list is the top value or its "nearby"
// member. Any difference in outcome or elements aborts.
#include "data/JsonListReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const qsizetype pieceBytes = 1 + (data[0] & 0x3f);
    const QByteArray listKey = data[0] & 0x40 ? QByteArray("nearby") : QByteArray();
    const QByteArray text(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));

    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    using Outcome = JsonListReader::Outcome;
    Outcome expected = Outcome::NotJson;
    QJsonArray expectedList;
    if (err.error == QJsonParseError::NoError) {
        const QJsonValue list = listKey.isEmpty() ? (doc.isArray() ? QJsonValue(doc.array()) : QJsonValue())
                                                  : doc.object().value("nearby");
        expected = list.isArray() ? Outcome::List : Outcome::NoList;
        expectedList = list.toArray();
    }

    JsonListReader reader(listKey, pieceBytes);
    QJsonArray list;
    QVariantList variants;
    reader.onList = [&] {
        list = {};
        variants.clear();
    };
    reader.onElement = [&](const JsonListReader::Element& e) {
        list.append(e.toJson());
        variants.append(e.toVariant());
    };
    const Outcome outcome = reader.read(text);
    // Compared as text: Qt's arrays differ from their own copies where a text opens with a
    // byte order mark. The text tells integers from other numbers.
    const auto json = [](const QJsonArray& a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); };
    const QByteArray expectedJson = json(expectedList);
    if (outcome != expected || (outcome == Outcome::List && json(list) != expectedJson)) {
        fprintf(stderr, "outcome %d, Qt's %d; %lld elements, Qt's %lld\n", int(outcome), int(expected),
                qlonglong(list.size()), qlonglong(expectedList.size()));
        abort();
    }
    if (outcome == Outcome::List && json(QJsonArray::fromVariantList(variants)) !=
                                        json(QJsonArray::fromVariantList(expectedList.toVariantList()))) {
        fprintf(stderr, "variants differ\n");
        abort();
    }
    return 0;
}
