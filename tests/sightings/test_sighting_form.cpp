// The sighting form on the shipped edition: validation, pickers, photo photoSlots, and the
// submission's wire traffic against the local partner server.
#include "BrowseFixture.h"
#include "FormSquares.h"
#include "PartnerServer.h"
#include "app/Globals.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "app/Utils.h"
#include "platform/Device.h"
#include "platform/Native.h"
#include "platform/Platform_fake.h"
#include "platform/Stage.h"
#include "sightings/SubmitSightingView.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using platform::composer;
using platform::vars;

namespace {

// The region rows of validation() rest on this taxon's one state: "Vermont" and "VT" pass, "Maine"
// is refused. Scene parameters carry the id as a string, while the submitted sighting carries the
// number 42.
const QString kTaxon = "42"; // states: VT

// The JPEG bytes last written into each slot's file.
QMap<int, QByteArray>& writtenPhotos() {
    // The map is shared by the whole process and outlives each test, so startSession() clears it.
    // Keys are slot numbers from 1, and addPhoto() replaces the entry when a slot gets a second
    // picture.
    static QMap<int, QByteArray> photos;
    return photos;
}

// Owns the scratch area and the server for one test, so a test keeps its copy alive to the end
// even when it never reads it. The store is a borrowed pointer into the fake platform. Members are
// destroyed in reverse order, so the server goes before the scratch area.
struct Session {
    std::unique_ptr<testsupport::Scratch> scratch;
    std::unique_ptr<PartnerServer> server;
    platform::FakeCredentialStore* store = nullptr;
};

// Brings up a signed-in user on a fresh sighting form. The fake platform comes first because the
// settings, files and credentials below are written into it, and the scene is opened last so that
// the form starts with all of them in place.
Session startSession() {
    Session s;
    // A photo left from an earlier test could otherwise be matched by the reverse lookup from
    // bytes to slot.
    writtenPhotos().clear();
    s.scratch = testsupport::startWirePlatform();
    s.store = &platform::testing::fakeCredentialStore();
    testsupport::runStartup();
    s.server = std::make_unique<PartnerServer>();
    // The base URL comes from the running server, so the override has to follow its construction
    // and precede any request of the form.
    platform::device().overrideSetting("apiServer", s.server->baseUrl());
    // The user name lives in a file and the password in the credential store. Both turn up again
    // as headers of the sighting post, and a test can drop the password alone by clearing the
    // store.
    Utils::writeFile(Utils::credentialsFile(), "walker");
    s.store->secrets[Utils::credentialAccount()] = "s3cret";
    vars().set(keys::curTaxon, kTaxon);
    // With "update" true the form starts afresh for the given taxon. The species selection test
    // passes false instead and finds its notes still there.
    composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::None, 0,
                         {{"update", true}, {"updateSpecies", true}, {"taxon", kTaxon}});
    shell::changeBanner(keys::topBannerSubmit);
    return s;
}

// Looks the scene up on each call, so no test holds a pointer across scene changes. The cast gives
// null when the scene is absent or of another type, and callers use the result unchecked, so call
// it after startSession().
SubmitSightingView* form() {
    return dynamic_cast<SubmitSightingView*>(composer().scene(scenes::SubmitSightingView));
}

// The colour of each slot's picture, unless a test asks for another.
const QColor kSlotColours[] = {Qt::red, Qt::green, Qt::blue};

