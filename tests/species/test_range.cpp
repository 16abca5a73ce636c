// The Range tab's map pager and the full-screen range map, driven by platform touches.
#include "fixtures/SpeciesFixture.h"
#include "core/Globals.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "controls/ZoomableImage.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Scene.h"
#include "species/RangeView.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QTest>

using platform::vars;
using speciesfixture::findAll;
using speciesfixture::openTab;
using speciesfixture::species;
using testsupport::advance;

namespace {

RangeView* range() {
    return dynamic_cast<RangeView*>(platform::composer().scene("RangeView"));
}

// Asks the scene and its pager afresh at the call, so a pointer kept from before a page change can
// be compared with the page shown now. Null if the pager's image is not a Group.
platform::Group* currentPage() {
    return qobject_cast<platform::Group*>(range()->pager()->getImage());
}

} // namespace

class TestRange : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

private slots:
    // Qt Test calls this before each test function and again for each data row, so the 9 and 10
    // point rows both start from a newly started platform.
    void init() {
        // An edition with range maps and no sightings map, which would cover the page.
        scratch = testsupport::startPlatform("android", 0, 0,
                                             speciesfixture::resourcesWithSheetEdit(",sightings}", "}"));
        testsupport::runStartup();
        // Range maps for species 1 to 4 in the documents; species 5 has none.
        for (int i = 1; i <= 4; ++i) {
            // Pads the numeric id with zeros to six digits: an id of 42 gives
            // maps/000042/000042-1.jpg.
            const QString id6 = QString("%1").arg(species()[i - 1].id.toInt(), 6, 10, QChar('0'));
            const QString path =
                platform::device().documentsDir() + "/maps/" + id6 + "/" + id6 + "-1.jpg";
            // QImage::save creates no directories, so the folder has to exist first.
            QDir().mkpath(QFileInfo(path).path());
            // The width of 600 is also the divisor in the scale that the tap test expects; change
            // both together.
            QImage img(600, 400, QImage::Format_RGB32);
            img.fill(Qt::gray);
            QVERIFY(img.save(path, "JPG"));
        }
    }
    void cleanup() { platform::composer().removeAll(); }
    void cleanupTestCase() { platform::Runtime::shutdown(); }

    // The travel is the horizontal and vertical distance added up, not the straight line. The drag
    // goes travel - 3 across and 3 down: 6 + 3 = 9 still counts as a tap, 7 + 3 = 10 no longer
    // does.
    void aTapOpensTheMapFullScreenWhereItWas_data() {
        QTest::addColumn<double>("travel");
        QTest::addColumn<bool>("opens");
        QTest::newRow("9 points") << 9.0 << true;
        QTest::newRow("10 points") << 10.0 << false;
    }
    void aTapOpensTheMapFullScreenWhereItWas() {
        QFETCH(double, travel);
        QFETCH(bool, opens);
        openTab("RangeView", 2);
        // value(0) gives a null pointer when the list is empty, so a missing map fails the check
        // below instead of being dereferenced.
        auto* map = findAll<platform::Image>(currentPage(), "rangeMap").value(0);
        QVERIFY(map);
        // The map fills 90% of the stage width, whatever that width is.
        QCOMPARE(map->xScale(), 0.9 * S().W / 600);
        // Taken before the touch, because the drag itself shifts the pager; the comparison further
        // down allows for that shift.
        const platform::Bounds before = map->contentBounds();
        testsupport::drag(S().W / 2, S().H / 2, S().W / 2 + travel - 3, S().H / 2 + 3, 2, 32);
        advance(500);
        QCOMPARE(platform::composer().currentName(), QString(opens ? "SingleRangeView" : "RangeView"));
        if (!opens)
            return;
        auto* full = dynamic_cast<SingleRangeView*>(platform::composer().scene("SingleRangeView"))->image();
        const platform::Bounds after = full->contentBounds();
        // Where the map was at the release (the tap moved the pager a few points).
        QVERIFY(qAbs(after.xMin - before.xMin) <= travel && qAbs(after.yMin - before.yMin) < 0.01);
        QCOMPARE(full->xScale(), map->xScale());
        QVERIFY(ZoomableImage::of(full)->isPinchZoom());
        QVERIFY(!vars().get(keys::tabBarSpecies)->isShown());
        QCOMPARE(shell::banner(keys::topBannerRange)->title(), QString("Range"));

        // Back keeps the page as it was.
        platform::Group* page = currentPage();
        QVERIFY(platform::Runtime::dispatchKey({"back", "down"}));
        advance(500);
        QCOMPARE(platform::composer().currentName(), QString("RangeView"));
        // Compares pointers: a rebuilt page with the same content would fail.
        QCOMPARE(currentPage(), page);
        QVERIFY(vars().get(keys::tabBarSpecies)->isShown());
    }

    void aVerticalDragStillPagesOnRelease() {
        openTab("RangeView", 2);
        // Moves 250 down but only 80 left, so the page must turn even though the vertical part is
        // larger, taking the index from 2 to 3.
        testsupport::drag(200, 250, 120, 500, 5, 80); // vertical first, released 80 left
        advance(500);
        QCOMPARE(vars().get(keys::curSpeciesIndex), 3);
        // Species 5 has no map file, so its page shows the text instead, and a tap in the middle
        // must leave the scene as it is.
        openTab("RangeView", 5);
        auto* text = findAll<platform::Text>(currentPage(), "noRangeMap").value(0);
        QVERIFY(text);
        QCOMPARE(text->text(), QString("No range maps available \n for this species."));
        testsupport::tap(S().W / 2, S().H / 2);
        advance(500);
        QCOMPARE(platform::composer().currentName(), QString("RangeView"));
    }
};

QTEST_MAIN(TestRange)
#include "test_range.moc"
