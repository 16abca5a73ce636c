// The species list and description texts readers against Qt's JSON reader: for each file,
// the same refusal or the same values as reading the file with QJsonDocument.
#include "data/DescriptionTexts.h"
#include "data/FastJson.h"
#include "data/JsonNumbers.h"
#include "data/SpeciesRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryFile>
#include <QTest>

namespace {

// The names are matched to the fields of Keys by position, so their order here matters. The inner
// keys "groups", "id", "name", "short" and "thumbnail" are not among them; referenceRead spells
// those out itself.
const SpeciesRecords::Keys kKeys{"quills",   "taxon_id", "common_name", "scientific_name", "codes",
                                 "group_id", "order",    "thumbnails",  "variant_labels"};

using Text = SpeciesRecords::Text;
using Number = SpeciesRecords::Number;

// What Qt's reader gives for one record id.
struct Expected {
    // A missing text or one of another type ends up empty here, and a missing number 0. The codes
    // are joined into one text with single spaces between them.
    QString comName, sciName, thumbnail, codeNames;
    qint64 groupId = 0, order = 0;
    QJsonObject record;
};

// The reading rules on Qt's parsed document, the reference the fast reader must match.
struct Reference {
    // Stays false when Qt refuses the bytes or the list key holds no array. An empty list still
    // counts as read, with no ids.
    bool ok = false;
    // Keeps file order and repeats, while byId holds one entry per id. Records 5, 6, 5 give three
    // ids but two entries.
    QStringList ids;
    QHash<QString, Expected> byId;
    QMap<qint64, QString> groups, labels;
};

Reference referenceRead(const QByteArray& bytes) {
    Reference ref;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // For a document with an array at the top, object() is empty and the value undefined, so this
    // one test also refuses a list at the top level.
    if (err.error != QJsonParseError::NoError || !doc.object().value(kKeys.list).isArray())
        return ref;
    ref.ok = true;
    for (const QJsonValue& v : doc.object().value(kKeys.list).toArray()) {
        // toObject turns an entry such as 5 or "text" into an empty object rather than failing, so
        // stray entries need no check of their own before the id is looked up.
        const QJsonObject rec = v.toObject();
        const std::optional<QString> id = JsonNumbers::taxonId(rec.value(kKeys.taxonId));
        if (!id)
            continue;
        Expected e;
        e.comName = rec.value(kKeys.comName).toString();
        e.sciName = rec.value(kKeys.sciName).toString();
        // Only the first thumbnail entry counts. at(0) on an empty array is undefined and each
        // conversion after it falls back to empty, so [[], {"thumbnail": "y"}] gives an empty
        // text, not "y".
        e.thumbnail = rec.value(kKeys.thumbnails).toArray().at(0).toObject().value("thumbnail").toString();
        QStringList codes;
        // A code that is no string still takes its place as an empty text: ["A", 1, null, "B"]
        // joins to A and B with three spaces between them. A bare "ABCD" is no array and gives no
        // codes.
        for (const QJsonValue& c : rec.value(kKeys.codes).toArray())
            codes << c.toString();
        e.codeNames = codes.join(' ');
        e.groupId = JsonNumbers::numberOr(rec.value(kKeys.groupId), 0);
        e.order = JsonNumbers::numberOr(rec.value(kKeys.order), 0);
        e.record = rec;
        ref.ids << *id;
        // insert replaces an earlier entry, so the last record of a repeated id supplies all its
        // values; nothing is merged from the first.
        ref.byId.insert(*id, e);
    }
    // The condition tests whether there is an id, not its value, so an id of 0 would be kept. A
    // repeated id takes the later name: in the first row group 3 ends as "Later", not "Creepers".
    for (const QJsonValue& v : doc.object().value("groups").toArray())
        if (auto id = JsonNumbers::wholeNumber(v.toObject().value("id")))
            ref.groups.insert(*id, v.toObject().value("name").toString());
    for (const QJsonValue& v : doc.object().value(kKeys.variantLabels).toArray())
        if (auto id = JsonNumbers::wholeNumber(v.toObject().value("id")))
            ref.labels.insert(*id, v.toObject().value("short").toString());
    return ref;
}

// Whatever is passed as rest lands after the closing bracket of the list, inside the outer object,
// so it must begin with its own comma.
QByteArray list(const QByteArray& records, const QByteArray& rest = {}) {
    return R"({"version": 1, "quills": [)" + records + "]" + rest + "}";
}

} // namespace

class TestSpeciesRecords : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with the one named the same plus _data and runs it once for each row
    // added there, so the two names must change together.
    void sameAsQt_data();
    void sameAsQt();
    void readFileKeepsRoomForTheParser();
    void textsSameAsQt_data();
    void textsSameAsQt();
};

