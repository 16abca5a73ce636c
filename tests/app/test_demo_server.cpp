// The demo server of ./run.sh --demo (tools/demo_server.py) against our client: every
// network feature of the app through one address, as the README's walk-through uses it.
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Specs.h"
#include "app/StandInScene.h"
#include "app/Startup.h"
#include "content/ContentManager.h"
#include "content/ContentScenes.h"
#include "data/Data.h"
#include "platform/Device.h"
#include "platform/Geocoder_qt.h"
#include "platform/Http.h"
#include "platform/MapTiles.h"
#include "platform/Scene.h"
#include "sightings/PartnerAccount.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <optional>

using platform::composer;
using platform::vars;

namespace {

QString docs(const QString& name) {
    return platform::device().documentsDir() + "/" + name;
}

// A file that can't be opened reads as empty bytes, so a content check on a missing file fails
// like one on an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// There is no init() slot: each test calls start() first and so gets its own platform and its own
// server process object, and cleanup() drops both after it. Answers arrive asynchronously, so the
// tests store them in a local and turn the event loop with spinUntil before they check anything.
class TestDemoServer : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    // Declared after scratch, so it is also destroyed first, the same order cleanup() uses.
    std::unique_ptr<LocalServer> server;

    // The platform has to be running before the overrides, which are set on its device. The
    // addresses are built by plain joining, so the base address must end in a slash.
    void start() {
        scratch = testsupport::startWirePlatform();
        server = std::make_unique<LocalServer>("demo_server.py");
        QVERIFY(server->isRunning());
        const QString base = server->baseUrl();
        auto& device = platform::device();
        device.overrideSetting("apiServer", base);
        device.overrideSetting("contentServer", base);
        device.overrideSetting("mapTileURL", base + "tiles/{z}/{x}/{y}.png");
        device.overrideSetting("geocoderURL", base + "geocode/");
    }

private slots:
    void cleanup() {
        server.reset();
        scratch.reset();
    }

    void nearbySpeciesAndSightings() {
        start();
        DataPtr data = Data::create(Specs::get().text("speciesCache"), "en-US");
        platform::testing::fakeLocation().sendFix(44.26, -72.58);
        QVERIFY(spinUntil([&] { return !data->getTaxonsInLocation("nearby").isEmpty(); }));

        std::optional<platform::Http::Response> sightings;
        platform::Http::Request r;
        r.url = QUrl(server->baseUrl() + "quills/sightings?taxon_id=42&lat=44.26&lng=-72.58");
        platform::Handle h = platform::http().request(r, [&](const platform::Http::Response& a) { sightings = a; });
        QVERIFY(spinUntil([&] { return sightings.has_value(); }));
        QCOMPARE(sightings->status, 200);
        QCOMPARE(QJsonDocument::fromJson(sightings->body).array().size(), 3);
    }

    void signInWithTheTestAccountOnly() {
        start();
        // Login and outcome are made anew in each round, so the answer to the right password can't
        // satisfy the wait for the wrong one.
        for (const auto& [password, expected] :
             {std::pair{QString("quillfern"), PartnerAccount::LoginOutcome::SignedIn},
              std::pair{QString("wrong"), PartnerAccount::LoginOutcome::Refused}}) {
            PartnerAccount::Login login;
            std::optional<PartnerAccount::LoginOutcome> outcome;
            login.start("demo", password, [&](PartnerAccount::LoginOutcome o) { outcome = o; });
            QVERIFY(spinUntil([&] { return outcome.has_value(); }, 1));
            QCOMPARE(*outcome, expected);
        }
        // One request for each round: the refusal came from the server too, not from a check in
        // the client.
        QCOMPARE(server->requestsTo("/users/login/partner").size(), 2);
    }

    void tilesAndAddresses() {
        start();
        std::optional<platform::Http::Response> tile;
        platform::Http::Request r;
        r.url = QUrl(platform::maptiles::tileUrl(platform::device().setting("mapTileURL"), {3, 2, 2}));
        platform::Handle h = platform::http().request(r, [&](const platform::Http::Response& a) { tile = a; });
        QVERIFY(spinUntil([&] { return tile.has_value(); }));
        QCOMPARE(tile->status, 200);
        // Bytes that are no picture decode to a null image of size 0 x 0, so this proves the
        // format as well as the size.
        QCOMPARE(QImage::fromData(tile->body).size(), QSize(256, 256));

        platform::QtGeocoder geocoder;
        std::optional<platform::GeocodeResult> place;
        platform::Handle g = geocoder.reverseGeocode(44.26, -72.58, [&](const platform::GeocodeResult& a) { place = a; });
        QVERIFY(spinUntil([&] { return place.has_value(); }));
        QVERIFY(!place->isError);
        QCOMPARE(place->address.region, QString("Vermont"));
    }

    // The newer pack is offered, taken by an update, and not offered again.
    void contentUpdateIsOfferedOnce() {
        start();
        registerContentScenes();
        registerStandInScene(scenes::SpeciesView);
        vars().set(keys::changeBanner, [](const QString&) {});
        Specs::get();
        int continuations = 0;
        // Both traces of an earlier check, the file and the flag, are cleared first. The result is
        // true only if the file appears in time and the flag is then set; a timeout and an answer
        // of "nothing new" both give false.
        auto check = [&] {
            QFile::remove(docs("updateAvailable.txt"));
            vars().set(keys::updateAvailable, false);
            auto manager = std::make_shared<ContentManager>([&] { ++continuations; });
            vars().set(keys::contentManager, manager);
            manager->retrieveContent();
            return spinUntil([] { return QFile::exists(docs("updateAvailable.txt")); }) &&
                   vars().get(keys::updateAvailable, false);
        };
        QVERIFY(check());

        // This manager gets an empty continuation so that the update does not add to the count
        // checked at the end.
        auto manager = std::make_shared<ContentManager>([] {});
        vars().set(keys::contentManager, manager);
        // Connected before doUpdate(), so that no event of the update can be missed.
        Startup::followContentUpdates(manager->updater());
        composer().gotoScene(scenes::UpdateContentView);
        manager->doUpdate();
        // The arrival at the species list marks the end of the update; the files are looked for
        // only after it.
        QVERIFY(spinUntil([] { return composer().currentName() == "SpeciesView"; }, 50));
        QVERIFY(QFile::exists(docs("illustrations/000042/000042-new.jpg")));
        QVERIFY(readAll(docs("illustrations/000042/resourceIndex.txt")).contains("000042-new.jpg"));

        QVERIFY(!check());
        // One continuation for each call of check(). This tells the second, negative check from
        // one that merely timed out: it too ran to its end.
        QCOMPARE(continuations, 2);
    }
};

QTEST_MAIN(TestDemoServer)
#include "test_demo_server.moc"
