// The nearby and sightings answers read piece by piece: the list reader against Qt's JSON
// reader on every kind of text, cut into pieces of every size, and the two answers against
// the whole-document reading they replace.
#include "data/JsonListReader.h"
#include "data/JsonNumbers.h"
#include "data/NearbySpecies.h"
#include "data/SightingsRequests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

using Outcome = JsonListReader::Outcome;

// A variant with its type at every level, so that 5 and 5.0 or "5" and 5 differ.
QString describe(const QVariant& v) {
    // A QVariantMap iterates in key order, so the order of keys in the text has no influence:
    // {"b": true, "a": "x"} gives "{a: QString x, b: bool true}".
    if (v.typeId() == QMetaType::QVariantMap) {
        QStringList parts;
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            parts << it.key() + ": " + describe(it.value());
        return "{" + parts.join(", ") + "}";
    }
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant& e : v.toList())
            parts << describe(e);
        return "[" + parts.join(", ") + "]";
    }
    // An invalid variant, as a missing member gives, has no type name and becomes a lone blank.
    // JSON null does have a type name, so the two stay distinct.
    return QString(v.typeName()) + " " + v.toString();
}

// What Qt's reader makes of the whole text.
struct Reference {
    // The default is what referenceRead() returns with {} when the text does not parse.
    Outcome outcome = Outcome::NotJson;
    QJsonArray list;
};

// The whole text must parse before the list is looked for, so {"nearby": []} x is NotJson although
// its list is complete. An empty listKey asks for an array at the top; otherwise the list is a
// member of the top object.
Reference referenceRead(const QByteArray& text, const QByteArray& listKey) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &err);
    if (err.error != QJsonParseError::NoError)
        return {};
    // A document with an array at the top yields an empty object here, so [{"nearby": [1]}] read
    // with the key "nearby" ends as NoList and not as an error.
    const QJsonValue list = listKey.isEmpty() ? (doc.isArray() ? QJsonValue(doc.array()) : QJsonValue())
                                              : doc.object().value(QString::fromUtf8(listKey));
    if (!list.isArray())
        return {Outcome::NoList, {}};
    return {Outcome::List, list.toArray()};
}

// Levels count the brackets added around inner: nested(2, "1") is [[1]].
QByteArray nested(int levels, const QByteArray& inner = {}) {
    return QByteArray(levels, '[') + inner + QByteArray(levels, ']');
}

// The region "nearby" as the whole-document reading made it: each record in turn through
// a variant map, each id once.
std::optional<NearbyRecords> nearbyBefore(const QByteArray& body) {
    // Three cases give no records at all: text that does not parse, a top value that is no object,
    // and a "nearby" that is missing or no list. An empty list is different: it gives an empty
    // NearbyRecords.
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value("nearby").isArray())
        return std::nullopt;
    NearbyRecords out;
    for (const QVariant& v : doc.object().value("nearby").toArray().toVariantList()) {
        // An element that is no object turns into an empty map, so its taxon_id is an invalid
        // variant and not a reason to fail the whole answer.
        const QVariantMap rec = v.toMap();
        // Only the id decides whether a record is added. One without year_abundance still goes in,
        // with an empty array.
        if (auto id = JsonNumbers::taxonId(QJsonValue::fromVariant(rec.value("taxon_id"))))
            out.add(*id, QJsonArray::fromVariantList(rec.value("year_abundance").toList()));
    }
    return out;
}

} // namespace

// Qt Test pairs a test with its rows by name, so a test and its _data function must be renamed
// together. Most rows hold input only: the expected result is worked out in the test from Qt's own
// reading of the same text.
class TestAnswers : public QObject {
    Q_OBJECT
private slots:
    void listReaderSameAsQt_data();
    void listReaderSameAsQt();
    void stopEndsTheReading();
    void nearbySameAsBefore_data();
    void nearbySameAsBefore();
    void sightingsSameAsBefore_data();
    void sightingsSameAsBefore();
};

