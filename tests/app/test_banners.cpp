// The top banners and the tab bars, driven through touches on their real display objects.
#include "fixtures/BrowseFixture.h"
#include "shell/Banners.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "shell/TabBar.h"
#include "shell/TabBarSpecies.h"
#include "shell/banners/TopBannerGlossary.h"
#include "shell/banners/TopBannerMain.h"
#include "shell/banners/TopBannerSWV.h"
#include "shell/banners/TopBannerSpecies.h"
#include "shell/banners/TopBannerSubmit.h"
#include "browse/LocationPopup.h"
#include "platform/services/Native.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/display/Stage.h"
#include "platform/controls/TextField.h"
#include "sightings/PhotoMenu.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using platform::vars;

namespace {

// Records the parameters every show of a scene brings.
struct Shows {
    // The two lists grow in step: entry i of params belongs to entry i of scenes.
    QStringList scenes;
    QList<platform::SceneParams> params;
};
// The record lives as long as the process and cleanup() does not clear it, so a test that reads it
// has to call probe() first.
Shows& shows() {
    static Shows s;
    return s;
}

// An empty scene that is registered under a real scene's name. It builds nothing, so a test can
// check where a button leads and with which parameters without needing the real scene's content.
class ProbeScene : public platform::Scene {
public:
    void willShow(const platform::SceneParams& p) override {
        shows().scenes << sceneName();
        shows().params << p;
    }
};

// Clearing the record before registering is what lets the tests read shows().params.first() as the
// first show after this call. The tests call it after browsefixture::start() and before the touch
// that opens the scene.
void probe(const QStringList& names) {
    shows() = {};
    for (const QString& n : names)
        platform::composer().registerScene(n, [] { return std::make_unique<ProbeScene>(); });
}

// Turns the plain name from a data row into the typed key that bannerAs needs. An unknown name
// gives null, and the callers use the result unchecked, so names in the rows have to match those
// in keys::bannerKeys.
TopBannerPtr banner(const QString& key) {
    for (const BannerKey& k : keys::bannerKeys)
        if (key == k.name)
            return bannerAs(k);
    return nullptr;
}
// The same lookup for the bars at the bottom, over keys::tabBarKeys.
TabBarPtr tabBar(const QString& key) {
    for (const TabBarKey& k : keys::tabBarKeys)
        if (key == k.name)
            return tabBarAs(k);
    return nullptr;
}

using browsefixture::shownBanners;

// Works for banners that own a back button; "topBanner" has none. The tap is a touch on the stage,
// so the button must also be showing: backButtons() calls showBackButton() first for that reason.
void tapBack(const QString& key) {
    browsefixture::tapOn(banner(key)->backButton());
}

// Sends a whole key press, down and then up, so the tests do not depend on which of the two the
// handler reacts to.
void backKey() {
    platform::Runtime::dispatchKey({"back", "down"});
    platform::Runtime::dispatchKey({"back", "up"});
}

// Reads the list from the file rather than from memory, so a test sees what was really written. A
// file that cannot be opened gives an empty object, in which a lookup with toBool() reads false,
// just as it does for a name stored as false.
QJsonObject lifeList(const browsefixture::App& app) {
    QFile f(app.documents() + "/list.json");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Insists on exactly one pending alert, which catches a missing alert as well as a doubled one. It
// stops with qFatal because QVERIFY returns without a value and so cannot be used in a function
// that returns a record; a failure here therefore ends the whole run, not just one test.
platform::FakeNative::AlertRecord onlyAlert() {
    const auto alerts = platform::testing::fakeNative().pendingAlerts();
    if (alerts.size() != 1)
        qFatal("expected one alert, got %d", int(alerts.size()));
    return alerts.first();
}

} // namespace

// Each slot is one test, and a slot ending in _data supplies the rows for the test of the same
// name. Every test starts its own app, and Qt Test calls cleanup() after each test and each row,
// so settings, banners and scenes do not carry over. What a test wants to change in the edition's
// sheet goes into Options before start(), because banners and bars are made during start-up.
class TestBanners : public QObject {
    Q_OBJECT
private slots:
    // Scenes and the data store go before the application object does.
    void cleanup() { platform::Runtime::shutdown(); }

