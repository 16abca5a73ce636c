// The Sightings map of the Range tab against the local API server: the query point, the
// markers of the answer, the panel of a tapped marker and its directions.
#include "SpeciesFixture.h"
#include "app/Globals.h"
#include "app/SharedKeys.h"
#include "data/Data.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Location_fake.h"
#include "platform/MapView.h"
#include "platform/Native_fake.h"
#include "platform/Platform_fake.h"
#include "platform/Scene.h"
#include "species/RangeView.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <QtTest>

using speciesfixture::openTab;
using speciesfixture::species;
using testsupport::advance;

namespace {

RangeView* range() {
    return dynamic_cast<RangeView*>(platform::composer().scene("RangeView"));
}

// Two sightings inside the edition's map range; the second has no date, and a name that
// would be markup if it were read as such.
QJsonArray twoSightings() {
    return {QJsonObject{{"name", "Mill Pond"}, {"datetime", "2024-06-09 07:30"}, {"lat", 44.31}, {"lng", -72.58}},
            QJsonObject{{"name", "<b>Ridge</b> & trail"}, {"lat", 44.0}, {"lng", -72.9}}};
}

// A fix seen earlier in the run, by a listener that has gone since.
void fixSeenEarlier() {
    const int id = platform::location().addListener([](const platform::LocationEvent&) {});
    platform::testing::fakeLocation().sendFix(44.25, -72.5);
    platform::location().removeListener(id);
}

} // namespace

class TestRangeSightings : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    std::unique_ptr<ApiServer> server;