void TestAnswers::listReaderSameAsQt_data() {
    QTest::addColumn<QByteArray>("listKey");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("pieceBytes");

    // The name becomes part of the row's tag, so it should stay unique within the list.
    struct Case {
        const char* name;
        QByteArray listKey;
        QByteArray text;
    };
    // Cases with this key look for the list in the top object; those with {} expect it at the top.
    const QByteArray n = "nearby";
    // Some rows depend on exact lengths. The NUL case passes 15, for 14 characters and the NUL, as
    // the text would otherwise end before it. One literal is split after \xBF because the
    // following "a" would be read as another hex digit. For the depth limit, the containers around
    // nested() count too: the object, the list and nested(1022) make 1024, while beside the list
    // the object and nested(1023) do.
    const QList<Case> cases = {
        // The list as a member of the top object.
        {"records", n,
         R"({"nearby": [{"taxon_id": 5, "year_abundance": [1, 2, 3]}, {"taxon_id": "3"}, {}]})"},
        {"other members around it, lists in texts", n,
         R"({"a": {"nearby": [1]}, "b": "[\"x\", {", "nearby": [{"t": "}]\\"}, [[1, {"d": null}]]],
             "c": [[1, {"d": null, "e": [true, false]}], -1.5e3, "\\\\"], "z": {}})"},
        {"an empty list", n, R"({"nearby": []})"},
        {"blanks everywhere", n, " \r\n\t{ \"nearby\" :\n[ 1 ,\t{ \"a\" : [ ] } ] , \"x\" : [ ] } \n "},
        {"a repeated key: the later list", n, R"({"nearby": [1, 2], "x": 0, "nearby": [3]})"},
        {"a repeated key: the later value no list", n, R"({"nearby": [1], "nearby": 5})"},
        {"a repeated key: the earlier value no list", n, R"({"nearby": {"a": [1]}, "nearby": [7]})"},
        {"a key written with escapes", n, R"({"ne\u0061rby": [4], "\u006e": 1})"},
        {"another key written with escapes", n, R"({"ne\u0062rby": [4]})"},
        {"another key of the same length", n, R"({"nearbz": [9]})"},
        {"a bad escape in a key", n, R"({"ne\qrby": [4]})"},
        {"a bad escape in another key", n, R"({"a\q": 1, "nearby": [4]})"},
        {"no list under the key", n, R"({"nearby": "none"})"},
        {"no key", n, R"({"species": [1]})"},
        {"a list at the top", n, R"([{"nearby": [1]}])"},
        {"a byte order mark", n, "\xEF\xBB\xBF {\"nearby\": [1]}"},
        {"a byte order mark after a blank", n, " \xEF\xBB\xBF{\"nearby\": [1]}"},
        {"byte order marks opening texts and keys", n,
         "{\"nearby\": [\"\xEF\xBB\xBF\", \"\xEF\xBB\xBF\xEF\xBB\xBFx\", \"a\xEF\xBB\xBF\","
         " {\"\xEF\xBB\xBF"
         "a\": \"\xEF\xBB\xBFq\", \"b\": 1}]}"},
        {"a byte order mark opening the list's key", n, "{\"\xEF\xBB\xBFnearby\": [1]}"},
        {"repeated keys in an element", n,
         R"({"nearby": [{"a": 1, "b": 0, "a": {"c": 2}}, {"a": [], "a": null}]})"},
        {"texts of every kind", n,
         "{\"nearby\": [\"Fougère \\u00c9 \\\"q\\\" \\/ \\n\", \"\\ud83d\\ude00\", \"\\ud800\", \"\\udc00x\","
         " \"a\x01\x1f b\", \"\\u0000\", \"\xEF\xBF\xBF\", \"\x7f\"]}"},
        {"numbers of every kind", n,
         R"({"nearby": [0, -0, 1., 5.0, 1e2, -1.5E-3, 9007199254740993, 9223372036854775807, -9223372036854775808,
                       9223372036854775808, 18446744073709551615, 123456789012345678901234567890, 1e300,
                       1e18, -1900719925474099322.6, 9007199254740993.0, -9223372036854775808.0,
                       9223372036854775807.0, -0.0, 1e19, {"lat": 4e17}]})"},
        {"literals", n, R"({"nearby": [true, false, null, [null], {"n": null}]})"},
        // The list at the top.
        {"a list of records",
         {},
         R"([{"name": "Mill Pond", "lat": 45.5, "lng": -122.6}, {"name": 7}, 3, "x", []])"},
        {"an empty list at the top", {}, " [ ] "},
        {"an object at the top", {}, R"({"list": [1]})"},
        {"a nested list at the top", {}, R"([[1, [2, [3]]], {"a": [[[]]]}])"},
        // Texts that do not decode.
        {"empty", n, ""},
        {"blanks", n, " \n"},
        {"a number at the top", n, "5"},
        {"a text at the top", {}, "\"x\""},
        {"garbage after the object", n, R"({"nearby": []} x)"},
        {"a NUL after the object", n, QByteArray("{\"nearby\": []}\0", 15)},
        {"two values", {}, "[] []"},
        {"a trailing comma in the list", n, R"({"nearby": [1,]})"},
        {"a trailing comma in the object", n, R"({"nearby": [1],})"},
        {"a missing comma", n, R"({"nearby": [1 2]})"},
        {"a missing colon", n, R"({"nearby" [1]})"},
        {"a missing value", n, R"({"nearby": })"},
        {"a key that is no text", n, R"({nearby: [1]})"},
        {"brackets that do not match", n, R"({"nearby": [{"a": [1}]]})"},
        {"brackets that do not match outside the list", n, R"({"a": [{"b": 1]}, "nearby": [1]})"},
        {"unterminated list", n, R"({"nearby": [1, 2)"},
        {"unterminated text", n, R"({"nearby": ["abc]})"},
        {"unterminated object", n, R"({"nearby": [1])"},
        {"a broken UTF-8 byte in the list", n, "{\"nearby\": [\"a\xFF\"]}"},
        {"a broken UTF-8 byte elsewhere", n, "{\"x\": \"\xC0\x80\", \"nearby\": []}"},
        {"a broken UTF-8 byte in a key", n, "{\"x\xED\xA0\x80\": 1, \"nearby\": []}"},
        {"a byte outside any value", n, "{\"nearby\": [1]\x01}"},
        {"numbers that are none", n, R"({"nearby": [01]})"},
        {"a number out of range", n, R"({"nearby": [1e400]})"},
        {"a sign alone", n, R"({"nearby": [-]})"},
        {"an exponent without digits", n, R"({"nearby": [1e]})"},
        {"a point first", n, R"({"nearby": [.5]})"},
        {"a plus sign", {}, "[+1]"},
        {"a literal cut short", {}, "[tru]"},
        {"a literal in capitals", {}, "[True]"},
        {"a value glued to a literal", {}, "[1true]"},
        {"a vertical tab as a blank", {}, "[\v1]"},
        // Nesting up to Qt's limit of 1024 containers and past it.
        {"nested 1024 deep in the list", n, "{\"nearby\": [" + nested(1022) + "]}"},
        {"nested 1025 deep in the list", n, "{\"nearby\": [" + nested(1023) + "]}"},
        {"nested 1024 deep beside the list", n, "{\"x\": " + nested(1023) + ", \"nearby\": []}"},
        {"nested 1025 deep beside the list", n, "{\"x\": " + nested(1024) + ", \"nearby\": []}"},
        {"nested 1024 deep at the top", {}, nested(1024)},
        {"nested 1025 deep at the top", {}, nested(1025)},
        {"nested 600 deep with values", {}, "[" + nested(599, "1, {\"a\": [2]}") + ", 3]"},
    };
    // Each case runs with four piece sizes. Pieces of one byte put a cut inside every key, text,
    // number and escape longer than that, while the reader's own constant leaves the short texts
    // in one piece. The size is in the tag, so a failing row tells which cut broke it.
    for (const Case& c : cases)
        for (const qsizetype piece : {qsizetype(1), qsizetype(5), qsizetype(40), JsonListReader::kPieceBytes})
            QTest::addRow("%s, pieces of %lld", c.name, qlonglong(piece)) << c.listKey << c.text << piece;
}

