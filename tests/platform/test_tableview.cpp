// The platform's ready-made scroll view and table view, driven by stage touches on the
// manual clock.
#include "platform/runtime/Clock.h"
#include "platform/controls/ControlTheme.h"
#include "platform/display/Stage.h"
#include "platform/controls/TableView.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace platform;
using testsupport::advance;
using testsupport::drag;

namespace {

// Each helper sends one phase of a touch under the same second argument, 0, so a test can stop
// between phases and let the clock run. The up helper also finishes a drag whose last argument is
// false, which leaves the finger down.
void down(double x, double y) {
    stage().touch(TouchEvent::Began, 0, x, y);
}
void move(double x, double y) {
    stage().touch(TouchEvent::Moved, 0, x, y);
}
void up(double x, double y) {
    stage().touch(TouchEvent::Ended, 0, x, y);
}

// A table 320 × 400 at (0, 40) with `count` rows of 40, every row touch logged "phase:index".
struct LoggedTable {
    // The callbacks below capture this object's address, so a LoggedTable has to stay where it was
    // built for as long as its table gets touches.
    QStringList log;
    int renders = 0;
    TableView* table = nullptr;
    explicit LoggedTable(int count, TableViewOptions o = {}) {
        // The size and the delay are set over whatever the caller passed, because the tests
        // compute with them. At position 0, row n, counted from 1, covers stage y from 40 + (n -
        // 1) × 40 to 40 + n × 40.
        o.top = 40;
        o.width = 320;
        o.height = 400;
        o.rowTouchDelay = 80;
        o.onRowRender = [this](TableRow*) { ++renders; };
        // A test that passes its own row callback keeps it, and the log then stays empty.
        if (!o.onRowTouch)
            o.onRowTouch = [this](const TableRowTouchEvent& e) {
                log << e.phase + ":" + QString::number(e.row->index);
            };
        table = new TableView(&stage().sceneLayer(), std::move(o));
        for (int i = 0; i < count; ++i)
            table->insertRow({});
    }
};

// Runs the clock 120 steps, enough for a coast or a spring back to come to rest before a position
// is compared.
void settle() {
    for (int i = 0; i < 120; ++i)
        platform::clock().step();
}

} // namespace

class TestTableView : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

