// The platform layer itself: touches, focus, taps, the clock, transitions, scenes and
// the letterbox.
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Device.h"
#include "platform/Display.h"
#include "platform/Http.h"
#include "platform/Native.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Transition.h"
#include "platform/Worker.h"
#include "platform/Platform_fake.h"
#include "support/TestSupport.h"

#include <QGraphicsScene>
#include <QThread>
#include <atomic>
#include <optional>
#include <QtTest>

using namespace platform;
using testsupport::advance;

namespace {

// A scene that records its phases into a shared log.
class PhaseScene : public Scene {
public:
    // The log pointer is borrowed and shared: two scenes write into the same list, so the order of
    // their phases relative to each other is recorded too. The list must outlive every scene that
    // holds it, because destroy() writes to it as well.
    PhaseScene(QString n, QStringList* log) : n_(std::move(n)), log_(log) {}
    void create(const SceneParams&) override { *log_ << n_ + ":create"; }
    // The "(back)" mark comes from the parameters handed over by gotoScene, so the log also shows
    // that they reached the scene being shown.
    void willShow(const SceneParams& p) override {
        *log_ << n_ + ":willShow" + (isFromBack(p) ? "(back)" : "");
    }
    void didShow(const SceneParams&) override { *log_ << n_ + ":didShow"; }
    void willHide() override { *log_ << n_ + ":willHide"; }
    void didHide() override { *log_ << n_ + ":didHide"; }
    void destroy() override { *log_ << n_ + ":destroy"; }

private:
    QString n_;
    QStringList* log_;
};

} // namespace

// The test callbacks mostly capture locals of their test function by reference. They must
// therefore not run once that function has returned, which matters when adding a clock, touch or
// scene callback here.
class TestPlatform : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