void TestAnswers::listReaderSameAsQt() {
    QFETCH(QByteArray, listKey);
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, pieceBytes);
    const Reference ref = referenceRead(text, listKey);

    JsonListReader reader(listKey, pieceBytes);
    QJsonArray json;
    QStringList variants, members;
    // A repeated key can start a second list after elements of the first were handed over, so what
    // was collected is dropped here. With {"nearby": [1, 2], "x": 0, "nearby": [3]} the 1 and 2 go
    // and [3] remains, as in Qt's reading.
    reader.onList = [&] {
        json = {};
        variants.clear();
        members.clear();
    };
    // Each element is taken three ways, since toJson(), toVariant() and member() could each go
    // wrong alone.
    reader.onElement = [&](const JsonListReader::Element& e) {
        json.append(e.toJson());
        variants << describe(e.toVariant());
        // The lookup is made on elements of every type. For a number or a text both members must
        // come out as missing, the same as from the empty object that toObject() gives below.
        members << describe(e.member("a").toVariant()) + " " + describe(e.member("taxon_id").toVariant());
    };
    const Outcome outcome = reader.read(text);
    // The outcome is compared as a number so that a mismatch prints its values.
    QCOMPARE(int(outcome), int(ref.outcome));
    // Elements may have been handed over before an error or a later value under the same key
    // turned up. They count for nothing unless the outcome is List, so the collected lists are not
    // compared.
    if (outcome != Outcome::List)
        return;
    // As text: Qt's arrays differ from their own copies where a text opens with a byte order mark.
    QCOMPARE(QJsonDocument(json).toJson(), QJsonDocument(ref.list).toJson());
    // JSON text writes the integer 5 and the double 5.0 alike, so the comparison above cannot tell
    // them apart. The descriptions carry the type and can.
    QStringList expectedVariants, expectedMembers;
    for (const QJsonValue& v : ref.list) {
        expectedVariants << describe(v.toVariant());
        expectedMembers << describe(v.toObject().value("a").toVariant()) + " " +
                               describe(v.toObject().value("taxon_id").toVariant());
    }
    QCOMPARE(variants, expectedVariants);
    QCOMPARE(members, expectedMembers);
}

