// The partner login against the local partner server (wire traffic, outcomes, where it
// leads), signing out, the account prompt, the remote-operation popup and the region codes.
#include "BrowseFixture.h"
#include "PartnerServer.h"
#include "app/SharedKeys.h"
#include "app/Utils.h"
#include "platform/CredentialStore_fake.h"
#include "platform/Device.h"
#include "platform/Native.h"
#include "platform/Scene.h"
#include "sightings/AccountPopup.h"
#include "sightings/LogInView.h"
#include "sightings/RegionsManager.h"
#include "sightings/RemoteLoadingPopup.h"

#include <QJsonDocument>
#include <QtTest>

using platform::composer;
using platform::vars;

namespace {

// Members are destroyed from the last to the first, so the server goes before the app. The store
// pointer is borrowed from the platform's fake and must not be used once the app is gone.
struct Session {
    fixture::App app;
    std::unique_ptr<PartnerServer> server;
    platform::FakeCredentialStore* store = nullptr;
};

// The http service is the real Qt one, so a login travels to the partner server, while the
// credential store and the native alerts stay fakes that the tests can read and steer. The
// server's address is set before a test opens its first scene.
Session startSession(bool signedIn = false) {
    Session s;
    fixture::Options o;
    o.signedIn = signedIn;
    o.services.qtHttp = true;
    s.app = fixture::start(o);
    s.server = std::make_unique<PartnerServer>();
    platform::device().overrideSetting("apiServer", s.server->baseUrl());
    s.store = &platform::testing::fakeCredentialStore();
    return s;
}

// Null when the composer has no such scene or it is of another type; logIn() turns that into a
// readable result.
LogInView* logInScene() {
    return dynamic_cast<LogInView*>(composer().scene("LogInView"));
}

// Types both fields, presses LOG IN and waits for the popup's outcome.
QString logIn(const QString& user, const QString& password) {
    // The early returns give a text in place of a popup message, so a failed QCOMPARE names the
    // step that went wrong instead of the test crashing on a null pointer.
    auto* v = logInScene();
    if (!v)
        return "no login scene";
    v->userField()->userEdit(user);
    v->passwordField()->userEdit(password);
    fixture::tapOn(fixture::find("LogInView.login"));
    if (!v->popup())
        return "no popup";
    // Returns at the first change of the message, or with the starting text if none comes. The
    // clock moves 1 ms per round, so the popup has not yet run its continuation, due 500 ms after
    // the outcome; callers settle 600 ms to get past it.
    spinUntil([&] { return v->popup()->message() != "Login to Quillfern"; }, 1);
    return v->popup()->message();
}

} // namespace

class TestPartnerAccount : public QObject {
    Q_OBJECT

private slots:
    void loginWire_data() {
        QTest::addColumn<QJsonObject>("rules");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("signedIn");
        // The password holds a space and a letter outside ASCII, and both the header and the JSON
        // body must carry it unchanged.
        QTest::newRow("200") << QJsonObject{} << "fern"
                             << "pw ü1" << true;
        // Success hangs on the status, not on a body being there to parse.
        QTest::newRow("204 without a body")
            << QJsonObject{{"/users/login/partner", QJsonObject{{"status", 204}}}} << "fern"
            << "pw" << true;
        QTest::newRow("empty fields are sent as they are") << QJsonObject{} << ""
                                                           << "" << true;
        // The users rule tells the server which password to accept for "fern", so "wrong" is
        // turned down.
        QTest::newRow("401") << QJsonObject{{"users", QJsonObject{{"fern", "right"}}}} << "fern"
                             << "wrong" << false;
        QTest::newRow("500") << QJsonObject{{"/users/login/partner", QJsonObject{{"status", 500}}}} << "fern"
                             << "pw" << false;
        QTest::newRow("dropped connection")
            << QJsonObject{{"/users/login/partner", QJsonObject{{"drop", true}}}} << "fern"
            << "pw" << false;
        // Credentials are never sent on to another address.
        QTest::newRow("redirect") << QJsonObject{{"/users/login/partner",
                                                  QJsonObject{{"redirect", "/elsewhere"}}}}
                                  << "fern"
                                  << "pw" << false;
    }
    void loginWire() {
        QFETCH(QJsonObject, rules);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, signedIn);
        auto s = startSession();
        s.server->setRules(rules);
        vars().set(keys::curTaxon, fixture::kBracken);
        composer().gotoScene("LogInView");
        QCOMPARE(logIn(user, password), signedIn ? QString("Success!") : QString("Failure"));

