// The tutorial and the introduction: the first launch's road into the species list, the
// slide gestures, the roads to the introduction and back to the settings, and where the
// introduction page is read from.
#include "WebTestSupport.h"
#include "core/Globals.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "shell/banners/TopBanner.h"
#include "core/Utils.h"
#include "fixtures/BrowseFixture.h"
#include "platform/runtime/Device.h"
#include "platform/display/Stage.h"
#include "sightings/SettingsView.h"
#include "species/IntroductionView.h"
#include "species/TutorialView.h"

#include <QFile>
#include <QTest>

using platform::composer;
using platform::vars;

namespace {

// Looks the scene up by name on each call. The cast gives null when the scene is absent or of
// another type, so callers must first have started the app with the tutorial.
TutorialView* tutorial() {
    return dynamic_cast<TutorialView*>(composer().scene("TutorialView"));
}

// A banner that does not exist counts as not shown, so the negative checks also hold before any
// banner has been built.
bool bannerShown(const BannerKey& key) {
    auto b = shell::banner(key);
    return b && b->isShown();
}

bool barShown(const TabBarKey& key) {
    auto b = shell::tabBar(key);
    return b && b->isShown();
}

// A horizontal drag of dx points in the middle of the slide.
void swipe(double dx) {
    // The drag is centred on the stage: at a width of 320, a dx of -40 runs from x = 180 to x =
    // 140. A dx of 0 presses and releases at one point, which makes it a tap.
    const double y = S().TOP + S().H * 0.4;
    const double x = S().W / 2 - dx / 2;
    testsupport::drag(x, y, x + dx, y, 4, 80);
}

// The wait lets the scene change finish, so callers can check the current scene straight after the
// call.
void tapBar(platform::Rect* bar) {
    browsefixture::tapOn(bar);
    browsefixture::settle(400);
}

} // namespace

// Every test starts its own app and keeps it in the member, which holds it until the next start
// replaces it.
class TestTutorial : public QObject {
    Q_OBJECT
    browsefixture::App app;

private slots:
    // Qt Test runs this after every test and every data row. Scenes and variables outlive a single
    // start, so a first-run flag left here would decide where the next test's tutorial leads.
    void cleanup() {
        composer().removeAll();
        vars().clear();
    }

    void firstLaunchRunsTheTutorialIntoTheSpeciesList() {
        app = browsefixture::start({.skipTutorial = false});
        QCOMPARE(composer().currentName(), QString("TutorialView"));
        QVERIFY(vars().get(keys::isFirstRun));
        // The marker file is there before the first tap, so it records the launch and not the end
        // of the tutorial.
        QCOMPARE(*Utils::readFile(app.documents() + "/checkFirst.txt"), QString("first"));
        for (const BannerKey& key : keys::bannerKeys)
            QVERIFY(!bannerShown(key));
        QVERIFY(!barShown(keys::tabBar));
        QVERIFY(!barShown(keys::tabBarSpecies));

        TutorialView* t = tutorial();
        QCOMPARE(t->slideCount(), 5);
        QCOMPARE(t->slide(), 1);
        QVERIFY(t->slideImage()->isLoaded());
        QCOMPARE(t->slideImage()->contentWidth(), S().W);
        QCOMPARE(t->dot(1)->fillColor(), platform::Color::rgb(0.8, 0.8, 0.8));
        QCOMPARE(t->dot(2)->fillColor(), platform::Color::black());
        QCOMPARE(t->line()->y(), t->slideImage()->contentHeight());
        QCOMPARE(t->caption()->text(), QString());

        // Through every slide; a tap on the last one ends the tutorial.
        for (int i = 2; i <= 5; ++i) {
            testsupport::tap(S().W / 2, S().TOP + S().H * 0.4);
            QCOMPARE(t->slide(), i);
        }
        testsupport::tap(S().W / 2, S().TOP + S().H * 0.4);
        QCOMPARE(composer().currentName(), QString("SpeciesView"));
        // Passing true as the fallback makes an unset flag fail here: the check needs the flag to
        // be stored as false.
        QVERIFY(!vars().get(keys::isFirstRun, true));
        QVERIFY(bannerShown(keys::topBanner));
        QVERIFY(barShown(keys::tabBar));
        // The scene object outlives the change of scene, so t stays usable below. Its slide is
        // back at 1, ready for the next opening.
        QCOMPARE(t->slide(), 1);

        // From now on the tutorial, opened from the settings, returns there.
        composer().gotoScene("SettingsView");
        auto* settings = dynamic_cast<SettingsView*>(composer().scene("SettingsView"));
        // List rows count from 1 and indexOf from 0, so a key at index 3 is row 4.
        const int row = int(settings->rowKeys().indexOf("tutorial")) + 1;
        const QPointF c = browsefixture::centreOf(settings->list()->rowAt(row)->cell());
        browsefixture::press(c.x(), c.y());
        browsefixture::settle(400);
        QCOMPARE(composer().currentName(), QString("TutorialView"));
        QVERIFY(!bannerShown(keys::topBanner));
        QVERIFY(!barShown(keys::tabBar));
        // The same bar leads to the species list on a first run. Here the flag is already false,
        // so it goes back to the settings.
        tapBar(t->skipBar());
        QCOMPARE(composer().currentName(), QString("SettingsView"));
        QVERIFY(bannerShown(keys::topBannerSettings));
    }