// The picture is one flat colour of fixed size, so the colour alone decides the bytes. Slots sent
// together need different colours: equal bytes would give equal ids and make the lookup from bytes
// to slot ambiguous.
QByteArray jpegOf(const QColor& colour) {
    QImage img(300, 200, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    return bytes;
}

// Rebuilds the id the partner server is expected to give a photo: the first 8 hex digits of the
// SHA-1 of its bytes. A slot without a recorded photo hashes an empty array instead of failing.
QString idOf(int slot) {
    return QCryptographicHash::hash(writtenPhotos().value(slot), QCryptographicHash::Sha1).toHex().left(8);
}

// A photo into a slot the way the cropper does it: the sheet opens, the file is saved, the
// sheet reports it.
void addPhoto(int slot, const QColor& colour = QColor()) {
    // The tap has to come first: deliverPhoto() takes no slot, so the tapped square is what ties
    // the picture to its slot.
    fixture::tapOn(form()->photoSquare(slot));
    // A default QColor is invalid and stands for the slot's own colour. Slots count from 1 and the
    // array from 0, so slot 3 reads index 2, and a slot outside 1 to 3 would read beyond the
    // array.
    const QByteArray bytes = jpegOf(colour.isValid() ? colour : kSlotColours[slot - 1]);
    writtenPhotos()[slot] = bytes;
    Utils::writeFileAtomic(platform::device().documentsDir() + QString("/selectedPhoto%1.jpg").arg(slot),
                           bytes);
    form()->photoMenu()->hide();
    form()->photoMenu()->deliverPhoto();
    fixture::settle(10);
}

bool squareShows(int slot, const QColor& colour) {
    return formsquares::showsColour(form(), slot, colour);
}

bool showsPlaceholder(int slot) {
    return formsquares::showsPlaceholder(form(), slot);
}

// Rows count from 1, and row 1 is "Select", which is no choice; row 3 is "25 - 50" and row 7 ">
// 1000". The tap on done takes the choice and closes the picker.
void chooseAccuracy(int row) {
    fixture::tapOn(fixture::find("SubmitSightingView.accuracy"));
    form()->accuracyPicker()->wheel()->selectRow(0, row);
    fixture::tapOn(fixture::find("topBannerSubmit.done"));
    fixture::settle(10);
}

// A place in Vermont, as the location picker reports it.
void placeInVermont() {
    // Both variables are set before onReceivedLocation(), which has no arguments and so must find
    // the place elsewhere. The region has to be one of the taxon's states, or the form refuses to
    // submit.
    vars().set(keys::userLoc, QVariantMap{{"latitude", 44.26}, {"longitude", -72.58}});
    vars().set(keys::userLocDetails,
               QVariantMap{{"countryCode", "US"}, {"region", "Vermont"}, {"city", "Montpelier"}});
    form()->onReceivedLocation();
}

// Fills in what validation asks for: a fitting region, an accuracy and the photos. An empty list
// leaves the photo requirement unmet.
void fillForm(const QList<int>& photoSlots) {
    placeInVermont();
    chooseAccuracy(3); // "25 - 50"
    for (int slot : photoSlots)
        addPhoto(slot);
    // The form refuses a submit within about 2000 ms of being shown, with "Sighting data missing".
    // Without this wait the next press would meet that refusal.
    fixture::settle(2000);
}

// Returns the message of the alert this press raised, or an empty string when it raised none,
// which callers read as accepted. Unanswered alerts pile up, so the count before and after tells a
// new one from an old one.
QString pressSubmit() {
    const int before = int(platform::testing::fakeNative().pendingAlerts().size());
    fixture::tapOn(fixture::find("topBannerSubmit.submit"));
    const auto alerts = platform::testing::fakeNative().pendingAlerts();
    return alerts.size() > before ? alerts.last().message : QString();
}

// Submits and waits until the popup shows its outcome, then for its 500 ms.
QString submitAndWait() {
    // The prefixes keep a refusal apart from the popup's own outcomes, "Success!" and "Failure",
    // so a failed comparison shows at which stage the submission stopped.
    const QString refused = pressSubmit();
    if (!refused.isEmpty())
        return "refused: " + refused;
    if (!form()->popup())
        return "no popup";
    // The popup opens with "Submitting Sighting", so any other text is the outcome. It is copied
    // before the wait below, which outlasts the popup's 500 ms.
    spinUntil([] { return form()->popup()->message() != "Submitting Sighting"; }, 1);
    const QString outcome = form()->popup()->message();
    fixture::settle(600);
    return outcome;
}

// The server logs a request body as text. Text that is not a JSON object gives an empty object, so
// the checks on its values fail rather than crash.
QJsonObject bodyOf(const QJsonObject& request) {
    return QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. Every test that touches the form starts its own session, so none depends
// on what another left behind.
class TestSightingForm : public QObject {
    Q_OBJECT

private slots:
    void photosInArrivalOrderThenOneSightingPost() {
        auto s = startSession();
        // The numbers are arrival positions in the order they are answered. The sighting must list
        // its photos in answer order, so a form that used slot order or sending order would be
        // caught.
        s.server->setRules({{"/taxa/sightings/photos/add", QJsonObject{{"order", QJsonArray{2, 0, 1}}}}});
        fillForm({1, 2, 3});
        form()->notesField()->updateText("On a mossy boulder");
        form()->floralHostField()->updateText("Birch");
        form()->locationField()->updateText("US-Vermont-Montpelier");
        QCOMPARE(submitAndWait(), QString("Success!"));

        // Parallel posts may reach the server in any order; the log tells which slot came when.
        const auto photos = s.server->requestsTo("/taxa/sightings/photos/add");
        QCOMPARE(photos.size(), 3);
        QList<int> slotOfArrival;
        for (const auto& p : photos) {
            QCOMPARE(p.value("headers").toObject().value("Content-Type").toString(),
                     QString("application/json"));
            // Photo posts go out without the password; the sighting post further down carries it.
            QVERIFY(!p.value("headers").toObject().contains("QARN-Quillfern-Password"));
            QCOMPARE(bodyOf(p).keys(), QStringList{"photo"});
            const QByteArray photo = QByteArray::fromBase64(bodyOf(p).value("photo").toString().toLatin1());
            // key() returns 0 for bytes that match no slot, so a photo altered on its way shows up
            // as slot 0 and fails the set comparison below.
            slotOfArrival << writtenPhotos().key(photo);
        }
        // Three posts covering three different slots means each photo was sent exactly once.
        QCOMPARE(QSet<int>(slotOfArrival.begin(), slotOfArrival.end()), (QSet<int>{1, 2, 3}));
        const auto sightings = s.server->requestsTo("/taxa/sightings/add");
        QCOMPARE(sightings.size(), 1);
        const QJsonObject h = sightings[0].value("headers").toObject();
        QCOMPARE(h.value("QARN-Quillfern-Username").toString(), QString("walker"));
        QCOMPARE(h.value("QARN-Quillfern-Password").toString(), QString("s3cret"));
        QCOMPARE(h.value("Content-Type").toString(), QString("application/json"));
        // Example: if slots 2, 3 and 1 arrive in that order, slotOfArrival is [2, 3, 1]. The
        // server answers position 2 first, then 0, then 1, so the expected ids are those of slots
        // 1, 2 and 3.
        const QJsonObject b = bodyOf(sightings[0]);
        // The server answered the third arrival first, then the first, then the second.
        const QJsonArray ids{idOf(slotOfArrival[2]), idOf(slotOfArrival[0]), idOf(slotOfArrival[1])};
        QCOMPARE(b.value("photos").toArray(), ids);
        QCOMPARE(b.value("protocol").toString(), QString("Quillfern"));
        QCOMPARE(b.value("quantity").toInt(), 1);
        QCOMPARE(b.value("lat").toDouble(), 44.26);
        QCOMPARE(b.value("lng").toDouble(), -72.58);
        QCOMPARE(b.value("location_name").toString(), QString("US-Vermont-Montpelier"));
        QCOMPARE(b.value("location_accuracy").toString(), QString("25 - 50"));
        QVERIFY(!b.contains("project_id")); // "Quillfern" names no project of the table
        // The 14 digits are year, month, day, hour, minute and second without separators.
        // sightingTimeFromTheWheel() checks their values; here the shape is enough.
        QVERIFY(QRegularExpression("^\\d{14}$").match(b.value("datetime").toString()).hasMatch());
        const QJsonObject taxon = b.value("taxa").toArray().at(0).toObject();
        // Comparing the whole object also catches an extra or missing key. The photo ids appear
        // twice in the body, at the top level and inside the taxon.
        QCOMPARE(taxon, (QJsonObject{{"taxon_id", 42},
                                     {"quantity", 1},
                                     {"taxon_comments", "On a mossy boulder"},
                                     {"photos", ids},
                                     {"floral_host", "Birch"}}));

        // Success: the list, the thank-you alert, and the photo files are gone.
        QCOMPARE(composer().currentName(), QString(scenes::SpeciesView));
        for (int n = 1; n <= 3; ++n)
            QVERIFY(
                !QFile::exists(platform::device().documentsDir() + QString("/selectedPhoto%1.jpg").arg(n)));
        const auto alert = platform::testing::fakeNative().pendingAlerts().last();
        QCOMPARE(alert.title, QString("Thank you"));
        QCOMPARE(alert.buttons, (QStringList{"View", "Dismiss"}));
        // Button 0 is "View", which leads to the web view checked below.
        QVERIFY(platform::testing::fakeNative().answerAlert(alert.handle, 0));
        fixture::settle(400);
        QCOMPARE(composer().currentName(), QString(scenes::SimpleWebView));
    }

    // Each row names the server's misbehaviour, the one alert expected and the number of sighting
    // posts. Photos go first, so a photo failure leaves 0 sighting posts, while a sighting failure
    // comes after exactly 1.
    void refusals_data() {
        QTest::addColumn<QJsonObject>("rules");
        QTest::addColumn<QString>("alert");
        QTest::addColumn<int>("sightingPosts");
        const QString image = "Failed to submit image", sighting = "Failed to submit sighting";
        QTest::newRow("one photo of three refused")
            << QJsonObject{{"/taxa/sightings/photos/add",
                            QJsonObject{{"statuses", QJsonArray{200, 500, 200}}}}}
            << image << 0;
        QTest::newRow("photo answer without photo_id")
            << QJsonObject{{"/taxa/sightings/photos/add", QJsonObject{{"noPhotoId", true}}}} << image << 0;
        QTest::newRow("photo post dropped")
            << QJsonObject{{"/taxa/sightings/photos/add", QJsonObject{{"drop", true}}}} << image << 0;
        // The server is told another password for "walker", so the "s3cret" sent by the form no
        // longer matches and the sighting is turned down. The photo posts carry no password and
        // still succeed.
        QTest::newRow("sighting 401")
            << QJsonObject{{"users", QJsonObject{{"walker", "other"}}}} << sighting << 1;
        QTest::newRow("sighting 500")
            << QJsonObject{{"/taxa/sightings/add", QJsonObject{{"status", 500}}}} << sighting << 1;
        QTest::newRow("sighting post dropped")
            << QJsonObject{{"/taxa/sightings/add", QJsonObject{{"drop", true}}}} << sighting << 1;
    }
    void refusals() {
        QFETCH(QJsonObject, rules);
        QFETCH(QString, alert);
        QFETCH(int, sightingPosts);
        auto s = startSession();
        s.server->setRules(rules);
        fillForm({1, 2, 3});
        form()->notesField()->updateText("kept");
        QCOMPARE(submitAndWait(), QString("Failure"));
        // Leaves time for a late answer, a repeated post or a second alert to appear before
        // anything is counted.
        fixture::settle(600);
        // Each post reaches the server at most once, a dropped one too (a failed photo drops
        // the photo posts still on their way).
        QSet<QString> photoBodies;
        // A repeated post would carry the same body as the first, so the set would be smaller than
        // the list. This works because the three slots have different pictures.
        const auto photoPosts = s.server->requestsTo("/taxa/sightings/photos/add");
        for (const auto& p : photoPosts)
            photoBodies << p.value("body").toString();
        QCOMPARE(photoBodies.size(), photoPosts.size());
        // One sighting post implies that all three photos were accepted. After a photo failure the
        // number sent depends on timing, so anything from 1 to 3 is right.
        if (sightingPosts == 1)
            QCOMPARE(photoPosts.size(), 3);
        else
            QVERIFY(!photoPosts.isEmpty() && photoPosts.size() <= 3);
        QCOMPARE(s.server->requestsTo("/taxa/sightings/add").size(), sightingPosts);
        // Several photo posts can fail in one attempt, as in the dropped row, yet the user must
        // see a single failure alert. Other pending alerts are left out by the title check.
        int failures = 0;
        for (const auto& a : platform::testing::fakeNative().pendingAlerts())
            if (a.title.startsWith("Failed"))
                ++failures;
        QCOMPARE(failures, 1);
        QCOMPARE(platform::testing::fakeNative().pendingAlerts().last().title, alert);
        QCOMPARE(platform::testing::fakeNative().pendingAlerts().last().message,
                 QString("Please check connection or try again later."));
        // The form keeps every value and its photos.
        QCOMPARE(composer().currentName(), QString(scenes::SubmitSightingView));
        QCOMPARE(form()->notesField()->getText(), QString("kept"));
        QVERIFY(form()->isSlotFilled(1) && form()->isSlotFilled(3));
        QVERIFY(QFile::exists(platform::device().documentsDir() + "/selectedPhoto2.jpg"));
        QVERIFY(form()->notesField()->group()->isVisible());
    }

    // Ids from a failed attempt are not reused: the second submit uploads both photos again. The
    // server's log runs on across attempts, so it holds 2 photo posts after the first and 4 after
    // the second.
    void newAttemptSendsEveryPhotoAgain() {
        auto s = startSession();
        s.server->setRules({{"/taxa/sightings/add", QJsonObject{{"status", 500}}}});
        fillForm({2, 3});
        QCOMPARE(submitAndWait(), QString("Failure"));
        QCOMPARE(s.server->requestsTo("/taxa/sightings/photos/add").size(), 2);
        // A 204 counts as success although it has no content.
        s.server->setRules({{"/taxa/sightings/add", QJsonObject{{"status", 204}}}});
        QCOMPARE(submitAndWait(), QString("Success!"));
        QCOMPARE(s.server->requestsTo("/taxa/sightings/photos/add").size(), 4);
        const auto posts = s.server->requestsTo("/taxa/sightings/add");
        QCOMPARE(posts.size(), 2);
        // The second sighting must list just its own 2 ids, not the 4 gathered over both attempts.
        QCOMPARE(bodyOf(posts[1]).value("photos").toArray().size(), 2);
        // A 204 has no page: "View" only closes the alert.
        const auto alert = platform::testing::fakeNative().pendingAlerts().last();
        QVERIFY(platform::testing::fakeNative().answerAlert(alert.handle, 0));
        fixture::settle(400);
        QCOMPARE(composer().currentName(), QString(scenes::SpeciesView));
    }

    // Both rows break something that validation does not look at, so the submission starts and
    // ends in "Failure" rather than in a refusal.
    void missingSecretOrPhotoSendsNothing_data() {
        QTest::addColumn<bool>("dropSecret");
        QTest::addColumn<QString>("alert");
        QTest::newRow("password lost") << true << "Failed to submit sighting";
        QTest::newRow("photo file gone") << false << "Failed to submit image";
    }
    void missingSecretOrPhotoSendsNothing() {
        QFETCH(bool, dropSecret);
        QFETCH(QString, alert);
        auto s = startSession();
        fillForm({1});
        // The loss happens after the form is filled, so the slot still counts as filled when
        // submit is pressed.
        if (dropSecret)
            s.store->secrets.clear();
        else
            QFile::remove(platform::device().documentsDir() + "/selectedPhoto1.jpg");
        QCOMPARE(submitAndWait(), QString("Failure"));
        QVERIFY(s.server->requestsTo("/taxa/sightings/add").isEmpty());
        // With the password lost, the photo still goes out, since it needs none, and the sighting
        // stops before it is sent: 1 photo post. With the file gone there is nothing to upload: 0.
        QCOMPARE(s.server->requestsTo("/taxa/sightings/photos/add").size(), dropSecret ? 1 : 0);
        QCOMPARE(platform::testing::fakeNative().pendingAlerts().last().title, alert);
    }

    void projectIdFollowsTheChosenProject() {
        auto s = startSession();
        fillForm({1});
        fixture::tapOn(fixture::find("SubmitSightingView.project"));
        // Rows count from 1 here too. The chosen project's id must reach the body as 101, whereas
        // the form's default project sends no project_id at all.
        form()->projectPicker()->wheel()->selectRow(0, 1); // "Fern Watch"
        fixture::tapOn(fixture::find("topBannerSubmit.done"));
        fixture::settle(10);
        QCOMPARE(form()->projectLabel(), QString("Fern Watch"));
        QCOMPARE(submitAndWait(), QString("Success!"));
        QCOMPARE(bodyOf(s.server->requestsTo("/taxa/sightings/add").at(0)).value("project_id").toInt(), 101);
    }

    // The expected message is built from parts in a fixed order: accuracy, photo, region. The
    // later parts bring their own leading newline, so a form whose accuracy is fine yields a
    // message that starts with an empty line.
    void validation_data() {
        const QString region = "This species does not reside in this state/province/territory. Please change "
                               "the location or select a "
                               "new species from the species list. Selecting a region on the species list "
                               "page can help identify your "
                               "quillfern.";
        QTest::addColumn<bool>("accuracy");
        QTest::addColumn<bool>("photo");
        QTest::addColumn<QVariantMap>("details");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << false << false << QVariantMap{}
                                 << "Location accuracy required.\nAt least one photo required.\n" + region;
        QTest::newRow("no place") << true << true << QVariantMap{} << "\n" + region;
        QTest::newRow("no photo") << true << false << QVariantMap{{"region", "Vermont"}}
                                  << QString("\nAt least one photo required.");
        QTest::newRow("another state") << true << true << QVariantMap{{"region", "Maine"}} << "\n" + region;
        // A region passes as the exact state code or as the state's name in any case. "vt" fails
        // because it differs from the code by case and is not a name.
        QTest::newRow("code itself") << true << true << QVariantMap{{"region", "VT"}} << QString();
        QTest::newRow("name in lower case")
            << true << true << QVariantMap{{"region", "vermont"}} << QString();
        QTest::newRow("code compared by case")
            << true << true << QVariantMap{{"region", "vt"}} << "\n" + region;
    }
    void validation() {
        QFETCH(bool, accuracy);
        QFETCH(bool, photo);
        QFETCH(QVariantMap, details);
        QFETCH(QString, message);
        auto s = startSession();
        // An empty map leaves the variable as startSession() left it, which is the case of a user
        // without a place. No coordinates are set in any row.
        if (!details.isEmpty())
            vars().set(keys::userLocDetails, details);
        if (accuracy)
            chooseAccuracy(2);
        if (photo)
            addPhoto(1);
        // Waits out the form's early refusal, whose message would otherwise replace the validation
        // message under test.
        fixture::settle(2000);
        const QString refused = pressSubmit();
        QCOMPARE(refused, message);
        // An empty message could also mean that the press did nothing; the popup proves that the
        // submission began.
        if (message.isEmpty())
            QVERIFY(form()->popup());
    }

    void submitRefusedRightAfterAShow() {
        auto s = startSession();
        fillForm({1});
        // Leaving and coming back restarts the 2000 ms, although fillForm() has already waited
        // them out once. The way back keeps the entries, since the last press is accepted without
        // filling the form again.
        composer().gotoScene(scenes::SubmissionsHelpView);
        composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::None, 0,
                             platform::backParams());
        shell::changeBanner(keys::topBannerSubmit);
        // Presses on both sides of the limit: at about 1990 ms the form refuses, and 20 ms later
        // it accepts.
        fixture::settle(1990);
        QCOMPARE(pressSubmit(), QString("Sighting data missing"));
        fixture::settle(20);
        QVERIFY(pressSubmit().isEmpty());
    }

    void accuracyOverlay() {
        auto s = startSession();
        fixture::tapOn(fixture::find("SubmitSightingView.accuracy"));
        auto* p = form()->accuracyPicker();
        QCOMPARE(p->wheel()->column(0)->rowCount(), 7);
        QCOMPARE(p->wheel()->column(0)->label(1), QString("Select"));
        QCOMPARE(p->wheel()->column(0)->label(7), QString("> 1000"));
        // Submit is blocked while the picker is open and freed again once it closes.
        QVERIFY(!vars().get(keys::canTapSubmit));
        // A drag of about two rows up that rests before it lifts: no coasting, the nearest row.
        auto* col = p->wheel()->column(0);
        const auto b = col->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        // The drag leaves the finger down, and the touch is ended by hand after 300 ms of rest, so
        // no speed is left for the wheel to coast on. Starting from row 1, about two rows up lands
        // on row 3.
        testsupport::drag(x, y, x, y - 85, 10, 300, 0, false);
        fixture::settle(300);
        platform::stage().touch(platform::TouchEvent::Ended, 0, x, y - 85);
        fixture::settle(1000);
        QCOMPARE(col->selectedRow(), 3);
        fixture::tapOn(fixture::find("topBannerSubmit.done"));
        fixture::settle(10);
        QCOMPARE(form()->accuracyLabel(), QString("25 - 50"));
        QVERIFY(vars().get(keys::canTapSubmit));
        // Reopened: back at "Select"; closed on the veil without a move, it stays "Select".
        fixture::tapOn(fixture::find("SubmitSightingView.accuracy"));
        QCOMPARE(col->selectedRow(), 1);
        testsupport::tap(5, S().TOP + 60);
        fixture::settle(10);
        QCOMPARE(form()->accuracyLabel(), QString("Select"));
    }

    void photoSheetCancelAndDelete() {
        auto s = startSession();
        addPhoto(2);
        QVERIFY(form()->isSlotFilled(2));
        // Cancel on a filled square keeps it filled.
        fixture::tapOn(form()->photoSquare(2));
        form()->photoMenu()->cancel();
        fixture::settle(10);
        // The sheet must also give submit back on Cancel, not just on a delivered photo.
        QVERIFY(form()->isSlotFilled(2));
        QVERIFY(vars().get(keys::canTapSubmit));
        // Delete empties it and removes the file; delete on an empty square leaves it empty.
        fixture::tapOn(form()->photoSquare(2));
        fixture::tapOn(fixture::find("photoMenu.Delete Photo"));
        fixture::settle(10);
        QVERIFY(!form()->isSlotFilled(2));
        QVERIFY(!QFile::exists(platform::device().documentsDir() + "/selectedPhoto2.jpg"));
        // Slot 1 has had no photo in this session, so Delete finds no file to remove.
        fixture::tapOn(form()->photoSquare(1));
        fixture::tapOn(fixture::find("photoMenu.Delete Photo"));
        fixture::settle(10);
        QVERIFY(!form()->isSlotFilled(1));
    }

    // Each square shows the picture in its file: a replaced photo the new one, Cancel the same
    // again, Delete the placeholder, and the next sighting of the run its own.
    void photoSquaresShowTheirPictures() {
        auto s = startSession();
        QVERIFY(showsPlaceholder(1));
        addPhoto(1, Qt::red);
        addPhoto(2, Qt::green);
        QVERIFY(squareShows(1, Qt::red));
        QVERIFY(squareShows(2, Qt::green));
        QVERIFY(showsPlaceholder(3));
        // The same file name, another picture.
        addPhoto(1, Qt::blue);
        // The replaced photo has the same path as the red one, so a picture cached by file name
        // would still show red here.
        QVERIFY(squareShows(1, Qt::blue));
        fixture::tapOn(form()->photoSquare(1));
        form()->photoMenu()->cancel();
        fixture::settle(10);
        QVERIFY(squareShows(1, Qt::blue));
        fixture::tapOn(form()->photoSquare(2));
        fixture::tapOn(fixture::find("photoMenu.Delete Photo"));
        fixture::settle(10);
        QVERIFY(showsPlaceholder(2));

        // Sent; the next form's slot 1 gets a picture of its own under the same name.
        placeInVermont();
        // This test fills the form step by step, so accuracy and place have to be added before it
        // can be sent. Slot 1 is the one photo left.
        chooseAccuracy(3);
        fixture::settle(2000);
        QCOMPARE(submitAndWait(), QString("Success!"));
        QCOMPARE(composer().currentName(), QString(scenes::SpeciesView));
        composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::None, 0,
                             {{"update", true}, {"updateSpecies", true}, {"taxon", kTaxon}});
        shell::changeBanner(keys::topBannerSubmit);
        fixture::settle(10);
        QVERIFY(showsPlaceholder(1));
        // Yellow is used nowhere earlier in this test, so a picture left over from the sent
        // sighting cannot pass for the new one.
        addPhoto(1, Qt::yellow);
        QVERIFY(squareShows(1, Qt::yellow));
    }

    void speciesSelectionBackRestoresTheShownSpecies() {
        auto s = startSession();
        fixture::tapOn(fixture::find("SubmitSightingView.selectSpecies"));
        fixture::settle(400);
        QCOMPARE(composer().currentName(), QString(scenes::SpeciesView));
        // Stands in for the tap by writing the variable directly. Going back without confirming
        // must then undo it: the form puts its own species, 42, back.
        vars().set(keys::selectedTaxon, QString("43")); // a row tapped in selection mode
        composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::None, 0,
                             {{"update", false}, {"updateSpecies", false}});
        QCOMPARE(vars().get(keys::selectedTaxon), kTaxon);
        // Done with another species redraws the header only.
        form()->notesField()->updateText("stays");
        composer().gotoScene(scenes::SpeciesView, platform::SceneEffect::None, 0, {{"selectSpecies", true}});
        // Here "updateSpecies" is true and a taxon is given, so the form takes over 43. "update"
        // stays false, and so the notes survive.
        composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::None, 0,
                             {{"update", false}, {"updateSpecies", true}, {"taxon", "43"}});
        QCOMPARE(form()->shownTaxon(), QString("43"));
        QCOMPARE(vars().get(keys::selectedTaxon), QString("43"));
        QCOMPARE(form()->notesField()->getText(), QString("stays"));
    }

    void dateLabelsAndWheel_data() {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("label");
        // Month, day and hour are written without a leading zero and the minute with one. Hours 0
        // and 12 both read as 12, with AM and PM telling them apart.
        QTest::newRow("afternoon") << QDateTime(QDate(2020, 7, 4), QTime(15, 5)) << "7/4/2020, 3:05 PM";
        QTest::newRow("midnight") << QDateTime(QDate(2020, 12, 31), QTime(0, 0)) << "12/31/2020, 12:00 AM";
        QTest::newRow("noon") << QDateTime(QDate(2021, 1, 1), QTime(12, 7)) << "1/1/2021, 12:07 PM";
    }
    void dateLabelsAndWheel() {
        QFETCH(QDateTime, when);
        QFETCH(QString, label);
        QCOMPARE(SubmitSightingView::formatDate(when), label);
    }

    // The wheel's choice becomes the label and the sighting's datetime: 12 AM is hour 0, 12 PM
    // hour 12, any other PM hour adds 12; the seconds are the clock's when the choice is taken.
    void sightingTimeFromTheWheel_data() {
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<int>("hour12");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("pm");
        QTest::addColumn<int>("hour24");
        QTest::newRow("12 AM is hour 0") << 0 << 12 << 7 << false << 0;
        QTest::newRow("12 PM is hour 12") << 3 << 12 << 0 << true << 12;
        // The far end of the day wheel: 1999 days back is row 2000 - 1999 = 1, and 3:59 PM must be
        // sent as 1559.
        QTest::newRow("PM adds 12, the first day") << 1999 << 3 << 59 << true << 15;
        QTest::newRow("AM as it stands") << 10 << 11 << 30 << false << 11;
    }
    void sightingTimeFromTheWheel() {
        QFETCH(int, daysBack);
        QFETCH(int, hour12);
        QFETCH(int, minute);
        QFETCH(bool, pm);
        QFETCH(int, hour24);
        auto s = startSession();
        fillForm({1});
        fixture::tapOn(fixture::find("SubmitSightingView.date"));
        auto* wheel = form()->timePicker()->wheel();
        QVERIFY(form()->timePicker()->isShown());
        // The last row, 2000, is today, and each row above it is one day earlier.
        wheel->selectRow(0, 2000 - daysBack);
        wheel->selectRow(1, hour12);     // rows "1" to "12"
        // Minutes start at 0 and rows at 1, so minute 59 is row 60.
        wheel->selectRow(2, minute + 1); // rows "00" to "59"
        wheel->selectRow(3, pm ? 2 : 1);
        QCOMPARE(wheel->column(1)->label(hour12), QString::number(hour12));
        QCOMPARE(wheel->column(2)->label(minute + 1), QString("%1").arg(minute, 2, 10, QLatin1Char('0')));
        // The wheel has no seconds, so the clock is read just before and just after the tap on
        // done, and the sent second must lie between the two readings.
        const int secondBefore = QTime::currentTime().second();
        fixture::tapOn(fixture::find("topBannerSubmit.done"));
        const int secondAfter = QTime::currentTime().second();
        fixture::settle(10);
        const QDate day = QDate::currentDate().addDays(-daysBack);
        QCOMPARE(form()->dateLabel(), QString("%1/%2/%3, %4:%5 %6")
                                          .arg(day.month())
                                          .arg(day.day())
                                          .arg(day.year())
                                          .arg(hour12)
                                          .arg(minute, 2, 10, QLatin1Char('0'))
                                          .arg(pm ? "PM" : "AM"));
        fixture::settle(2000);
        QCOMPARE(submitAndWait(), QString("Success!"));
        const QString datetime =
            bodyOf(s.server->requestsTo("/taxa/sightings/add").at(0)).value("datetime").toString();
        QCOMPARE(datetime.size(), 14);
        // The first 12 digits hold date, hour and minute and are fully determined by the wheel.
        // The last two are checked on their own below.
        QCOMPARE(
            datetime.left(12),
            day.toString("yyyyMMdd") +
                QString("%1%2").arg(hour24, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0')));
        const int second = datetime.right(2).toInt();
        // If the minute turns during the tap, the range wraps: with 59 before and 0 after, both 59
        // and 0 are accepted. Otherwise the second must lie between the two readings.
        QVERIFY2(secondBefore <= secondAfter ? second >= secondBefore && second <= secondAfter
                                             : second >= secondBefore || second <= secondAfter,
                 qPrintable(datetime));
    }

    // The wheel ends at today, so no future day can be chosen, and 2000 rows reach back 1999 days.
    void timeWheelSpansItsDays() {
        auto s = startSession();
        auto* t = form()->timePicker();
        auto* days = t->wheel()->column(0);
        QCOMPARE(days->rowCount(), 2000);
        QCOMPARE(days->selectedRow(), 2000);
        QCOMPARE(t->dayOfRow(2000), QDate::currentDate());
        QCOMPARE(t->dayOfRow(1), QDate::currentDate().addDays(-1999));
        QCOMPARE(days->label(1), TimePickerWheel::dayLabel(QDate::currentDate().addDays(-1999)));
        // The wheel draws a small window of rows instead of all 2000.
        QVERIFY(days->drawnRows() < 20);
        QCOMPARE(TimePickerWheel::dayLabel(QDate(2026, 12, 29)), QString("Tues Dec 29"));
        // Row 8 reads "07" because row 1 is "00".
        QCOMPARE(t->wheel()->column(2)->label(8), QString("07"));
    }
};

// Supplies main() and runs the class above. The moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSightingForm)
#include "test_sighting_form.moc"
