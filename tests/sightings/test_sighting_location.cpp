// The location picker on the fixture edition with the fake location service and geocoder:
// the device-position search and its failures, taps on the map, Save and back, and what
// reaches the form.
#include "BrowseFixture.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "platform/Platform_fake.h"
#include "platform/Stage.h"
#include "sightings/SightingLocationView.h"
#include "sightings/SubmitSightingView.h"

#include <QtTest>

using platform::composer;
using platform::GeoPoint;
using platform::vars;
using platform::testing::fakeGeocoder;
using platform::testing::fakeLocation;
using platform::testing::fakeNative;

namespace {

// Printed by latLong() as "44.26/-72.58", while the picker's own text writes the same point as
// "44.26 / -72.58".
const GeoPoint kFix{44.26, -72.58};
// Every part is filled in, so the joined text shows the full order: "US-Vermont-Washington
// County-Montpelier-Main Street-12".
const platform::Address kFixAddress{"US", "Vermont", "Washington County", "Montpelier", "Main Street", "12"};
// The empty parts are left out of the joined text together with their dashes, giving "US-New
// Hampshire-Lebanon".
const platform::Address kTapAddress{"US", "New Hampshire", "", "Lebanon", "", ""};

// Looks the scene up afresh on each call, so no pointer is kept across a scene change. The cast
// gives null for a scene of another type, and callers dereference the result unchecked, so the
// form has to be loaded first.
SubmitSightingView* form() {
    return dynamic_cast<SubmitSightingView*>(composer().scene(scenes::SubmitSightingView));
}

SightingLocationView* picker() {
    return dynamic_cast<SightingLocationView*>(composer().scene(scenes::SightingLocationView));
}

// A new form, which loads the picker hidden; the device already had `fix` when there is one.
fixture::App openForm(std::optional<GeoPoint> fix = kFix) {
    // The order matters: the fix is sent before the form is opened, so the picker's first reading
    // already finds it. With nullopt nothing is sent and the search starts without a position.
    fixture::App app = fixture::start({.signedIn = true});
    if (fix)
        fakeLocation().sendFix(fix->latitude, fix->longitude);
    vars().set(keys::curTaxon, fixture::kBracken);
    composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::None, 0,
                         {{"update", true}, {"updateSpecies", true}, {"taxon", fixture::kBracken}});
    shell::changeBanner(keys::topBannerSubmit);
    return app;
}

// The form opened with the device's fix and its address already reported.
fixture::App openFormWithFixAddress() {
    fixture::App app = openForm();
    // The index counts the look-ups still pending, not all those made, so 0 is again the right
    // index for a later tap once this one is answered.
    fakeGeocoder().answer(0, kFixAddress);
    return app;
}

void openPicker() {
    fixture::settle(2000); // the form refuses taps on nothing, but let its guard pass anyway
    fixture::tapOn(fixture::find("SubmitSightingView.map"));
    fixture::settle(400);
    // A failed QCOMPARE returns only from this helper. The calling test runs on with the failure
    // recorded, so later failures in the same row may merely follow from this one.
    QCOMPARE(composer().currentName(), QString(scenes::SightingLocationView));
}

// Taps the map at a point of its view; the tapped coordinate.
GeoPoint tapMap(double fx, double fy) {
    // fx and fy are fractions of half the view, measured from its centre: 0 is the centre and 1
    // the right or bottom edge. On a map 300 wide, fx = 0.3 lands 45 to the right of the centre.
    platform::MapView* map = picker()->map();
    const QPointF c = fixture::centreOf(map);
    const double x = c.x() + fx * map->width() / 2, y = c.y() + fy * map->height() / 2;
    // Read before the tap, so that the expected coordinate belongs to the region the tap lands on,
    // even if the map moves in response.
    const GeoPoint where = map->coordinateAt(x, y);
    testsupport::tap(x, y);
    fixture::settle(50);
    return where;
}

void leave(const char* button) {
    fixture::tapOn(fixture::find(button));
    fixture::settle(400);
    QCOMPARE(composer().currentName(), QString(scenes::SubmitSightingView));
}

// arg() writes a double with six significant digits by default, so this checks the label's text
// only. userLocIs() covers the exact value.
QString latLong(const GeoPoint& p) {
    return QString("%1/%2").arg(p.latitude).arg(p.longitude);
}

QVariantMap userLoc() {
    return vars().get(keys::userLoc);
}