private slots:
    // QtTest calls this before each test function and before each data row, so every case gets a
    // freshly started platform. The new platform is started before the assignment releases the old
    // scratch.
    void init() { scratch = testsupport::startPlatform(); }

    // A job's value reaches the UI thread once; a cancelled or dropped handle delivers
    // nothing, and the job sees the stop.
    void workerDeliversOnTheUiThreadUnlessCancelled() {
        const auto uiThread = QThread::currentThread();
        QThread* ranOn = nullptr;
        std::optional<int> got;
        // The handle has to be kept in a variable: a dropped handle cancels delivery, and the wait
        // below would then time out.
        Handle h = runInBackground<int>(
            "test",
            [&](const StopToken&) {
                ranOn = QThread::currentThread();
                return 42;
            },
            [&](int v) {
                QCOMPARE(QThread::currentThread(), uiThread);
                got = v;
            });
        // QTRY_VERIFY keeps the event loop turning until the condition holds or its time runs out.
        // A plain QVERIFY would fail here, since the result arrives through that loop. ranOn is
        // read only after this wait.
        QTRY_VERIFY(got.has_value());
        QCOMPARE(*got, 42);
        QVERIFY(ranOn != uiThread);
        QVERIFY(!h.isActive());

        // Both flags are written on the job's thread and polled from the UI thread, so they are
        // atomic. late is a plain bool because it belongs to the result callback, which runs on
        // the UI thread.
        std::atomic<bool> sawStop = false;
        std::atomic<bool> started = false;
        bool late = false;
        {
            // The end of this inner scope is the act being tested: it destroys the handle while
            // the job is still looping. The flags live outside the scope because the job goes on
            // using them after that.
            Handle dropped = runInBackground<int>(
                "test",
                [&](const StopToken& stop) {
                    started = true;
                    // The loop has no other way out, so the job finishes only if dropping the
                    // handle really requests the stop.
                    while (!stop.stopRequested())
                        QThread::yieldCurrentThread();
                    sawStop = true;
                    // A value is returned even after the stop, so there is something to deliver
                    // and the check on late proves that it was discarded.
                    return 1;
                },
                [&](int) { late = true; });
            // Waits until the job is really running. Dropping the handle earlier might hit a job
            // that has not begun, and then sawStop might not be set at all.
            QTRY_VERIFY(started.load());
        }
        QTRY_VERIFY(sawStop.load());
        // Gives a delivery that was wrongly queued the chance to run before late is checked.
        QCoreApplication::processEvents();
        QVERIFY(!late);
    }

    void fakeWorkerRunsJobsWhenTheTestSays() {
        // The platform from init() is let go first, because the choice of a fake worker is made
        // through the start options.
        scratch.reset();
        testsupport::PlatformOptions o;
        o.services.fakeWorker = true;
        scratch = testsupport::startPlatform(o);
        auto& fake = testing::fakeWorker();
        QStringList log;
        // Both handles stay in scope to the end, so the explicit cancel of b is the only
        // cancellation in this test.
        Handle a = runInBackground<QString>(
            "a", [&](const StopToken&) { log << "job a"; return QString("A"); },
            [&](QString v) { log << "got " + v; });
        Handle b = runInBackground<QString>(
            "b", [&](const StopToken&) { log << "job b"; return QString("B"); },
            [&](QString v) { log << "got " + v; });
        QCOMPARE(fake.pending(), 2);
        // Starting a job merely queues it with the fake: two are pending and neither body has run.
        QVERIFY(log.isEmpty());
        // Cancelling takes the job out of the queue at once, so pending drops from 2 to 1 and "job
        // b" is not logged at all.
        b.cancel();
        QCOMPARE(fake.pending(), 1);
        // runAll returns the number of jobs run and also delivers their results before it returns,
        // so no event loop has to turn before the log is compared.
        QCOMPARE(fake.runAll(), 1);
        QCOMPARE(log, QStringList({"job a", "got A"}));
        QVERIFY(!a.isActive());
    }

    // Rectangles are placed by their centre: 100 x 100 at (50, 50) covers 0 to 100 on both axes.
    // The touches at (60, 60) therefore hit both rectangles, and the one added last is on top.
    void touchGoesTopmostFirstAndFallsThrough() {
        Group* g = new Group(&stage().overlay());
        auto* below = new Rect(g, 100, 100);
        below->setPosition(50, 50);
        auto* above = new Rect(g, 100, 100);
        above->setPosition(50, 50);
        QStringList log;
        // Captured by reference, so changing it later alters the answer of the listener already
        // installed on the upper rectangle.
        bool aboveTakes = false;
        below->addTouchListener([&](const TouchEvent& e) {
            log << "below" + QString::number(e.phase);
            return true;
        });
        above->addTouchListener([&](const TouchEvent&) {
            log << "above";
            return aboveTakes;
        });
        g->addTouchListener([&](const TouchEvent&) {
            log << "group";
            return true;
        });
        // above answers false, so the touch falls through to below, which takes it; the group is
        // therefore not asked. Began has the value 0, hence "below0". Every press in this test
        // uses a new id, which keeps it apart from the earlier touches that were not ended.
        stage().touch(TouchEvent::Began, 0, 60, 60);
        QCOMPARE(log, QStringList({"above", "below0"}));

        log.clear();
        aboveTakes = true;
        stage().touch(TouchEvent::Began, 1, 60, 60);
        QCOMPARE(log, QStringList({"above"}));

        // A hidden object is skipped unless it is hit-testable.
        log.clear();
        // aboveTakes is still true, so if the hidden rectangle were asked it would take the touch
        // and the log would read "above".
        above->setVisible(false);
        stage().touch(TouchEvent::Began, 2, 60, 60);
        QCOMPARE(log, QStringList({"below0"}));
        log.clear();
        above->setHitTestable(true);
        stage().touch(TouchEvent::Began, 3, 60, 60);
        QCOMPARE(log, QStringList({"above"}));

        // Outside both rectangles the group, which only gets its children's touches, stays silent.
        log.clear();
        // (200, 200) lies beyond the 0 to 100 area of both children.
        stage().touch(TouchEvent::Began, 4, 200, 200);
        QVERIFY(log.isEmpty());
    }

    void focusKeepsTheTouchAndUntakenTouchesReachTheRuntime() {
        auto* a = new Rect(&stage().overlay(), 50, 50);
        a->setPosition(25, 25);
        QList<TouchEvent> got;
        a->addTouchListener([&](const TouchEvent& e) {
            got << e;
            // Focus is claimed on the press alone. From then on the events of this id go to the
            // target wherever the finger is.
            if (e.phase == TouchEvent::Began)
                stage().setFocus(e.target, e.id);
            return true;
        });
        QList<TouchEvent> untaken;
        // This listener is the last stop: it hears a touch only if no object on the stage took it.
        stage().addRuntimeTouchListener([&](const TouchEvent& e) {
            untaken << e;
            return true;
        });
        stage().touch(TouchEvent::Began, 7, 20, 20);
        stage().touch(TouchEvent::Moved, 7, 300, 300); // far outside, still focused
        stage().touch(TouchEvent::Ended, 7, 300, 310);
        QCOMPARE(got.size(), 3);
        // The last event still carries the press position (20, 20) as its start, although the
        // finger has moved to (300, 310).
        QCOMPARE(got[2].phase, TouchEvent::Ended);
        QCOMPARE(got[2].xStart, 20.0);
        QCOMPARE(got[2].yStart, 20.0);
        QVERIFY(untaken.isEmpty());
        // The listener does not clear the focus itself; the end of the touch does.
        QVERIFY(!stage().focus(7));

        // The rectangle covers 0 to 50, so this press misses it. Its focus was held for id 7 and
        // does not affect id 8.
        stage().touch(TouchEvent::Began, 8, 200, 200);
        QCOMPARE(untaken.size(), 1);
        QCOMPARE(untaken[0].x, 200.0);
    }

    void focusedObjectDestroyedMidTouchDropsTheFocus() {
        auto* a = new Rect(&stage().overlay(), 50, 50);
        a->setPosition(25, 25);
        a->addTouchListener([](const TouchEvent& e) {
            stage().setFocus(e.target, e.id);
            return true;
        });
        stage().touch(TouchEvent::Began, 0, 20, 20);
        QVERIFY(stage().focus(0) == a);
        // The object goes away in mid-touch while the stage still has it as the focus of id 0. The
        // stage must forget it, or the Ended below would go to an object that is gone. The pointer
        // a is not used again after this.
        a->removeSelf();
        QVERIFY(!stage().focus(0));
        stage().touch(TouchEvent::Ended, 0, 20, 20); // no crash
    }

    void tapFollowsAShortTouchOnly() {
        auto* a = new Rect(&stage().overlay(), 100, 100);
        a->setPosition(50, 50);
        int taps = 0;
        a->addTapListener([&](const TapEvent&) {
            ++taps;
            return true;
        });
        testsupport::tap(40, 40);
        QCOMPARE(taps, 1);
        // The drag starts and ends inside the rectangle's 0 to 100 area, so it is not leaving the
        // object that rules out the tap.
        testsupport::drag(40, 40, 40, 70, 5, 80);
        QCOMPARE(taps, 1);
    }

    // box covers 0 to 100 on the stage, while its child is three times as large and sticks out.
    // (140, 140) lies on the child but outside box, so it must not count; (60, 60) lies inside
    // both.
    void clippingContainerHidesTouchesOutsideIt() {
        auto* box = new Container(&stage().overlay(), 100, 100);
        box->setPosition(50, 50);
        auto* inner = new Rect(box, 300, 300);
        int hits = 0;
        inner->addTouchListener([&](const TouchEvent&) {
            ++hits;
            return true;
        });
        stage().touch(TouchEvent::Began, 0, 60, 60);
        stage().touch(TouchEvent::Began, 1, 140, 140);
        QCOMPARE(hits, 1);
    }

    void timersAndFramesFollowTheManualClock() {
        QStringList log;
        platform::clock().after(10, [&] { log << "once"; });
        // The returned ids are the only way to cancel a timer later; the first timer fires once
        // and needs none.
        auto rep = platform::clock().every(100, [&] { log << "tick"; });
        auto cancelled = platform::clock().after(50, [&] { log << "never"; });
        platform::clock().cancel(cancelled);
        int frames = 0;
        platform::clock().onFrame([&] { ++frames; });
        // One millisecond short of the first timer, so nothing may have fired yet.
        advance(9);
        QVERIFY(log.isEmpty());
        advance(300);
        // After 9 + 300 = 309 ms the one-shot has fired at 10 and the repeating timer at 100, 200
        // and 300. The timer due at 50 was cancelled and leaves no trace.
        QCOMPARE(log, QStringList({"once", "tick", "tick", "tick"}));
        QCOMPARE(frames, 18); // 309 ms at 60 Hz
        platform::clock().cancel(rep);
        // The clock runs from 309 to 509, past 400 and 500, where two more ticks would have come
        // without the cancel.
        advance(200);
        QCOMPARE(log.size(), 4);
    }

    // A period the loop could not keep (shorter than a frame here) fires once per wake-up
    // instead of catching up on every missed period in a burst.
    void repeatingTimerDropsMissedPeriods_data() {
        // The test runs for 1000 ms, which is 60 frames. A period of 5 ms has 200 due times and 16
        // ms has 62, but both are held to one firing per frame, hence 60. A period of 100 ms is
        // longer than a frame and keeps its full 10.
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<int>("fired");
        QTest::newRow("far shorter than a frame") << 5 << 60;
        QTest::newRow("just shorter than a frame") << 16 << 60;
        QTest::newRow("longer than a frame") << 100 << 10;
    }
    void repeatingTimerDropsMissedPeriods() {
        QFETCH(int, periodMs);
        QFETCH(int, fired);
        int count = 0;
        int mostInOneFrame = 0, inThisFrame = 0;
        // The frame callback sets inThisFrame back to zero, so it counts the firings since the
        // last frame. Two firings in one wake-up would raise mostInOneFrame to 2, even if the
        // total happened to be right.
        platform::clock().every(periodMs, [&] { mostInOneFrame = std::max(mostInOneFrame, ++inThisFrame); });
        platform::clock().onFrame([&] {
            count += inThisFrame;
            inThisFrame = 0;
        });
        advance(1000);
        QCOMPARE(count, fired);
        QCOMPARE(mostInOneFrame, 1);
    }

    void transitionsEaseAndComplete() {
        auto* r = new Rect(&stage().overlay(), 10, 10);
        r->setPosition(0, 0);
        bool done = false;
        // Fields that are not set leave the object's property alone: this transition changes x and
        // alpha but not y.
        TweenParams p;
        p.x = 100;
        p.alpha = 0;
        p.time = 400;
        p.easing = Easing::OutExpo;
        p.onComplete = [&] { done = true; };
        transition::to(r, p);
        advance(200);
        // Out-expo at half time is 1 - 2^-5, about 0.97, so x is near 97. A linear transition
        // would be at 50 and fail the lower bound.
        QVERIFY(r->x() > 90 && r->x() < 100); // out-expo is nearly there halfway
        QVERIFY(!done);
        // Brings the total to 450 ms, past the 400 ms duration, so the last step must land exactly
        // on the target values and call onComplete.
        advance(250);
        QCOMPARE(r->x(), 100.0);
        QCOMPARE(r->alpha(), 0.0);
        QVERIFY(done);

        // Time 0 applies at once; a cancelled transition never completes.
        TweenParams now;
        now.y = 33;
        now.time = 0;
        // The new y is checked without moving the clock, so it must be set inside this call.
        transition::to(r, now);
        QCOMPARE(r->y(), 33.0);
        bool late = false;
        TweenParams slow;
        slow.x = 0;
        slow.time = 300;
        slow.onComplete = [&] { late = true; };
        transition::to(r, slow);
        advance(100);
        // The transition from 100 to 0 is stopped 100 ms into its 300. The following 400 ms would
        // have been enough to finish it, so x staying above 0 shows that the object rests where
        // the cancel found it.
        transition::cancelAll(r);
        advance(400);
        QVERIFY(!late);
        QVERIFY(r->x() > 0);
    }

    void transitionOnRemovedObjectIsDropped() {
        auto* r = new Rect(&stage().overlay(), 10, 10);
        bool done = false;
        TweenParams p;
        p.x = 100;
        p.time = 300;
        p.onComplete = [&] { done = true; };
        transition::to(r, p);
        advance(100);
        // The object is removed 100 ms into a 300 ms transition. Its entry must be dropped with
        // it: no completion is reported, and no active transition is left to write to a removed
        // object.
        r->removeSelf();
        advance(400);
        QVERIFY(!done);
        QCOMPARE(transition::activeCount(), 0);
    }

    void scenePhasesRunInOrder() {
        QStringList log;
        // Registering stores a factory. The scene itself is made on its first visit: B:create
        // appears in the log only after the move to B.
        composer().registerScene("A", [&] { return std::make_unique<PhaseScene>("A", &log); });
        composer().registerScene("B", [&] { return std::make_unique<PhaseScene>("B", &log); });
        composer().gotoScene("A");
        // Without an effect all three phases have run by the time gotoScene returns.
        QCOMPARE(log, QStringList({"A:create", "A:willShow", "A:didShow"}));
        log.clear();
        composer().gotoScene("B", SceneEffect::FromRight, 300);
        // With an effect the "will" phases run inside the call and the "did" phases wait for the
        // end of the animation. Until then both scenes exist and take part.
        QCOMPARE(log, QStringList({"A:willHide", "B:create", "B:willShow"}));
        advance(150);
        QVERIFY(composer().scene("B")->view()->x() > 0);
        // 150 + 200 = 350 ms, past the 300 ms effect. The old scene is then hidden but not
        // destroyed, so its view can still be asked for.
        advance(200);
        QCOMPARE(log, QStringList({"A:willHide", "B:create", "B:willShow", "A:didHide", "B:didShow"}));
        QVERIFY(!composer().scene("A")->view()->isVisible());
        QCOMPARE(composer().scene("B")->view()->x(), 0.0);
        log.clear();
        composer().gotoScene("A", SceneEffect::FromLeft, 300, backParams());
        advance(400);
        // A was kept since its first visit, so there is no second A:create. Code that must run on
        // every visit belongs in willShow or didShow.
        QCOMPARE(log, QStringList({"B:willHide", "A:willShow(back)", "B:didHide", "A:didShow"}));
        // From the bottom: the new scene rises over the old one, which stays in place.
        composer().gotoScene("B", SceneEffect::FromBottom, 300);
        advance(150);
        // Half way through, B is still below its resting place, and A has not been pushed away.
        QVERIFY(composer().scene("B")->view()->y() > 0);
        QCOMPARE(composer().scene("A")->view()->y(), 0.0);
        advance(200);
        QCOMPARE(composer().scene("B")->view()->y(), 0.0);
        log.clear();
        composer().removeScene("B");
        // B is the current scene here, yet removing it logs destroy alone, with no willHide or
        // didHide before it. Clean-up that must happen on removal cannot rely on the hide phases.
        QCOMPARE(log, QStringList({"B:destroy"}));
        QVERIFY(!composer().scene("B"));
        composer().removeAll(); // the scenes log into this test's list
    }

    void sceneViewRestsAtItsTop() {
        struct LowScene : Scene {
            // The top is set in create(), which runs on the first visit only. It has to survive
            // all five rounds of the loop below.
            void create(const SceneParams&) override { setViewTop(37.5); }
        };
        composer().registerScene("Low", [] { return std::make_unique<LowScene>(); });
        composer().registerScene("Plain", [] { return std::make_unique<Scene>(); });
        const std::pair<SceneEffect, int> moves[] = {{SceneEffect::None, 0},
                                                     {SceneEffect::FromRight, 300},
                                                     {SceneEffect::FromLeft, 300},
                                                     {SceneEffect::FromBottom, 300},
                                                     {SceneEffect::Fade, 300}};
        // Every effect is used for entering and for leaving, since both move or fade the view. The
        // 400 ms wait outlasts the longest effect, so the positions checked are the resting ones.
        for (const auto& [effect, ms] : moves) {
            composer().gotoScene("Low", effect, ms);
            advance(400);
            QCOMPARE(composer().scene("Low")->view()->y(), 37.5);
            QCOMPARE(composer().scene("Low")->view()->x(), 0.0);
            composer().gotoScene("Plain", effect, ms);
            advance(400);
            // Low's offset must belong to Low alone; a scene that sets no top rests at 0.
            QCOMPARE(composer().scene("Plain")->view()->y(), 0.0);
            QCOMPARE(composer().scene("Low")->view()->y(), 37.5); // hidden, still at its top
        }
        composer().removeAll();
    }

    void databaseBindsValuesAndOutlivesItsStatements() {
        QTemporaryDir dir;
        const QString path = dir.path() + "/t.sql";
        // Held by pointer so that it can be destroyed in the middle of the test while its
        // statement lives on. The temporary directory is declared before it and so is removed
        // last.
        auto db = std::make_unique<platform::Database>();
        QVERIFY(db->open(path));
        QVERIFY(db->exec("CREATE TABLE T (A TEXT, B INTEGER)"));
        QVERIFY(!db->hasTable("U"));
        auto insert = db->prepare("INSERT INTO T VALUES (?, ?)");
        QVERIFY(insert);
        // The text holds a quote and a whole SQL command. It is bound as a value, so it must be
        // stored letter for letter and the table must still be there.
        QVERIFY(insert->run({"it's; DROP TABLE T; --", 1}));
        // The statement keeps its connection after the database object is gone.
        db.reset();
        QVERIFY(insert->run({"second", 2}));
        // Lets go of the statement, and with it the connection it kept, before the file is opened
        // again.
        insert.reset();

        platform::Database again;
        QVERIFY(again.open(path));
        QVERIFY(again.hasTable("T"));
        // The bound 1 matches both rows, 1 and 2. ORDER BY fixes their order, which the exact
        // comparison below needs.
        const auto rows = again.query("SELECT A, B FROM T WHERE B >= ? ORDER BY B", {1});
        QVERIFY(rows);
        QCOMPARE(*rows, (platform::Database::Rows{{"it's; DROP TABLE T; --", 1}, {"second", 2}}));
        QString error;
        // A failed query gives an empty result rather than an empty list of rows, and fills in the
        // error text if the caller passes a place for it.
        QVERIFY(!again.query("SELECT nothing FROM nowhere", {}, &error));
        QVERIFY(!error.isEmpty());
        again.close();
        QVERIFY(!again.isOpen());
        // After close() a query fails in the same way, without needing an error argument.
        QVERIFY(!again.query("SELECT 1"));
    }

    void sharedVariablesKeepTheirTypes() {
        constexpr platform::Key<QString> location{"curLocation"};
        constexpr platform::Key<int> index{"curSpeciesIndex"};
        // Same name as index but another type. Both keys address one stored value, and that makes
        // the mismatch below possible.
        constexpr platform::Key<QString> indexAsText{"curSpeciesIndex"};
        constexpr platform::Key<bool> nothing{"nothing"};
        vars().set(location, "noloc");
        vars().set(index, 3);
        QCOMPARE(vars().get(location), QString("noloc"));
        QCOMPARE(vars().get(index), 3);
        // Absent: a default-constructed value, or the caller's default.
        QVERIFY(!vars().has(nothing));
        QCOMPARE(vars().get(nothing), false);
        // The default false and the passed true differ on purpose, so the two ways of reading an
        // absent key can be told apart.
        QCOMPARE(vars().get(nothing, true), true);
        // Read as another type: a programming error, never a silent default.
        QVERIFY_THROWS_EXCEPTION(platform::WrongKeyType, vars().get(indexAsText, "absent"));
        // After the removal the old value 3 must be gone, so the caller's 7 comes back.
        vars().remove(index);
        QCOMPARE(vars().get(index, 7), 7);
    }

    void wrongKeyTypeReachesTheErrorReport() {
        constexpr platform::Key<int> index{"curSpeciesIndex"};
        constexpr platform::Key<QString> indexAsText{"curSpeciesIndex"};
        vars().set(index, 3);
        QString reported;
        platform::Runtime::setUnhandledErrorListener(
            [&](const QString& message, const QString&) { reported = message; });
        // The value is not used; the call is made for the exception it throws. guarded() catches
        // it and hands its message to the listener, so the test itself goes on.
        platform::Runtime::guarded("test", [&] { vars().get(indexAsText); });
        // The listener writes to a local of this function, so it is taken away before that local
        // goes out of scope.
        platform::Runtime::setUnhandledErrorListener({});
        // The message must name the key, or a report would not show which variable was read with
        // the wrong type.
        QVERIFY2(reported.contains("curSpeciesIndex"), qPrintable(reported));
    }

    void contentArea_data() {
        QTest::addColumn<int>("pw");
        QTest::addColumn<int>("ph");
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        // The scale is the smaller of width / 320 and height / 480, so the content is at least 320
        // x 480 points. For 1125 x 2436 that is 3.516, giving 320 x 692.9, rounded to 693. For 768
        // x 1024 the height decides: 2.133, giving 360 x 480.
        QTest::newRow("iphone-x") << 1125 << 2436 << 320.0 << 693.0;
        QTest::newRow("ipad") << 768 << 1024 << 360.0 << 480.0;
        QTest::newRow("iphone-4") << 640 << 960 << 320.0 << 480.0;
        QTest::newRow("android") << 1080 << 1920 << 320.0 << 569.0;
    }
    void contentArea() {
        QFETCH(int, pw);
        QFETCH(int, ph);
        QFETCH(double, w);
        QFETCH(double, h);
        ContentArea a = ContentArea::forScreen(pw, ph);
        QCOMPARE(a.width, w);
        QCOMPARE(a.height, h);
    }

    void iosProfileHasASafeArea() {
        ContentArea a = ContentArea::forProfile(DeviceProfile::ios());
        QVERIFY(a.safeY > 30 && a.safeY < 45);
        // The top inset is under 45 and the height lost is over 60, so there must be an inset at
        // the bottom too. The sides lose nothing.
        QVERIFY(a.safeHeight < a.height - 60);
        QCOMPARE(a.safeWidth, a.width);
    }

    void letterboxMapsContentIntoTheWindow() {
        QGraphicsScene scene;
        StageView view(&scene);
        view.resize(720, 640); // wider than the 320 x 569 content: bars left and right
        view.show();
        QCoreApplication::processEvents();
        // Attached after the first layout, so it counts only the changes caused by the second
        // resize.
        QSignalSpy spy(&view, &StageView::letterboxChanged);
        // At 720 x 1280 the scale is the smaller of 720 / 320 = 2.25 and 1280 / 569 = 2.2496, so
        // the content fills almost the whole window. The tolerances below take up the rounding to
        // whole pixels.
        view.resize(720, 640 * 2);
        QCoreApplication::processEvents();
        QVERIFY(spy.count() >= 1);
        const QRect r = view.contentToWidget(QRectF(0, 0, 320, 569));
        QVERIFY(qAbs(r.width() - 720) <= 2);
        QVERIFY(qAbs(r.height() - 1280) <= 3);
        // A round trip through both mappings. Going through whole pixels loses a part of a point,
        // so the result is compared within 1.5 points and not exactly.
        const QPointF p = view.widgetToContent(view.contentToWidget(QRectF(100, 200, 1, 1)).topLeft());
        QVERIFY(qAbs(p.x() - 100) < 1.5 && qAbs(p.y() - 200) < 1.5);
    }

    // Real touch points keep their ids for the whole touch; a Ctrl mouse drag adds a second
    // touch mirrored about the window's centre.
    void windowTouchesReachTheStageWithStableIds() {
        QGraphicsScene scene;
        StageView view(&scene);
        const auto& c = platform::device().content();
        // Twice the content size leaves no bars worth mentioning and makes one window pixel half a
        // point, well within the 1.5 point tolerance used below.
        view.resize(int(c.width * 2), int(c.height * 2));
        view.show();
        QCoreApplication::processEvents();
        struct Seen {
            TouchEvent::Phase phase;
            int id;
            double x, y;
        };
        QList<Seen> seen;
        // The stage has no object that takes these touches, so all of them arrive here.
        stage().addRuntimeTouchListener([&](const TouchEvent& e) {
            seen << Seen{e.phase, e.id, e.x, e.y};
            return true;
        });
        // Turns a content point into a window position by mapping an empty rectangle and taking
        // its corner.
        auto at = [&](double x, double y) { return view.contentToWidget(QRectF(x, y, 0, 0)).topLeft(); };

        // Ours to delete: the test library registers the device but never frees it.
        std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
        QPointingDevice* screen = device.get();
        // Each statement is one touch event: the points are sent when the temporary sequence is
        // destroyed at the semicolon. Splitting a statement would change what the view receives.
        QTest::touchEvent(view.viewport(), screen).press(7, at(100, 100)).press(9, at(200, 300));
        QTest::touchEvent(view.viewport(), screen).move(7, at(90, 100)).move(9, at(210, 300));
        QTest::touchEvent(view.viewport(), screen).release(7, at(90, 100)).stationary(9);
        QTest::touchEvent(view.viewport(), screen).release(9, at(210, 300));
        // Two presses, two moves and two releases make 6. The stationary point in the third event
        // causes no stage event.
        QCOMPARE(seen.size(), 6);
        // The ids 7 and 9 need not be the ones the stage uses. What counts is that the two differ
        // and that each finger keeps its own until it is released.
        const int first = seen[0].id, second = seen[1].id;
        QVERIFY(first != second);
        QCOMPARE(seen[2].id, first);
        QCOMPARE(seen[3].id, second);
        QCOMPARE(seen[4].phase, TouchEvent::Ended);
        QCOMPARE(seen[4].id, first);
        QCOMPARE(seen[5].id, second);
        QVERIFY(qAbs(seen[2].x - 90) < 1.5 && qAbs(seen[3].x - 210) < 1.5);

        seen.clear();
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at(100, 150));
        // mouseMove has no modifier argument, so this move arrives without Ctrl. The second touch
        // must still follow, as it was started by the press.
        QTest::mouseMove(view.viewport(), at(80, 140));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::ControlModifier, at(80, 140));
        // Press, move and release each yield two events, the pointer's first and the mirrored one
        // after it, so the odd entries of seen are the mirrored touch.
        QCOMPARE(seen.size(), 6);
        QVERIFY(seen[0].id != seen[1].id);
        QCOMPARE(seen[1].phase, TouchEvent::Began);
        // With 320 x 569 content a press at (100, 150) is mirrored to (220, 419), and the move to
        // (80, 140) to (240, 429).
        QVERIFY(qAbs(seen[1].x - (c.width - 100)) < 1.5 && qAbs(seen[1].y - (c.height - 150)) < 1.5);
        QVERIFY(qAbs(seen[3].x - (c.width - 80)) < 1.5 && qAbs(seen[3].y - (c.height - 140)) < 1.5);
        QCOMPARE(seen[5].phase, TouchEvent::Ended);

        seen.clear();
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(100, 150));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at(100, 150));
        QCOMPARE(seen.size(), 2); // a plain mouse drag is one touch
    }

    void imageVariantFollowsContentScale() {
        QTemporaryDir dir;
        // Each file has another size, so a mix-up of variants would show in the natural width.
        QImage one(10, 10, QImage::Format_ARGB32), two(20, 20, QImage::Format_ARGB32),
            four(40, 40, QImage::Format_ARGB32);
        one.save(dir.path() + "/pic.png");
        two.save(dir.path() + "/pic@2x.png");
        four.save(dir.path() + "/pic@4x.png");
        double scale = 0;
        // The android profile's 1080 px over 320 points is above 3: the @4x file.
        QString chosen = Image::variantPath(dir.path() + "/pic.png", &scale);
        QVERIFY(chosen.endsWith("pic@4x.png"));
        Image img(nullptr, dir.path() + "/pic.png");
        // The 40 pixel file counts as 4 pixels to a point, so the image is still 10 points wide.
        // Layout does not depend on which variant was loaded.
        QCOMPARE(img.naturalWidth(), 10.0);
        platform::device().configure([] {
            DeviceProfile p = DeviceProfile::android();
            // 640 pixels over 320 points is a scale of exactly 2, so the @2x file is enough and
            // @4x must not be chosen.
            p.pixelWidth = 640;
            p.pixelHeight = 960;
            return p;
        }());
        chosen = Image::variantPath(dir.path() + "/pic.png", &scale);
        QVERIFY(chosen.endsWith("pic@2x.png"));
        QCOMPARE(scale, 2.0);
    }

    void textMeasuresAndResolvesFonts() {
        // No box is given, so width and height come from measuring the text itself.
        Text t(nullptr, "Quillfern", "HelveticaBold", 20);
        QVERIFY(t.width() > 40);
        QVERIFY(t.height() >= 20);
        QCOMPARE(t.resolvedFamily(), QString("Liberation Sans"));
        Text wrapped(nullptr, "a long line of words that must wrap into several lines", "Helvetica", 14, 80,
                     0, TextAlign::Center);
        QCOMPARE(wrapped.width(), 80.0);
        // A box height of 0 lets the text take the height it needs. Its font is smaller than that
        // of t, so being taller than two lines of t means at least three lines.
        QVERIFY(wrapped.height() > 2 * t.height());
    }

    // A box keeps the lines that fit whole; a cut text ends on an ellipsis.
    void textInAShortBoxShowsWholeLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("boxHeight");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        // Long enough to need three lines at the width of 240 used by the test. The rows then vary
        // only the height of the box.
        const QString three = "Dawn chorus of fronds rubbing together in a stiff westerly breeze above the "
                              "Boreal Zone";
        QTest::newRow("room for all") << three << 60.0 << 3 << false;
        QTest::newRow("two of three") << three << 36.0 << 2 << true;
        // Even a box too low for one line shows a line, so a text does not vanish altogether.
        QTest::newRow("less than a line keeps one") << three << 10.0 << 1 << true;
        QTest::newRow("its own line break") << "No range maps\nfor this species." << 36.0 << 2 << false;
    }
    void textInAShortBoxShowsWholeLines() {
        QFETCH(QString, text);
        QFETCH(double, boxHeight);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        Text t(nullptr, text, "Helvetica", 14, 240, boxHeight);
        // The object reports the height of its box, however many lines it shows; linesHeight()
        // gives the height of the lines.
        QCOMPARE(t.height(), boxHeight);
        // The shown text is laid out again without a height limit. Dividing that height by the
        // height of a single line gives the number of lines, and rounding absorbs small
        // differences in spacing.
        const Text wrapped(nullptr, t.shownText(), "Helvetica", 14, 240);
        const Text line(nullptr, "x", "Helvetica", 14);
        QCOMPARE(qRound(wrapped.height() / line.height()), lines);
        QCOMPARE(t.linesHeight(), wrapped.height());
        // A single line is exempt because it is kept even where it does not fit, as with the box
        // of height 10.
        if (lines > 1)
            QVERIFY(t.linesHeight() <= boxHeight);
        QCOMPARE(t.shownText() != text, cut);
        QCOMPARE(t.shownText().endsWith(QChar(0x2026)), cut);
        // Cutting affects what is shown; the text that was set can be read back whole.
        QCOMPARE(t.text(), text);
    }

    void exceptionsReachTheUnhandledErrorListener_data() {
        QTest::addColumn<QString>("source");
        // The value does double duty: it picks the branch in the test and is the name expected in
        // the stack text.
        QTest::newRow("timer") << "timer";
        QTest::newRow("touch") << "touch";
        QTest::newRow("alert") << "alert";
    }
    void exceptionsReachTheUnhandledErrorListener() {
        QFETCH(QString, source);
        QStringList messages;
        QString stackTrace;
        // The messages are collected in a list so that an error reported twice would be noticed.
        Runtime::setUnhandledErrorListener([&](const QString& m, const QString& stack) {
            messages << m;
            stackTrace = stack;
        });
        auto boom = [] { throw std::runtime_error("boom"); };
        if (source == "timer") {
            platform::clock().after(5, boom);
            advance(20);
        } else if (source == "touch") {
            // Left at its default position, the rectangle is centred on (0, 0), so the touch below
            // hits it.
            auto* r = new Rect(&stage().overlay(), 50, 50);
            r->addTouchListener([&](const TouchEvent& e) {
                if (e.phase == TouchEvent::Began)
                    boom();
                return true;
            });
            stage().touch(TouchEvent::Began, 0, 0, 0);
        } else {
            // The dialog's button slot calls this; nothing may escape into the event loop.
            QVERIFY(testing::fakeNative().answerAlert(
                native().showAlert("T", "M", {"OK"}, [&](int) { boom(); }), 0));
        }
        // Exactly one report per exception. Reaching this line also shows that nothing escaped
        // from the clock, the stage or the alert.
        QCOMPARE(messages, QStringList({"boom"}));
        QVERIFY(stackTrace.contains("in " + source));
    }

    void aTouchThatNeverEndedIsCancelledByTheNextOne() {
        auto* holder = new Rect(&stage().overlay(), 50, 50);
        holder->setPosition(25, 25);
        QList<TouchEvent::Phase> held;
        holder->addTouchListener([&](const TouchEvent& e) {
            held << e.phase;
            if (e.phase == TouchEvent::Began)
                stage().setFocus(e.target, e.id);
            return true;
        });
        auto* other = new Rect(&stage().overlay(), 50, 50);
        other->setPosition(200, 200);
        int otherBegan = 0;
        other->addTouchListener([&](const TouchEvent& e) {
            // Adds 1 for a press and 0 for other phases, so further events would not disturb the
            // count.
            otherBegan += e.phase == TouchEvent::Began;
            return true;
        });
        stage().touch(TouchEvent::Began, 0, 20, 20);
        stage().touch(TouchEvent::Moved, 0, 30, 30);
        // The release was lost; the next press of the same id is a new touch.
        stage().touch(TouchEvent::Began, 0, 200, 200);
        using P = TouchEvent::Phase;
        // holder spans 0 to 50 and other 175 to 225, so the second press lands on other. The old
        // holder is told Cancelled and gets no Ended, so a listener must tidy up on both phases.
        QCOMPARE(held, QList<P>({TouchEvent::Began, TouchEvent::Moved, TouchEvent::Cancelled}));
        QCOMPARE(otherBegan, 1);
        // The focus of the lost touch must not pass to the new one; other did not ask for it.
        QVERIFY(!stage().focus(0));
    }

    void settingOverridesLastOneRun() {
        const QString shipped = platform::device().setting("contentServer");
        QVERIFY(!shipped.isEmpty());
        RunOptions o;
        // The existing scratch directories are reused, so scratch must stay alive while this
        // platform runs.
        o.documentsDir = scratch->documents();
        o.temporaryDir = scratch->temporary();
        o.resourceDir = testsupport::sourceDir() + "/resources";
        o.settings = {"contentServer=http://127.0.0.1:9/"};
        testing::start(o);
        QCOMPARE(platform::device().setting("contentServer"), QString("http://127.0.0.1:9/"));
        // This start passes no settings, so the shipped value must be back: the override was not
        // saved anywhere.
        scratch = testsupport::startPlatform();
        QCOMPARE(platform::device().setting("contentServer"), shipped);
    }

    // Each test's platform starts from nothing: no scenes, variables, timers, stage content
    // or alerts of the one before, and none of the old timers fire on the new clock.
    void aNewPlatformKeepsNothingOfTheLastOne() {
        // One piece of state is left behind in each part of the platform, and the checks after the
        // restart look for them one by one.
        bool oldTimerFired = false;
        platform::clock().after(100, [&] { oldTimerFired = true; });
        composer().registerScene("Old", [] { return std::make_unique<Scene>(); });
        composer().gotoScene("Old");
        new Rect(&stage().overlay(), 10, 10);
        native().showAlert("T", "M", {"OK"});
        scratch = testsupport::startPlatform();
        QVERIFY(!composer().isRegistered("Old"));
        QVERIFY(composer().currentName().isEmpty());
        QCOMPARE(stage().overlay().numChildren(), 0);
        QVERIFY(testing::fakeNative().pendingAlerts().isEmpty());
        QVERIFY(!platform::clock().wantsFrames());
        // 200 ms passes the 100 ms at which the old timer was due, so a timer carried over would
        // fire now.
        platform::clock().advance(200);
        QVERIFY(!oldTimerFired);
    }

    // The fake answers on the platform clock: refused addresses on the next tick, silence
    // with a time-out; a cancelled request gets nothing.
    void fakeHttpAnswersOnTheClock() {
        auto& fake = testing::fakeHttp();
        QList<Http::Response> answers;
        auto record = [&](const Http::Response& r) { answers << r; };
        Http::Request slow;
        // This request uses https and is left unanswered, so its 500 ms time-out decides when it
        // ends.
        slow.url = QUrl("https://example.org/slow");
        slow.timeoutMs = 500;
        Handle a = http().request(slow, record);
        Http::Request plain;
        plain.url = QUrl("http://example.org/plain");
        Handle b = http().request(plain, record);
        Handle c = http().request(slow, record);
        // c has the same time-out as a. If cancelling did not work, a third answer would turn up
        // after the 500 ms.
        c.cancel();
        // The fake's list keeps cancelled requests too, so indexes into it do not shift.
        QCOMPARE(fake.requests().size(), 3);
        QVERIFY(answers.isEmpty());
        platform::clock().advance(1);
        QCOMPARE(answers.size(), 1); // plain http to another host is refused
        QVERIFY(answers[0].isError);
        // The clock is now at 501 ms, just past the time-out of a.
        platform::clock().advance(500);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers[1].errorMessage, QString("timed out"));
        QVERIFY(!a.isActive() && !b.isActive());

        Handle d = http().request(slow, record);
        Http::Response ok;
        ok.status = 200;
        ok.body = "hi";
        // respond() calls the callback before it returns, so the answer is there without moving
        // the clock. The index must lead to d, the only /slow request still open.
        QVERIFY(fake.respond(fake.indexOf("/slow"), ok));
        QCOMPARE(answers.last().body, QByteArray("hi"));
        QVERIFY(!fake.respond(0, ok)); // nothing left to answer
    }

    void alertsAreAnsweredAsync() {
        // -1 is no button index, so a callback that did not run can be told from a press of button
        // 0.
        int pressed = -1;
        auto h = native().showAlert("T", "M", {"A", "B"}, [&](int i) { pressed = i; });
        QCOMPARE(testing::fakeNative().pendingAlerts().size(), 1);
        // Buttons are numbered from 0, so 1 is "B". The callback runs inside this call, and the
        // alert leaves the pending list.
        QVERIFY(testing::fakeNative().answerAlert(h, 1));
        QCOMPARE(pressed, 1);
        QVERIFY(testing::fakeNative().pendingAlerts().isEmpty());
    }

    void mailFormEncodesItsParts() {
        const QUrl u = Native::mailtoUrl("help@example.org", "Support: a & b", "line 1\nline 2");
        // FullyEncoded is needed: the default form of toString() decodes some characters for
        // display, and the checks below would not see what is really sent.
        const QString s = u.toString(QUrl::FullyEncoded);
        QVERIFY(s.startsWith("mailto:help@example.org?subject="));
        // A raw & would end the subject and start a new field of the query, so it must be escaped.
        QVERIFY(s.contains("%26"));
        QVERIFY(s.contains("%0A"));
        QVERIFY(!s.contains(' '));
    }

    void optionsParse() {
        QString err;
        RunOptions o = RunOptions::parse({"--device", "ios", "--screen", "768x1024", "--lang", "es-MX",
                                          "--setting", "contentServer=http://127.0.0.1:9/"},
                                         nullptr, &err);
        QVERIFY(err.isEmpty());
        QCOMPARE(o.device, QString("ios"));
        QCOMPARE(o.screenWidth, 768);
        QCOMPARE(o.language, QString("es-MX"));
        QCOMPARE(o.settings, QStringList({"contentServer=http://127.0.0.1:9/"}));
        // The same err is used again; it was empty after the good parse, so any text in it now
        // comes from "wide", which is not a width x height pair.
        RunOptions::parse({"--screen", "wide"}, nullptr, &err);
        QVERIFY(!err.isEmpty());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below; without it the
// meta-object that QtTest uses to find the test functions would be missing at link time.
QTEST_MAIN(TestPlatform)
#include "test_platform.moc"
