// The settings list, its choosers and the share sheet, driven by touches on the real
// screens after a real start-up; the update row against the local content server.
#include "core/ContentUpdates.h"
#include "support/Find.h"
#include "core/Globals.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "shell/banners/TopBanner.h"
#include "shell/banners/TopBannerSWV.h"
#include "core/Utils.h"
#include "fixtures/BrowseFixture.h"
#include "content/ContentServer.h"
#include "data/Data.h"
#include "platform/runtime/Device.h"
#include "platform/services/Http.h"
#include "platform/services/Native.h"
#include "platform/display/Stage.h"
#include "sightings/SetLanguageView.h"
#include "sightings/SetNameTypeView.h"
#include "sightings/SetOrderView.h"
#include "sightings/SettingsView.h"
#include "sightings/SocialManager.h"

#include <QUrlQuery>
#include <QTest>

using platform::composer;
using platform::vars;

namespace {

using Sheet = QMap<QString, QString>;

// Gives null when the scene has another type than the one asked for. The tests use the result
// without a check, so the name and T must belong together.
template <typename T> T* sceneAs(const QString& name) {
    return dynamic_cast<T*>(composer().scene(name));
}

// The texts a drawn row shows, in drawing order.
QStringList rowTexts(platform::TableRow* row) {
    return testsupport::textsOf(row);
}

// Counts the pictures in a row. On the settings list that is the arrow, in the choosers the mark
// of the current choice: 1 when it is drawn, 0 when not.
int rowImages(platform::TableRow* row) {
    return int(testsupport::childrenOf<platform::Image>(row).size());
}

// Rows count from 1. A row that is not drawn has no cell to touch, so the run is aborted with the
// row's number; QVERIFY cannot be used here, since it returns without a value.
QPointF rowCentre(platform::TableView* list, int index) {
    platform::TableRow* row = list->rowAt(index);
    if (!row)
        qFatal("row %d is not drawn", index);
    return browsefixture::centreOf(row->cell());
}

// A finger that rests on the row past the press delay, then lifts.
void pressRow(platform::TableView* list, int index) {
    const QPointF c = rowCentre(list, index);
    browsefixture::press(c.x(), c.y());
}

// False both for a banner that does not exist and for one that is hidden, so a test may ask about
// a banner that was never created.
bool bannerShown(const BannerKey& key) {
    auto b = shell::banner(key);
    return b && b->isShown();
}

// Goes straight to the scene without touching the tab bar, then waits a moment before the tests
// read or press rows. Calling it again from another scene shows the settings anew, which several
// tests use to refresh the labels.
SettingsView* openSettings() {
    composer().gotoScene("SettingsView");
    browsefixture::settle(50);
    return sceneAs<SettingsView>("SettingsView");
}

// rowKeys counts from 0 and the table from 1: with the account row present, "order" has index 1
// and is row 2. A key that is not listed gives -1 + 1 = 0, which is no row.
int rowOf(SettingsView* s, const QString& key) {
    return int(s->rowKeys().indexOf(key)) + 1;
}

// The settings must already be open. The row is looked up by key at each press, so the tests hold
// when the account row is left out or the labels are in another language. The wait lets a change
// of scene finish before the caller looks at it.
void pressSetting(const QString& key) {
    SettingsView* s = sceneAs<SettingsView>("SettingsView");
    pressRow(s->list(), rowOf(s, key));
    browsefixture::settle(400);
}

// Searches by name and not through the settings scene, so null means that no share sheet can be
// found, whoever might have opened it.
platform::ShareSheet* openSheet() {
    return qobject_cast<platform::ShareSheet*>(browsefixture::find("shareSheet"));
}

} // namespace

// The running app is a member that each test needing one replaces through start, and so it
// outlives the test function itself. The tests work on one shared composer and one shared set of
// variables, which cleanup empties in between.
class TestSettings : public QObject {
    Q_OBJECT
    browsefixture::App app;

private slots:
    // Qt Test calls this after each test and after each table row. Without it a scene would carry
    // its marked row into the next test, and a changed sort type, name type or language would
    // still be set there.
    void cleanup() {
        composer().removeAll();
        vars().clear();
    }