void TestAnswers::stopEndsTheReading() {
    QByteArray text = "[";
    for (int i = 0; i < 1000; ++i)
        text += "{\"n\": " + QByteArray::number(i) + "},";
    // The closing {} takes up the comma left by the loop, which makes 1001 elements of valid JSON.
    // Without it the text would be refused for its trailing comma.
    text += "{}]";
    platform::StopToken stop;
    // An early element such as {"n": 0}, takes 9 bytes, so a piece of 64 holds about seven and the
    // tenth element arrives after the first piece.
    JsonListReader reader({}, 64);
    int elements = 0;
    // The stop is requested from inside the callback, in the middle of the reading, so the reader
    // has to notice it between pieces without help from the caller.
    reader.onElement = [&](const JsonListReader::Element&) {
        if (++elements == 10)
            stop.requestStop();
    };
    QCOMPARE(int(reader.read(text, stop)), int(Outcome::Stopped));
    QVERIFY(elements < 20); // the piece that was being handed over, no more
    // The token is already stopped here, so even a valid list must give no value rather than an
    // empty or partial one.
    QVERIFY(!SightingsRequests::readAnswer(text, stop));
}

void TestAnswers::nearbySameAsBefore_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("records in answer order") << QByteArray(
        R"({"nearby": [{"taxon_id": 5, "year_abundance": [1, 2]}, {"taxon_id": 3, "year_abundance": []},
                      {"taxon_id": 9, "year_abundance": [0, 10, 2.5, "4", null]}]})");
    // Numbers, texts and other types stand side by side, among them 2e1, which equals 20, and
    // 9007199254740993, which is 2^53 + 1 and cannot be held exactly by a double. Whichever of
    // them count as ids, both readings must agree on it.
    QTest::newRow("ids of every form") << QByteArray(
        R"({"nearby": [{"taxon_id": "17"}, {"taxon_id": " 18 "}, {"taxon_id": 19.0}, {"taxon_id": 2e1},
            {"taxon_id": -1}, {"taxon_id": 1.5}, {"taxon_id": "x"}, {"taxon_id": null}, {"taxon_id": true},
            {"taxon_id": 9007199254740993}, {"taxon_id": 18446744073709551615}, {"taxon_id": "007"},
            {"taxon_id": "7) OR (1=1"}, {"taxon_id": [21]}, {"taxon_id": {"id": 22}}, {"taxon_id": 0},
            {}, 5, "text", [1], null]})");
    // The number 5 and the text "5" are the same id. The expected order is 5, 6, with [2, 2] and
    // [3] as their abundances.
    QTest::newRow("a repeated id: first place, last abundance")
        << QByteArray(R"({"nearby": [{"taxon_id": 5, "year_abundance": [1]}, {"taxon_id": 6},
                       {"taxon_id": "5", "year_abundance": [2, 2]}, {"taxon_id": 6, "year_abundance": [3]}]})");
    // A value that is no list must not cost the record its place: the id alone gets it in.
    QTest::newRow("abundance of other types") << QByteArray(
        R"({"nearby": [{"taxon_id": 1, "year_abundance": "abc"}, {"taxon_id": 2, "year_abundance": 7},
            {"taxon_id": 3, "year_abundance": {"q1": 4}}, {"taxon_id": 4, "year_abundance": null},
            {"taxon_id": 5, "year_abundance": [[1, 2], {"a": 1}, true, "x", 1e300]}, {"taxon_id": 6}]})");
    // The last value of a repeated key wins inside a record as well: id 2 with [2].
    QTest::newRow("keys repeated in a record") << QByteArray(
        R"({"nearby": [{"taxon_id": 1, "taxon_id": 2, "year_abundance": [1], "year_abundance": [2]}]})");
    QTest::newRow("a repeated nearby key")
        << QByteArray(R"({"nearby": [{"taxon_id": 1}], "nearby": [{"taxon_id": 2}]})");
    // From here to the cut-off answer both readings must give no value, each row for another
    // reason.
    QTest::newRow("no nearby list") << QByteArray(R"({"nearby": {"taxon_id": 1}})");
    QTest::newRow("a list at the top") << QByteArray(R"([{"taxon_id": 1}])");
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>");
    QTest::newRow("cut short") << QByteArray(R"({"nearby": [{"taxon_id": 1}, {"taxon_id": 2)");
    // The odd text sits in a member that is not asked for, yet it must not make the two readings
    // differ.
    QTest::newRow("a lone surrogate in a record")
        << QByteArray(R"({"nearby": [{"taxon_id": 1, "n": "\ud800"}]})");
}

