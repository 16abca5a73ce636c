// Hostile answers (endless bodies, a huge Content-Length, a gzip or image bomb, a slow drip,
// a stall, a connection dropped before or in the middle of the body, invalid JSON) from
// the API, partner, tile and geocoding servers: each client ends in its own failure path, by its
// body cap at once or at its request's time-out on the manual clock, and keeps nothing.
#include "core/Specs.h"
#include "core/Utils.h"
#include "data/Data.h"
#include "platform/controls/MapTiles.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Platform_fake.h"
#include "platform/services/CredentialStore_fake.h"
#include "platform/services/Geocoder_qt.h"
#include "platform/services/Native_fake.h"
#include "sightings/PartnerAccount.h"
#include "sightings/PartnerServer.h"
#include "sightings/SightingSubmission.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QTest>
#include <optional>

namespace {

// How a hostile answer must end: at once (what arrived already settles it, or the body cap
// is hit), or only at the request's time-out.
enum class Ends { AtOnce, AtTimeOut };

// The time-outs the clients give their requests.
constexpr int kSightingsTimeOutMs = Data::kRequestTimeoutMs;
constexpr int kLoginTimeOutMs = 5000;
constexpr int kPostTimeOutMs = 60000;
constexpr int kTileTimeOutMs = 30000;
constexpr int kGeocodeTimeOutMs = platform::QtGeocoder::kTimeoutMs;

const QJsonObject kInvalidJson{{"body", "{\"photo_id\": [1, "}, {"contentType", "application/json"}};

// The answers every client must survive; honest holds what the server would send (merged
// into each rule, so that a cut or a drip has a body to cut).
void addHostileRows(const QJsonObject& honest = {}) {
    QTest::addColumn<QJsonObject>("rule");
    QTest::addColumn<Ends>("ends");
    auto row = [&](const char* name, QJsonObject rule, Ends ends) {
        for (auto it = honest.begin(); it != honest.end(); ++it)
            if (!rule.contains(it.key()))
                rule.insert(it.key(), it.value());
        QTest::newRow(name) << rule << ends;
    };
    row("endless body", {{"endless", true}}, Ends::AtOnce);
    row("huge Content-Length", {{"endless", true}, {"contentLength", 4.0e9}}, Ends::AtOnce);
    row("gzip bomb", {{"gzipZeros", 200.0 * 1024 * 1024}}, Ends::AtOnce);
    row("endless slow drip", {{"drip", "endless"}, {"dripMs", 50}}, Ends::AtTimeOut);
    row("stall after the headers", {{"stall", true}, {"sendBytes", 0}}, Ends::AtTimeOut);
    row("dropped before the answer", {{"drop", true}}, Ends::AtOnce);
    row("dropped in the middle of the body", {{"cut", true}, {"contentLength", 100000}}, Ends::AtOnce);
}

// Waits for the request to reach the server, then for the client to end: at once, or not
// before the time-out and right at it.
void expectEnd(const LocalServer& server, const QString& path, Ends ends, int timeOutMs,
               const std::function<bool()>& ended, int stepMs = 0) {
    QVERIFY(spinUntil([&] { return !server.requestsTo(path).isEmpty(); }, stepMs));
    if (ends == Ends::AtTimeOut) {
        QCoreApplication::processEvents();
        testsupport::advance(timeOutMs - 1000);
        QCoreApplication::processEvents();
        QVERIFY2(!ended(), "ended before its time-out");
        testsupport::advance(1000);
    }
    QVERIFY(spinUntil(ended));
}

// One submission of a sighting of species 42 with the given photo slots.
struct Submission {
    SightingSubmission submission;
    std::optional<SightingSubmission::Outcome> outcome;
    void start(const QList<int>& photoSlots) {
        SightingReport report;
        report.taxonId = "42";
        report.photoSlots = photoSlots;
        submission.start(report, [this](const SightingSubmission::Result& r) { outcome = r.outcome; });
    }
};

} // namespace

Q_DECLARE_METATYPE(Ends)

class TestHostileAnswers : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

    template <class Server> std::unique_ptr<Server> startWith(const char* setting) {
        scratch = testsupport::startWirePlatform();
        auto server = std::make_unique<Server>();
        if (!server->isRunning())
            qFatal("the local server did not start");
        platform::device().overrideSetting(setting, server->baseUrl());
        return server;
    }

    static QStringList filesUnder(const QString& dir) {
        QStringList out;
        for (QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
             it.hasNext();)
            out << it.next();
        return out;
    }

