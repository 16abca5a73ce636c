// Reverse geocoding: the Qt geocoder against the local geocoding server (tools/geocode_server.py),
// and the address rule on the recording fake http.
#include "platform/runtime/Device.h"
#include "platform/services/Geocoder_qt.h"
#include "platform/runtime/Platform_fake.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QTest>

using platform::Address;
using platform::GeocodeResult;

namespace {

class GeocodeServer : public LocalServer {
public:
    GeocodeServer() : LocalServer("geocode_server.py") {}
};

// One look-up; the clock moves by stepMs per round while it waits.
std::optional<GeocodeResult> lookUp(double latitude, double longitude, int stepMs = 0) {
    // The locals are destroyed in reverse order, so the handle goes before the result its callback
    // writes to and before the geocoder that gave it out.
    platform::QtGeocoder geocoder;
    std::optional<GeocodeResult> result;
    platform::Handle h =
        geocoder.reverseGeocode(latitude, longitude, [&](const GeocodeResult& r) { result = r; });
    // A wait that runs out is not reported here: the result stays empty and the caller's check of
    // it fails. With a step of 0 the stepped clock stands still, so a mapping row ends by its
    // answer and not by a timeout.
    spinUntil([&] { return result.has_value(); }, stepMs);
    return result;
}

} // namespace