// Compares the doubles exactly, as the stored point should be the very one sent or tapped. A
// missing key reads as 0, which cannot pass for kFix.
bool userLocIs(const GeoPoint& p) {
    return userLoc().value("latitude").toDouble() == p.latitude &&
           userLoc().value("longitude").toDouble() == p.longitude;
}

// Filters by title, so that alerts from elsewhere in the app don't disturb the counts.
QList<platform::FakeNative::AlertRecord> locationAlerts() {
    QList<platform::FakeNative::AlertRecord> out;
    for (const auto& a : fakeNative().pendingAlerts())
        if (a.title == "Location Service Issue")
            out << a;
    return out;
}

} // namespace

class TestSightingLocation : public QObject {
    Q_OBJECT

private slots:
    // The fix's address reaches the form without the picker being shown; a failed look-up
    // sets userLoc but gives the form nothing.
    void deviceFixReportsToTheForm_data() {
        QTest::addColumn<bool>("lookUpFails");
        QTest::newRow("address found") << false;
        QTest::newRow("look-up fails") << true;
    }
    void deviceFixReportsToTheForm() {
        QFETCH(bool, lookUpFails);
        auto app = openForm();
        QCOMPARE(fakeGeocoder().pending().size(), 1);
        QCOMPARE(fakeGeocoder().pending()[0].latitude, kFix.latitude);
        // userLoc is set while the look-up is still pending, so it doesn't depend on the address
        // arriving.
        QVERIFY(userLocIs(kFix));
        QCOMPARE(vars().get(keys::shouldResetLocation), false);
        if (lookUpFails)
            fakeGeocoder().fail(0);
        else
            fakeGeocoder().answer(0, kFixAddress);

        if (lookUpFails) {
            // After a failure the form keeps its initial label and empty field, even though
            // userLoc already holds the point.
            QVERIFY(!vars().has(keys::userLocDetails));
            QCOMPARE(form()->latLongLabel(), QString("Lat/Long"));
            QCOMPARE(form()->locationField()->getText(), QString());
            QCOMPARE(picker()->locationText()->text(), QString("Location"));
        } else {
            QCOMPARE(vars().get(keys::userLocDetails), kFixAddress.toVariantMap());
            QCOMPARE(form()->latLongLabel(), latLong(kFix));
            QCOMPARE(form()->locationField()->getText(),
                     QString("US-Vermont-Washington County-Montpelier-Main Street-12"));
            QCOMPARE(picker()->locationText()->text(),
                     QString("US-Vermont-Washington County-Montpelier-Main Street-12\n44.26 / -72.58"));
        }
        // 2000 ms after the fix the map centres on it.
        fixture::settle(2100);
        const platform::MapRegion r = picker()->map()->region();
        // 1e-3 degrees is about 110 m of latitude, so the centre may be slightly off the fix.
        QVERIFY(qAbs(r.latitude - kFix.latitude) < 1e-3 && qAbs(r.longitude - kFix.longitude) < 1e-3);
        QVERIFY(r.latitudeSpan >= 0.01 && r.latitudeSpan < 0.05);
        QVERIFY(locationAlerts().isEmpty());
    }

    // Readings now and every 1000 ms; the sixth failure ends the search with its alert.
    void failedReadings_data() {
        QTest::addColumn<QString>("events");
        // An empty message marks the row in which the search succeeds; the test branches on it.
        QTest::addColumn<QString>("message");
        const QString noGps = "No GPS data available, please check your device Location services";
        QTest::newRow("no reading") << "" << noGps;
        // A reading of 0/0 counts as no position, and ends in the same message as no reading at
        // all.
        QTest::newRow("0/0 without an error") << "zero" << noGps;
        QTest::newRow("error code") << "error"
                                    << "Error Code: kCLErrorDenied , kCLErrorDenied";
        QTest::newRow("fix at the fourth reading") << "late fix"
                                                   << "";
    }
    void failedReadings() {
        QFETCH(QString, events);
        QFETCH(QString, message);
        auto app = openForm(std::nullopt);
        if (events == "zero")
            fakeLocation().sendFix(0, 0);
        else if (events == "error")
            fakeLocation().sendError("kCLErrorDenied");
        // The readings at 0, 1000 and 2000 ms have failed by now. A fix sent here is picked up by
        // the fourth, at 3000 ms.
        fixture::settle(2500);
        if (events == "late fix")
            fakeLocation().sendFix(kFix.latitude, kFix.longitude);
        fixture::settle(2400); // 4900 ms: five readings so far
        QVERIFY(locationAlerts().isEmpty());
        // Moves from 4900 to 5100 ms, past the sixth reading at 5000 ms. The pair of checks around
        // it pins the alert to that reading.
        fixture::settle(200);
        QVERIFY(!picker()->isSearching());
        if (message.isEmpty()) {
            QVERIFY(locationAlerts().isEmpty());
            QCOMPARE(fakeGeocoder().requests().size(), 1);
            QVERIFY(userLocIs(kFix));
            return;
        }
        QCOMPARE(locationAlerts().size(), 1);
        QCOMPARE(locationAlerts()[0].message, message);
        QVERIFY(fakeGeocoder().requests().isEmpty());
        QVERIFY(!vars().has(keys::userLoc));
        // Long enough for another full round of readings: a search that started again would raise
        // a second alert.
        fixture::settle(5000);
        QCOMPARE(locationAlerts().size(), 1);
        QCOMPARE(form()->latLongLabel(), QString("Lat/Long"));
    }