private slots:
    void init() {
        server = std::make_unique<ApiServer>();
        QVERIFY(server->isRunning());
        server->setRules({{"/quills/sightings", QJsonObject{{"json", twoSightings()}}}});
        start(speciesfixture::resources());
    }
    void start(const QString& resources) {
        testsupport::PlatformOptions o;
        o.resourceDir = resources;
        o.services.qtHttp = true;
        scratch = testsupport::startPlatform(o);
        platform::device().overrideSetting("apiServer", server->baseUrl());
        platform::device().overrideSetting("mapTileURL", "ftp://offline.invalid/{z}/{x}/{y}.png");
        testsupport::runStartup();
    }
    void cleanup() {
        platform::composer().removeAll();
        server.reset();
    }

    // The point asked about: the device's last fix when there was one, else the fixed point.
    void markersComeFromTheAnswerAroundTheQueryPoint_data() {
        QTest::addColumn<bool>("hadFix");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("lng");
        QTest::newRow("never a fix") << false << "-0.600496" << "-90.675318";
        QTest::newRow("last known fix") << true << "44.25" << "-72.5";
    }
    void markersComeFromTheAnswerAroundTheQueryPoint() {
        QFETCH(bool, hadFix);
        QFETCH(QString, lat);
        QFETCH(QString, lng);
        if (hadFix)
            fixSeenEarlier();
        openTab("RangeView", 2);
        platform::MapView* map = range()->map();
        QVERIFY(map);
        QCOMPARE(range()->panelTitle()->text(), QString("No location specified"));
        QCOMPARE(range()->panelSubtitle()->text(), QString("Tap location"));
        QVERIFY(spinUntil([&] { return map->markerCount() == 2; }, Data::kSightingsPollMs));

        const QList<QJsonObject> sent = server->requestsTo("/quills/sightings");
        QCOMPARE(sent.size(), 1);
        const QUrlQuery query(sent[0].value("query").toString());
        QCOMPARE(query.queryItemValue("taxon_id"), species()[1].id);
        QCOMPARE(query.queryItemValue("lat"), lat);
        QCOMPARE(query.queryItemValue("lng"), lng);
        // The edition's map range, not animated.
        QVERIFY(qAbs(map->region().latitude - 44.30) < 0.01 && qAbs(map->region().longitude + 72.60) < 0.01);
        QVERIFY(platform::testing::fakeNative().pendingAlerts().isEmpty());
    }

    // A tap on a marker fills the panel with its texts as they came; the button opens the
    // directions with both points written with "." and percent-encoded.
    void aMarkerTapShowsThePanelAndTheDirections_data() {
        QTest::addColumn<int>("marker");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("destination");
        QTest::newRow("dated") << 0 << "Mill Pond" << "06/09/24 -  Record" << "44.310000,-72.580000";
        QTest::newRow("no date, markup in the name") << 1 << "<b>Ridge</b> & trail" << " -  Record"
                                                     << "44.000000,-72.900000";
    }
    void aMarkerTapShowsThePanelAndTheDirections() {
        QFETCH(int, marker);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, destination);
        fixSeenEarlier();
        openTab("RangeView", 2);
        platform::MapView* map = range()->map();
        QVERIFY(spinUntil([&] { return map->markerCount() == 2; }, Data::kSightingsPollMs));
        advance(500);

        const QJsonObject s = twoSightings()[marker].toObject();
        double x = 0, y = 0;
        map->contentPointOf({s.value("lat").toDouble(), s.value("lng").toDouble()}, &x, &y);
        testsupport::tap(x, y);
        advance(100);
        QCOMPARE(range()->panelTitle()->text(), title);
        QCOMPARE(range()->panelTitle()->fontSize(), 18.0);
        QCOMPARE(range()->panelSubtitle()->text(), subtitle);
        platform::Image* button = range()->directionsButton();
        QVERIFY(button && button->isShownOnStage());

        platform::testing::fakeNative().clearOpenedURLs();
        double bx = 0, by = 0;
        button->localToContent(0, 0, &bx, &by);
        testsupport::tap(bx, by);
        advance(100);
        const QList<QUrl> opened = platform::testing::fakeNative().openedURLs();
        QCOMPARE(opened.size(), 1);
        const QString expected = "https://maps.google.com/maps?z=12&saddr=44.250000%2C-72.500000&daddr=" +
                                 QString(destination).replace(",", "%2C") +
                                 "&directionsmode=driving&travelmode=driving";
        QCOMPARE(opened[0].toString(QUrl::FullyEncoded), expected);
    }

    // Without a map range the map centres on the first sighting; with no sighting either it
    // keeps the region it opened with.
    void theRegionWithoutAMapRange_data() {
        QTest::addColumn<bool>("empty");
        QTest::newRow("sightings") << false;
        QTest::newRow("empty answer") << true;
    }
    void theRegionWithoutAMapRange() {
        QFETCH(bool, empty);
        platform::composer().removeAll();
        start(speciesfixture::resourcesWithSheetEdit("{44.30,-72.60,2.5}", "none"));
        if (empty)
            server->setRules({{"/quills/sightings", QJsonObject{{"json", QJsonArray()}}}});
        openTab("RangeView", 2);
        platform::MapView* map = range()->map();
        const platform::MapRegion opened = map->region();
        QVERIFY(spinUntil([&] { return server->requestsTo("/quills/sightings").size() == 1; }));
        QVERIFY(spinUntil([] { return platform::vars().get(keys::data)->pendingSightings() == 0; },
                          Data::kSightingsPollMs));
        advance(1000);
        QCOMPARE(map->markerCount(), empty ? 0 : 2);
        const platform::MapRegion now = map->region();
        if (empty) {
            QCOMPARE(now.latitude, opened.latitude);
            QCOMPARE(now.longitude, opened.longitude);
        } else {
            QVERIFY(qAbs(now.latitude - 44.31) < 0.01 && qAbs(now.longitude + 72.58) < 0.01);
            QVERIFY(now.latitudeSpan >= 50 - 0.01 && now.longitudeSpan >= 50 - 0.01);
        }
    }

    // Left before the answer came: the answer finds no map and is dropped; the next visit
    // asks again and keeps its own markers, also when the first answer comes after the second.
    void anAnswerAfterLeavingIsDropped() {
        server->setRules({{"/quills/sightings", QJsonObject{{"delay", 1}, {"json", twoSightings()}}}});
        openTab("RangeView", 2);
        QPointer<platform::MapView> first = range()->map();
        QVERIFY(spinUntil([&] { return server->requestsTo("/quills/sightings").size() == 1; }));
        const QJsonArray three{QJsonObject{{"name", "Beaver Dam"}, {"lat", 44.2}, {"lng", -72.6}},
                               QJsonObject{{"name", "Fern Gully"}, {"lat", 44.3}, {"lng", -72.7}},
                               QJsonObject{{"name", "Old Mill"}, {"lat", 44.4}, {"lng", -72.8}}};
        server->setRules({{"/quills/sightings", QJsonObject{{"json", three}}}});
        platform::composer().gotoScene("SpeciesView");
        platform::clock().step();
        QVERIFY(!first || !first->parent());
        openTab("RangeView", 2);
        platform::MapView* second = range()->map();
        QVERIFY(second && second != first);
        QVERIFY(spinUntil([&] { return second->markerCount() == 3; }, Data::kSightingsPollMs));
        // Both answers in: the first one's two sightings reached neither map.
        const DataPtr data = platform::vars().get(keys::data);
        QVERIFY(spinUntil([&] { return data->pendingSightings() == 0; }, Data::kSightingsPollMs));
        QCOMPARE(server->requestsTo("/quills/sightings").size(), 2);
        QCOMPARE(second->markerCount(), 3);
        QVERIFY(!first || first->markerCount() == 0);
        advance(500);
        for (const QJsonValue& v : three) {
            double x = 0, y = 0;
            second->contentPointOf({v["lat"].toDouble(), v["lng"].toDouble()}, &x, &y);
            testsupport::tap(x, y);
            advance(100);
            QCOMPARE(range()->panelTitle()->text(), v["name"].toString());
        }
    }
};

QTEST_MAIN(TestRangeSightings)
#include "test_range_sightings.moc"