void TestSpeciesRecords::sameAsQt_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("lazily"); // whether the fast reader should take the file itself

    // "states" and "variants" are not in kKeys, so they are checked only through the whole record.
    const QByteArray plain =
        R"({"taxon_id": 42, "common_name": "Ashen Creeper", "scientific_name": "Quaqua cinerea",
            "codes": ["ASCR", "ASHC"], "group_id": 3, "order": 7, "states": ["CA", "OR"],
            "thumbnails": [{"thumbnail": "https://x.example/thumbnails/42/42-1.jpg"}, {"thumbnail": "b"}],
            "variants": [{"month_start": 3, "pattern1": 40, "pattern2": 1.5}, {"pattern5": 2}]})";
    QTest::newRow("plain record, groups and labels")
        << list(plain, R"(, "groups": [{"id": 3, "name": "Creepers"}, {"id": "4", "name": "Tufts"}, 7,
                          {"id": 3, "name": "Later"}], "variant_labels": [{"id": 1, "short": "ad."}])")
        << true;
    // The row lists no expected ids; they come from referenceRead. 9007199254740993 is 2^53 + 1,
    // which a double cannot hold exactly, and 18446744073709551615 exceeds a signed 64-bit
    // integer.
    QTest::newRow("ids of every form")
        << list(R"({"taxon_id": "17"}, {"taxon_id": " 18 "}, {"taxon_id": 19.0},
        {"taxon_id": 2e1}, {"taxon_id": -1}, {"taxon_id": 1.5}, {"taxon_id": "x"}, {"taxon_id": null},
        {"taxon_id": 9007199254740993}, {"taxon_id": 18446744073709551615}, {"taxon_id": "007"}, {}, 5,
        "text", [1], {"taxon_id": [21]}, {"taxon_id": 0})")
        << true;
    QTest::newRow("a repeated id: the later record stands")
        << list(
               R"({"taxon_id": 5, "common_name": "First"}, {"taxon_id": 6}, {"taxon_id": 5, "common_name": "Second"})")
        << true;
    QTest::newRow("values of other types")
        << list(R"({"taxon_id": 8, "common_name": 12, "scientific_name": null, "codes": "ABCD",
                   "group_id": "12", "order": 1e300, "thumbnails": {"thumbnail": "x"}},
                  {"taxon_id": 9, "codes": ["A", 1, null, "B"], "group_id": -3.7, "order": "x",
                   "thumbnails": [[], {"thumbnail": "y"}]},
                  {"taxon_id": 10, "thumbnails": [{"thumbnail": 1}], "group_id": true})")
        << true;
    QTest::newRow("escapes and UTF-8")
        << list(
               R"({"taxon_id": 11, "common_name": "Com\u00fan \"Quill\" \\ \/ \n\t", "scientific_name": "Fougère Île",
           "codes": ["\u00c9CLAT", "O\u2019DELL"], "thumbnails": [{"thumbn\u0061il": "a\\\"b"}]})")
        << true;
    // The JSON text is an escaped backslash followed by the plain letters ud800. A bare search for
    // a backslash and "ud" would take it for a surrogate and give the file to Qt, which the true
    // here rules out.
    QTest::newRow("an escaped backslash before ud")
        << list(R"({"taxon_id": 12, "common_name": "a\\ud800"})") << true;
    QTest::newRow("keys written with escapes")
        << list(R"({"taxon\u005fid": 13, "common_name": "Escaped key"})") << true;
    QTest::newRow("blanks everywhere")
        << QByteArray(" \r\n\t{ \"quills\" :\n[ { \"taxon_id\" : 14 } ,\t{ } ] } \n ") << true;
    QTest::newRow("an empty list") << list("") << true;
    // Only the top-level list counts, so the sole id is 3. The nested "quills", the record-like
    // text in "b" and the brackets inside "x" must neither add records nor end the list early.
    QTest::newRow("the list after other members, records inside strings")
        << QByteArray(
               R"({"a": {"quills": [{"taxon_id": 1}]}, "b": "[{\"taxon_id\": 2}]", "quills": [{"taxon_id": 3, "x": "}]"}]})")
        << true;

    // Files the fast reader leaves to Qt's parser.
    QTest::newRow("surrogate pair") << list(R"({"taxon_id": 20, "common_name": "\ud83d\ude00 Quill"})")
                                    << false;
    QTest::newRow("lone surrogates")
        << list(R"({"taxon_id": 21, "common_name": "\ud800"}, {"taxon_id": 22, "common_name": "\uDC00x"})")
        << false;
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + list(R"({"taxon_id": 23})") << false;
    // A QJsonObject holds one value per key, so with a repeated key the answer depends on which
    // value Qt keeps.
    QTest::newRow("a repeated id key in a record") << list(R"({"taxon_id": 24, "taxon_id": 25})") << false;
    QTest::newRow("a repeated name key")
        << list(R"({"taxon_id": 26, "common_name": "A", "common_name": "B"})") << false;
    QTest::newRow("a repeated thumbnail key")
        << list(R"({"taxon_id": 27, "thumbnails": [{"thumbnail": "a", "thumbnail": "b"}]})") << false;
    QTest::newRow("a repeated list key")
        << QByteArray(R"({"quills": [{"taxon_id": 1}], "quills": [{"taxon_id": 2}]})") << false;
    QTest::newRow("a repeated group key")
        << list("", R"(, "groups": [{"id": 1, "name": "a", "name": "b"}])") << false;
    // The 600 brackets are balanced, so the depth alone decides, even though it sits in a member
    // that kKeys does not name.
    QTest::newRow("deep nesting") << list(R"({"taxon_id": 28, "variants": )" + QByteArray(600, '[') +
                                          QByteArray(600, ']') + "}")
                                  << false;
    // Size alone does not send a number to Qt: 1e300 as an order, in a row above, is still read
    // lazily. This one is written as a plain integer of 30 digits.
    QTest::newRow("an integer beyond 64 bits")
        << list(R"({"taxon_id": 29, "order": 123456789012345678901234567890})") << false;
    // The counterpart of the repeated keys above: "x" is not a key that is read for a value, so
    // the file stays with the fast reader, yet record() must still equal Qt's object.
    QTest::newRow("repeated keys the reader does not read")
        << list(R"({"taxon_id": 30, "x": 1, "x": 2})") << true;

    // Files that are no species list, or no JSON.
    QTest::newRow("not JSON") << QByteArray("quills") << false;
    // When Qt refuses a file, the second column is not compared, because sameAsQt returns first.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("garbage after the object") << list(R"({"taxon_id": 1})") + " x" << false;
    QTest::newRow("a trailing comma") << list(R"({"taxon_id": 1},)") << false;
    // An ordinary literal instead of a raw one, so that \xFF becomes the byte itself; in a raw
    // string it would be four characters of text.
    QTest::newRow("a broken UTF-8 byte") << list("{\"taxon_id\": 1, \"common_name\": \"a\xFF\"}") << false;
    QTest::newRow("a control character in a text")
        << list("{\"taxon_id\": 1, \"common_name\": \"a\x01\"}") << false;
    QTest::newRow("a number out of range") << list(R"({"taxon_id": 1, "order": 1e400})") << false;
    QTest::newRow("a number with a leading zero") << list(R"({"taxon_id": 01})") << false;
    QTest::newRow("a number without digits after the point") << list(R"({"taxon_id": 1.})") << false;
    QTest::newRow("unterminated") << QByteArray(R"({"quills": [{"taxon_id": 1})") << false;
    QTest::newRow("a list at the top") << QByteArray(R"([{"quills": []}])") << false;
    QTest::newRow("the list is no array") << QByteArray(R"({"quills": {"taxon_id": 1}})") << false;
    QTest::newRow("no list") << QByteArray(R"({"species": []})") << false;
    // The NUL is added as a counted byte, since appending "\0" as a C string would add nothing.
    QTest::newRow("a NUL after the object") << list(R"({"taxon_id": 1})") + QByteArray(1, '\0') << false;
}