    // Leaving after a tap: back discards, Save carries the place and only its own address. A
    // Save before the address has come waits for it under the popup; only a failed look-up
    // leaves the address empty.
    void leavingAfterATap_data() {
        // The words of a road are the events in order: "save answer" presses Save first and
        // answers the look-up afterwards.
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("tapped");
        QTest::addColumn<QString>("expectedLocation"); // the form's Location field afterwards
        // Matters only for rows with a tap. Without one, the expected point is kFix whichever
        // value is given.
        QTest::addColumn<bool>("formFollowsTap");
        const QString fixText = "US-Vermont-Washington County-Montpelier-Main Street-12";
        QTest::newRow("back after the answer") << "answer back" << true << fixText << false;
        QTest::newRow("save after the answer") << "answer save" << true << "US-New Hampshire-Lebanon" << true;
        QTest::newRow("save before the answer")
            << "save answer" << true << "US-New Hampshire-Lebanon" << true;
        QTest::newRow("save before a failed look-up") << "save fail" << true << "" << true;
        QTest::newRow("save after a failed look-up") << "fail save" << true << "" << true;
        QTest::newRow("save without a tap") << "save" << false << fixText << false;
        QTest::newRow("save without a tap before the fix's address")
            << "save answer" << false << fixText << true;
    }
    void leavingAfterATap() {
        QFETCH(QString, road);
        QFETCH(bool, tapped);
        QFETCH(QString, expectedLocation);
        QFETCH(bool, formFollowsTap);
        // The trailing space matters: "save answer" and "save fail" match, but a lone "save" has
        // no look-up to wait for and "answer save" has already had its answer.
        const bool held = road.startsWith("save "); // Save while the address is still looked up
        // Only the held row without a tap leaves the fix's own look-up pending. In the others it
        // is answered first, so a tap's look-up is the single one at index 0.
        auto app = tapped || !held ? openFormWithFixAddress() : openForm();
        openPicker();
        // Shows afterwards whether the form's field was written: back leaves this text, while Save
        // replaces it, with an empty string if the look-up failed.
        form()->locationField()->updateText("typed over");
        GeoPoint where = kFix;
        if (tapped) {
            where = tapMap(0.3, -0.2);
            QCOMPARE(picker()->map()->markerCount(), 1);
            QVERIFY(userLocIs(where));
            QCOMPARE(fakeGeocoder().pending().size(), 1);
        }
        const platform::Address address = tapped ? kTapAddress : kFixAddress;
        if (road.startsWith("answer"))
            fakeGeocoder().answer(0, address);
        else if (road.startsWith("fail"))
            fakeGeocoder().fail(0);
        const bool save = road.contains("save");
        if (held) {
            fixture::tapOn(fixture::find("topBannerSightingMap.save"));
            fixture::settle(50);
            // Save has been pressed, but the picker stays in front until the look-up ends.
            QCOMPARE(composer().currentName(), QString(scenes::SightingLocationView));
            QVERIFY(picker()->savePopup());
            QCOMPARE(picker()->savePopup()->message(), QString("Finding Address"));
            if (road.endsWith("answer"))
                QVERIFY(fakeGeocoder().answer(0, address));
            else
                QVERIFY(fakeGeocoder().fail(0));
            // Checked with no settling in between: the popup's text changes as soon as the look-up
            // ends, and a failure still goes on to leave the picker.
            QCOMPARE(picker()->savePopup()->message(),
                     QString(road.endsWith("answer") ? "Success!" : "Failure"));
            // The popup closes within this time, and the scene change gets the next 400 ms.
            fixture::settle(500);
            QVERIFY(!picker()->savePopup());
            fixture::settle(400);
            QCOMPARE(composer().currentName(), QString(scenes::SubmitSightingView));
        } else {
            leave(save ? "topBannerSightingMap.save" : "topBannerSightingMap.back");
        }

        // Holds for back as well: the tap writes userLoc at once and leaving doesn't restore it.
        // What back discards is the address and the form's update, checked below.
        QVERIFY(userLocIs(where));
        QCOMPARE(picker()->map()->markerCount(), 0);
        QCOMPARE(vars().get(keys::saveLocDetails), false);
        if (!save) {
            QCOMPARE(vars().get(keys::userLocDetails), kFixAddress.toVariantMap());
            QCOMPARE(form()->locationField()->getText(), QString("typed over"));
            QCOMPARE(form()->latLongLabel(), latLong(kFix));
            return;
        }
        QCOMPARE(form()->locationField()->getText(), expectedLocation);
        QCOMPARE(form()->latLongLabel(), latLong(formFollowsTap ? where : kFix));
        // The fix's details were stored before the tap, so after a failed look-up this proves that
        // Save removed them instead of pairing the old address with the new point.
        QCOMPARE(vars().has(keys::userLocDetails), !expectedLocation.isEmpty());
        if (!expectedLocation.isEmpty())
            QCOMPARE(vars().get(keys::userLocDetails), address.toVariantMap());
        QVERIFY(fakeGeocoder().pending().isEmpty());
    }