private slots:
    // QtTest calls this before each test function and each data row, so tables left on the stage
    // by one case do not take the touches of the next.
    void init() { scratch = testsupport::startPlatform(); }

    void rowTouchPhases_data() {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<double>("moveTo"); // y the finger moves to before it lifts
        QTest::addColumn<QStringList>("expected");
        // A tap shorter than the 80 ms delay still logs both phases, the press being reported
        // late, by the time the finger lifts.
        QTest::newRow("quick tap") << 0 << 0.0 << QStringList{"press:2", "release:2"};
        QTest::newRow("held past the delay") << 100 << 0.0 << QStringList{"press:2", "release:2"};
        QTest::newRow("small wobble") << 100 << 5.0 << QStringList{"press:2", "release:2"};
        QTest::newRow("pressed, then dragged") << 100 << 60.0 << QStringList{"press:2", "cancelled:2"};
        // At 20 ms the press has not been reported yet, so the drag leaves nothing to cancel and
        // the log stays empty.
        QTest::newRow("dragged before the delay") << 20 << 60.0 << QStringList{};
    }
    void rowTouchPhases() {
        QFETCH(int, holdMs);
        QFETCH(double, moveTo);
        QFETCH(QStringList, expected);
        LoggedTable t(20);
        // Stage y 100 is the middle of row 2, which covers 80 to 120; the wobble to 105 stays
        // inside it.
        const double y = 40 + 60; // row 2
        down(100, y);
        advance(holdMs);
        // Zero stands for no move at all, not for a move to the same place.
        if (moveTo != 0)
            move(100, y + moveTo);
        up(100, y + moveTo);
        QCOMPARE(t.log, expected);
    }

    void pressColourShowsAfterTheDelayOnly() {
        const Color over = Color::rgb(1, 0.5, 0, 0.2);
        LoggedTable t(0);
        t.table->insertRow({.rowColor = Color::white(), .rowColorOver = over});
        down(100, 60);
        // 50 ms is short of the 80 ms delay; the 40 ms added below make 90 and pass it.
        advance(50);
        QCOMPARE(t.table->rowAt(1)->cell()->fillColor(), Color::white());
        advance(40);
        QCOMPARE(t.table->rowAt(1)->cell()->fillColor(), over);
        QCOMPARE(t.log, QStringList{"press:1"});
        up(100, 60);
        QCOMPARE(t.table->rowAt(1)->cell()->fillColor(), Color::white());
    }

    void separatorsFollowTheOptions() {
        LoggedTable lines(0);
        lines.table->insertRow({});
        // A fully transparent line still has its separator object, with alpha 0, whereas noLines
        // creates none and separator() is null.
        lines.table->insertRow({.lineColor = Color::rgb(1, 1, 1, 0)});
        const ListThemeEntry& theme = platformTheme().list;
        Rect* sep = lines.table->rowAt(1)->separator();
        QVERIFY(sep);
        QCOMPARE(sep->fillColor(), theme.lineColor);
        QCOMPARE(sep->x(), theme.lineInsetLeft);
        // One point above the lower edge of a row 40 high.
        QCOMPARE(sep->y(), 39.0);
        QCOMPARE(lines.table->rowAt(2)->separator()->fillColor().a, 0.0);
        LoggedTable none(1, {.noLines = true});
        QVERIFY(!none.table->rowAt(1)->separator());
    }

    void rowsAreDrawnNearTheVisibleBandOnly() {
        LoggedTable t(100);
        // 400 high: rows up to two view heights below the top (800 points) have views.
        QVERIFY(t.table->rowAt(1));
        // Row 20 covers 760 to 800 and is the last within two view heights; row 30 starts at 1160.
        // rowAt gives null for a row without a view.
        QVERIFY(t.table->rowAt(20));
        QVERIFY(!t.table->rowAt(30));
        t.table->scrollToY(-2000);
        QVERIFY(!t.table->rowAt(1));
        // The band now shows 2000 to 2400 of the content, and row 55 covers 2160 to 2200.
        QVERIFY(t.table->rowAt(55));
        QCOMPARE(t.table->contentPosition(), -2000.0);
        // A target past the end stops at the limit, here 400 - 4000 = -3600.
        t.table->scrollToY(-99999);
        QCOMPARE(t.table->contentPosition(), t.table->bottomLimit());
        QCOMPARE(t.table->bottomLimit(), 400.0 - 100 * 40);
    }

    void dragScrollsAndAFlickCoastsOn() {
        LoggedTable t(100);
        drag(100, 400, 100, 300, 10, 100); // slow enough to count, lifted while moving
        const double atRelease = t.table->contentPosition();
        // The finger travels 100 points; the bound leaves room for part of that not scrolling the
        // table.
        QVERIFY(atRelease < -80);
        settle();
        QVERIFY(t.table->contentPosition() < atRelease - 50);
        QVERIFY(!t.table->isMoving());
        QVERIFY(t.log.isEmpty());

        // A finger that rests before lifting does not coast.
        LoggedTable still(100);
        drag(100, 400, 100, 300, 10, 100, 0, false);
        advance(300);
        up(100, 300);
        const double rested = still.table->contentPosition();
        settle();
        QCOMPARE(still.table->contentPosition(), rested);
    }

    void aTouchThatStopsAFlickPressesNothing() {
        LoggedTable t(100);
        drag(100, 400, 100, 200, 5, 50);
        platform::clock().step();
        QVERIFY(t.table->isMoving());
        // Held for 100 ms, this touch would press a row of a resting table; here it only stops the
        // movement.
        down(100, 200);
        advance(100);
        up(100, 200);
        QVERIFY(t.log.isEmpty());
        QVERIFY(!t.table->isMoving());
    }

    void pullPastTheTopSpringsBack() {
        LoggedTable t(100);
        // The finger stays down after 200 points of travel, so the stretch can be measured before
        // the release lets it spring back.
        drag(100, 100, 100, 300, 10, 300, 0, false);
        QVERIFY(t.table->contentPosition() > 50);
        QVERIFY(t.table->contentPosition() < 200); // stretched at half speed
        advance(200);
        up(100, 300);
        settle();
        QCOMPARE(t.table->contentPosition(), 0.0);
    }

    void lockedTableKeepsStillAndTheListenerHearsFirst() {
        QStringList raw;
        TableView* table = nullptr;
        LoggedTable t(100, {.listener = [&](const TouchEvent& e) {
                          raw << QString::number(e.phase);
                          // Lock on the first move, as a horizontal drag's owner does.
                          if (e.phase == TouchEvent::Moved)
                              table->setIsLocked(true);
                          if (e.phase == TouchEvent::Ended)
                              table->setIsLocked(false);
                      }});
        // The listener reads this pointer by reference, so it must be set before the first touch
        // arrives.
        table = t.table;
        drag(100, 400, 100, 200, 10, 100);
        // Exactly 0 shows that the lock set in the listener already holds for the very move that
        // set it.
        QCOMPARE(t.table->contentPosition(), 0.0);
        QCOMPARE(raw.first(), "0");
        QCOMPARE(raw.last(), "2");
        QVERIFY(!t.table->isLocked());
    }

    void categoryRowIsPinnedUntilTheNextPushesIt() {
        LoggedTable t(0);
        for (int i = 1; i <= 30; ++i)
            t.table->insertRow(
                {.rowHeight = i == 1 || i == 16 ? 25.0 : 40.0, .isCategory = i == 1 || i == 16});
        // At position 0 the category row is in its own place, so nothing is pinned.
        QVERIFY(!t.table->pinnedHeader());
        t.table->scrollToY(-100);
        QVERIFY(t.table->pinnedHeader());
        QCOMPARE(t.table->pinnedHeader()->index, 1);
        QCOMPARE(t.table->pinnedHeader()->y(), 0.0);
        // Row 16 starts at 25 + 14 × 40 = 585: ten points below the top pushes the header up 15.
        t.table->scrollToY(-(585 - 10));
        QCOMPARE(t.table->pinnedHeader()->index, 1);
        QCOMPARE(t.table->pinnedHeader()->y(), -15.0);
        // Row 16 now starts 15 points above the top, so it takes over as the header.
        t.table->scrollToY(-600);
        QCOMPARE(t.table->pinnedHeader()->index, 16);
    }

    void anOwnerThatRebuildsOnPressGetsNoStaleRelease() {
        QStringList log;
        TableView* table = nullptr;
        LoggedTable t(5, {.onRowTouch = [&](const TableRowTouchEvent& e) {
                          // The row is read before deleteAllRows, which removes the row this event
                          // points to.
                          log << e.phase + ":" + QString::number(e.row->index);
                          if (e.phase == "press") {
                              table->deleteAllRows();
                              for (int i = 0; i < 5; ++i)
                                  table->insertRow({});
                          }
                      }});
        table = t.table;
        testsupport::tap(100, 60);
        // A new row 1 lies under the finger when it lifts, yet it gets no release, since it was
        // never pressed.
        QCOMPARE(log, QStringList{"press:1"});
        t.table->reloadData();
        QCOMPARE(t.table->numRows(), 5);
    }

    void scrollViewGrowsWithItsContentAndLetsChildrenKeepTheirTouches() {
        QStringList raw;
        auto* view =
            new ScrollView(&stage().sceneLayer(),
                           {.top = 40,
                            .width = 300,
                            .height = 200,
                            .hideScrollBar = true,
                            .listener = [&](const TouchEvent& e) { raw << QString::number(e.phase); }});
        auto* tall = new Rect(nullptr, 300, 500);
        tall->setAnchor(0, 0);
        tall->setPosition(0, 100);
        view->insert(tall);
        // The content reaches to the child's lower edge: 100 + 500.
        QCOMPARE(view->scrollHeight(), 600.0);
        auto* button = new Rect(nullptr, 50, 50);
        button->setAnchor(0, 0);
        view->insert(button);
        int buttonTouches = 0;
        button->addTouchListener([&](const TouchEvent&) {
            ++buttonTouches;
            return true;
        });
        testsupport::tap(20, 60);
        // The tap's began and ended phases both go to the button, which returns true, so the
        // view's listener hears neither.
        QCOMPARE(buttonTouches, 2);
        QVERIFY(raw.isEmpty());
        drag(150, 200, 150, 100, 10, 100);
        QVERIFY(view->contentPosition() < -80);
        QCOMPARE(raw.first(), "0");
        // Content of 150 is lower than the view's 200, so there is nothing left to scroll and the
        // position has to return to 0.
        view->setScrollHeight(150);
        settle();
        QCOMPARE(view->contentPosition(), 0.0);
    }
};

QTEST_MAIN(TestTableView)
#include "test_tableview.moc"