void TestSpeciesRecords::sameAsQt() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, lazily);
    const Reference ref = referenceRead(bytes);
    const std::optional<SpeciesRecords> read = SpeciesRecords::read(bytes, kKeys);
    // Agreement on refusal comes first; past the return below, both readers have accepted the file
    // and their values can be compared.
    QCOMPARE(read.has_value(), ref.ok);
    if (!read)
        return;
    QCOMPARE(read->readLazily(), lazily);
    QCOMPARE(read->taxonList(), ref.ids);
    for (auto it = ref.byId.begin(); it != ref.byId.end(); ++it) {
        const QString& id = it.key();
        QCOMPARE(read->text(id, Text::ComName), it->comName);
        QCOMPARE(read->text(id, Text::SciName), it->sciName);
        QCOMPARE(read->text(id, Text::Thumbnail), it->thumbnail);
        QCOMPARE(read->text(id, Text::CodeNames), it->codeNames);
        QCOMPARE(read->number(id, Number::GroupId), it->groupId);
        QCOMPARE(read->number(id, Number::Order), it->order);
        QCOMPARE(read->record(id), it->record);
        QCOMPARE(read->record(id), it->record); // the kept copy
    }
    QCOMPARE(read->groupNames(), ref.groups);
    QCOMPARE(read->variantShorts(), ref.labels);
    // An id that is not in the list gives nullopt, whereas a listed record without the text gives
    // an empty string, as the loop above expects.
    QCOMPARE(read->text("999999", Text::ComName), std::nullopt);
    QCOMPARE(read->record("999999"), std::nullopt);
}