    // Only the newest point's look-up counts; the fix's own answer, late, is dropped too.
    void newerTapDropsOlderAnswers() {
        auto app = openForm();
        openPicker();
        tapMap(-0.4, 0.1);
        const GeoPoint second = tapMap(0.2, 0.3);
        // requests() counts all look-ups made, here the fix's and one for each tap, while
        // pending() holds only the newest, as each new point cancels the one before.
        QCOMPARE(fakeGeocoder().requests().size(), 3);
        QCOMPARE(fakeGeocoder().pending().size(), 1);
        QCOMPARE(fakeGeocoder().pending()[0].latitude, second.latitude);
        QCOMPARE(form()->latLongLabel(), QString("Lat/Long")); // the fix's answer never came
        QVERIFY(!picker()->locationText()->text().contains("Vermont"));
        fakeGeocoder().answer(0, kTapAddress);
        QVERIFY(picker()->locationText()->text().startsWith("US-New Hampshire-Lebanon\n"));
        leave("topBannerSightingMap.save");
        QCOMPARE(form()->locationField()->getText(), QString("US-New Hampshire-Lebanon"));
        QCOMPARE(form()->latLongLabel(), latLong(second));
    }

    // The form's reset removes the picker: its search, timers and look-up end with it.
    void removedSceneStopsItsSearch_data() {
        QTest::addColumn<bool>("withFix");
        QTest::newRow("while reading") << false;
        QTest::newRow("while looking up the fix's address") << true;
    }
    void removedSceneStopsItsSearch() {
        QFETCH(bool, withFix);
        // The explicit optional is needed because kFix and std::nullopt have no common type for
        // the conditional.
        auto app = openForm(withFix ? std::optional<GeoPoint>(kFix) : std::nullopt);
        // Two readings have failed by now in the row without a fix. With one, the map's centring
        // at 2000 ms is still to come.
        fixture::settle(1500);
        composer().removeScene(scenes::SightingLocationView);
        // No settling before this check: the look-up must be cancelled by the removal itself.
        QVERIFY(fakeGeocoder().pending().isEmpty());
        // Outlasts both the sixth reading at 5000 ms and the centring at 2000 ms, so a timer that
        // survived the scene would have fired.
        fixture::settle(8000);
        QVERIFY(locationAlerts().isEmpty());
        QVERIFY(!vars().has(keys::userLocDetails));
        QCOMPARE(form()->latLongLabel(), QString("Lat/Long"));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it for its
// slots to be found and run.
QTEST_MAIN(TestSightingLocation)
#include "test_sighting_location.moc"
