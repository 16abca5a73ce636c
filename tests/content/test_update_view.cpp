// The update progress screen: its start look, the 200 ms poll of the progress value with
// the megabyte text, the 1000 ms waiting animation, completion and Cancel.
#include "core/Globals.h"
#include "support/Find.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "core/StandInScene.h"
#include "content/ContentManager.h"
#include "content/ContentScenes.h"
#include "content/UpdateContentView.h"
#include "platform/runtime/Device.h"
#include "platform/display/Display.h"
#include "platform/runtime/Scene.h"
#include "support/TestSupport.h"

#include <QTest>

using platform::composer;
using platform::vars;
using testsupport::advance;

// The loading icons as the screen shows them: the 1-based positions, left to right, of those
// tinted mid grey (every other one must be plain).
QList<int> markedIcons() {
    QList<platform::Image*> icons;
    platform::Group* v = platform::composer().scene(scenes::UpdateContentView)->view();
    for (auto* image : testsupport::childrenOf<platform::Image>(v))
        if (image->path().endsWith("loadingBird.png"))
            icons << image;
    // Positions are taken from x, because the child order need not match what the eye sees;
    // without the sort a "1" could mean any of the five icons.
    std::sort(icons.begin(), icons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    // QVERIFY and QCOMPARE contain a plain return, so they cannot be used in a function that
    // returns a list; qFatal ends the whole run instead.
    if (icons.size() != 5)
        qFatal("expected five loading icons, found %d", int(icons.size()));
    QList<int> marked;
    for (int i = 0; i < 5; ++i) {
        if (!icons[i]->tint())
            continue;
        // An icon without a tint has been skipped as plain, but one tinted in any other colour,
        // even white, ends the run.
        if (*icons[i]->tint() != platform::Color::rgb(0.5, 0.5, 0.5))
            qFatal("icon %d has another tint", i + 1);
        marked << i + 1;
    }
    return marked;
}

// One object serves every test and every data row, so init() starts the platform anew and empties
// the recorded calls each time. The times in the tests count from the gotoScene() in init().
class TestUpdateView : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    QStringList banners, tabBars;

    // Null when the scene does not exist or is of another type. init() checks this once, and a
    // failed init() keeps the test body from running, so the tests use the result unchecked.
    UpdateContentView* view() const {
        return dynamic_cast<UpdateContentView*>(composer().scene("UpdateContentView"));
    }
    // Only stores the value. The screen reads it at its next poll, so a test has to advance the
    // time before it looks for an effect.
    void setProgress(qint64 downloaded, qint64 total) {
        vars().set(keys::updateProgress,
                             QVariantMap{{"downloaded", downloaded}, {"totalDownload", total}});
    }

private slots:
    void init() {
        scratch = testsupport::startPlatform();
        // Nothing listens on the discard port; no answer arrives while the loop does not run.
        platform::device().overrideSetting("contentServer", "http://127.0.0.1:9/");
        Specs::get();
        registerContentScenes();
        registerStandInScene(scenes::SpeciesView);
        registerStandInScene(scenes::SettingsView);
        banners.clear();
        tabBars.clear();
        // Both callbacks have to be in place before gotoScene(), or the "none" sent as the screen
        // is shown would go unrecorded.
        vars().set(keys::changeBanner,
                                                        [this](const QString& k) { banners << k; });
        vars().set(keys::changeTabBar,
                                                        [this](const QString& k) { tabBars << k; });
        setProgress(1, 1000);
        composer().gotoScene(scenes::UpdateContentView);
        QVERIFY(view());
    }

    void showsTheStartLookWithoutBanners() {
        QCOMPARE(banners, QStringList{"none"});
        QCOMPARE(tabBars, QStringList{"none"});
        QCOMPARE(view()->statusText()->text(), QString("Preparing to update"));
        QVERIFY(!view()->fill()->isVisible());
        QCOMPARE(markedIcons(), QList<int>{1});
        QCOMPARE(view()->track()->width(), 0.75 * S().W);
        QCOMPARE(view()->track()->height(), 20.0);
        QCOMPARE(view()->cancelButton()->label(), QString("Cancel"));
        // One second covers five polls and one icon step, none of which may announce the banner
        // again.
        advance(1000);
        QCOMPARE(banners, QStringList{"none"});
    }

    void pollShowsBytesAsMegabytes_data() {
        QTest::addColumn<qint64>("downloaded");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<bool>("fillShown");
        // Expected share of the track's width. It is read only when fillShown is true, so the 0.0
        // in the other rows is never compared.
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        // QtTest checks each value against the type of its column, hence the qint64 casts. 1 of
        // 1000 still counts as not started, while the 2 of 1000 in the next row already shows the
        // bar.
        QTest::newRow("start value") << qint64(1) << qint64(1000) << false << 0.0 << "Preparing to update";
        QTest::newRow("two bytes of a thousand")
            << qint64(2) << qint64(1000) << true << 0.002 << "Updating content (0/0) MB";
        // Megabytes are bytes / 1000000, rounded to two decimals without trailing zeros: 12345678
        // gives 12.345678 and then 12.35, 45000000 gives plain 45.
        QTest::newRow("hundredths") << qint64(12345678) << qint64(45000000) << true << 12345678.0 / 45000000
                                    << "Updating content (12.35/45) MB";
        QTest::newRow("one decimal") << qint64(500000) << qint64(1000000) << true << 0.5
                                     << "Updating content (0.5/1) MB";
        QTest::newRow("leading zero decimal")
            << qint64(70000) << qint64(2000000) << true << 0.035 << "Updating content (0.07/2) MB";
        // 1.005 has no exact double, and 1.005 * 100 comes out just below 100.5, which would round
        // to 1.00. The text must read 1.01 all the same.
        QTest::newRow("a half rounds up")
            << qint64(1005000) << qint64(3000000) << true << 0.335 << "Updating content (1.01/3) MB";
        QTest::newRow("no total") << qint64(0) << qint64(0) << false << 0.0 << "Preparing to update";
        // 3000000 / 2000000 is 1.5, but the bar stops at the full track width while the text keeps
        // the real numbers.
        QTest::newRow("more than expected stays in the track")
            << qint64(3000000) << qint64(2000000) << true << 1.0 << "Updating content (3/2) MB";
    }
    void pollShowsBytesAsMegabytes() {
        QFETCH(qint64, downloaded);
        QFETCH(qint64, total);
        QFETCH(bool, fillShown);
        QFETCH(double, fraction);
        QFETCH(QString, text);
        setProgress(downloaded, total);
        // A new value must not show before the interval is over: at 199 ms the old text stands, at
        // 200 ms the poll replaces it.
        advance(199);
        QCOMPARE(view()->statusText()->text(), QString("Preparing to update"));
        advance(1);
        QCOMPARE(view()->statusText()->text(), text);
        QCOMPARE(view()->fill()->isVisible(), fillShown);
        if (!fillShown)
            return;
        QVERIFY(qAbs(view()->fill()->width() - view()->track()->width() * fraction) < 1e-6);
        // Anchored at its left edge, the bar grows to the right only when its width changes.
        QCOMPARE(view()->fill()->anchorX(), 0.0);
        QCOMPARE(view()->fill()->x(), view()->track()->x());
        QCOMPARE(view()->fill()->y(), view()->track()->y());
    }

    void completeFillsTheBarAndStopsThePoll() {
        // Half a bar first, so that the full width checked below can only come from the
        // completion.
        setProgress(500000, 1000000);
        advance(200);
        // The same key holds a map during the update and a string at its end, so whoever reads it
        // has to tell the two types apart.
        vars().set(keys::updateProgress, QString("complete"));
        advance(200);
        QCOMPARE(view()->statusText()->text(), QString("Update Complete ... Preparing App"));
        QVERIFY(view()->fill()->isVisible());
        QCOMPARE(view()->fill()->width(), view()->track()->width());
        // A poll that still ran would read this within the second and go back to a quarter bar and
        // "(0.25/1) MB".
        setProgress(250000, 1000000);
        advance(1000);
        QCOMPARE(view()->statusText()->text(), QString("Update Complete ... Preparing App"));
    }

    void animationMarksTheNextIconEverySecond() {
        // markedIcons() returns a list, and its items are appended one by one. Six entries after
        // six steps therefore also show that one icon was marked each time; the fifth step wraps
        // from 5 to 1.
        QList<int> marks;
        for (int i = 0; i < 6; ++i) {
            advance(1000);
            marks << markedIcons();
        }
        QCOMPARE(marks, (QList<int>{2, 3, 4, 5, 1, 2}));
    }

    void cancelReturnsToSettingsAndTheNextRunStartsAfresh() {
        auto manager = std::make_shared<ContentManager>([] {});
        vars().set(keys::contentManager, manager);
        vars().set(keys::updateAvailable, true);
        manager->doUpdate();
        advance(2000);
        // 2000 ms have moved the mark two icons on, from 1 to 3. The next 200 ms reach one more
        // poll but no further icon step.
        setProgress(600000, 1000000);
        advance(200);
        QCOMPARE(markedIcons(), QList<int>{3});
        QVERIFY(view()->fill()->isVisible());

        // The tap takes content coordinates, so the button's own origin is converted first.
        double cx = 0, cy = 0;
        view()->cancelButton()->localToContent(0, 0, &cx, &cy);
        testsupport::tap(cx, cy);
        QCOMPARE(composer().currentName(), QString("SettingsView"));
        QCOMPARE(banners.last(), QString("topBanner"));
        QVERIFY(!manager->updater().isRunning());
        QVERIFY(vars().get(keys::updateAvailable));
        // The look is reset on leaving, not on the next showing: the screen is already off when
        // these checks run.
        QCOMPARE(view()->statusText()->text(), QString("Preparing to update"));
        QVERIFY(!view()->fill()->isVisible());
        QCOMPARE(markedIcons(), QList<int>{1});
        advance(5000); // no timer of the screen or the run is left
        QCOMPARE(composer().currentName(), QString("SettingsView"));
        QCOMPARE(markedIcons(), QList<int>{1});

        composer().gotoScene(scenes::UpdateContentView);
        manager->doUpdate();
        QCOMPARE(view()->statusText()->text(), QString("Preparing to update"));
        QCOMPARE(markedIcons(), QList<int>{1});
        // One step leads from icon 1 to icon 2; an animation left over from the first run would
        // have moved the mark further.
        advance(1000);
        QCOMPARE(markedIcons(), QList<int>{2});
        // One "none" per showing, the first from init(). Leaving may add other values in between,
        // so only the "none" entries are counted.
        QCOMPARE(tabBars.count("none"), 2);
    }
};

QTEST_MAIN(TestUpdateView)
#include "test_update_view.moc"