void TestAnswers::nearbySameAsBefore() {
    QFETCH(QByteArray, body);
    const std::optional<NearbyRecords> before = nearbyBefore(body);
    const std::optional<NearbyRecords> now = NearbySpecies::readAnswer(body, {"taxon_id", "year_abundance"});
    // Once presence is known to be equal, the check on now also covers before, so both can be
    // dereferenced below.
    QCOMPARE(now.has_value(), before.has_value());
    if (!now)
        return;
    // The order of first appearance is kept in ids, which is why it is compared apart from the
    // map.
    QCOMPARE(now->ids, before->ids);
    QCOMPARE(now->byTaxon, before->byTaxon);
}

void TestAnswers::sightingsSameAsBefore_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("records") << QByteArray(
        R"([{"name": "Mill Pond", "datetime": "2026-06-01 10:00:00", "type": "observation",
                        "lat": 45.5, "lng": -122.6, "count": 3, "extra": {"a": [1, null]}},
                       {"name": "Ridge", "lat": "45.6", "lng": 45}, {"name": null}, {}])");
    // Elements that are no objects are not dropped: six elements must give six sightings, with
    // empty texts and zero coordinates.
    QTest::newRow("records of other types") << QByteArray(R"([1, "two", null, true, [3], {"lat": [1]}])");
    QTest::newRow("repeated keys") << QByteArray(R"([{"name": "a", "lat": 1, "name": "b"}])");
    QTest::newRow("an empty list") << QByteArray("[]");
    QTest::newRow("an object") << QByteArray(R"({"error": "no"})");
    QTest::newRow("not JSON") << QByteArray("oops");
    QTest::newRow("cut short") << QByteArray(R"([{"name": "a"}, {"name": )");
}

void TestAnswers::sightingsSameAsBefore() {
    QFETCH(QByteArray, body);
    // A text that does not parse gives a null document, for which isArray() is false. Broken text
    // and an object at the top therefore both expect no value.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const std::optional<QList<Sighting>> now = SightingsRequests::readAnswer(body);
    QCOMPARE(now.has_value(), doc.isArray());
    if (!now)
        return;
    // The fields as the map read them from the whole answer decoded at once.
    const QVariantList before = doc.array().toVariantList();
    // A failed QCOMPARE leaves the test, so the index into before stays in range.
    QCOMPARE(now->size(), before.size());
    for (qsizetype i = 0; i < now->size(); ++i) {
        const QVariantMap record = before[i].toMap();
        const Sighting& s = (*now)[i];
        QCOMPARE(s.name, record.value("name").toString());
        QCOMPARE(s.datetime, record.value("datetime").toString());
        // The conversion goes through QVariant, so the text "45.6" counts as 45.6, while a missing
        // member or a list counts as 0. Members such as type, count and extra are not compared.
        QCOMPARE(s.latitude, record.value("lat").toDouble());
        QCOMPARE(s.longitude, record.value("lng").toDouble());
    }
}

// This main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestAnswers)
#include "test_answers.moc"