        // Once, also when the server closed the connection unanswered.
        const auto logins = s.server->requestsTo("/users/login/partner");
        // A count of two would mean that the client had repeated the login by itself, for instance
        // after the dropped connection.
        QCOMPARE(logins.size(), 1);
        const QJsonObject headers = logins[0].value("headers").toObject();
        QCOMPARE(headers.value("Content-Type").toString(), QString("application/json"));
        // The credentials travel twice, in these two headers and in the JSON body, and both copies
        // are checked.
        QCOMPARE(headers.value("QARN-Quillfern-Username").toString(), user);
        QCOMPARE(headers.value("QARN-Quillfern-Password").toString(), password);
        // Compared as a parsed object: the order of the keys does not matter, but a missing or an
        // extra key fails.
        const QJsonObject body =
            QJsonDocument::fromJson(logins[0].value("body").toString().toUtf8()).object();
        QCOMPARE(body, (QJsonObject{{"partner", "Quillfern"}, {"username", user}, {"password", password}}));
        QVERIFY(s.server->requestsTo("/elsewhere").isEmpty());

        // Checked before the clock moves on: the file and the secret must be in place when the
        // popup says "Success!", not just after its continuation. After a failure neither may
        // exist.
        QCOMPARE(Utils::fileExists(Utils::credentialsFile()), signedIn);
        QCOMPARE(s.store->secrets.contains(Utils::credentialAccount()), signedIn);
        fixture::settle(600);
        if (signedIn) {
            // The two parts are kept apart: the file holds the user name and nothing else, the
            // credential store holds the password.
            QCOMPARE(Utils::readFile(Utils::credentialsFile()).value_or(QString()), user);
            QCOMPARE(s.store->secrets.value(Utils::credentialAccount()), password);
            QCOMPARE(composer().currentName(), QString("SubmitSightingView"));
        } else {
            // A failed login stays on the scene, ready for another try: both fields emptied, the
            // cursor in the user field, the popup gone and no alert waiting.
            auto* v = logInScene();
            QCOMPARE(composer().currentName(), QString("LogInView"));
            QVERIFY(v->userField()->hasFocus());
            QCOMPARE(v->userField()->text(), QString());
            QCOMPARE(v->passwordField()->text(), QString());
            QVERIFY(v->passwordField()->isVisible());
            QVERIFY(!v->popup()->isShown());
            QVERIFY(platform::testing::fakeNative().pendingAlerts().isEmpty());
        }
        QVERIFY(logInScene()->passwordField()->isSecure());
    }

    void loginTimesOutAfterFiveSeconds() {
        auto s = startSession();
        // The server holds its answer back for 3000 ms of its own time, while the test takes the
        // stepped clock past the limit much faster.
        s.server->setRules({{"/users/login/partner", QJsonObject{{"delayMs", 3000}}}});
        composer().gotoScene("LogInView");
        auto* v = logInScene();
        v->userField()->userEdit("fern");
        fixture::tapOn(fixture::find("LogInView.login"));
        // The request has to be at the server before the clock moves, so that the failure comes
        // from a missing answer and not from a request that was not yet sent.
        QVERIFY(spinUntil([&] { return !s.server->requestsTo("/users/login/partner").isEmpty(); }));
        // The two settles bracket the limit of 5000 ms: at 4990 the popup still waits, at 5010 it
        // has failed.
        fixture::settle(4990);
        QCOMPARE(v->popup()->message(), QString("Login to Quillfern"));
        fixture::settle(20);
        QCOMPARE(v->popup()->message(), QString("Failure"));
        QVERIFY(!Utils::fileExists(Utils::credentialsFile()));
    }

    void storeFailureLeavesTheUserSignedOut() {
        auto s = startSession();
        // The server accepts this login; what fails is saving the password. The outcome must then
        // be a failure without a credentials file, because the file alone would leave a user name
        // with no password to go with it.
        s.store->failWith = "The keyring is locked";
        composer().gotoScene("LogInView");
        QCOMPARE(logIn("fern", "pw"), QString("Failure"));
        fixture::settle(600);
        QVERIFY(!Utils::fileExists(Utils::credentialsFile()));
        QCOMPARE(composer().currentName(), QString("LogInView"));
        // Unlike a login the server turned down, which raises no alert, this failure tells the
        // user with one.
        const auto alerts = platform::testing::fakeNative().pendingAlerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0].title, QString("Sign-In Not Saved"));
    }

    void successLeadsBackToWhereTheLoginWasAsked() {
        auto s = startSession();
        // From the settings list: back there.
        composer().gotoScene("SettingsView");
        composer().gotoScene("LogInView");
        QCOMPARE(logIn("fern", "pw"), QString("Success!"));
        fixture::settle(600);
        QCOMPARE(composer().currentName(), QString("SettingsView"));

        // From the settings list by way of the forgotten-password page: to the form.
        QFile::remove(Utils::credentialsFile());
        composer().gotoScene("LogInView");
        fixture::tapOn(fixture::find("LogInView.forgot"));
        fixture::settle(600);
        QCOMPARE(composer().currentName(), QString("SimpleWebView"));
        // Returns to the login with the back parameters. The visit to the web page has replaced
        // the settings list as the place to go back to, so the success now ends at the form.
        composer().gotoScene("LogInView", platform::SceneEffect::FromLeft, 300, platform::backParams());
        fixture::settle(600);
        QCOMPARE(logIn("fern", "pw"), QString("Success!"));
        fixture::settle(600);
        QCOMPARE(composer().currentName(), QString("SubmitSightingView"));
    }

    void closeAndBackKey_data() {
        QTest::addColumn<QString>("exit");
        // The first column is the value put into sceneOnLogInExit, the last one the scene where
        // the user must end up.
        QTest::addColumn<bool>("backKey");
        QTest::addColumn<QString>("scene");
        QTest::newRow("settings, close") << "SettingsView" << false << "SettingsView";
        QTest::newRow("settings, back key") << "SettingsView" << true << "SettingsView";
        // The account screen is not a place to return to without a login, so this exit leads to
        // the species list.
        QTest::newRow("account screen") << "ManageAccountView" << false << "SpeciesView";
        QTest::newRow("species list, back key") << "SpeciesView" << true << "SpeciesView";
    }
    void closeAndBackKey() {
        QFETCH(QString, exit);
        QFETCH(bool, backKey);
        QFETCH(QString, scene);
        auto s = startSession();
        composer().gotoScene("LogInView");
        // Set after the scene has opened, so that the row's value is the one in force when the
        // login is left.
        vars().set(keys::sceneOnLogInExit, exit);
        // The back key is played by calling the handler that the open scene has left in
        // onBackButton.
        if (backKey)
            vars().get(keys::onBackButton)();
        else
            fixture::tapOn(fixture::find("LogInView.close"));
        fixture::settle();
        QCOMPARE(composer().currentName(), scene);
        // The scene object outlives the change of scene, so its field can still be asked whether
        // it was hidden.
        QVERIFY(!logInScene()->userField()->isVisible());
    }

    void logOutRemovesFileAndSecret() {
        auto s = startSession(true);
        // Puts a secret under the account's key, so that its removal can be seen below.
        s.store->secrets[Utils::credentialAccount()] = "pw";
        composer().gotoScene("ManageAccountView");
        QVERIFY(fixture::find("ManageAccountView.Reset Password (opens Website)"));
        QVERIFY(fixture::find("ManageAccountView.View Profile (opens Website)"));
        fixture::tapOn(fixture::find("ManageAccountView.Log Out"));
        // The file is gone as soon as the button is tapped. The secret is checked after the
        // settle, because the store answers its operations through callbacks.
        QVERIFY(!Utils::fileExists(Utils::credentialsFile()));
        fixture::settle();
        QVERIFY(s.store->secrets.isEmpty());
        QCOMPARE(composer().currentName(), QString("SettingsView"));
        // Already signed out: it only returns to the settings list.
        composer().gotoScene("ManageAccountView");
        fixture::tapOn(fixture::find("ManageAccountView.Log Out"));
        fixture::settle();
        QCOMPARE(composer().currentName(), QString("SettingsView"));
    }

    void accountPromptOpensTheLogin_data() {
        // The button is an index into the alert's list of buttons, checked in the body: 0, 1 and 2
        // from "Log In" to "Maybe Later".
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("scene");
        QTest::newRow("Log In") << 0 << "LogInView";
        // There is no scene of its own for a new account; this button opens the login as well.
        QTest::newRow("Create an Account") << 1 << "LogInView";
        QTest::newRow("Maybe Later") << 2 << "SpeciesView";
    }
    void accountPromptOpensTheLogin() {
        QFETCH(int, button);
        QFETCH(QString, scene);
        auto s = startSession();
        bool later = false;
        // The handle names the alert, and answerAlert() needs it to press one of its buttons.
        const auto h = AccountPopup::accountRequired([&later] { later = true; });
        const auto alerts = platform::testing::fakeNative().pendingAlerts();
        QCOMPARE(alerts.size(), 1);
        QCOMPARE(alerts[0].message, QString("A free acount is required to record your sighting."));
        QCOMPARE(alerts[0].buttons, (QStringList{"Log In", "Create an Account", "Maybe Later"}));
        QVERIFY(platform::testing::fakeNative().answerAlert(h, button));
        fixture::settle();
        QCOMPARE(composer().currentName(), scene);
        // The callback belongs to "Maybe Later"; the two buttons that open the login must not run
        // it.
        QCOMPARE(later, button == 2);
    }

    void popupCountsTheFirstOutcomeOnly() {
        auto s = startSession();
        auto popup = std::make_unique<RemoteLoadingPopup>(200, 80, 160, 240, "Working");
        QVERIFY(popup->spinner()->isVisible());
        // The failure adds 1 and the success adds 10, so the sum tells which continuation ran: 1
        // for the failure alone, 10 for the success alone, 11 for both.
        int runs = 0;
        bool shownDuringContinuation = false;
        popup->onFailure([&] {
            ++runs;
            // An alert opened here comes up while the popup is still on screen.
            shownDuringContinuation = popup->isShown();
        });
        // Comes right after the failure, while its continuation is still waiting. The message and
        // the picture must stay those of the failure.
        popup->onSuccess([&] { runs += 10; });
        QCOMPARE(popup->message(), QString("Failure"));
        QVERIFY(!popup->spinner()->isVisible());
        QCOMPARE(popup->outcomeImage()->path(), QString("essentialImages/x.png"));
        // Pins the delay to the millisecond: nothing has run after 499 ms, and the continuation
        // runs at 500. The popup hides after the continuation, not before it.
        fixture::settle(499);
        QCOMPARE(runs, 0);
        fixture::settle(1);
        QCOMPARE(runs, 1);
        QVERIFY(shownDuringContinuation);
        QVERIFY(!popup->isShown());
        // An outcome reported after the popup has finished is ignored too.
        popup->onSuccess([&] { ++runs; });
        fixture::settle(600);
        QCOMPARE(runs, 1);
        // Dropped before its outcome ends: nothing runs later.
        auto early = std::make_unique<RemoteLoadingPopup>(200, 80, 160, 240, "Working");
        early->onSuccess([&] { ++runs; });
        // Destroying the popup must also drop its waiting continuation, which would otherwise run
        // up to 500 ms later, possibly with references to things already gone.
        early.reset();
        fixture::settle(600);
        QCOMPARE(runs, 1);
    }

    void regionCodes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        // The file has "CA-QC"; the country's part and the dash are cut off.
        QTest::newRow("exact") << "Québec"
                               << "QC";
        // Letter case is ignored for ASCII letters alone: the capital É does not match the é in
        // the file, although Q and B would match.
        QTest::newRow("ASCII case") << "qUÉBEC"
                                    << "none";
        QTest::newRow("ASCII letters lowered") << "QUéBEC"
                                               << "QC";
        // A code without a country part is returned as it is, even at one character.
        QTest::newRow("one-character code") << "Yukon"
                                            << "Y";
        // A country's own name is not looked up: the code "NW" in the file is not returned.
        QTest::newRow("country without regions") << "Nowhere"
                                                 << "none";
        // Atlantis lies as deep in the file as Québec does, but under "Oceans"; the search covers
        // the "Countries" group.
        QTest::newRow("other group") << "Atlantis"
                                     << "none";
        QTest::newRow("absent") << ""
                                << "none";
    }
    void regionCodes() {
        QFETCH(QString, name);
        QFETCH(QString, code);
        auto scratch = testsupport::startPlatform();
        Utils::writeFile(platform::device().documentsDir() + "/regions.json",
                         R"({"regions": [
                              {"name": "Countries", "regions": [
                                {"name": "Canada", "code": "CA", "regions": [
                                  {"name": "Québec", "code": "CA-QC"}, {"name": "Yukon", "code": "Y"}]},
                                {"name": "Nowhere", "code": "NW"}]},
                              {"name": "Oceans", "regions": [{"name": "Sea", "code": "S",
                                "regions": [{"name": "Atlantis", "code": "AT"}]}]}]})");
        // Has to follow the write: the manager is reached through static calls, and reload() makes
        // it read this row's file.
        RegionsManager::reload();
        QCOMPARE(RegionsManager::getRegionCode(name), code);
    }

    void regionCodesFallBackToTheShippedFile() {
        auto scratch = testsupport::startPlatform();
        // The file exists but does not parse, so the fallback must cover a broken file and not
        // just an absent one. Finding Vermont shows that the shipped list is in use, and its
        // lower-case spelling goes through the same ASCII matching.
        Utils::writeFile(platform::device().documentsDir() + "/regions.json", "{ not json");
        RegionsManager::reload();
        QCOMPARE(RegionsManager::getRegionCode("vermont"), QString("VT"));
    }
};

QTEST_MAIN(TestPartnerAccount)
#include "test_partner_account.moc"