private slots:
    void cleanup() { scratch.reset(); }

    void sightingsRequestAlerts_data() {
        addHostileRows({{"json", QJsonArray{QJsonObject{{"name", "Mill Pond"}, {"lat", 1}, {"lng", 2}}}}});
        QTest::newRow("invalid JSON") << kInvalidJson << Ends::AtOnce;
    }
    void sightingsRequestAlerts() {
        QFETCH(QJsonObject, rule);
        QFETCH(Ends, ends);
        auto server = startWith<ApiServer>("apiServer");
        server->setRules({{"/quills/sightings", rule}});
        DataPtr data = Data::create(Specs::get().text("speciesCache"), "en-US");
        int calls = 0;
        data->getSightings({"42", 45.5, -122.6}, [&](const QList<Sighting>&) { ++calls; });
        expectEnd(*server, "/quills/sightings", ends, kSightingsTimeOutMs,
                  [&] { return data->pendingSightings() == 0; });
        QCOMPARE(testsupport::alertTitles(), QStringList{"Network Error"});
        testsupport::advance(Data::kSightingsPollMs * 2);
        QCOMPARE(calls, 0);
    }

    void loginIsRefused_data() { addHostileRows(); }
    void loginIsRefused() {
        QFETCH(QJsonObject, rule);
        QFETCH(Ends, ends);
        auto server = startWith<PartnerServer>("apiServer");
        server->setRules({{"/users/login/partner", rule}});
        PartnerAccount::Login login;
        std::optional<PartnerAccount::LoginOutcome> outcome;
        login.start("fern", "pw", [&](PartnerAccount::LoginOutcome o) { outcome = o; });
        expectEnd(*server, "/users/login/partner", ends, kLoginTimeOutMs,
                  [&] { return outcome.has_value(); });
        QCOMPARE(*outcome, PartnerAccount::LoginOutcome::Refused);
        QVERIFY(!PartnerAccount::isSignedIn());
        QVERIFY(platform::testing::fakeCredentialStore().secrets.isEmpty());
    }

    void photoPostFailsTheSighting_data() {
        addHostileRows();
        QTest::newRow("invalid JSON") << kInvalidJson << Ends::AtOnce;
    }
    void photoPostFailsTheSighting() {
        QFETCH(QJsonObject, rule);
        QFETCH(Ends, ends);
        auto server = startWith<PartnerServer>("apiServer");
        server->setRules({{"/taxa/sightings/photos/add", rule}});
        QVERIFY(Utils::writeFile(SightingSubmission::photoFile(1), "jpeg bytes"));
        Submission s;
        s.start({1});
        expectEnd(*server, "/taxa/sightings/photos/add", ends, kPostTimeOutMs,
                  [&] { return s.outcome.has_value(); });
        QCOMPARE(*s.outcome, SightingSubmission::Outcome::PhotoFailed);
        QVERIFY(server->requestsTo("/taxa/sightings/add").isEmpty());
        QVERIFY(QFile::exists(SightingSubmission::photoFile(1))); // kept for another try
    }

    void sightingPostFails_data() { addHostileRows(); }
    void sightingPostFails() {
        QFETCH(QJsonObject, rule);
        QFETCH(Ends, ends);
        auto server = startWith<PartnerServer>("apiServer");
        server->setRules({{"/taxa/sightings/add", rule}});
        QVERIFY(Utils::writeFile(Utils::credentialsFile(), "fern"));
        platform::testing::fakeCredentialStore().secrets.insert(Utils::credentialAccount(), "pw");
        Submission s;
        s.start({});
        // The password is read from the store on the clock before the post goes out.
        expectEnd(
            *server, "/taxa/sightings/add", ends, kPostTimeOutMs, [&] { return s.outcome.has_value(); }, 1);
        QCOMPARE(*s.outcome, SightingSubmission::Outcome::SightingFailed);
    }

    void tileIsNotDrawnNorCached_data() {
        addHostileRows();
        QTest::newRow("not an image")
            << QJsonObject{{"body", "<html>busy</html>"}, {"contentType", "text/html"}} << Ends::AtOnce;
        // About 30 KB on the wire, 100 MB once decoded.
        QTest::newRow("image bomb") << QJsonObject{{"bomb", QJsonArray{5000, 5000}}} << Ends::AtOnce;
        QTest::newRow("tile padded to 3 MB") << QJsonObject{{"padBytes", 3 * 1024 * 1024}} << Ends::AtOnce;
    }
    void tileIsNotDrawnNorCached() {
        QFETCH(QJsonObject, rule);
        QFETCH(Ends, ends);
        scratch = testsupport::startWirePlatform();
        LocalServer server("tile_server.py");
        QVERIFY(server.isRunning());
        server.setRules({{"tile", rule}});
        platform::maptiles::TileStore::Options o;
        o.urlTemplate = server.baseUrl() + "{z}/{x}/{y}.png";
        o.userAgent = "Quillfern test";
        o.cacheDir = scratch->dir.path() + "/tiles";
        int arrived = 0;
        platform::maptiles::TileStore store(o, [&](const platform::maptiles::TileKey&) { ++arrived; });
        const platform::maptiles::TileKey key{1, 0, 1};
        store.want({key});
        expectEnd(server, "/1/0/1.png", ends, kTileTimeOutMs, [&] { return store.fetchesInFlight() == 0; });
        QCOMPARE(arrived, 0);
        QVERIFY(!store.image(key));
        QCOMPARE(filesUnder(o.cacheDir), QStringList());
    }

    void reverseGeocodingIsAnError_data() { addHostileRows(); }
    void reverseGeocodingIsAnError() {
        QFETCH(QJsonObject, rule);
        QFETCH(Ends, ends);
        scratch = testsupport::startWirePlatform();
        LocalServer server("geocode_server.py");
        QVERIFY(server.isRunning());
        platform::device().overrideSetting("geocoderURL", server.baseUrl());
        server.setRules(rule);
        platform::QtGeocoder geocoder;
        std::optional<platform::GeocodeResult> result;
        platform::Handle h =
            geocoder.reverseGeocode(44.26, -72.58, [&](const platform::GeocodeResult& r) { result = r; });
        expectEnd(server, "/reverse", ends, kGeocodeTimeOutMs, [&] { return result.has_value(); });
        QVERIFY(result->isError);
        QCOMPARE(result->address, platform::Address{});
    }
};

QTEST_MAIN(TestHostileAnswers)
#include "test_hostile_answers.moc"