    void slideGestures_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<double>("dx");
        QTest::addColumn<int>("to"); // 0: the tutorial ended
        QTest::newRow("tap") << 2 << 0.0 << 3;
        QTest::newRow("small wobble") << 2 << 3.0 << 3;
        QTest::newRow("swipe left") << 2 << -40.0 << 3;
        QTest::newRow("swipe right") << 2 << 40.0 << 1;
        // The limit of 5 points belongs to neither gesture: a wobble of 3 counts as a tap and 40
        // as a swipe, but exactly 5 either way leaves slide 2 in place.
        QTest::newRow("exactly 5 right") << 2 << 5.0 << 2;
        QTest::newRow("exactly 5 left") << 2 << -5.0 << 2;
        QTest::newRow("swipe right on the first") << 1 << 40.0 << 1;
        QTest::newRow("swipe left on the last") << 5 << -40.0 << 0;
    }
    void slideGestures() {
        QFETCH(int, from);
        QFETCH(double, dx);
        QFETCH(int, to);
        app = browsefixture::start({.skipTutorial = false});
        TutorialView* t = tutorial();
        // Taps forward from slide 1: no tap for a start at 1, four taps for a start at 5.
        while (t->slide() < from)
            testsupport::tap(S().W / 2, S().TOP + 100);
        swipe(dx);
        // The slide number cannot show that the tutorial ended, because it returns to 1, so the
        // current scene is checked instead.
        if (to == 0) {
            QCOMPARE(composer().currentName(), QString("SpeciesView"));
        } else {
            QCOMPARE(composer().currentName(), QString("TutorialView"));
            QCOMPARE(t->slide(), to);
        }
    }

    void touchesOnTheBarsDoNotTurnSlides() {
        app = browsefixture::start({.skipTutorial = false});
        TutorialView* t = tutorial();
        // The skip bar's strip: a swipe there is no slide gesture.
        testsupport::drag(200, S().TOP + S().H - 10, 100, S().TOP + S().H - 10, 4, 80, 0, false);
        QCOMPARE(t->slide(), 1);
        QCOMPARE(composer().currentName(), QString("TutorialView"));
        // Cancels touch 0 where the drag stopped, so no finger is still down when the next tap
        // begins.
        platform::stage().touch(platform::TouchEvent::Cancelled, 0, 100, S().TOP + S().H - 10);

        // First run, "More Information": the introduction, whose back leads to the settings.
        testsupport::tap(S().W / 2, S().TOP + S().H * 0.4);
        QCOMPARE(t->slide(), 2);
        tapBar(t->moreBar());
        QCOMPARE(composer().currentName(), QString("IntroductionView"));
        // Leaving through this bar from slide 2 also rewinds the tutorial, as finishing or
        // skipping it does.
        QCOMPARE(t->slide(), 1);
        QVERIFY(!vars().get(keys::isFirstRun, true));
        QVERIFY(bannerShown(keys::topBannerIntroduction));
        bannerAs<>(keys::topBannerIntroduction)->backAction();
        browsefixture::settle(400);
        QCOMPARE(composer().currentName(), QString("SettingsView"));
    }

    void skipOnAFirstRunLeadsToTheSpeciesList() {
        app = browsefixture::start({.skipTutorial = false});
        // Moves to slide 2 first; without this the later check for slide 1 would pass even if
        // skipping rewound nothing.
        testsupport::tap(S().W / 2, S().TOP + 100);
        tapBar(tutorial()->skipBar());
        QCOMPARE(composer().currentName(), QString("SpeciesView"));
        QCOMPARE(tutorial()->slide(), 1);
        QVERIFY(!vars().get(keys::isFirstRun, true));
        QVERIFY(bannerShown(keys::topBanner));
    }

    void introductionReadsThePagePerPlatform_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("ownCopy"); // a copy in the documents directory before the first use
        QTest::newRow("ios") << "ios" << false;
        QTest::newRow("android, first use") << "android" << false;
        QTest::newRow("android, copy exists") << "android" << true;
    }
    void introductionReadsThePagePerPlatform() {
        QFETCH(QString, device);
        QFETCH(bool, ownCopy);
        app = browsefixture::start({.device = device});
        const QString docCopy = app.documents() + "/intro_qf/index.html";
        // The copy must be in place before the scene opens. Its text differs from the shipped
        // page, so the last comparison shows whether the scene kept or overwrote it.
        if (ownCopy)
            QVERIFY(QDir().mkpath(app.documents() + "/intro_qf") && Utils::writeFile(docCopy, "kept"));
        composer().gotoScene("IntroductionView");
        auto* intro = dynamic_cast<IntroductionView*>(composer().scene("IntroductionView"));
        // On ios the page is read straight from the resources, on android from the copy in the
        // documents directory.
        const QString base = device == "ios" ? platform::device().resourceDir() : app.documents();
        QVERIFY(webtest::isLoaded(intro->webView()));
        QCOMPARE(intro->webView()->url().toLocalFile(), QDir(base).filePath("intro_qf/index.html"));
        QCOMPARE(intro->webView()->height(), S().H - 20);
        // The page shows only above the bottom strip, which it would otherwise cover.
        platform::clock().step();
        QVERIFY(intro->webView()->isNativeShown());
        // Both rectangles are in pixels while H is in points, so the heights are compared as a
        // ratio. With H = 569 at 2 pixels a point, full is 1098 high and shown is 954, and 954 *
        // 549 equals 1098 * 477.
        const QRect shown = intro->webView()->visibleGeometry(), full = intro->webView()->nativeGeometry();
        QCOMPARE(shown.top(), full.top());
        // In points the page is H - 20 high and shows H - 92 of it (1 pixel of rounding).
        QVERIFY(std::abs(shown.height() * (S().H - 20) - full.height() * (S().H - 92)) <= full.height());
        QVERIFY(bannerShown(keys::topBannerIntroduction));
        if (device == "android") {
            // The shipped page carries an extra .txt suffix that the copy drops; the contents must
            // match byte for byte.
            QFile shipped(platform::device().resourceDir() + "/intro_qf/index.html.txt");
            QVERIFY(shipped.open(QIODevice::ReadOnly));
            QCOMPARE(Utils::readFile(docCopy)->toUtf8(), ownCopy ? QByteArray("kept") : shipped.readAll());
        } else {
            QVERIFY(!QFile::exists(docCopy));
        }
        // Leaving removes the page and the strip; the next show builds them anew.
        composer().gotoScene("SettingsView");
        // The scene object itself stays, so intro can still be asked, and null shows that its page
        // is gone.
        QVERIFY(!intro->webView());
        QVERIFY(!intro->bottomStrip());
        composer().gotoScene("IntroductionView");
        QVERIFY(intro->webView());
    }
};

QUILL_WEB_TEST_MAIN(TestTutorial)
#include "test_tutorial.moc"