void TestSpeciesRecords::readFileKeepsRoomForTheParser() {
    QTemporaryFile file;
    QVERIFY(file.open());
    const QByteArray bytes = list(R"({"taxon_id": 1, "common_name": "Room"})");
    file.write(bytes);
    // Writing left the position at the end of the file.
    file.seek(0);
    const QByteArray read = FastJson::readFile(file);
    QCOMPARE(read, bytes);
    // The spare room lies in the array's capacity beyond its size, so comparing contents cannot
    // show it.
    QVERIFY(read.capacity() - read.size() >= FastJson::kReadPadding);
    QCOMPARE(SpeciesRecords::read(read, kKeys)->text("1", Text::ComName), QString("Room"));
}

void TestSpeciesRecords::textsSameAsQt_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Id 1 ends as "Replaced", but the later empty text for 2 does not displace an earlier one. Id
    // 5 has no text, as its first element is a number and "late" is not tried.
    QTest::newRow("texts, ids of every form, a later entry winning")
        << QByteArray(R"({"default": "No text yet.", "taxa": [
            {"taxon_id": 1, "text": ["First <b>one</b>", "second"]}, {"text": ["x"], "taxon_id": "2"},
            {"taxon_id": 3, "text": []}, {"taxon_id": 4, "text": [""]}, {"taxon_id": 5, "text": [7, "late"]},
            {"taxon_id": 6, "text": "plain"}, {"taxon_id": -6, "text": ["neg"]}, 8, [], {"text": ["no id"]},
            {"taxon_id": 1, "text": ["Replaced"]}, {"taxon_id": 2, "text": [""]},
            {"taxon_id": 9, "text": [ "Blanks" , "and more" ] , "other": {"text": ["]"]}}]})");
    QTest::newRow("escapes and UTF-8")
        << QByteArray(R"({"taxa": [{"taxon_id": 10, "text": ["Com\u00fan \"Quill\" \\ \/ \n Fougère"]},
            {"taxon_id": 11, "text": ["\\"]}, {"taxon_id": 12, "text": ["a\\ud800"]}], "default": 3})");
    QTest::newRow("a surrogate pair")
        << QByteArray(R"({"taxa": [{"taxon_id": 13, "text": ["\ud83d\ude00"]}]})");
    QTest::newRow("a repeated text key")
        << QByteArray(R"({"taxa": [{"taxon_id": 14, "text": ["a"], "text": ["b"]}]})");
    QTest::newRow("a repeated default") << QByteArray(R"({"taxa": [], "default": "a", "default": "b"})");
    QTest::newRow("no taxa") << QByteArray(R"({"default": "a"})");
    QTest::newRow("not JSON") << QByteArray(R"({"taxa": [}")");
}

void TestSpeciesRecords::textsSameAsQt() {
    QFETCH(QByteArray, bytes);
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    const std::optional<DescriptionTexts> read = DescriptionTexts::read(bytes, "taxon_id");
    // No parse error is asked for: a failed parse leaves an empty document, so "taxa" is no array
    // and a refusal is expected.
    QCOMPARE(read.has_value(), doc.object().value("taxa").isArray());
    if (!read)
        return;
    QHash<QString, QString> expected;
    for (const QJsonValue& v : doc.object().value("taxa").toArray()) {
        const std::optional<QString> id = JsonNumbers::taxonId(v.toObject().value("taxon_id"));
        const QJsonValue first = v.toObject().value("text").toArray().at(0);
        // Entries failing this test are skipped before insert, so they neither create a text nor
        // overwrite one from an earlier entry.
        if (id && first.isString() && !first.toString().isEmpty())
            expected.insert(*id, first.toString());
    }
    // Running through the whole range also checks ids that no entry names, which must give
    // nullopt. The entry with id -6 lies outside it.
    for (int id = 0; id <= 20; ++id)
        QCOMPARE(read->text(QString::number(id)),
                 expected.contains(QString::number(id))
                     ? std::optional<QString>(expected.value(QString::number(id)))
                     : std::nullopt);
    // A default that is missing or no string, such as the 3 in the escapes row, is expected as an
    // empty text.
    QCOMPARE(read->defaultText(), doc.object().value("default").toString());
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSpeciesRecords)
#include "test_species_records.moc"