class TestGeocoder : public QObject {
    Q_OBJECT

private slots:
    void answersMapOntoTheAddress_data() {
        QTest::addColumn<QJsonObject>("address");
        // The fields of Address stand in this order: country code, state, county, city, street,
        // house number. A key the answer lacks leaves its field empty.
        QTest::addColumn<Address>("expected");
        QTest::newRow("house in a city")
            << QJsonObject{{"house_number", "12"},          {"road", "Main Street"}, {"city", "Montpelier"},
                           {"county", "Washington County"}, {"state", "Vermont"},    {"country_code", "us"}}
            << Address{"US", "Vermont", "Washington County", "Montpelier", "Main Street", "12"};
        // A state_district fills the county when no county is given, and a town fills the city.
        QTest::newRow("town, district for county")
            << QJsonObject{{"town", "Lebanon"},
                           {"state_district", "Grafton"},
                           {"state", "New Hampshire"},
                           {"country_code", "us"}}
            << Address{"US", "New Hampshire", "Grafton", "Lebanon", "", ""};
        // All three place names are present, and city is taken over both village and town.
        QTest::newRow("village, city wins over town") << QJsonObject{{"village", "Vila"},
                                                                     {"city", "Ciudad"},
                                                                     {"town", "Pueblo"},
                                                                     {"country_code", "mx"}}
                                                      << Address{"MX", "", "", "Ciudad", "", ""};
        // The country comes from country_code, put into capitals ("ca" becomes "CA"); the
        // country's name is not used.
        QTest::newRow("only a country") << QJsonObject{{"country", "Canada"}, {"country_code", "ca"}}
                                        << Address{"CA", "", "", "", "", ""};
        // An address object without a known key is still a success with an empty Address. An
        // answer with no address object at all is an error, see failuresAreErrors.
        QTest::newRow("nothing we read") << QJsonObject{{"postcode", "05602"}} << Address{};
    }
    void answersMapOntoTheAddress() {
        QFETCH(QJsonObject, address);
        QFETCH(Address, expected);
        auto scratch = testsupport::startWirePlatform();
        GeocodeServer server;
        QVERIFY(server.isRunning());
        // Must be set before the look-up, which takes the service's address from this setting.
        platform::device().overrideSetting("geocoderURL", server.baseUrl());
        server.setRules({{"address", address}});
        const auto result = lookUp(44.26, -72.58);
        QVERIFY(result && !result->isError);
        QCOMPARE(result->address, expected);

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].value("path").toString(), QString("/reverse"));
        const QUrlQuery q(requests[0].value("query").toString());
        QCOMPARE(q.queryItemValue("format"), QString("jsonv2"));
        // Compared as numbers, so the count of decimals does not matter here; addressRule checks
        // the exact text.
        QCOMPARE(q.queryItemValue("lat").toDouble(), 44.26);
        QCOMPARE(q.queryItemValue("lon").toDouble(), -72.58);
        // Just the start is compared, so what follows the slash may change.
        QVERIFY(
            requests[0].value("headers").toObject().value("User-Agent").toString().startsWith("Quillfern/"));
    }

    // Every failure is an error answer, once; none hangs the caller.
    void failuresAreErrors_data() {
        QTest::addColumn<QJsonObject>("rules");
        QTest::newRow("empty result") << QJsonObject{{"notFound", true}};
        QTest::newRow("not JSON") << QJsonObject{{"invalid", true}};
        // Valid JSON whose root is an array: parsing succeeds, and the refusal has to come from
        // the check of the root's type.
        QTest::newRow("JSON but no object") << QJsonObject{{"json", QJsonArray{1, 2}}};
        QTest::newRow("no address object") << QJsonObject{{"json", QJsonObject{{"place_id", 1}}}};
        QTest::newRow("status 500") << QJsonObject{{"status", 500}};
        QTest::newRow("dropped connection") << QJsonObject{{"drop", true}};
        // 400 * 1024 is 409,600 bytes of padding. The row relies on the geocoder's size limit
        // lying below that.
        QTest::newRow("oversized answer") << QJsonObject{{"padBytes", 400 * 1024}};
        QTest::newRow("answer cut short") << QJsonObject{{"cut", true}};
        QTest::newRow("slow answer") << QJsonObject{{"delay", 60}};
        QTest::newRow("stalled answer") << QJsonObject{{"stall", true}};
    }
    void failuresAreErrors() {
        QFETCH(QJsonObject, rules);
        auto scratch = testsupport::startWirePlatform();
        GeocodeServer server;
        QVERIFY(server.isRunning());
        platform::device().overrideSetting("geocoderURL", server.baseUrl());
        server.setRules(rules);
        // The slow answer ends on the clock: 100 ms of it per round.
        const auto result = lookUp(10, 20, 100);
        // An empty result means that no answer came at all, which is a different failure from an
        // error answer. The address must stay at its default, so that no field of a half-read
        // answer reaches the caller.
        QVERIFY(result);
        QVERIFY(result->isError);
        QVERIFY(!result->errorMessage.isEmpty());
        QCOMPARE(result->address, Address{});
    }

    // The service's address: the default endpoint over https; plain http only to loopback.
    void addressRule_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("sent"); // empty: refused, nothing sent
        QTest::newRow("default") << ""
                                 << "https://nominatim.openstreetmap.org/reverse";
        // The setting is a base address: "/reverse" is appended to its path, here after "/v1".
        QTest::newRow("https elsewhere") << "https://geo.example/v1"
                                         << "https://geo.example/v1/reverse";
        QTest::newRow("http elsewhere") << "http://geo.example/"
                                        << "";
    }
    void addressRule() {
        QFETCH(QString, setting);
        QFETCH(QString, sent);
        // The fake http keeps the request in its pending list, so its address can be read and the
        // moment of the answer is the test's choice.
        auto scratch = testsupport::startPlatform();
        platform::device().overrideSetting("geocoderURL", setting);
        platform::QtGeocoder geocoder;
        std::optional<GeocodeResult> result;
        platform::Handle h = geocoder.reverseGeocode(1.5, 2.25, [&](const GeocodeResult& r) { result = r; });
        auto& http = platform::testing::fakeHttp();
        if (sent.isEmpty()) {
            // The refusal also arrives through the callback, so the clock gets 20 ms before the
            // result is read.
            testsupport::advance(20);
            QVERIFY(result && result->isError);
            QVERIFY(http.pending().isEmpty());
            return;
        }
        QCOMPARE(http.pending().size(), 1);
        const QUrl url = http.pending()[0].url;
        QCOMPARE(url.toString(QUrl::RemoveQuery), sent);
        // Coordinates go out with seven decimals: 1.5 becomes "1.5000000".
        QCOMPARE(QUrlQuery(url).queryItemValue("lat"), QString("1.5000000"));
        QCOMPARE(http.pending()[0].timeoutMs, platform::QtGeocoder::kTimeoutMs);
        // A cancelled look-up answers nothing.
        h.cancel();
        // The answer is a good one with a state in it. Without the cancel it would fill the
        // result, so an empty result at the end shows that the cancel worked.
        platform::Http::Response answer;
        answer.status = 200;
        answer.body = R"({"address":{"state":"X"}})";
        http.respond(0, answer);
        testsupport::advance(20);
        QVERIFY(!result);
    }
};

QTEST_MAIN(TestGeocoder)
#include "test_geocoder.moc"