    // ---- The list ----

    void rowsShowTheirLabels_data() {
        // An empty language keeps the start-up default. In the Spanish row the visit, update and
        // version lines stay in English. Without an account the list shrinks from ten rows to
        // nine, and langType changes the wording of the language row.
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("title");
        QTest::newRow("english")
            << Sheet{} << ""
            << QStringList{"Manage Account",          "Sort Order within Groups", "Set Language",
                           "Set Name Type",           "Quick Tutorial",           "Contact Support",
                           "Share with your friends", "Visit quillfern.example",  "Content up-to-date",
                           "Version: 1.1.0"}
            << "Settings";
        QTest::newRow("spanish device")
            << Sheet{} << "es-MX" << QStringList{"Manejar cuenta",           "Ordenar por grupos",
                                                 "Cambiar idioma",           "Cambiar el tipo de nombre",
                                                 "Tutorial rápido",          "Contáctanos",
                                                 "Compartir con tus amigos", "Visit quillfern.example",
                                                 "Content up-to-date",       "Version: 1.1.0"}
            << "Configuraciones";
        QTest::newRow("no account, nomenclature")
            << Sheet{{"hasAccount", "FALSE"}, {"langType", "nomenclature"}} << ""
            << QStringList{"Sort Order within Groups", "Set Nomenclature",   "Set Name Type",
                           "Quick Tutorial",           "Contact Support",    "Share with your friends",
                           "Visit quillfern.example",  "Content up-to-date", "Version: 1.1.0"}
            << "Settings";
    }
    void rowsShowTheirLabels() {
        QFETCH(Sheet, sheet);
        QFETCH(QString, language);
        QFETCH(QStringList, labels);
        QFETCH(QString, title);
        app = browsefixture::start({.sheet = sheet, .language = language});
        SettingsView* s = openSettings();
        QCOMPARE(s->list()->numRows(), labels.size());
        // Counts from 1 as the table does, so label i - 1 belongs to row i. With ten labels the
        // test i < 9 expects an arrow on rows 1 to 8 and none on rows 9 and 10.
        for (int i = 1; i <= labels.size(); ++i) {
            QCOMPARE(rowTexts(s->list()->rowAt(i)), QStringList{labels[i - 1]});
            // The arrow: every row but the update row and the version line.
            QCOMPARE(rowImages(s->list()->rowAt(i)), i < labels.size() - 1 ? 1 : 0);
        }
        QVERIFY(bannerShown(keys::topBannerSettings));
        QCOMPARE(bannerAs<>(keys::topBannerSettings)->title(), title);
        // The list itself offers no way back and keeps the tab bar. The choosers reuse the same
        // banner but switch its back button on, so this also shows the button is off on arrival.
        QVERIFY(!bannerAs<>(keys::topBannerSettings)->isBackButtonShown());
        QVERIFY(shell::tabBar(keys::tabBar)->isShown());
    }

