// Momentum scrolling of the list: flick window, velocity cap, friction and the stop, the
// rubber band and spring-back, resting limits, sideways drags, and the scroll bar.
#include "ListFixture.h"
#include "support/TestSupport.h"

#include <QTest>
#include <cmath>

using namespace listfixture;

// Positions are 0 at the start of the list and grow negative towards its end, so a finger moving
// up gives negative travel and velocity. A frame lasts about 16.7 ms, and nothing moves between
// frames except through touches.
class TestMomentum : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    // The callbacks made by makeList() hold a reference to this object, so it has to outlive the
    // lists; init() empties it instead of replacing it.
    Log log;

    // Points per millisecond, read straight from the list's scroll state.
    static double velocity(widgetX::TableView* l) { return l->_view->scroll.velocity; }

    // Still finger for a while, so the release gives no flick.
    static void holdAndLift(double x, double y) {
        // 20 frames are about 333 ms, longer than the 250 ms flick window.
        frames(20);
        up(x, y);
    }

private slots:
    void init() {
        scratch = testsupport::startPlatform();
        widgetX::resetForTest();
        log.clear();
    }

    void flickWindow_data() {
        QTest::addColumn<int>("holdFrames");
        QTest::addColumn<bool>("coasts");
        // With no hold, the press and the nine frames between moves add up to 10 frames, about 167
        // ms. The 18 extra frames of the next row make it about 467 ms.
        QTest::newRow("released within 250 ms") << 0 << true;
        QTest::newRow("held 300 ms") << 18 << false;
    }
    void flickWindow() {
        QFETCH(int, holdFrames);
        QFETCH(bool, coasts);
        auto* list = makeList(log, {}, 100);
        frames();
        down(160, 300);
        // The hold comes before the drag, not before the lift. Both rows end with the same fast
        // movement, so the time since the press alone decides whether the list coasts.
        frames(1 + holdFrames);
        for (double y = 290; y >= 200; y -= 10) {
            move(160, y);
            // No frame after the last move, so the finger is still moving when it lifts.
            if (y > 200)
                frames();
        }
        up(160, 200);
        const double released = list->getContentPosition();
        frames(10);
        QCOMPARE(list->getContentPosition() < released - 50, coasts);
        // Without a flick the list must not creep at all, hence the exact position and not just a
        // small distance.
        if (!coasts)
            QCOMPARE(list->getContentPosition(), released);
    }

    void velocityIsCapped() {
        auto* list = makeList(log, {}, 100);
        frames();
        // 50 points a frame is about 3 points per ms.
        down(160, 390);
        frames();
        for (double y = 340; y >= 190; y -= 50) {
            move(160, y);
            if (y > 190)
                frames();
        }
        up(160, 190);
        QCOMPARE(velocity(list), -2.0);
        qint64 t = platform::clock().now();
        double p = list->getContentPosition();
        frames();
        const double dt = double(platform::clock().now() - t);
        // Friction is applied before the step: the first frame moves by 2 * 0.972 * dt, 33.048
        // points for 17 ms, and not by the full 34. dt is read from the clock because it counts
        // whole milliseconds and frames may differ in length.
        QVERIFY(std::abs((list->getContentPosition() - p) - (-2.0 * 0.972 * dt)) < 1e-9);
    }

    void frictionThenOneStopped() {
        auto* list = makeList(log, {}, 400);
        // 400 rows are 16000 points, so the content can run from 0 to -15600. Starting at -6000
        // leaves room enough for the coast to die out without touching a limit.
        list->scrollToY({-6000, 0, {}});
        frames();
        dragY(160, 300, 200, 10);
        QVERIFY(velocity(list) < -0.3);
        frames();
        double v = velocity(list);
        for (int i = 0; i < 20; ++i) {
            frames();
            // The factor applies per frame, whatever the frame's length, so the ratio of two
            // neighbouring velocities is the same throughout.
            QVERIFY(std::abs(velocity(list) / v - 0.972) < 1e-12);
            v = velocity(list);
        }
        frames(600);
        QCOMPARE(log.raw.count("stopped"), 1);
        QVERIFY(!log.raw.contains("limit:up") && !log.raw.contains("limit:down"));
        // Multiplying by 0.972 alone would never reach zero, so an exact 0.0 shows that the list
        // cuts off a small remaining velocity.
        QCOMPARE(velocity(list), 0.0);
        const double rest = list->getContentPosition();
        frames(30);
        QCOMPARE(list->getContentPosition(), rest);
    }

    void coastingIntoALimit_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("flick"); // finger travel, 15 points a frame
        QTest::addColumn<QString>("event");
        QTest::addColumn<double>("rest");
        QTest::newRow("towards the start") << -100.0 << 90.0 << "limit:down" << 0.0;
        // 100 rows of 40 are 4000 points in a view of 400, so the last resting position is 400 -
        // 4000 = -3600. The event names the way the content moves: it goes up on its way to the
        // end.
        QTest::newRow("towards the end") << -3500.0 << -90.0 << "limit:up" << -3600.0;
    }
    void coastingIntoALimit() {
        QFETCH(double, start);
        QFETCH(double, flick);
        QFETCH(QString, event);
        QFETCH(double, rest);
        auto* list = makeList(log, {}, 100);
        list->scrollToY({start, 0, {}});
        frames();
        // Six moves with five frames between them and one after the press take about 100 ms, well
        // inside the flick window.
        dragY(160, 200, 200 + flick, 15);
        frames(60);
        QCOMPARE(log.raw.count(event), 1);
        QCOMPARE(list->getContentPosition(), rest);
        // The spring-back ends the motion with one "stopped", after the limit.
        QCOMPARE(log.raw.count("stopped"), 1);
        QVERIFY(log.raw.indexOf(event) < log.raw.indexOf("stopped"));
    }

    void rubberBandHalvesThenSpringsBack() {
        auto* list = makeList(log, {}, 100);
        frames();
        down(160, 100);
        frames();
        double y = 100;
        // The list does not follow the first points of a drag, so the loop pulls until the content
        // has passed 0 and measures from there.
        while (list->getContentPosition() <= 0) {
            y += 5;
            move(160, y);
            frames();
        }
        const double beyond = list->getContentPosition();
        for (int i = 0; i < 20; ++i) {
            y += 5;
            move(160, y);
            frames();
        }
        // Past the limit the content follows at half speed: 20 moves of 5 are 100 points of finger
        // travel and 50 of content.
        QCOMPARE(list->getContentPosition(), beyond + 50);
        holdAndLift(160, y);
        // About 200 ms after the lift the content is still on its way back and "stopped" has not
        // been sent; 16 frames later it rests at 0.
        frames(12);
        QVERIFY(list->getContentPosition() > 0 && list->getContentPosition() < beyond + 50);
        QCOMPARE(log.raw.count("stopped"), 0);
        frames(16);
        QCOMPARE(list->getContentPosition(), 0.0);
        QCOMPARE(log.raw.count("stopped"), 1);
    }

    void restingPlaces_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("travel"); // finger travel, negative upwards
        QTest::addColumn<double>("rest");
        // Three rows fill less than the 400-point view; with a bottom margin of 40 the
        // content may rest anywhere between 0 and -40.
        QTest::newRow("short list, inside the margin") << 3 << -45.0 << -30.0;
        // The first 15 points of travel are used up before the list follows, so 45 leaves 30 in
        // the row above. Here 75 would lead to -60, past the margin, and the list springs back to
        // -40.
        QTest::newRow("short list, past the margin") << 3 << -75.0 << -40.0;
        QTest::newRow("short list, pulled down") << 3 << 45.0 << 0.0;
        // Without rows the bottom margin gives no room to rest in, and the list returns to 0 from
        // either side.
        QTest::newRow("no rows, pushed up") << 0 << -60.0 << 0.0;
        QTest::newRow("no rows, pulled down") << 0 << 60.0 << 0.0;
    }
    void restingPlaces() {
        QFETCH(int, rows);
        QFETCH(double, travel);
        QFETCH(double, rest);
        auto* list = makeList(log, {.bottomPadding = 40}, rows);
        frames();
        // Keeps the finger down at the end, so that holdAndLift() can let the flick window pass.
        // What is left then is the drag and the limits, with no coasting.
        dragY(160, 200, 200 + travel, 5, false);
        holdAndLift(160, 200 + travel);
        frames(40);
        QCOMPARE(list->getContentPosition(), rest);
    }

    void sidewaysDragFollowsButNeverCoasts() {
        auto* list = makeList(log, {}, 100);
        frames();
        down(100, 300);
        frames();
        for (int i = 1; i <= 10; ++i) {
            move(100 + 10 * i, 300 - 3 * i);
            frames();
        }
        // The last move goes 10 points straight up, and the lift comes about 183 ms after the
        // press. Speed and timing would do for a flick; only the sideways start of the drag rules
        // it out.
        move(200, 260);
        up(200, 260);
        const double released = list->getContentPosition();
        QVERIFY(released < 0); // followed the finger vertically
        frames(20);
        QCOMPARE(list->getContentPosition(), released);
        QVERIFY(!list->_view->scroll.vertical);
    }

    void barLength_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("length"); // -1: no bar
        // The length is 100 * H / C with H = 400: 800 points of rows give 50 and 1600 give 25.
        // 4000 would give 10 and are raised to the minimum of 24.
        QTest::newRow("C = 2H") << 20 << 50.0;
        QTest::newRow("C = 4H") << 40 << 25.0;
        QTest::newRow("C = 10H, at least 24") << 100 << 24.0;
        QTest::newRow("rows just fill the view") << 10 << -1.0;
    }
    void barLength() {
        QFETCH(int, rows);
        QFETCH(double, length);
        auto* list = makeList(log, {}, rows);
        // Inserting rows does not create the bar; the next frame does, once the content is taller
        // than the view.
        QVERIFY(!list->_view->scroll.scrollBar);
        frames();
        auto* bar = list->_view->scroll.scrollBar.data();
        if (length < 0) {
            QVERIFY(!bar);
            return;
        }
        QVERIFY(bar);
        QCOMPARE(bar->length(), length);
        // The bar starts out invisible. barDrag() checks that scrolling makes it show.
        QCOMPARE(bar->alpha(), 0.0);
        QCOMPARE(bar->x(), 315.0);
    }

    void barDrag_data() {
        QTest::addColumn<double>("topPadding");
        QTest::addColumn<double>("bottomPadding");
        QTest::addColumn<double>("dy");
        QTest::addColumn<double>("during"); // NaN: 40 above where it started
        QTest::addColumn<double>("after");
        // NaN marks the rows whose result depends on the starting position. It never equals
        // itself, so the test has to ask with std::isnan.
        const double down40 = qQNaN();
        QTest::newRow("down 10 points") << 0.0 << 0.0 << 10.0 << down40 << down40;
        QTest::newRow("past the bottom") << 0.0 << 0.0 << 1000.0 << -1200.0 << -1200.0;
        // While the bar is held, the margins do not count and the content goes to -1200, which is
        // 400 - 1600. After the release the end margin of -100 applies, and the list springs back
        // to -1100.
        QTest::newRow("past the bottom, end margin -100") << 0.0 << -100.0 << 1000.0 << -1200.0 << -1100.0;
        // The bar's length is not the visible share of its track, so its last point leaves
        // the content about 290 points past the end.
        const double toTrackEnd = 375 - 45.0 / 1200 * 375;
        // The bar is at 14.0625 and so travels 360.9375 points, which takes the content to -45 -
        // 1443.75 = -1488.75. Only a drag beyond the track, as in the rows above, sets it to -1200
        // at once.
        QTest::newRow("to the track's end") << 0.0 << 0.0 << toTrackEnd << -45 - 4 * toTrackEnd << -1200.0;
        QTest::newRow("above the top") << 0.0 << 0.0 << -1000.0 << 0.0 << 0.0;
        QTest::newRow("above the top, start limit -40") << -40.0 << 0.0 << -1000.0 << 0.0 << -40.0;
    }
    void barDrag() {
        QFETCH(double, topPadding);
        QFETCH(double, bottomPadding);
        QFETCH(double, dy);
        QFETCH(double, during);
        QFETCH(double, after);
        auto* list = makeList(log, {}, 40); // C = 1600 = 4H
        frames();
        dragY(160, 300, 240, 5, false);
        holdAndLift(160, 240);
        frames();
        const double p0 = list->getContentPosition();
        // 60 points of finger travel less the 15 used up before the list follows.
        QCOMPARE(p0, -45.0);
        auto* bar = list->_view->scroll.scrollBar.data();
        QVERIFY(bar && bar->alpha() > 0);
        // The track is 375 points long and stands for the 1200 points of scroll range, so -45 puts
        // the bar at 14.0625.
        QCOMPARE(bar->position(), 45.0 / 1200 * 375);
        // Set only now, so that the margins cannot change the starting position of -45.
        list->_view->_topPadding = topPadding;
        list->_view->_bottomPadding = bottomPadding;
        log.clear();

        // 5 points below the bar's top end, well inside its length of 25.
        const double grabY = bar->position() + 5;
        down(315, grabY);
        move(315, grabY + dy);
        // One point of the bar moves the content by C / H = 4 points, so 10 points down lead from
        // -45 to -85.
        const double expected = std::isnan(during) ? p0 - 4 * dy : during;
        // No frame has run since the touch: the content follows the bar at once.
        QCOMPARE(list->getContentPosition(), expected);
        QCOMPARE(velocity(list), 0.0);
        // The bar swallows its touches and sends nothing: no touch, row, stop or limit event.
        QCOMPARE(log.all, QStringList());
        up(315, grabY + dy);
        QCOMPARE(log.all, QStringList());
        frames(30);
        QCOMPARE(list->getContentPosition(), std::isnan(after) ? p0 - 4 * dy : after);
        // Only a spring-back after the release may report, and only as a limit would.
        for (const QString& e : std::as_const(log.all))
            QVERIFY2(e.startsWith("limit:") || e == "stopped", qPrintable(log.all.join(", ")));
    }
};

QTEST_MAIN(TestMomentum)
#include "test_momentum.moc"