    void startUpMakesEveryBanner() {
        auto app = browsefixture::start();

        const auto& overlay = platform::stage().overlay();
        // Starting at -1 also catches a banner that is not on the overlay at all: indexOf gives -1
        // for it, which is not greater than lastIndex.
        int lastIndex = -1;
        QStringList keyNames;
        for (const BannerKey& k : keys::bannerKeys) {
            const QString key = k.name;
            // Names must be unique because banner() returns the first match; a second banner with
            // the same name could not be reached through it.
            QVERIFY2(!keyNames.contains(key), qPrintable(key));
            keyNames << key;
            TopBannerPtr b = bannerAs(k);
            QVERIFY2(b, qPrintable(key));
            QCOMPARE(b->key(), key);
            QCOMPARE(b->height(), 40.0);
            // Created in start-up order, one above the other.
            const int index = overlay.indexOf(b->group());
            // The main banner takes no part in the order check: its index is neither compared nor
            // remembered. Indexes 1, 2, 3 for the others pass wherever it lies, while 1, 3, 2
            // fails at the last one.
            QVERIFY(index > lastIndex || key == "topBanner");
            if (key != "topBanner")
                lastIndex = index;
        }
        // Later tests fetch these three through their own classes to reach members that the common
        // banner type is not asked for, so the typed lookup is checked here once.
        QVERIFY(bannerAs<TopBannerMain>(keys::topBanner));
        QVERIFY(bannerAs<TopBannerSpecies>(keys::topBannerSpecies));
        QVERIFY(bannerAs<TopBannerSubmit>(keys::topBannerSubmit));
        QCOMPARE(shownBanners(), QStringList{"topBanner"});
        // Two different states: the main banner has no back button object at all, while the
        // settings banner has one that is hidden until showBackButton() is called.
        QVERIFY(!banner("topBanner")->backButton());
        QVERIFY(!banner("topBannerSettings")->isBackButtonShown());
        QVERIFY(banner("topBannerSpecies")->isBackButtonShown());
        QCOMPARE(banner("topBanner")->title(), QString("Quillfern"));
        QCOMPARE(banner("topBannerFilter")->title(), QString("Smart Search"));
        QCOMPARE(banner("topBannerSettings")->title(), QString("Settings"));
        QVERIFY(tabBar("tabBar")->isShown());
        QVERIFY(!tabBar("tabBarSpecies")->isShown());
    }

    // The rows fit one rule: 16, less one point for each UTF-8 byte past 20, but not below 13. So
    // 21 bytes give 15, 23 give 13, and 40 would fall far lower but stay at 13. The main banner
    // keeps its larger 20 up to 20 bytes and then joins the same scale: 22 bytes give 16 - 2 = 14.
    void titleSize_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("size");
        QTest::newRow("20 bytes keep 16") << "topBannerSpecies" << QString(20, 'a') << 16.0;
        QTest::newRow("21 bytes give 15") << "topBannerSpecies" << QString(21, 'a') << 15.0;
        QTest::newRow("23 bytes give 13") << "topBannerSpecies" << QString(23, 'a') << 13.0;
        QTest::newRow("40 bytes stay 13") << "topBannerSpecies" << QString(40, 'a') << 13.0;
        // 19 letters, two of them two bytes long: 21 bytes.
        QTest::newRow("bytes not letters")
            << "topBannerSpecies" << QString::fromUtf8("\u00d1and\u00fa abcdefghijklm") << 15.0;
        QTest::newRow("main keeps 20") << "topBanner" << QString(20, 'a') << 20.0;
        QTest::newRow("main 22 bytes") << "topBanner" << QString(22, 'a') << 14.0;
    }
    void titleSize() {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QFETCH(double, size);
        auto app = browsefixture::start();
        TopBannerPtr b = banner(key);
        // Taken before the title changes, so the last check shows that a smaller font does not
        // shift the text sideways.
        const double x = b->titleText()->x();
        b->setTitle(title);
        QCOMPARE(b->title(), title);
        QCOMPARE(b->titleText()->fontSize(), size);
        QCOMPARE(b->titleText()->x(), x);
    }

    void changeBannerAndTheBackKey() {
        auto app = browsefixture::start();
        // Start-up may already have stored an action; removing it makes sure that the one found
        // below comes from showing the settings banner.
        vars().remove(keys::onBackButton);
        shell::changeBanner(keys::topBannerSettings);
        QCOMPARE(shownBanners(), QStringList{"topBannerSettings"});
        QVERIFY(banner("topBannerSettings")->isTopLineShown());
        // Its back button is hidden, yet its action is stored.
        QVERIFY(!banner("topBannerSettings")->isBackButtonShown());
        QVERIFY(vars().get(keys::onBackButton));

        shell::changeBanner(keys::topBannerSpecies);
        // Hides whichever banner is up without showing another, and the top line of the species
        // banner has to go with it.
        shell::changeBanner(shell::noBanner);
        QVERIFY(shownBanners().isEmpty());
        QVERIFY(!banner("topBannerSpecies")->isTopLineShown());
        // The main banner has no back button: the species banner's action stays.
        shell::changeBanner(keys::topBanner);
        bannerAs<TopBannerSpecies>(keys::topBannerSpecies)->changeBackDestination("SpeciesView");
        probe({"ContentsView"});
        // The app starts in SpeciesView, so it has to leave that scene first; otherwise the check
        // after the back key would hold even if the key did nothing.
        platform::composer().gotoScene(scenes::ContentsView);
        backKey();
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        QCOMPARE(shownBanners(), QStringList{"topBanner"});
    }