    // "SettingsView" as the expected scene means that the press leads nowhere, as for the version
    // line, and for the update row while nothing newer exists.
    void rowRoads_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("scene");
        QTest::newRow("order") << "order" << false << "SetOrderView";
        QTest::newRow("language") << "language" << false << "SetLanguageView";
        QTest::newRow("name") << "name" << false << "SetNameTypeView";
        QTest::newRow("tutorial") << "tutorial" << false << "TutorialView";
        QTest::newRow("account, signed out") << "account" << false << "LogInView";
        QTest::newRow("account, signed in") << "account" << true << "ManageAccountView";
        QTest::newRow("version") << "version" << false << "SettingsView";
        QTest::newRow("update, nothing newer") << "update" << false << "SettingsView";
    }
    void rowRoads() {
        QFETCH(QString, key);
        QFETCH(bool, signedIn);
        QFETCH(QString, scene);
        app = browsefixture::start({.signedIn = signedIn});
        openSettings();
        pressSetting(key);
        QCOMPARE(composer().currentName(), scene);
        if (scene == "LogInView") {
            // The log-in scene learns from this variable where to go when it is left, so the row
            // has to set it for the user to come back to the settings.
            QCOMPARE(vars().get(keys::sceneOnLogInExit), QString("SettingsView"));
            QVERIFY(!bannerShown(keys::topBannerSettings));
        }
        // An unchanged scene alone does not prove that nothing happened, because the contact and
        // share rows stay on the settings too. So opened addresses and the share sheet are checked
        // as well.
        if (scene == "SettingsView") {
            QVERIFY(platform::testing::fakeNative().openedURLs().isEmpty());
            QVERIFY(!openSheet());
        }
    }

    void accountRoadFollowsTheSignInAtTheNextShow() {
        app = browsefixture::start();
        openSettings();
        // This file in the documents folder is what makes the user count as signed in. It is
        // written while the settings are already on screen, so the first press still follows the
        // old state and the one after the next show follows the new.
        Utils::writeFile(app.documents() + "/credquillfern.txt", "walker");
        pressSetting("account");
        QCOMPARE(composer().currentName(), QString("LogInView"));
        openSettings();
        pressSetting("account");
        QCOMPARE(composer().currentName(), QString("ManageAccountView"));
    }

    void leavingShowsTheMainBannerExceptForTheWebPage() {
        app = browsefixture::start();
        openSettings();
        pressSetting("visit");
        QCOMPARE(composer().currentName(), QString("SimpleWebView"));
        QVERIFY(bannerShown(keys::topBannerSWV));
        QVERIFY(!bannerShown(keys::topBanner));
        // The web page's banner remembers the scene and the banner it came from. Both are needed
        // for its back button to restore the settings as they were.
        auto swv = bannerAs<TopBannerSWV>(keys::topBannerSWV);
        QCOMPARE(swv->title(), QString("Quillfern"));
        QCOMPARE(swv->prevScene(), QString("SettingsView"));
        QCOMPARE(QString(swv->prevTopBanner().name), QString("topBannerSettings"));
        // Back on the settings, the next road shows the main banner as it leaves.
        swv->backAction();
        browsefixture::settle(400);
        QCOMPARE(composer().currentName(), QString("SettingsView"));
        composer().gotoScene("SpeciesView");
        QVERIFY(bannerShown(keys::topBanner));
    }

    void visitOpensOnlyAnHttpsPage_data() {
        QTest::addColumn<QString>("visitUrl");
        QTest::addColumn<QString>("address");
        QTest::newRow("bare host") << "quillfern.example"
                                   << "https://quillfern.example";
        QTest::newRow("https page") << "https://quillfern.example/about?a=1"
                                    << "https://quillfern.example/about?a=1";
        QTest::newRow("host and port") << "quillfern.example:8443"
                                       << "https://quillfern.example:8443";
        QTest::newRow("http") << "http://quillfern.example"
                              << "";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        // Has the right scheme but names no host, so checking the scheme alone would let it
        // through.
        QTest::newRow("no host") << "https://"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    // visitAddress is static and works on the text alone, so no app is started here.
    void visitOpensOnlyAnHttpsPage() {
        QFETCH(QString, visitUrl);
        QFETCH(QString, address);
        QCOMPARE(SettingsView::visitAddress(visitUrl), address);
    }

    // Follows the same rule through the real row: the address comes from the sheet, and a refused
    // one leaves the settings on screen without the web page's banner.
    void visitRowRefusesAnotherScheme() {
        app = browsefixture::start({.sheet = {{"visitUrl", "http://quillfern.example"}}});
        openSettings();
        pressSetting("visit");
        QCOMPARE(composer().currentName(), QString("SettingsView"));
        QVERIFY(!bannerShown(keys::topBannerSWV));
    }

    void contactOpensTheMailFormEncoded_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("title");
        QTest::newRow("plain") << "support@quillfern.example"
                               << "Quillfern";
        // Both texts hold characters with a meaning in a URL. Put in unencoded, the "?" in the
        // address would start the query and make "cc" a field of its own, and the "#" would cut
        // off the rest as a fragment.
        QTest::newRow("delimiters") << "help+desk@quillfern.example?cc=x@evil.example#y"
                                    << "Quill & Fern #1 ?=%";
    }
    void contactOpensTheMailFormEncoded() {
        QFETCH(QString, address);
        QFETCH(QString, title);
        app = browsefixture::start({.sheet = {{"title", title}}, .settings = {{"supportEmail", address}}});
        openSettings();
        pressSetting("contact");
        QCOMPARE(platform::testing::fakeNative().openedURLs().size(), 1);
        const QUrl url = platform::testing::fakeNative().openedURLs().first();
        QCOMPARE(url.scheme(), QString("mailto"));
        // Decoding the path must give back the whole address, "?cc=" part included. That shows it
        // was encoded as one piece and not split at its delimiters.
        QCOMPARE(url.path(QUrl::FullyDecoded), address);
        QVERIFY(!url.hasFragment());
        // On the wire every blank and delimiter of the subject and address is percent-encoded.
        const QString wire = url.toString(QUrl::FullyEncoded);
        QVERIFY(!wire.contains(' '));
        // The one "?" left is the separator between address and query; those inside the address
        // and the title travel as %3F. No "#" may remain, since the link has no fragment.
        QCOMPARE(wire.count('?'), 1);
        QCOMPARE(wire.count('#'), 0);
        const QUrlQuery q(url);
        QCOMPARE(q.queryItems(QUrl::FullyDecoded).size(), 2); // subject and body, nothing smuggled in
        QCOMPARE(q.queryItemValue("subject", QUrl::FullyDecoded),
                 "Support message: " + title + " - android - ver. 1.1.0");
        QCOMPARE(q.queryItemValue("body", QUrl::FullyDecoded), QString());
        QCOMPARE(composer().currentName(), QString("SettingsView"));
    }

    // ---- The update row ----

    void updateRowStartsOneRunAndFollowsTheFlag() {
        // Declared before the app is started because its base address goes into the app's
        // settings, and it has to stay alive until the update run has ended.
        ContentServer server; // answers 204 (nothing newer) to every pack
        QVERIFY(server.isRunning());
        app = browsefixture::start({.settings = {{"contentServer", server.baseUrl()}}, .services = {.qtHttp = true}});
        // The launch's check finds nothing newer; then a later check finds an update.
        QVERIFY(spinUntil([&] { return QFile::exists(app.documents() + "/updateAvailable.txt"); }));
        // Set after the wait for the launch's check, because a check still under way could replace
        // the flag with its own result.
        vars().set(keys::updateAvailable, true);
        SettingsView* s = openSettings();
        const int update = rowOf(s, "update");
        QCOMPARE(rowTexts(s->list()->rowAt(update)), QStringList{"Update Content"});
        QCOMPARE(rowImages(s->list()->rowAt(update)), 0);

        // Uses pressRow and not pressSetting, whose longer wait could let the run finish before
        // isUpdating is looked at.
        pressRow(s->list(), update);
        QCOMPARE(composer().currentName(), QString("UpdateContentView"));
        auto updates = vars().get(keys::contentManager);
        QVERIFY(updates->isUpdating());
        // Remembers how many requests the run has sent, so that the second press can be shown to
        // add none. The count must be above zero, or the later comparison would also hold for a
        // run that never started.
        const int sent = int(platform::testing::fakeHttp().requests().size());
        QVERIFY(sent > 0);

        // Back on the settings while the run goes on: the row starts nothing more.
        openSettings();
        pressRow(s->list(), update);
        QCOMPARE(composer().currentName(), QString("SettingsView"));
        QCOMPARE(int(platform::testing::fakeHttp().requests().size()), sent);

        // The finished run leads to the species list by itself, whatever scene is showing; here
        // that is the settings.
        QVERIFY(spinUntil([] { return composer().currentName() == "SpeciesView"; }, 50));
        // The second argument is the value for a missing flag. With true there, the check passes
        // only if the run has really set the flag to false.
        QVERIFY(!vars().get(keys::updateAvailable, true));
        openSettings();
        QCOMPARE(rowTexts(s->list()->rowAt(update)), QStringList{"Content up-to-date"});
        pressRow(s->list(), update);
        QCOMPARE(composer().currentName(), QString("SettingsView"));
    }

    void updateLabelChangesOnlyAtTheNextShow() {
        app = browsefixture::start();
        SettingsView* s = openSettings();
        const int update = rowOf(s, "update");
        vars().set(keys::updateAvailable, true); // a background check finished
        // Redrawing the rows is not enough to change the label: it is settled when the scene is
        // shown, so that a check finishing in the background does not alter a list the user is
        // looking at.
        s->list()->reloadData();
        QCOMPARE(rowTexts(s->list()->rowAt(update)), QStringList{"Content up-to-date"});
        // The settings have to be left first, so that opening them again counts as a new show.
        composer().gotoScene("SpeciesView");
        openSettings();
        QCOMPARE(rowTexts(s->list()->rowAt(update)), QStringList{"Update Content"});
    }

    // ---- The share sheet ----

    void shareRowOpensTheSheetEachTime_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("android") << "android";
        QTest::newRow("ios") << "ios";
    }
    void shareRowOpensTheSheetEachTime() {
        QFETCH(QString, device);
        app = browsefixture::start({.device = device});
        openSettings();
        pressSetting("share");
        // This pointer is used for the first sheet alone. After Cancel the sheet is gone, and the
        // steps below ask openSheet() for the new one each time.
        platform::ShareSheet* sheet = openSheet();
        QVERIFY(sheet);
        QCOMPARE(sheet->items().text, QString("Quillfern"));
        QCOMPARE(sheet->items().url, QString("https://quillfern.example/get"));
        QCOMPARE(sheet->items().imagePath, QString("essentialImages/share.png"));
        QVERIFY(sheet->image()->isLoaded());

        // Cancel: back on the settings with nothing changed.
        browsefixture::tapOn(sheet->cancelButton());
        browsefixture::settle(50);
        QVERIFY(!openSheet());
        QCOMPARE(composer().currentName(), QString("SettingsView"));
        QVERIFY(platform::testing::fakeNative().openedURLs().isEmpty());

        // A second time: a new sheet; its copy target puts the text and address on the clipboard.
        pressSetting("share");
        QVERIFY(openSheet());
        browsefixture::tapOn(openSheet()->copyButton());
        browsefixture::settle(50);
        // The copied text is the title, a line break and the address, the same text that the mail
        // form below gets as its body.
        QCOMPARE(platform::testing::fakeNative().clipboard, QString("Quillfern\nhttps://quillfern.example/get"));
        QVERIFY(!openSheet());

        // The mail target: a form holding the title and the address.
        pressSetting("share");
        browsefixture::tapOn(openSheet()->mailButton());
        browsefixture::settle(50);
        // One address in all: neither the cancelled sheet nor the copy target opened anything
        // before the mail form.
        QCOMPARE(platform::testing::fakeNative().openedURLs().size(), 1);
        const QUrlQuery q(platform::testing::fakeNative().openedURLs().first());
        QCOMPARE(q.queryItemValue("subject", QUrl::FullyDecoded), QString("Quillfern"));
        QCOMPARE(q.queryItemValue("body", QUrl::FullyDecoded),
                 QString("Quillfern\nhttps://quillfern.example/get"));

        // A touch beside the sheet cancels it too.
        pressSetting("share");
        // This point lies outside the sheet, so the touch reaches what is behind it.
        testsupport::tap(100, 60);
        browsefixture::settle(50);
        QVERIFY(!openSheet());
        QCOMPARE(composer().currentName(), QString("SettingsView"));
    }

    void otherPlatformsShowNoSheet() {
        app = browsefixture::start();
        // Starts from the running profile and changes just the platform name, so a missing sheet
        // can be put down to the platform alone. The profile must be in place before show() is
        // called.
        platform::DeviceProfile desktop = platform::device().profile();
        desktop.platformName = "desktop";
        platform::device().configure(desktop);
        SocialManager social;
        social.show();
        // Asks the manager as well as the stage, so a sheet created but not shown would be noticed
        // too.
        QVERIFY(!social.sheet());
        QVERIFY(!openSheet());
    }

    // ---- The choosers ----

    void orderChooserActsFromThePress() {
        app = browsefixture::start();
        openSettings();
        pressSetting("order");
        auto* order = sceneAs<SetOrderView>("SetOrderView");
        QCOMPARE(order->markedRow(), 2); // common names, the order at start
        QVERIFY(!bannerShown(keys::topBanner));
        // The chooser has no banner of its own. It borrows the one of the settings, with another
        // title and with the back button on.
        QVERIFY(bannerShown(keys::topBannerSettings));
        QVERIFY(bannerAs<>(keys::topBannerSettings)->isBackButtonShown());
        QCOMPARE(bannerAs<>(keys::topBannerSettings)->title(), QString("Sort Order"));

        // A press that turns into a drag still chooses.
        const QPointF c = rowCentre(order->list(), 1);
        platform::stage().touch(platform::TouchEvent::Began, 0, c.x(), c.y());
        // The finger rests for 100 before it moves, so the row counts as pressed. Moving 80 down
        // afterwards comes too late to undo a choice that was made with the press.
        testsupport::advance(100);
        platform::stage().touch(platform::TouchEvent::Moved, 0, c.x(), c.y() + 80);
        platform::stage().touch(platform::TouchEvent::Ended, 0, c.x(), c.y() + 80);
        QCOMPARE(vars().get(keys::sortType), QString("TAXONID"));
        QVERIFY(vars().get(keys::sortOrderChanged));
        QCOMPARE(order->markedRow(), 1);
        QCOMPARE(rowImages(order->list()->rowAt(1)), 1);
        QCOMPARE(rowImages(order->list()->rowAt(2)), 0);

        // The marked row again: the same value and the flag once more.
        vars().set(keys::sortOrderChanged, false);
        pressRow(order->list(), 1);
        QCOMPARE(vars().get(keys::sortType), QString("TAXONID"));
        QVERIFY(vars().get(keys::sortOrderChanged));
        pressRow(order->list(), 3);
        QCOMPARE(vars().get(keys::sortType), QString("LASTNAME"));

        // The banner's back leads to the settings; the mark stays for the next visit.
        bannerAs<>(keys::topBannerSettings)->backAction();
        browsefixture::settle(400);
        QCOMPARE(composer().currentName(), QString("SettingsView"));
        pressSetting("order");
        // The pointer from the first visit still holds, because leaving a chooser keeps its scene;
        // that is also why the mark is still on row 3.
        QCOMPARE(order->markedRow(), 3);
    }

    void nameTypeChooserActsOnRelease() {
        app = browsefixture::start();
        openSettings();
        pressSetting("name");
        auto* names = sceneAs<SetNameTypeView>("SetNameTypeView");
        QCOMPARE(names->markedRow(), 1);
        QCOMPARE(bannerAs<>(keys::topBannerSettings)->title(), QString("Set Name Type"));
        // A press that turns into a drag is no choice here.
        const QPointF c = rowCentre(names->list(), 2);
        platform::stage().touch(platform::TouchEvent::Began, 0, c.x(), c.y());
        // The same gesture as in the order chooser, with the opposite result. This list chooses
        // when the finger lifts, and by then it has moved 80 away from where it began, so the name
        // type and its flag stay as they were.
        testsupport::advance(100);
        platform::stage().touch(platform::TouchEvent::Moved, 0, c.x(), c.y() + 80);
        platform::stage().touch(platform::TouchEvent::Ended, 0, c.x(), c.y() + 80);
        QCOMPARE(vars().get(keys::nameType), QString("commonName"));
        QVERIFY(!vars().get(keys::nameTypeChanged));
        pressRow(names->list(), 2);
        QCOMPARE(vars().get(keys::nameType), QString("scientificName"));
        QVERIFY(vars().get(keys::nameTypeChanged));
        QCOMPARE(names->markedRow(), 2);

        // The species list follows at its next show and clears the flag.
        composer().gotoScene("SpeciesView");
        // The species list needs a moment after it is shown to take over the new name type; it
        // clears the flag as it does so.
        browsefixture::settle(100);
        QVERIFY(!vars().get(keys::nameTypeChanged, true));
    }

    // Both rows go through the same steps; langType changes the title of the chooser, not the
    // languages it lists or what a press does.
    void languageChooserActsOnlyForALanguageWithData_data() {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<QString>("title");
        QTest::newRow("language") << Sheet{} << "Set Language";
        QTest::newRow("nomenclature") << Sheet{{"langType", "nomenclature"}} << "Set Nomenclature";
    }
    void languageChooserActsOnlyForALanguageWithData() {
        QFETCH(Sheet, sheet);
        QFETCH(QString, title);
        app = browsefixture::start({.sheet = sheet});
        openSettings();
        pressSetting("language");
        auto* languages = sceneAs<SetLanguageView>("SetLanguageView");
        QCOMPARE(bannerAs<>(keys::topBannerSettings)->title(), title);
        QCOMPARE(rowTexts(languages->list()->rowAt(1)), QStringList{"English"});
        QCOMPARE(rowTexts(languages->list()->rowAt(2)), QStringList{"Español"});
        // Kept so that the data object after choosing English can be compared with this one:
        // choosing the language already in use must not swap it for another.
        const DataPtr english = vars().get(keys::data);

        // Spanish has no data object of its own: nothing changes.
        pressRow(languages->list(), 2);
        QCOMPARE(languages->markedRow(), 1);
        // The start value is written "en-us" and the chooser writes "en-US". The difference in
        // case lets the press on English below be seen to act, although the language stays the
        // same.
        QCOMPARE(vars().get(keys::curLanguage), QString("en-us"));
        // The variable is a map with one flag for each part of the app. A key that is missing
        // reads as false, so this also holds when nothing has been set.
        QCOMPARE(vars().get(keys::languageChanged).value("species").toBool(), false);

        pressRow(languages->list(), 1);
        QCOMPARE(vars().get(keys::curLanguage), QString("en-US"));
        QCOMPARE(vars().get(keys::data), english);
        const QVariantMap flags = vars().get(keys::languageChanged);
        // Compares the whole map, so a flag that is missing and one that is too many would both
        // fail. All three are set at once, even though the language is in effect the same.
        QCOMPARE(flags, (QVariantMap{{"contents", true}, {"species", true}, {"lifelist", true}}));
    }

    void aLanguageChangeLeavesBuiltLabelsAlone() {
        app = browsefixture::start({.language = "es-MX"});
        SettingsView* s = openSettings();
        pressSetting("language");
        auto* languages = sceneAs<SetLanguageView>("SetLanguageView");
        // Row 1 is English, so the current language and the device's language now differ. That
        // separates labels that follow the device from labels that would follow the choice.
        pressRow(languages->list(), 1);
        QCOMPARE(vars().get(keys::curLanguage), QString("en-US"));
        // The choosers speak the device's language, the settings keep the labels they were built with.
        QCOMPARE(bannerAs<>(keys::topBannerSettings)->title(), QString("Cambiar idioma"));
        bannerAs<>(keys::topBannerSettings)->backAction();
        browsefixture::settle(400);
        QCOMPARE(rowTexts(s->list()->rowAt(rowOf(s, "order"))), QStringList{"Ordenar por grupos"});
        QCOMPARE(bannerAs<>(keys::topBannerSettings)->title(), QString("Configuraciones"));
        // The order chooser is opened for the first time after the change and still comes up in
        // Spanish, so its labels come from the device's language and not from curLanguage.
        pressSetting("order");
        QCOMPARE(rowTexts(sceneAs<SetOrderView>("SetOrderView")->list()->rowAt(1)),
                 QStringList{"Taxonómico"});
    }
};

// As the class with Q_OBJECT stands in this .cpp, its moc output is included at the end, where the
// class is already complete.
QTEST_MAIN(TestSettings)
#include "test_settings.moc"