    // Each row names a banner, the scene its back button opens, the exact parameters that scene
    // receives and the banner shown afterwards. An empty bannerAfter means that the banner stays
    // as it is. The parameters matter as much as the scene: some rows expect backParams(), some an
    // empty map and some explicit false flags, and the comparison is exact, so an extra entry
    // fails too.
    void backButtons_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<QString>("bannerAfter");
        const QVariantMap back = platform::backParams();
        QTest::newRow("settings") << "topBannerSettings"
                                  << "SettingsView" << back << "";
        QTest::newRow("introduction") << "topBannerIntroduction"
                                      << "SettingsView" << QVariantMap() << "";
        QTest::newRow("range") << "topBannerRange"
                               << "RangeView" << QVariantMap() << "topBannerSpecies";
        QTest::newRow("illustrations") << "topBannerIllustrations"
                                       << "IllustrationsView" << QVariantMap() << "topBannerSpecies";
        QTest::newRow("submissions help") << "topBannerSubmissionsHelp"
                                          << "SubmitSightingView" << back << "topBannerSubmit";
        QTest::newRow("sighting map")
            << "topBannerSightingMap"
            << "SubmitSightingView" << QVariantMap{{"update", false}} << "topBannerSubmit";
        QTest::newRow("manage account")
            << "topBannerManageAccount"
            << "SettingsView" << QVariantMap{{"update", false}} << "topBannerSettings";
        QTest::newRow("select species")
            << "topBannerSelectSpecies"
            << "SubmitSightingView" << QVariantMap{{"update", false}, {"updateSpecies", false}}
            << "topBannerSubmit";
        QTest::newRow("web page") << "topBannerSWV"
                                  << "ManageAccountView" << back << "topBannerSettings";
    }
    void backButtons() {
        QFETCH(QString, key);
        QFETCH(QString, scene);
        QFETCH(QVariantMap, params);
        QFETCH(QString, bannerAfter);
        auto app = browsefixture::start();
        // The target becomes a probe, so its parameters are recorded and the real scene's own
        // willShow cannot change the banner that is checked at the end.
        probe({scene});
        // The web page banner has no fixed way back; it is told its return scene and banner. They
        // are set for every row, but only the "web page" row presses that banner's button.
        if (auto swv = bannerAs<TopBannerSWV>(keys::topBannerSWV)) {
            swv->setPrevScene("ManageAccountView");
            swv->setPrevTopBanner(keys::topBannerSettings);
        }
        // The rows hold names as strings, so the banner is changed through the stored function
        // that takes a string instead of through a typed key.
        vars().get(keys::changeBanner)(key);
        banner(key)->showBackButton(); // the settings screens show it where they need it
        tapBack(key);
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), scene);
        // Compares the whole list, so a scene that is shown twice by one tap fails here.
        QCOMPARE(shows().scenes, QStringList{scene});
        QCOMPARE(shows().params.first(), params);
        QCOMPARE(shownBanners(), bannerAfter.isEmpty() ? QStringList{key} : QStringList{bannerAfter});
    }

    void filterBannerBackShowsBothBarsAndTheList() {
        auto app = browsefixture::start();
        shell::changeBanner(keys::topBannerFilter);
        platform::composer().gotoScene(scenes::SmartSearchView);
        // The bar was up at start, so its absence shows that the way into Smart Search hid it and
        // that the check after the back tap is not met from the beginning.
        QVERIFY(!tabBar("tabBar")->isShown());
        tapBack("topBannerFilter");
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        QCOMPARE(shownBanners(), QStringList{"topBanner"});
        QVERIFY(tabBar("tabBar")->isShown());
        QVERIFY(tabBar("tabBarSpecies")->isShown());
        // The list raises the main bar above the species one.
        const auto& overlay = platform::stage().overlay();
        // A higher index in the overlay lies further in front, so this says that the main bar
        // covers the species bar while both are shown.
        QVERIFY(overlay.indexOf(tabBar("tabBar")->group()) >
                overlay.indexOf(tabBar("tabBarSpecies")->group()));
    }

    // One function is set before the banner is shown and another while it is up. Both the button
    // and the back key must run the second one, which fails if showing the banner stores a copy of
    // the function it had at that time. The list holds "second" twice: once for the tap and once
    // for the key.
    void glossaryBackRunsTheLastFunctionAndHomeGoesToTheDescription() {
        auto app = browsefixture::start();
        auto glossary = bannerAs<TopBannerGlossary>(keys::topBannerGlossary);
        QStringList ran;
        glossary->setBackButtonFunc([&] { ran << "first"; });
        shell::changeBanner(keys::topBannerGlossary);
        glossary->setBackButtonFunc([&] { ran << "second"; });
        tapBack("topBannerGlossary");
        backKey();
        QCOMPARE(ran, (QStringList{"second", "second"}));

        probe({"DescriptionView"});
        browsefixture::tapOn(glossary->homeButton());
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("DescriptionView"));
        QCOMPARE(shows().params.first(), platform::backParams());
        QCOMPARE(shownBanners(), QStringList{"topBannerSpecies"});
    }

    // The zone that opens the region chooser covers the left three quarters of the banner, without
    // the limit itself. On a width of 320 the limit is 240: a tap at 239.5 opens it and one at 240
    // does not. The last two rows tap well inside the zone and still expect nothing, once because
    // it is switched off and once because another banner lies over it.
    void regionTapZone_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("canTap");
        QTest::addColumn<bool>("underAnotherBanner");
        QTest::addColumn<bool>("opens");
        const double w = S().W;
        QTest::newRow("title") << 100.0 << true << false << true;
        QTest::newRow("just left of three quarters") << w * 0.75 - 0.5 << true << false << true;
        QTest::newRow("at three quarters") << w * 0.75 << true << false << false;
        QTest::newRow("zone disabled") << 100.0 << false << false << false;
        QTest::newRow("main banner left under the filter banner") << 100.0 << true << true << false;
    }
    void regionTapZone() {
        QFETCH(double, x);
        QFETCH(bool, canTap);
        QFETCH(bool, underAnotherBanner);
        QFETCH(bool, opens);
        auto app = browsefixture::start();
        auto main = bannerAs<TopBannerMain>(keys::topBanner);
        if (underAnotherBanner) {
            // Changing to the filter banner hides the main one, and show() then brings it back
            // without hiding the filter banner. That leaves two banners up at once, the state this
            // row is about.
            shell::changeBanner(keys::topBannerFilter);
            main->show();
        }
        main->setCanTap(canTap);
        // The tap lands 20 below the top, half the banner height of 40, so x alone decides the
        // result.
        testsupport::tap(x, S().TOP + 20);
        QCOMPARE(main->regionPopup()->isShown(), opens);
    }

    // Presses the same button twice. Without a region it gives an alert and stays on the list;
    // after a region is chosen it opens Smart Search, changes the banner and hides the main bar.
    void smartSearchNeedsARegion() {
        auto app = browsefixture::start();
        auto main = bannerAs<TopBannerMain>(keys::topBanner);
        browsefixture::tapOn(main->smartSearchButton());
        const auto alert = onlyAlert();
        QCOMPARE(alert.title, QString("Select a Region"));
        QCOMPARE(alert.message,
                 QString("To use Smart Search - to filter species by color, size or habitat - please "
                         "select your region by tapping the globe menu icon above."));
        QCOMPARE(alert.buttons, QStringList{"Dismiss"});
        // The answer is an index into the alert's buttons, here 0 for "Dismiss". The alert has to
        // be gone before the taps that follow.
        platform::testing::fakeNative().answerAlert(alert.handle, 0);
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));

        // Choosing a region through the chooser opens the way.
        testsupport::tap(60, S().TOP + 20);
        QVERIFY(main->regionPopup()->isShown());
        browsefixture::tapOn(browsefixture::find("LocationPopup.row.North Ridge"));
        QVERIFY(!main->regionPopup()->isShown());
        // The choice has to reach both places: the shared variable that holds the current region
        // and the title on the banner.
        QCOMPARE(vars().get(keys::curLocation), QString("North Ridge"));
        QCOMPARE(main->title(), QString("North Ridge"));
        browsefixture::tapOn(main->smartSearchButton());
        QCOMPARE(platform::composer().currentName(), QString("SmartSearchView"));
        QCOMPARE(shownBanners(), QStringList{"topBannerFilter"});
        QVERIFY(!tabBar("tabBar")->isShown());
    }

    void searchButtonDisablesTheZoneFirst() {
        auto app = browsefixture::start();
        auto main = bannerAs<TopBannerMain>(keys::topBanner);
        // Starts as true, so the test also fails if the action never runs, not only if it runs
        // while the zone is still on.
        bool zoneDuringAction = true;
        main->changeSearch([&] { zoneDuringAction = main->canTap(); });
        browsefixture::tapOn(main->searchButton());
        QVERIFY(!zoneDuringAction);
        QVERIFY(!main->canTap());
    }

    void addButtonSignedOutOpensTheAccountPrompt() {
        auto app = browsefixture::start();
        // The current taxon is set before updateSeenImage(), which decides between the add and the
        // seen button; Bracken is not on the list yet, so the add button is the one to tap.
        vars().set(keys::curTaxon, browsefixture::kBracken);
        shell::changeBanner(keys::topBannerSpecies);
        auto species = bannerAs<TopBannerSpecies>(keys::topBannerSpecies);
        species->updateSeenImage();
        browsefixture::tapOn(species->addButton());
        const auto alert = onlyAlert();
        QCOMPARE(alert.title, QString("Account Required"));
        QCOMPARE(alert.message, QString("A free acount is required to record your sighting."));
        QCOMPARE(alert.buttons, (QStringList{"Log In", "Create an Account", "Maybe Later"}));
        // Maybe Later leaves banner, bars and scene as they were.
        platform::testing::fakeNative().answerAlert(alert.handle, 2);
        // Gives any delayed scene change time to happen, so that the checks below would notice
        // one.
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        QCOMPARE(shownBanners(), QStringList{"topBannerSpecies"});
        QVERIFY(tabBar("tabBar")->isShown());

        browsefixture::tapOn(species->addButton());
        // Answer 1 is "Create an Account"; it leads to LogInView. Asking for the only alert again
        // also proves that the first one was closed by its answer.
        platform::testing::fakeNative().answerAlert(onlyAlert().handle, 1);
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("LogInView"));
        QVERIFY(shownBanners().isEmpty());
    }

    // The counterpart of the test above: with an account the same button asks nothing and opens
    // the form at once, with the current taxon and both update flags set to true.
    void addButtonSignedInOpensTheSightingForm() {
        browsefixture::Options o;
        o.signedIn = true;
        auto app = browsefixture::start(o);
        probe({"SubmitSightingView"});
        vars().set(keys::curTaxon, browsefixture::kLadyFern);
        shell::changeBanner(keys::topBannerSpecies);
        browsefixture::tapOn(bannerAs<TopBannerSpecies>(keys::topBannerSpecies)->addButton());
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("SubmitSightingView"));
        QCOMPARE(shows().params.first(),
                 (QVariantMap{{"taxon", browsefixture::kLadyFern}, {"update", true}, {"updateSpecies", true}}));
        QCOMPARE(shownBanners(), QStringList{"topBannerSubmit"});
    }

    void addAndSeenToggleTheLifeList() {
        browsefixture::Options o;
        // With this setting the add button changes the life list directly instead of leading to
        // the sighting form, and no account is needed, as the last check on alerts shows.
        o.sheet["addType"] = "lifelist";
        auto app = browsefixture::start(o);
        auto species = bannerAs<TopBannerSpecies>(keys::topBannerSpecies);
        vars().set(keys::curTaxon, browsefixture::kBracken);
        // Cleared here and once more before the second tap, so each of the two changes has to
        // raise the flag by itself.
        vars().set(keys::lifeListChanged, false);
        shell::changeBanner(keys::topBannerSpecies);
        species->updateSeenImage();
        QVERIFY(species->addButton()->isVisible());
        QVERIFY(!species->seenButton()->isVisible());

        browsefixture::tapOn(species->addButton());
        QVERIFY(species->seenButton()->isVisible());
        QVERIFY(!species->addButton()->isVisible());
        QVERIFY(vars().get(keys::lifeListChanged));
        QCOMPARE(lifeList(app).value("Bracken").toBool(), true);

        vars().set(keys::lifeListChanged, false);
        browsefixture::tapOn(species->seenButton());
        QVERIFY(species->addButton()->isVisible());
        QVERIFY(vars().get(keys::lifeListChanged));
        // Holds whether the name was removed from the file or stored as false, since both read as
        // false.
        QCOMPARE(lifeList(app).value("Bracken").toBool(), false);
        QVERIFY(platform::testing::fakeNative().pendingAlerts().isEmpty());
    }

    // The outside sightings app's button: its addresses in order, the first that opens is
    // opened; when none does, the store page.
    void sightingsAppRoad_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("openable");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QString>("opened"); // empty: the store page
        // The column "asked" is the leading part of this list that the button has to try. On
        // Android it goes on until one address opens, so mid(0, 2) means that the first failed and
        // the second worked. On iOS only the first is tried: in the last row the other two would
        // open, yet one question is asked and the store page follows.
        const QStringList all{"fernwatch://", "FernWatch://", "example.fernwatch://"};
        QTest::newRow("android, lower-case scheme") << "android" << QStringList{"fernwatch://"}
                                                    << all.mid(0, 1) << "fernwatch://";
        QTest::newRow("android, mixed-case scheme") << "android" << QStringList{"FernWatch://"}
                                                    << all.mid(0, 2) << "FernWatch://";
        QTest::newRow("android, package name") << "android" << QStringList{"example.fernwatch://"} << all
                                               << "example.fernwatch://";
        QTest::newRow("android, not installed") << "android" << QStringList{} << all << "";
        QTest::newRow("ios, installed") << "ios" << QStringList{"fernwatch://"} << all.mid(0, 1)
                                        << "fernwatch://";
        QTest::newRow("ios, only the mixed case would open")
            << "ios" << QStringList{"FernWatch://", "example.fernwatch://"} << all.mid(0, 1) << "";
    }
    void sightingsAppRoad() {
        QFETCH(QString, device);
        QFETCH(QStringList, openable);
        QFETCH(QStringList, asked);
        QFETCH(QString, opened);
        browsefixture::Options o;
        // The device and the sheet entry must be in place before start(), because the button is
        // made together with the banner.
        o.device = device;
        o.sheet["hasSightingsAppButton"] = "TRUE";
        auto app = browsefixture::start(o);
        platform::FakeNative& links = platform::testing::fakeNative();
        links.openable = openable;
        // Leaves only addresses opened by the tap below, so the exact comparison at the end is not
        // upset by anything from start-up.
        platform::testing::fakeNative().clearOpenedURLs();
        auto species = bannerAs<TopBannerSpecies>(keys::topBannerSpecies);
        shell::changeBanner(keys::topBannerSpecies);
        QVERIFY(species->sightingsAppButton());
        QCOMPARE(species->sightingsAppButton()->x(), globals::screen().W - 53);
        browsefixture::tapOn(species->sightingsAppButton());
        QCOMPARE(links.asked, asked);
        // Exactly one of the two ways may be taken: a store page with no address opened, or one
        // address with no store page. The store page carries the data for both platforms,
        // whichever device the row uses.
        if (opened.isEmpty()) {
            QVERIFY(platform::testing::fakeNative().openedURLs().isEmpty());
            QCOMPARE(links.storePages.size(), 1);
            const platform::Native::StorePage& page = links.storePages.first();
            QCOMPARE(page.iosAppId, QString("1000000001"));
            QCOMPARE(page.androidPackage, QString("example.fernwatch"));
            QCOMPARE(page.androidStores, QStringList({"google", "amazon"}));
        } else {
            QCOMPARE(platform::testing::fakeNative().openedURLs(), QList<QUrl>{QUrl(opened)});
            QVERIFY(links.storePages.isEmpty());
        }
    }

    // With the sheet left at the fixture's defaults the button must not exist at all; a hidden one
    // would fail this check.
    void sightingsAppButtonOnlyWhenTheSheetAsks() {
        auto app = browsefixture::start();
        QVERIFY(!bannerAs<TopBannerSpecies>(keys::topBannerSpecies)->sightingsAppButton());
    }

    // The same back button leads to either place, depending on the destination it was given. Only
    // the species list brings the main bar back; Smart Search comes up without it.
    void speciesBannerBack_data() {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("mainBarShown");
        QTest::addColumn<QString>("bannerAfter");
        QTest::newRow("species list") << "SpeciesView" << true << "topBanner";
        QTest::newRow("smart search") << "SmartSearchView" << false << "topBannerFilter";
    }
    void speciesBannerBack() {
        QFETCH(QString, destination);
        QFETCH(bool, mainBarShown);
        QFETCH(QString, bannerAfter);
        auto app = browsefixture::start();
        // Turns the bars round from how they stand at start, main hidden and species shown, as
        // they would be on a species page. The checks at the end then depend on what the back
        // button does.
        tabBar("tabBar")->hide();
        tabBar("tabBarSpecies")->show();
        probe({"DescriptionView"});
        // Leaves the list first, so that arriving in SpeciesView in the first row is a real change
        // of scene.
        platform::composer().gotoScene(scenes::DescriptionView);
        auto species = bannerAs<TopBannerSpecies>(keys::topBannerSpecies);
        species->changeBackDestination(destination);
        shell::changeBanner(keys::topBannerSpecies);
        tapBack("topBannerSpecies");
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), destination);
        QCOMPARE(tabBar("tabBar")->isShown(), mainBarShown);
        QVERIFY(!tabBar("tabBarSpecies")->isShown());
        QCOMPARE(shownBanners(), QStringList{bannerAfter});
    }

    // While a text is edited the banner shows the done button alone; otherwise it shows back, help
    // and submit. The test goes through one whole round and counts the calls, so a tap that
    // reaches the wrong button or fires twice is noticed.
    void submitBannerFollowsTextEditing() {
        auto app = browsefixture::start();
        auto submit = bannerAs<TopBannerSubmit>(keys::topBannerSubmit);
        int submitted = 0, done = 0;
        submit->setSubmitButtonFunc([&] { ++submitted; });
        submit->setDoneButtonFunc([&] { ++done; });
        shell::changeBanner(keys::topBannerSubmit);
        QVERIFY(!submit->doneButton()->isVisible());
        browsefixture::tapOn(submit->submitButton());
        QCOMPARE(submitted, 1);

        platform::TextField field(QRectF(10, 100, 200, 30));
        // The field needs the focus now because the done button must take it away later. The
        // banner is not told about the focus by this line, so the test calls onTextEditStart()
        // itself.
        field.setFocus(true);
        submit->onTextEditStart();
        QVERIFY(submit->doneButton()->isVisible());
        QVERIFY(!submit->submitButton()->isVisible());
        QVERIFY(!submit->helpButton()->isVisible());
        QVERIFY(!submit->isBackButtonShown());
        browsefixture::tapOn(submit->doneButton());
        QCOMPARE(done, 1);
        QVERIFY(!field.hasFocus());
        QVERIFY(!submit->doneButton()->isVisible());
        QVERIFY(submit->submitButton()->isVisible() && submit->helpButton()->isVisible());
        QVERIFY(submit->isBackButtonShown());

        probe({"SubmissionsHelpView"});
        // The help scene receives the current taxon as its only parameter, so it is set just
        // before the tap.
        vars().set(keys::curTaxon, browsefixture::kHelecho);
        browsefixture::tapOn(submit->helpButton());
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("SubmissionsHelpView"));
        QCOMPARE(shows().params.first(), (QVariantMap{{"taxon", browsefixture::kHelecho}}));
    }

    void submitBannerBackReturnsToTheList() {
        auto app = browsefixture::start();
        // Uses the real form and not a probe, because the last check is about whether the composer
        // still keeps that scene after the return to the list.
        platform::composer().gotoScene(scenes::SubmitSightingView);
        shell::changeBanner(keys::topBannerSubmit);
        tapBack("topBannerSubmit");
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        QCOMPARE(shownBanners(), QStringList{"topBanner"});
        // The list drops the old form, so the next one starts empty.
        QVERIFY(!platform::composer().scene("SubmitSightingView"));
    }

    // ---- tab bars ----

    void tabBarsAtStart() {
        auto app = browsefixture::start();
        TabBarPtr main = tabBar("tabBar");
        TabBarPtr species = tabBar("tabBarSpecies");
        // Tab positions count from 0 in all of these tests: Contents is 0, Species 1, Life List 2,
        // Settings 3 and Submit 4. The taps further down use these numbers.
        QCOMPARE(main->tabs(), (QStringList{"Contents", "Species", "Life List", "Settings", "Submit"}));
        QCOMPARE(main->tabLabel(2), QString("Life List"));
        // The list selected its tab when it showed.
        QCOMPARE(main->selected(), QString("Species"));
        QCOMPARE(main->overlayIndex(), 1);
        const QPointF c = browsefixture::centreOf(main->selectionOverlay());
        // The highlight has to sit in the middle of the selected tab, 24 above the bottom edge,
        // and not merely report the right index.
        QCOMPARE(c.x(), main->tabX(1));
        QCOMPARE(c.y(), S().BOTTOM - 24);
        QCOMPARE(species->markedIndex(), 0);
        QCOMPARE(species->overlayIndex(), 0);
        QCOMPARE(species->selected(), QString("Illustrations"));
        // The edition has sightings and no range maps: the Range tab reads "Sightings".
        QCOMPARE(species->tabLabel(species->tabs().indexOf("Range")), QString("Sightings"));
        // The species bar has a selected tab from the start, but its highlight must stay invisible
        // as long as the bar is hidden.
        QVERIFY(!species->selectionOverlay()->isVisible());
    }

    void setSelectedWithAnUnknownTabChangesNothing() {
        auto app = browsefixture::start();
        for (const char* key : {"tabBar", "tabBarSpecies"}) {
            TabBarPtr bar = tabBar(key);
            // Wrapping the name in a QString compares the text; two plain char pointers would
            // compare addresses. Each bar first gets a tab it knows, so there is a definite state
            // to preserve.
            bar->setSelected(key == QString("tabBar") ? "Contents" : "Description");
            const QString selected = bar->selected();
            const int marked = bar->markedIndex();
            platform::Image* overlay = bar->selectionOverlay();
            bar->setSelected("Nope");
            QCOMPARE(bar->selected(), selected);
            QCOMPARE(bar->markedIndex(), marked);
            // Compares the pointers: the highlight must be the same object, neither replaced nor
            // dropped.
            QCOMPARE(bar->selectionOverlay(), overlay);
        }
    }

    // Description stands at 0 and at 2. Selecting it by name marks the last match, so the index is
    // 2 and the highlight lies over the third tab.
    void speciesBarNamesATabTwice() {
        browsefixture::Options o;
        o.sheet["tabBarTabs"] = "{Description,Range,Description}";
        auto app = browsefixture::start(o);
        TabBarPtr species = tabBar("tabBarSpecies");
        QCOMPARE(species->tabs().size(), 3);
        species->setSelected("Description");
        QCOMPARE(species->markedIndex(), 2);
        QCOMPARE(browsefixture::centreOf(species->selectionOverlay()).x(), species->tabX(2));
    }

    void photosTabStaysMarkedWhenTheGallerySelectsImages() {
        browsefixture::Options o;
        // This bar has Photos but no Images tab. The gallery scene selects "Images", and the mark
        // must then stay on Photos at index 1 instead of moving or vanishing.
        o.sheet["tabBarTabs"] = "{Illustrations,Photos,Description}";
        auto app = browsefixture::start(o);
        TabBarPtr species = tabBar("tabBarSpecies");
        species->show();
        // The main bar lies above the species bar after the list has shown, so without this the
        // tap would not reach the Photos tab.
        species->toFront();
        probe({"ImagesView"});
        testsupport::tap(species->tabX(1), species->tabY());
        QCOMPARE(platform::composer().currentName(), QString("ImagesView"));
        // The probe does not select a tab when it shows, so the test makes the call that the
        // gallery would make.
        species->setSelected("Images");
        QCOMPARE(species->selected(), QString("Photos"));
        QCOMPARE(species->overlayIndex(), 1);
    }

    // Goes through three tabs in one run with the real scenes. Settings lies between Contents and
    // Species on purpose of the last step: it changes the banner, so the main banner has something
    // to come back from.
    void mainTabsOpenTheirScenes() {
        auto app = browsefixture::start();
        TabBarPtr main = tabBar("tabBar");
        testsupport::tap(main->tabX(0), main->tabY());
        QCOMPARE(platform::composer().currentName(), QString("ContentsView"));
        QCOMPARE(main->selected(), QString("Contents"));
        QCOMPARE(main->overlayIndex(), 0);
        testsupport::tap(main->tabX(3), main->tabY());
        QCOMPARE(platform::composer().currentName(), QString("SettingsView"));
        QCOMPARE(shownBanners(), QStringList{"topBannerSettings"});
        // The Species tab also brings the main banner back.
        testsupport::tap(main->tabX(1), main->tabY());
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        QCOMPARE(shownBanners(), QStringList{"topBanner"});
        QCOMPARE(main->selected(), QString("Species"));
    }

    void submitTabSignedOut() {
        auto app = browsefixture::start();
        TabBarPtr main = tabBar("tabBar");
        testsupport::tap(main->tabX(4), main->tabY());
        QCOMPARE(main->markedIndex(), 4); // the platform marks the pressed tab
        // The Submit tab does not keep its mark. Right after the touch it is at 4, and once time
        // has moved on it is back at 1, the Species tab.
        testsupport::advance(1);
        QCOMPARE(main->markedIndex(), 1);
        // Both bars stay away while the prompt is open, so no other tab can be pressed under it.
        QVERIFY(!main->isShown());
        QVERIFY(!tabBar("tabBarSpecies")->isShown());
        const auto alert = onlyAlert();
        QCOMPARE(alert.title, QString("Account Required"));
        // Answer 2 is "Maybe Later": the list stays, and the bar returns with Species still
        // selected.
        platform::testing::fakeNative().answerAlert(alert.handle, 2);
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        QVERIFY(main->isShown());
        QCOMPARE(main->selected(), QString("Species"));
        // The main bar lies above the species bar, which the prompt also shows.
        const auto& overlay = platform::stage().overlay();
        QVERIFY(overlay.indexOf(main->group()) > overlay.indexOf(tabBar("tabBarSpecies")->group()));

        testsupport::tap(main->tabX(4), main->tabY());
        // Answer 0 is "Log In". The alert is there directly after the tap, so no time has to pass
        // before it is answered.
        platform::testing::fakeNative().answerAlert(onlyAlert().handle, 0);
        browsefixture::settle();
        QCOMPARE(platform::composer().currentName(), QString("LogInView"));
        // The login's close action (the back key) returns to the list.
        backKey();
        QCOMPARE(platform::composer().currentName(), QString("SpeciesView"));
        QCOMPARE(shownBanners(), QStringList{"topBanner"});
    }

    // With an account, the Submit tab opens the photo menu in place of the prompt. Both ways of
    // closing it tried here have to bring the main bar back, or the user would be left on the list
    // without tabs.
    void submitTabSignedInOpensThePhotoSheet() {
        browsefixture::Options o;
        o.signedIn = true;
        auto app = browsefixture::start(o);
        TabBarPtr main = tabBar("tabBar");
        testsupport::tap(main->tabX(4), main->tabY());
        testsupport::advance(1);
        QVERIFY(platform::testing::fakeNative().pendingAlerts().isEmpty());
        auto* sheet = browsefixture::find("photoMenu");
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(!main->isShown());
        browsefixture::tapOn(browsefixture::find("photoMenu.Cancel"));
        QVERIFY(!sheet->isVisible());
        QVERIFY(main->isShown());
        QVERIFY(tabBar("tabBarSpecies")->isShown());

        // The next press shows the sheet again; its Delete Photo returns like Cancel.
        testsupport::tap(main->tabX(4), main->tabY());
        testsupport::advance(1);
        // Uses the pointer found at the first press, so the menu has to be hidden and shown again;
        // if closing it destroyed it, this pointer would dangle.
        QVERIFY(sheet->isVisible());
        QVERIFY(!main->isShown());
        browsefixture::tapOn(browsefixture::find("photoMenu.Delete Photo"));
        QVERIFY(!sheet->isVisible());
        QVERIFY(main->isShown());
    }
};

// Supplies main() and runs the slots above. The class uses Q_OBJECT inside a .cpp file, so the
// code that moc generates for it has to be included after it, as the next line does.
QTEST_MAIN(TestBanners)
#include "test_banners.moc"
