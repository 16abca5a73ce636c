// Content delivery against the local content server: the launch's background check, the
// user-started update with its monitor, cancel, and the hostile answers that must leave the
// documents directory exactly as it was.
#include "ContentServer.h"
#include "core/TaxonId.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "core/StandInScene.h"
#include "shell/Startup.h"
#include "core/Utils.h"
#include "content/ContentManager.h"
#include "content/ContentScenes.h"
#include "content/ResourceIndexes.h"
#include "platform/runtime/Device.h"
#include "platform/services/Http.h"
#include "platform/services/Native.h"
#include "platform/runtime/Scene.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

using platform::composer;
using platform::vars;
using Files = QMap<QString, QByteArray>;
using State = ContentUpdater::State;

namespace {

// The tests pick packs by position: 0 is illustrations, 1 photos, 2 sounds, 3 maps and 4
// thumbnails. Reordering the list would silently point rules at other packs, and the expectations
// tied to illustrations or to the thumbnails folder would no longer fit.
const QString kMedia[] = {"/quills/illustrations.zip", "/quills/photos.zip", "/quills/sounds.zip",
                          "/quills/maps.zip", "/quills/thumbnails.zip"};
// Both language packs ask at this one path and differ by their Accept-Language header, so a rule
// for a single language is keyed with a suffix, as in kTexts + "@en-US".
const QString kTexts = "/guide/text";
// Every request of content delivery.
constexpr int kTimeOutMs = 300 * 1000;

// Asks the device anew on each call, because each start of the platform may bring another
// documents directory. It can be used only once the platform is up, and the result must not be
// kept across two starts.
QString docs(const QString& name = {}) {
    const QString d = platform::device().documentsDir();
    return name.isEmpty() ? d : d + "/" + name;
}

// A missing file, an unreadable one and an empty one all come back as an empty array. Where the
// difference matters, the tests ask QFile::exists as well.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the folders on the way and replaces a file that is already there. It has to return void
// for QVERIFY to compile in it.
void put(const QString& name, const QByteArray& data) {
    QDir().mkpath(QFileInfo(docs(name)).absolutePath());
    QFile f(docs(name));
    // A failed QVERIFY returns from this helper and not from the test that called it: the failure
    // is recorded, but the caller goes on with its next line.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Every file under a folder with its content.
Files snapshot(const QString& dir) {
    Files out;
    // Hidden and system entries are listed too, so a stray dot file of an update shows up in a
    // comparison. Links to folders are not descended into. Empty folders leave no entry in the
    // result, which is why the tests check on the work folder with a separate exists().
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the folder, so two snapshots can be compared whatever scratch
        // directory they were taken in.
        out[QDir(dir).relativeFilePath(path)] = readAll(path);
    }
    return out;
}

// The entries may come from zipEntry() or be objects written out by hand, when a test needs more
// than a name and text, such as a link, a repeat count or a wrong checksum.
QJsonObject zipRule(const QJsonArray& entries) {
    return {{"zip", entries}};
}

// The lookup is by the exact spelling of the header. A request without it gives an empty string,
// since a missing JSON value converts to one.
QString lang(const QJsonObject& request) {
    return request.value("headers").toObject().value("Accept-Language").toString();
}

QJsonObject header(const QJsonObject& request) {
    return request.value("headers").toObject();
}

} // namespace

// Qt Test runs all tests and data rows on this one object, so the members carry over from one to
// the next unless start(), makeManager() or cleanup() resets them. The usual order is start(),
// then the files and rules of the case, then makeManager(), then startRun() or retrieveContent().
// Files put down after makeManager() would miss the clearing and seeding that constructing a
// manager does.
class TestContent : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    // Null in the tests that need no wire. A test may also reset it early to play a server that is
    // offline.
    std::unique_ptr<ContentServer> server;
    // makeManager() registers the same manager in vars(), so resetting this member alone is not
    // meant to end it there; cleanup() goes through both places.
    ContentManagerPtr manager;
    // The keys handed to the changeBanner callback, oldest first.
    QStringList banners;
    QStringList reports; // the updater's finished and result signals, in order
    // The (done, total) pairs of the progress signal. Nothing clears the list, so look at its last
    // entry rather than at its size.
    QList<QPair<qint64, qint64>> progressReports;
    // Counts the calls of the callback given to ContentManager, which must run exactly once per
    // launch check.
    int continuationRuns = 0;
    // How many requests had been issued when that callback ran. -1 means it has not run; 0 proves
    // that it ran ahead of the first request.
    int requestsAtContinuation = -1;
    // The stamp on disk before the case changes anything. Requests must carry it, and a completed
    // run must replace it.
    QString oldStamp;

    // fakeWorker: background jobs wait for fakeWorker().runAll().
    void start(const QString& device = "android", bool fakeWorker = false) {
        // The platform has to be up before anything else here, because docs(), vars(), the
        // settings override and the scenes all work on it.
        testsupport::PlatformOptions options;
        options.device = device;
        // Requests really travel to the local server, while fakeHttp().requests() still records
        // what was issued. That lets a test compare what was asked for with what arrived.
        options.services.qtHttp = true;
        options.services.fakeWorker = fakeWorker;
        scratch = testsupport::startPlatform(options);
        server = std::make_unique<ContentServer>();
        QVERIFY(server->isRunning());
        // Must be set before a manager or the startup code is made, so that the packs they build
        // ask the local server.
        platform::device().overrideSetting("contentServer", server->baseUrl());
        registerContentScenes();
        registerStandInScene(scenes::SpeciesView);
        registerStandInScene(scenes::SettingsView);
        banners.clear();
        // The callback holds a pointer to this test object and stays registered until cleanup()
        // clears vars().
        vars().set(keys::changeBanner, [this](const QString& key) { banners << key; });
        continuationRuns = 0;
        requestsAtContinuation = -1;
        Specs::get(); // seeds the stamp
        // Can be read only after Specs::get() has put the stamp file there.
        oldStamp = QString::fromLatin1(readAll(docs("lastUpdateDatetime.txt")));
    }

    // The parameter plays what an earlier launch found out: true makes retrieveContent() leave out
    // the check, false makes it ask.
    void makeManager(bool updateAvailable) {
        // Set before the manager is constructed, so that the manager already finds the value.
        vars().set(keys::updateAvailable, updateAvailable);
        // Takes the number of requests at the very moment of the callback. Looking at it later
        // could not tell whether the callback came before the first request or after.
        manager = std::make_shared<ContentManager>([this] {
            ++continuationRuns;
            requestsAtContinuation = int(platform::testing::fakeHttp().requests().size());
        });
        vars().set(keys::contentManager, manager);
        // Qt calls the slots of a signal in the order in which they were connected. What this call
        // connects therefore runs ahead of the recorders below, and "result 0 at SpeciesView"
        // names the scene reached after it.
        Startup::followContentUpdates(manager->updater());
        reports.clear();
        // The updater is both sender and context object of the connections, so they end with it
        // and the captured raw pointer is not used after its death.
        ContentUpdater* u = &manager->updater();
        QObject::connect(u, &ContentUpdater::finished, u, [this] { reports << "finished"; });
        QObject::connect(u, &ContentUpdater::result, u, [this, u] {
            // The owner's moves come after the run's own steps.
            reports << QString("result %1 at %2").arg(u->error()).arg(composer().currentName());
        });
        // Kept as pairs so that a test can match the last one against the map stored under
        // keys::updateProgress.
        QObject::connect(u, &ContentUpdater::progress, u,
                         [this](qint64 done, qint64 total) { progressReports << qMakePair(done, total); });
    }

    // A run as the settings start it: the progress screen first, then doUpdate.
    void startRun() {
        // The scene comes first because completing a run means leaving it: runCompletes() waits
        // for the change to SpeciesView, and a cancelled run is recognised by staying here.
        composer().gotoScene(scenes::UpdateContentView);
        manager->doUpdate();
    }
    // Judges the end of a run by the scene and not by the updater's state. It is true for failed
    // runs as well, so a test has to check error() or the offer on its own.
    bool runCompletes() {
        return spinUntil([] { return composer().currentName() == "SpeciesView"; }, 50);
    }
    // The file is the sign that the check has ended, with either answer. It works only if the test
    // has not written updateAvailable.txt itself, since the wait would then be over at once.
    bool checkDecided() {
        return spinUntil([] { return QFile::exists(docs("updateAvailable.txt")); });
    }

private slots:
    // Qt Test calls this after each test and each data row, also after a failed one. The manager
    // goes before the server, so that no updater is left that could still talk to it.
    void cleanup() {
        manager.reset();
        server.reset();
        // The launch's objects go while Qt is still up.
        composer().removeAll();
        // Drops the banner callback, which points at this object, and the manager registered by
        // makeManager() or by the startup code.
        vars().clear();
    }

    // ---- The launch's check ----

    void launchSendsTheCheckRequestsOfEveryPack_data() {
        QTest::addColumn<QString>("device");
        // The value expected in the QARN-Device-Type header, which is not the device name given to
        // start().
        QTest::addColumn<QString>("deviceType");
        QTest::newRow("android") << "android"
                                 << "Android";
        QTest::newRow("ios") << "ios"
                             << "iOS-x86_64";
    }
    // Goes through the real startup code instead of makeManager(). The requests are checked twice:
    // as issued, where their order counts, and as received, where the headers count but no order
    // is assumed.
    void launchSendsTheCheckRequestsOfEveryPack() {
        QFETCH(QString, device);
        QFETCH(QString, deviceType);
        start(device);
        // Guards the wait further down: checkDecided() would prove nothing if the file were there
        // from the beginning.
        QVERIFY(!QFile::exists(docs("updateAvailable.txt")));
        Specs::resetForTest(); // the launch builds it after its release check
        testsupport::runStartup();
        // Read again after the startup, since the queries below have to carry the stamp that this
        // launch worked with.
        oldStamp = QString::fromLatin1(readAll(docs("lastUpdateDatetime.txt")));
        QCOMPARE(oldStamp.size(), 14);
        QVERIFY(vars().get(keys::contentManager));
        // The folder for the texts is there as soon as the startup returns, before an answer has
        // been waited for.
        QVERIFY(QFileInfo(docs("descriptions")).isDir());

        // Sent: the media packs and thumbnails, then one text pack per language.
        const auto sent = platform::testing::fakeHttp().requests();
        // Five media packs plus one text pack for each of the two languages.
        QCOMPARE(sent.size(), 7);
        QStringList media;
        for (int i = 0; i < 5; ++i) {
            media << sent[i].url.path();
            // Media packs send the stamp as their whole query, whereas the text packs further down
            // put a product id in front of it.
            QCOMPARE(sent[i].url.query(), "datetime=" + oldStamp);
        }
        // The order among the media packs is left open by sorting both lists. Only their place
        // ahead of the texts is fixed, because the loop reads positions 0 to 4.
        media.sort();
        QStringList expected(std::begin(kMedia), std::end(kMedia));
        expected.sort();
        QCOMPARE(media, expected);
        for (int i = 5; i < 7; ++i) {
            QCOMPARE(sent[i].url.path(), kTexts);
            QCOMPARE(sent[i].url.query(), "product_id=quillfern&datetime=" + oldStamp);
        }
        // Here the order does count: the English text is asked for before the Spanish one.
        QCOMPARE(sent[5].headers.value("Accept-Language"), QString("en-US;q=0.8"));
        QCOMPARE(sent[6].headers.value("Accept-Language"), QString("es-MX;q=0.8"));

        // On the wire: the same requests with the profile's headers.
        QVERIFY(checkDecided());
        const auto got = server->requests();
        QCOMPARE(got.size(), 7);
        // The name of the system inside the agent differs from the device option: "ios" turns into
        // "iOS", giving "Quillfern/1.0-1 (iOS; en-US) ROruzeru".
        const QString agent =
            QString("Quillfern/1.0-1 (%1; en-US) ROruzeru").arg(device == "ios" ? "iOS" : "Android");
        for (const QJsonObject& r : got) {
            const QJsonObject h = header(r);
            QCOMPARE(r.value("method").toString(), QString("GET"));
            QCOMPARE(h.value("QARN-Device-Type").toString(), deviceType);
            QCOMPARE(h.value("Accept").toString(), QString("application/json"));
            if (device == "ios")
                QCOMPARE(h.value("Accept-Encoding").toString(), QString("gzip"));
            // The path tells the two kinds of request apart. Media requests must not carry the
            // charset header that belongs to the texts.
            if (r.value("path").toString() != kTexts) {
                QCOMPARE(h.value("Accept-Language").toString(), QString("en, en-us;q=0.8"));
                QCOMPARE(h.value("User-Agent").toString(), agent);
                QVERIFY(!h.contains("Accept-Charset"));
                continue;
            }
            // Takes the part before the first semicolon, so "es-MX;q=0.8" gives "es-MX". The code
            // comes from the request itself because the two texts may arrive in either order.
            const QString code = lang(r).section(';', 0, 0);
            QVERIFY(code == "en-US" || code == "es-MX");
            // The language inside the agent follows the pack: for es-MX the expected text is
            // "(Android; es-MX)" in place of "(Android; en-US)". QString(agent) makes a copy,
            // since replace() changes the string it is called on.
            QCOMPARE(h.value("User-Agent").toString(), QString(agent).replace("en-US", code));
            QCOMPARE(h.value("Accept-Charset").toString(), QString("utf-8"));
            QCOMPARE(h.value("Content-type").toString(), QString("text/html; charset=utf-8"));
        }
        QCOMPARE(readAll(docs("updateAvailable.txt")), QByteArray("false"));
        // The fallback is the opposite of the expected value, so a variable that was never set
        // fails the comparison instead of passing by accident.
        QCOMPARE(vars().get(keys::updateAvailable, true), false);
    }

    // available is the offer that the check must arrive at; textsWritten tells whether the stored
    // English text must have been replaced. The two are independent: an answer can raise the offer
    // without being stored.
    void checkDecides_data() {
        QTest::addColumn<QJsonObject>("rules");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("textsWritten");
        const QJsonObject texts{{"taxa", QJsonArray{QJsonObject{{"taxon_id", 12}, {"text", "Neu"}}}},
                                {"default", "none yet"}};
        // With no rule for a path the server answers 204, which stands for nothing newer.
        QTest::newRow("every pack answers 204") << QJsonObject{} << false << false;
        // The archive never ends: only a download cancelled at its first event lets the check decide.
        QTest::newRow("one media pack is newer")
            << QJsonObject{{kMedia[0],
                            QJsonObject{{"zip", QJsonArray{zipEntry("illustrations/000012/a.png", "new")}},
                                        {"stall", true}}}}
            << true << false;
        // Good texts are stored during the check itself, and still raise the offer.
        QTest::newRow("newer texts") << QJsonObject{{kTexts + "@en-US", QJsonObject{{"json", texts}}}} << true
                                     << true;
        // A page with status 200 counts as something newer, but its body is not texts and so must
        // not replace the stored file.
        QTest::newRow("texts as an HTML page")
            << QJsonObject{{kTexts + "@en-US",
                            QJsonObject{{"body", "<html>hi</html>"}, {"contentType", "text/html"}}}}
            << true << false;
        QTest::newRow("texts without a taxa list")
            << QJsonObject{{kTexts + "@en-US", QJsonObject{{"json", QJsonObject{{"taxa", "no"}}}}}} << true
            << false;
        // The body would be valid texts. The status alone has to keep it from being stored and
        // from raising the offer.
        QTest::newRow("texts answer 500")
            << QJsonObject{{kTexts + "@en-US", QJsonObject{{"status", 500}, {"json", texts}}}} << false
            << false;
        QTest::newRow("media pack answers 404")
            << QJsonObject{{kMedia[1], QJsonObject{{"status", 404}, {"body", "missing"}}}} << false << false;
        // A body without end must neither count as a newer pack under status 206 nor keep the
        // check from coming to its decision.
        QTest::newRow("a 206 answer that never ends")
            << QJsonObject{{kMedia[3], QJsonObject{{"status", 206}, {"endless", true}}}} << false << false;
        QTest::newRow("media pack error page")
            << QJsonObject{{kMedia[2], QJsonObject{{"status", 503}, {"body", "<html>busy</html>"}}}} << false
            << false;
    }
    void checkDecides() {
        QFETCH(QJsonObject, rules);
        QFETCH(bool, available);
        QFETCH(bool, textsWritten);
        start();
        server->setRules(rules);
        // An older text is in place beforehand, so the test can see a rejected answer leave it
        // alone and a good one replace it.
        put("descriptions/text-en-US.txt", R"({"taxa":[],"default":"old"})");
        // Taken after put() and before the manager exists, so every later difference comes from
        // the check.
        const Files before = snapshot(docs());
        makeManager(false);
        manager->retrieveContent();
        QCOMPARE(continuationRuns, 1);
        // The callback, with which the launch goes on, must not wait for the network: it has run
        // while no request had been issued yet.
        QCOMPARE(requestsAtContinuation, 0);
        QVERIFY(checkDecided());

        QCOMPARE(vars().get(keys::updateAvailable, !available), available);
        QCOMPARE(readAll(docs("updateAvailable.txt")), QByteArray(available ? "true" : "false"));
        Files after = snapshot(docs());
        after.remove("updateAvailable.txt");
        // take() returns the text and removes it from the map. It is judged by its content below,
        // while the remaining names must equal those from before the check.
        const QByteArray storedTexts = after.take("descriptions/text-en-US.txt");
        Files expected = before;
        expected.remove("descriptions/text-en-US.txt");
        QCOMPARE(after.keys(), expected.keys()); // a begun check download leaves nothing behind
        if (textsWritten)
            QCOMPARE(QJsonDocument::fromJson(storedTexts).object().value("default").toString(),
                     QString("none yet"));
        else
            QCOMPARE(storedTexts, QByteArray(R"({"taxa":[],"default":"old"})"));
        // Counted again after the decision, as the answers must not run the callback a second
        // time.
        QCOMPARE(continuationRuns, 1);
    }

    void checkWithTheServerOfflineDecidesNothingNewer() {
        start();
        // Stopped only after start() has stored its address in the settings, so the requests go to
        // a port where this server no longer listens. A failed connection has to count as nothing
        // newer, not as an open question.
        server.reset();
        makeManager(false);
        manager->retrieveContent();
        QCOMPARE(continuationRuns, 1);
        QVERIFY(checkDecided());
        QCOMPARE(readAll(docs("updateAvailable.txt")), QByteArray("false"));
        QCOMPARE(vars().get(keys::updateAvailable, true), false);
    }

    void knownUpdateSendsNothingAtLaunch() {
        start();
        // Leftovers of an earlier process. They must be cleared even on a launch that sends no
        // request, or they would stay for as long as the update is merely offered.
        put("updateWork/run2/photos.zip.a1B2c3", "half of an archive from an interrupted launch");
        makeManager(true);
        manager->retrieveContent();
        QCOMPARE(continuationRuns, 1);
        QVERIFY(QFileInfo(docs("descriptions")).isDir());
        QVERIFY(!QDir(docs("updateWork")).exists());
        // A wait that is meant to fail: the predicate has to stay false for the whole time, which
        // gives an unwanted request the chance to show itself.
        QVERIFY(!spinUntil([&] { return !server->requests().isEmpty(); }, 50, 500));
        // The same on the sending side, which would also catch a request that was issued but had
        // not arrived.
        QVERIFY(platform::testing::fakeHttp().requests().isEmpty());
        QVERIFY(vars().get(keys::updateAvailable));
    }

    // ---- The run ----

    void runDownloadsExtractsAndIndexes() {
        start();
        // A picture that the new pack does not bring must survive, because a pack is merged into
        // the species' folder and does not replace it. The index beside it, however, must be
        // written anew.
        put("illustrations/000007/old.png", "old seven");
        put("illustrations/000007/resourceIndex.txt", "[old]");
        const QJsonObject texts{{"taxa", QJsonArray{}}, {"default", "fresh"}};
        // The index answer mixes usable and unusable elements. 12 and "12" belong to the same
        // folder, 99 has none on the device, "../../x" is no id, and the last element has no id at
        // all. Only the objects of 12 and 7 may reach a file, and the others must not fail the
        // run.
        server->setRules({
            {kMedia[0], zipRule({zipEntry("illustrations/000012/a.png", "A"),
                                 zipEntry("illustrations/000012/b.png", "B"),
                                 zipEntry("illustrations/000007/c.png", "C")})},
            {"/quills/illustrations",
             QJsonObject{
                 {"json",
                  QJsonArray{QJsonObject{{"taxon_id", 12}, {"illustration", "a.png"}, {"title", "A"}},
                             QJsonObject{{"taxon_id", 7},
                                         {"illustration", "c.png"},
                                         {"title", "C"},
                                         {"extra", QJsonObject{{"k", 1}}}},
                             QJsonObject{{"taxon_id", "12"}, {"illustration", "b.png"}, {"title", "B"}},
                             QJsonObject{{"taxon_id", 99}, {"illustration", "z.png"}},
                             QJsonObject{{"taxon_id", "../../x"}, {"illustration", "e.png"}},
                             QJsonObject{{"title", "no id"}}}}}},
            {kMedia[4], zipRule({zipEntry("thumbnails_qf/000012.png", "T")})},
            {kTexts + "@en-US", QJsonObject{{"json", texts}}},
        });
        makeManager(true);
        // Taken before and after the run in the stamp's own format. With 14 digits from year down
        // to second, comparing the strings compares the times.
        const QString before = formatContentStamp(QDateTime::currentDateTime());
        startRun();
        // Checked right after the start: the screen is kept awake from the first moment of a run.
        // The matching check after its end makes sure that this is undone.
        QVERIFY(!platform::testing::fakeNative().idleTimerEnabled());
        QVERIFY(runCompletes());
        const QString after = formatContentStamp(QDateTime::currentDateTime());

        // Each expected file is taken out of the map as it is compared. Whatever is left in the
        // end is a file that nobody expected, and the message lists it by name.
        Files files = snapshot(docs());
        QCOMPARE(files.take("illustrations/000012/a.png"), QByteArray("A"));
        QCOMPARE(files.take("illustrations/000012/b.png"), QByteArray("B"));
        QCOMPARE(files.take("illustrations/000007/c.png"), QByteArray("C"));
        QCOMPARE(files.take("illustrations/000007/old.png"), QByteArray("old seven"));
        QCOMPARE(files.take("thumbnails_qf/000012.png"), QByteArray("T"));
        // The objects of a species are joined with a comma and a blank in the order of the answer.
        // Their keys come out sorted, and an id that arrived as text stays text.
        QCOMPARE(files.take("illustrations/000012/resourceIndex.txt"),
                 QByteArray(R"([{"illustration":"a.png","taxon_id":12,"title":"A"}, )"
                            R"({"illustration":"b.png","taxon_id":"12","title":"B"}])"));
        QCOMPARE(files.take("illustrations/000007/resourceIndex.txt"),
                 QByteArray(R"([{"extra":{"k":1},"illustration":"c.png","taxon_id":7,"title":"C"}])"));
        QCOMPARE(QJsonDocument::fromJson(files.take("descriptions/text-en-US.txt"))
                     .object()
                     .value("default")
                     .toString(),
                 QString("fresh"));
        const QString stamp = QString::fromLatin1(files.take("lastUpdateDatetime.txt"));
        QVERIFY(QRegularExpression("^[0-9]{14}$").match(stamp).hasMatch());
        // The new stamp must lie within the run. It is taken from the clock and not from an answer
        // of the server.
        QVERIFY(stamp >= before && stamp <= after);
        QCOMPARE(files.take("updateAvailable.txt"), QByteArray("false"));
        QVERIFY2(files.isEmpty(), qPrintable(files.keys().join(", "))); // no archive, no work folder
        QVERIFY(!QDir(docs("updateWork")).exists());

        QCOMPARE(vars().get(keys::updateAvailable, true), false);
        QCOMPARE(vars().get(keys::updateProgress).toString(), QString("complete"));
        QCOMPARE(banners.last(), QString("topBanner"));
        QVERIFY(platform::testing::fakeNative().idleTimerEnabled());
        QCOMPARE(reports, QStringList({"finished", "result 0 at SpeciesView"}));
        QCOMPARE(manager->updater().error(), ContentUpdater::NoError);
        QVERIFY(manager->updater().errorString().isEmpty());

        // Packs carry the old stamp; the index of an extracted pack carries none.
        for (const QString& path : kMedia)
            QCOMPARE(server->requestsTo(path).value(0).value("query").toString(), "datetime=" + oldStamp);
        // The index is asked for once, after its pack has arrived, and without a datetime: an
        // index limited to newer entries would not describe the whole folder.
        const auto index = server->requestsTo("/quills/illustrations");
        QCOMPARE(index.size(), 1);
        QCOMPARE(index[0].value("query").toString(), QString());
        QCOMPARE(header(index[0]).value("Accept-Language").toString(), QString("en, en-us;q=0.8"));
        // No index request for packs that answered 204. The thumbnails did send an archive, but
        // their pack has no index address.
        for (const char* p : {"/quills/photos", "/quills/sounds", "/quills/maps", "/quills/thumbnails"})
            QVERIFY(server->requestsTo(p).isEmpty());
    }

    void runOfNothingNewerCompletesOnTheNextTick() {
        start();
        makeManager(true);
        const QString before = formatContentStamp(QDateTime::currentDateTime());
        startRun();
        // Waits for the answers without letting the run finish, so the next lines can show that it
        // is the tick of the monitor, and not the last answer, that changes the scene.
        QVERIFY(spinUntil([&] {
            // A status is looked up by pack name plus "Zip", also for the texts, whose pack names
            // are "text" and the language code: "texten-US" is asked for as "texten-USZip".
            for (const char* p :
                 {"illustrations", "photos", "sounds", "maps", "thumbnails", "texten-US", "textes-MX"})
                if (manager->updater().status(QString(p) + "Zip").state != State::UpToDate)
                    return false;
            return true;
        }));
        // Everything has been answered, yet the progress screen still stands.
        QCOMPARE(composer().currentName(), QString("UpdateContentView"));
        // Moves the manual clock far enough for the monitor to look at the run again.
        testsupport::advance(500);
        QCOMPARE(composer().currentName(), QString("SpeciesView"));
        const QString after = formatContentStamp(QDateTime::currentDateTime());
        QCOMPARE(readAll(docs("updateAvailable.txt")), QByteArray("false"));
        const QString stamp = QString::fromLatin1(readAll(docs("lastUpdateDatetime.txt")));
        QVERIFY(stamp >= before && stamp <= after);
        QCOMPARE(vars().get(keys::updateProgress).toString(), QString("complete"));
    }

    // One pack hangs in the middle of its download while another one completes. That gives sums
    // that can be predicted, and a cancel that meets both a running transfer and finished work.
    void progressSumsTheBytesAndCancelStopsTheRun() {
        start();
        server->setRules(
            {{kMedia[1], QJsonObject{{"body", QString(5000, 'p')}, {"stall", true}, {"sendBytes", 1000}}},
             {kMedia[4], zipRule({zipEntry("thumbnails_qf/000001.png", "t")})}});
        makeManager(true);
        startRun();
        // Both conditions are needed: the photos have delivered their 1000 bytes, and the
        // thumbnails are already in place, so no other transfer changes the sums while they are
        // read.
        const bool seen = spinUntil([&] {
            const auto photos = manager->updater().status("photosZip");
            return photos.state == State::Downloading && photos.bytesSoFar == 1000 &&
                   QFile::exists(docs("thumbnails_qf/000001.png"));
        });
        QVERIFY(seen);
        testsupport::advance(500);
        const QVariantMap progress = vars().get(keys::updateProgress).toMap();
        QVERIFY(progress.value("downloaded").toLongLong() >= 1000);
        // The difference holds whatever the thumbnails weigh, because a finished pack adds the
        // same number to both sums. What remains is the stalled pack: 5000 announced minus 1000
        // received gives 4000.
        QCOMPARE(progress.value("totalDownload").toLongLong() - progress.value("downloaded").toLongLong(),
                 qint64(4000));
        QCOMPARE(composer().currentName(), QString("UpdateContentView"));

        QVERIFY(!progressReports.isEmpty());
        // The signal and the stored map have to tell the same two numbers, since either may feed a
        // display.
        QCOMPARE(progressReports.last(), qMakePair(progress.value("downloaded").toLongLong(),
                                                   progress.value("totalDownload").toLongLong()));
        manager->cancelUpdate();
        // The cancel takes effect within the call, without a turn of the event loop.
        QVERIFY(!manager->updater().isRunning());
        QCOMPARE(reports, QStringList{"finished"}); // a cancelled run has no result
        QCOMPARE(manager->updater().error(), ContentUpdater::Cancelled);
        // The stopped download left nothing behind, once the thumbnails' work is done.
        QVERIFY(spinUntil([] { return !QDir(docs("updateWork")).exists(); }));
        // Meant to time out: a cancelled run must not be taken for a completed one and leave the
        // progress screen.
        QVERIFY(!spinUntil([] { return composer().currentName() == "SpeciesView"; }, 100, 500));
        QVERIFY(vars().get(keys::updateAvailable));
        // The last progress stays as it was. In particular it does not turn into "complete".
        QCOMPARE(vars().get(keys::updateProgress).toMap(), progress);
        QVERIFY(!QFile::exists(docs("photos.zip")));
        QVERIFY(!QDir(docs("photos")).exists());
        QVERIFY(platform::testing::fakeNative().idleTimerEnabled());

        // A new run asks for every pack again.
        server->setRules({});
        // The server keeps its list across runs, so mid(before) leaves just the requests of the
        // second run.
        const int before = int(server->requests().size());
        // doUpdate() alone will do here, because the cancelled run has left the progress screen
        // standing.
        manager->doUpdate();
        QVERIFY(runCompletes());
        QList<QJsonObject> again = server->requests().mid(before);
        QCOMPARE(again.size(), 7);
        QCOMPARE(readAll(docs("updateAvailable.txt")), QByteArray("false"));
    }

    // Packs succeed or fail one by one. The thumbnails are kept, but a single failed media pack is
    // enough to hold back the new stamp and to keep the offer.
    void failedPackKeepsTheUpdateOffered() {
        start();
        put("updateAvailable.txt", "true");
        server->setRules({{kMedia[0], QJsonObject{{"status", 500}, {"body", "<html>down</html>"}}},
                          {kMedia[4], zipRule({zipEntry("thumbnails_qf/000012.png", "new thumb")})}});
        makeManager(true);
        startRun();
        QVERIFY(runCompletes());
        QCOMPARE(readAll(docs("thumbnails_qf/000012.png")), QByteArray("new thumb"));
        // With the old stamp still in place, the next run asks again from the same point in time
        // and can fetch what failed now.
        QCOMPARE(QString::fromLatin1(readAll(docs("lastUpdateDatetime.txt"))), oldStamp);
        QCOMPARE(readAll(docs("updateAvailable.txt")), QByteArray("true"));
        QVERIFY(vars().get(keys::updateAvailable));
        QCOMPARE(manager->updater().status("illustrationsZip").state, State::Error);
        QCOMPARE(manager->updater().error(), ContentUpdater::PacksFailed);
        // The text for the log names the request and its status, so a failed run can be told from
        // the message alone.
        QVERIFY2(manager->updater().errorString().contains("illustrationsZip: status 500"),
                 qPrintable(manager->updater().errorString()));
        // 1 is the numeric value of PacksFailed, which the line on error() above has just
        // confirmed for this run.
        QCOMPARE(reports.last(), QString("result 1 at SpeciesView"));
        QCOMPARE(manager->updater().status("illustrationsZip").statusCode, 500);
        QVERIFY(!QFile::exists(docs("illustrations.zip")));
    }

    // A run never waits for the texts: a failed or stalled text neither holds the progress
    // screen nor keeps the stamp and the offer; a valid text that comes late is still stored.
    void textsNeverHoldTheRun_data() {
        // storedLate tells whether the text still reaches the disk after the run has been
        // completed.
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("storedLate");
        const QJsonObject texts{{"taxa", QJsonArray{}}, {"default", "late"}};
        QTest::newRow("texts fail") << QJsonObject{{"status", 500}, {"body", "down"}} << false;
        // Three bytes arrive and then nothing more. The pieces received so far must not end up in
        // the text file.
        QTest::newRow("texts stall") << QJsonObject{{"json", texts}, {"stall", true}, {"sendBytes", 3}}
                                     << false;
        // The delay outlasts the completion of the run, so the text can only be stored afterwards.
        QTest::newRow("texts come late") << QJsonObject{{"json", texts}, {"delayMs", 1500}} << true;
    }
    void textsNeverHoldTheRun() {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, storedLate);
        start();
        put("updateAvailable.txt", "true");
        put("descriptions/text-en-US.txt", R"({"taxa":[],"default":"old"})");
        server->setRules({{kTexts + "@en-US", rule}});
        makeManager(true);
        startRun();
        // Every media pack answers at once; the monitor's next tick completes the run.
        QVERIFY(spinUntil([&] {
            // Only the media packs are waited for. A status of the English text never becomes
            // UpToDate in these rows, so waiting for it would hang.
            for (const char* p : {"illustrations", "photos", "sounds", "maps", "thumbnails"})
                if (manager->updater().status(QString(p) + "Zip").state != State::UpToDate)
                    return false;
            return true;
        }));
        testsupport::advance(500);
        QCOMPARE(composer().currentName(), QString("SpeciesView"));
        QCOMPARE(vars().get(keys::updateProgress).toString(), QString("complete"));
        // The stamp moves on even though a text has failed or is still out.
        QVERIFY(QString::fromLatin1(readAll(docs("lastUpdateDatetime.txt"))) != oldStamp);
        QCOMPARE(readAll(docs("updateAvailable.txt")), QByteArray("false"));
        QCOMPARE(vars().get(keys::updateAvailable, true), false);
        // A late text is waited for, as it comes after the completion. In the other two rows the
        // old file must simply still be there.
        if (storedLate)
            QVERIFY(spinUntil([] { return readAll(docs("descriptions/text-en-US.txt")).contains("late"); }));
        else
            QCOMPARE(readAll(docs("descriptions/text-en-US.txt")),
                     QByteArray(R"({"taxa":[],"default":"old"})"));
    }

    // On the fake web service and the manual clock: a text request that nobody answers
    // neither holds the progress screen nor keeps the stamp; answered after the completion,
    // its texts are still stored.
    void stalledTextNeverHoldsTheProgressScreen() {
        // Does without start(): no local server is made, and requests stay pending in the fake
        // service until the test answers them. cleanup() copes with this, since resetting an empty
        // pointer does nothing.
        scratch = testsupport::startPlatform();
        registerContentScenes();
        registerStandInScene(scenes::SpeciesView);
        vars().set(keys::changeBanner, [this](const QString& key) { banners << key; });
        Specs::get();
        oldStamp = QString::fromLatin1(readAll(docs("lastUpdateDatetime.txt")));
        put("updateAvailable.txt", "true");
        put("descriptions/text-en-US.txt", R"({"taxa":[],"default":"old"})");
        makeManager(true);
        startRun();
        platform::FakeHttp& http = platform::testing::fakeHttp();
        QCOMPARE(http.pending().size(), 7);
        // Looks for the first open media request, told from the texts by its ".zip" ending. -1
        // means that none is left and ends the loop below.
        auto indexOfPack = [&] {
            const auto waiting = http.pending();
            for (int i = 0; i < waiting.size(); ++i)
                if (waiting[i].url.path().endsWith(".zip"))
                    return i;
            return -1;
        };
        platform::Http::Response nothingNewer;
        nothingNewer.status = 204;
        // The position is looked up again after each answer, because an answered request leaves
        // the pending list and the others move up.
        for (int i = indexOfPack(); i >= 0; i = indexOfPack())
            QVERIFY(http.respond(i, nothingNewer));
        QCOMPARE(http.pending().size(), 2); // both texts still out
        testsupport::advance(500);
        QCOMPARE(composer().currentName(), QString("SpeciesView"));
        QCOMPARE(vars().get(keys::updateProgress).toString(), QString("complete"));
        QVERIFY(QString::fromLatin1(readAll(docs("lastUpdateDatetime.txt"))) != oldStamp);
        QCOMPARE(readAll(docs("updateAvailable.txt")), QByteArray("false"));
        QCOMPARE(reports, QStringList({"finished", "result 0 at SpeciesView"}));

        platform::Http::Response texts;
        texts.status = 200;
        texts.body = R"({"taxa":[],"default":"late"})";
        // Just the two texts are still pending, so if the first is not the English one, the second
        // must be.
        const int en = http.pending().at(0).headers.value("Accept-Language").startsWith("en-US") ? 0 : 1;
        QVERIFY(http.respond(en, texts));
        // Gives the storing of the answer a moment on the manual clock before the file is read.
        testsupport::advance(20);
        QCOMPARE(readAll(docs("descriptions/text-en-US.txt")), texts.body);
        // The late text must not bring a second "finished" or "result": its run has already been
        // reported.
        QCOMPARE(reports.size(), 2); // nothing more to report
    }

    // A work folder that is a link is removed as a link; what it points at stays.
    void linkedWorkFolderIsNeverFollowed() {
        start();
        QTemporaryDir outside;
        // Opening a temporary QFile for writing creates the empty file; the object closes it at
        // the end of the statement.
        QFile(outside.path() + "/precious.txt").open(QIODevice::WriteOnly);
        // The inner folder is named like the folder of a run, so a clearing that looks for such
        // folders behind the link would be caught as well.
        QDir(outside.path()).mkpath("run1");
        QFile(outside.path() + "/run1/also.txt").open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(outside.path(), docs("updateWork")));
        // Constructing the manager is enough to clear the work folder; no check or run is started
        // here.
        makeManager(true);
        QVERIFY(QFile::exists(outside.path() + "/precious.txt"));
        QVERIFY(QFile::exists(outside.path() + "/run1/also.txt"));
        // exists() follows a link and says no for one whose target is gone, so whether the link
        // itself was removed takes the separate isSymLink() question.
        QVERIFY(!QFileInfo(docs("updateWork")).isSymLink());
        QVERIFY(!QFileInfo::exists(docs("updateWork")));
    }

    // Whatever the stamp file holds that is not 14 digits counts as no stamp: the shipped one.
    void stampThatIsNoStampCountsAsMissing_data() {
        // The rows keep close to the rule of exactly 14 digits: one digit fewer, one more, and 14
        // followed by a line end, which a pattern ending in $ may let through. The last row makes
        // sure that a file of 8 million digits is turned down too.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text") << QByteArray("garbage");
        QTest::newRow("thirteen digits") << QByteArray("2026030709050");
        QTest::newRow("fifteen digits") << QByteArray("202603070905031");
        QTest::newRow("digits and a line end") << QByteArray("20260307090503\n");
        QTest::newRow("a large file") << QByteArray(8 * 1000 * 1000, '7');
    }
    void stampThatIsNoStampCountsAsMissing() {
        QFETCH(QByteArray, content);
        start();
        // The stamp that comes with the application. It is the one to fall back on, so the test
        // first makes sure that it has the right length itself.
        const QByteArray shipped = readAll(platform::device().resourceDir() + "/preloadedDatetime.txt");
        QCOMPARE(shipped.size(), 14);
        put("lastUpdateDatetime.txt", content);
        makeManager(false);
        manager->retrieveContent();
        const auto sent = platform::testing::fakeHttp().requests();
        QCOMPARE(sent.size(), 7);
        // Only the end of the query is compared, because the text packs send a product id ahead of
        // the stamp.
        for (const auto& r : sent)
            QVERIFY2(r.url.query().endsWith("datetime=" + shipped), qPrintable(r.url.query()));
        QVERIFY(checkDecided());
        // The next launch seeds the file again, as for a missing one.
        Specs::resetForTest();
        Specs::get();
        // The unusable content is replaced on disk as well, not just ignored while sending.
        QCOMPARE(readAll(docs("lastUpdateDatetime.txt")), shipped);
    }

    void hostileAnswersLeaveTheDocumentsAsTheyWere_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("keepsOffer"); // a failed media pack is offered again; texts are not
        // Comes first in the archives built by zip(). If a refused archive were unpacked as far as
        // it goes, "new a" would replace "old a", and the comparison would show it.
        const QJsonObject good = zipEntry("illustrations/000012/a.png", "new a");
        // Puts the good entry ahead of the row's own entries. It refers to a local variable, so it
        // may only be used while this function runs.
        auto zip = [&](const QJsonArray& extra) {
            QJsonArray all{good};
            for (const auto& e : extra)
                all << e;
            return zipRule(all);
        };
        QTest::newRow("zip slip") << kMedia[0] << zip({zipEntry("../evil.txt", "x")}) << true;
        // Begins with the folder that the pack may write to and climbs out afterwards, so a check
        // of the beginning alone would let it pass.
        QTest::newRow("zip slip inside")
            << kMedia[0] << zip({zipEntry("illustrations/../../evil.txt", "x")}) << true;
        QTest::newRow("absolute entry")
            << kMedia[0] << zip({zipEntry("/tmp/quillfern-evil.txt", "x")}) << true;
        // The doubled backslashes are C++ escapes; the entry name has single ones. A reader that
        // takes them as separators would climb two folders up.
        QTest::newRow("backslashes") << kMedia[0] << zip({zipEntry("illustrations\\..\\..\\evil.txt", "x")})
                                     << true;
        // Neither entry name contains "..": the way out lies in the target of the link. The second
        // entry would then land outside, although its own path looks harmless.
        QTest::newRow("link, then a file through it")
            << kMedia[0]
            << zip({QJsonObject{{"name", "illustrations/up"}, {"symlink", "../.."}},
                    zipEntry("illustrations/up/evil.txt", "x")})
            << true;
        // The folder is a legitimate one of the documents directory, but it belongs to another
        // pack. Each pack is held to its own folder.
        QTest::newRow("another kind's folder")
            << kMedia[0] << zip({zipEntry("photos/000012/p.jpg", "x")}) << true;
        QTest::newRow("a state file") << kMedia[0] << zip({zipEntry("updateAvailable.txt", "false")}) << true;
        // The entry holds one byte and claims 3,000,000,000. The number is written as a double
        // because JSON numbers are doubles and it does not fit a 32-bit int.
        QTest::newRow("zip bomb") << kMedia[0]
                                  << zip({QJsonObject{{"name", "illustrations/000012/huge.png"},
                                                      {"data", "x"},
                                                      {"declaredSize", 3000000000.0}}})
                                  << true;
        // Here the declared size is true: 50,000,000 zeros, against the 1,000,000 that the test
        // sets as maxPackBytes.
        QTest::newRow("zip bomb that tells its size")
            << kMedia[0]
            << zip({QJsonObject{{"name", "illustrations/000012/zeros.png"}, {"zeros", 50000000}}}) << true;
        // The damage shows only at the third entry, when two have already been read. None of the
        // three may reach the documents.
        QTest::newRow("damaged entry after good ones")
            << kMedia[0]
            << zip({zipEntry("illustrations/000013/b.png", "b"),
                    QJsonObject{{"name", "illustrations/000014/c.png"}, {"data", "c"}, {"badCrc", true}}})
            << true;
        QTest::newRow("cut-off body")
            << kMedia[0] << QJsonObject{{"zip", QJsonArray{good}}, {"cut", true}} << true;
        QTest::newRow("500 error page")
            << kMedia[0]
            << QJsonObject{{"status", 500}, {"body", "<html>oops</html>"}, {"contentType", "text/html"}}
            << true;
        // The status is that of a good answer, so only the content can show that this is no
        // archive.
        QTest::newRow("200 error page")
            << kMedia[0] << QJsonObject{{"body", "<html>maintenance</html>"}, {"contentType", "text/html"}}
            << true;
        QTest::newRow("redirect to plain http")
            << kMedia[0] << QJsonObject{{"redirect", "http://content.quillfern.example/illustrations.zip"}}
            << true;
        // "thumbnails" is the name of the pack, but its folder is "thumbnails_qf". The good entry
        // in front must not be kept either.
        QTest::newRow("thumbnails outside their folder")
            << kMedia[4]
            << zipRule({zipEntry("thumbnails_qf/000012.png", "t"), zipEntry("thumbnails/x.png", "t")})
            << true;
        // From here the rows with texts expect no further offer, since a run completes without
        // waiting for its texts.
        QTest::newRow("texts as a page")
            << kTexts + "@en-US" << QJsonObject{{"body", "<html>x</html>"}, {"contentType", "text/html"}}
            << false;
        QTest::newRow("texts without taxa")
            << kTexts + "@en-US" << QJsonObject{{"json", QJsonArray{1, 2}}} << false;
        QTest::newRow("texts 500") << kTexts + "@en-US"
                                   << QJsonObject{{"status", 500},
                                                  {"json", QJsonObject{{"taxa", QJsonArray{}}}}}
                                   << false;
        // The last entry needs a folder 001102, where the test has put a file of that name. The
        // other 41 pictures, the good one and 40 repeats, could be placed, but must not stay when
        // one of the pack cannot.
        QTest::newRow("a file where the pack has a folder")
            << kMedia[0]
            << zip({QJsonObject{{"name", "illustrations/000013/f{i}.png"}, {"data", "f{i}"}, {"repeat", 40}},
                    zipEntry("illustrations/001102/x.png", "x")})
            << true;
        QTest::newRow("pack longer than the cap") << kMedia[0] << QJsonObject{{"endless", true}} << true;
        // Differs from the row before in that the length is announced in the header, far above the
        // cap, before the body begins.
        QTest::newRow("pack announced longer than the cap")
            << kMedia[0] << QJsonObject{{"endless", true}, {"contentLength", 4.0e9}} << true;
    }

    void hostileAnswersLeaveTheDocumentsAsTheyWere() {
        QFETCH(QString, path);
        QFETCH(QJsonObject, rule);
        QFETCH(bool, keepsOffer);
        start();
        // Brought down to 1,000,000 bytes so that the rows about the cap reach it quickly. It has
        // to be set before the manager is made.
        platform::device().overrideSetting("maxPackBytes", "1000000");
        put("illustrations/000012/a.png", "old a");
        put("illustrations/001102", "a file where a pack may want a folder");
        put("illustrations/000012/resourceIndex.txt", R"([{"taxon_id":12,"illustration":"a.png"}])");
        put("thumbnails_qf/000012.png", "old thumb");
        put("descriptions/text-en-US.txt", R"({"taxa":[],"default":"old"})");
        put("updateAvailable.txt", "true");
        server->setRules({{path, rule}});
        // Covers the whole scratch directory and not just the documents inside it, so that a file
        // like "../evil.txt" written one level up is seen too.
        Files before = snapshot(scratch->dir.path());
        makeManager(true);
        startRun();
        QVERIFY(runCompletes());
        Files after = snapshot(scratch->dir.path());
        // An absolute path would leave the scratch directory altogether, and no snapshot would
        // show it.
        QVERIFY(!QFile::exists("/tmp/quillfern-evil.txt"));
        QCOMPARE(vars().get(keys::updateAvailable), keepsOffer);
        // In the rows about texts the run itself succeeds, so exactly two files may differ: the
        // offer, now "false", and the stamp. They are checked and taken out of both snapshots; all
        // the rest must be equal.
        if (!keepsOffer) {
            // The snapshot's names start at the scratch directory, so the path from there to the
            // documents has to go in front of the two file names.
            const QString state = QDir(scratch->dir.path()).relativeFilePath(docs());
            QCOMPARE(after.take(state + "/updateAvailable.txt"), QByteArray("false"));
            QVERIFY(after.take(state + "/lastUpdateDatetime.txt") != oldStamp.toLatin1());
            before.remove(state + "/updateAvailable.txt");
            before.remove(state + "/lastUpdateDatetime.txt");
        }
        // Compared first because QCOMPARE can report a differing list of names, while the
        // comparison of the contents below only says yes or no.
        QCOMPARE(after.keys(), before.keys());
        QVERIFY(after == before);
    }

    // Packs that pass the download but not the extraction's disk cap, and packs that never
    // end before the 300 s time-out: each fails alone, leaves the documents as they were and
    // keeps the update offered.
    void hostilePacksFailWithinTheirBounds_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("endsAtTimeOut");
        // Each entry holds a single byte, so the contents come to just 100,000 bytes against a cap
        // of 20,000,000. It is the number of files that has to trip the limit.
        QTest::newRow("100,000 tiny entries")
            << zipRule({QJsonObject{
                   {"name", "illustrations/000013/f{i}.png"}, {"data", "x"}, {"repeat", 100000}}})
            << false;
        const QJsonObject good = zipRule({zipEntry("illustrations/000012/a.png", "new a")});
        QJsonObject drip = good;
        // The body is a good archive and would be accepted if it ever arrived whole. It is the
        // pace that makes the request fail, although some bytes keep coming.
        drip.insert("drip", true);
        drip.insert("dripMs", 200);
        QTest::newRow("slow drip") << drip << true;
        QJsonObject stall = good;
        stall.insert("stall", true);
        stall.insert("sendBytes", 10);
        QTest::newRow("stall") << stall << true;
    }
    void hostilePacksFailWithinTheirBounds() {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, endsAtTimeOut);
        start();
        platform::device().overrideSetting("maxPackBytes", "20000000");
        put("illustrations/000012/a.png", "old a");
        put("updateAvailable.txt", "true");
        server->setRules({{kMedia[0], rule}});
        const Files before = snapshot(scratch->dir.path());
        makeManager(true);
        startRun();
        if (endsAtTimeOut) {
            // Makes sure that the transfer is under way, so the clock is not moved on before the
            // request has begun.
            QVERIFY(spinUntil([&] { return manager->updater().status("illustrationsZip").bytesSoFar > 0; }));
            // 299,000 ms after that the download must still be going, and the last 1000 ms must
            // end it. The time passes on the manual clock, and receiving bytes in between does not
            // extend it.
            testsupport::advance(kTimeOutMs - 1000);
            QCOMPARE(manager->updater().status("illustrationsZip").state, State::Downloading);
            testsupport::advance(1000);
        }
        QVERIFY(runCompletes());
        // The first row ends by itself during the extraction, so its state is not checked here;
        // the error and the unchanged files below apply to all rows.
        if (endsAtTimeOut)
            QCOMPARE(manager->updater().status("illustrationsZip").state, State::Error);
        QCOMPARE(manager->updater().error(), ContentUpdater::PacksFailed);
        QVERIFY(vars().get(keys::updateAvailable));
        const Files after = snapshot(scratch->dir.path());
        QCOMPARE(after.keys(), before.keys());
        QVERIFY(after == before);
    }

    // An index answer that never ends well fails the run and keeps the old pack, its media
    // and its index alike.
    void hostileIndexAnswersKeepTheOldPack_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("endsAtTimeOut");
        QTest::newRow("endless body") << QJsonObject{{"endless", true}} << false;
        // The announced length alone is reason to refuse the answer, as it is for a pack.
        QTest::newRow("huge Content-Length")
            << QJsonObject{{"endless", true}, {"contentLength", 4.0e9}} << false;
        // The array would be valid if it were complete. A connection that breaks off must not be
        // taken for the end of the answer.
        QTest::newRow("dropped in the middle")
            << QJsonObject{{"json", QJsonArray{QJsonObject{{"taxon_id", 12}, {"illustration", "a.png"}}}},
                           {"cut", true}}
            << false;
        // Never reaches a size limit in the given time, so the time-out has to end it.
        QTest::newRow("endless slow drip") << QJsonObject{{"drip", "endless"}, {"dripMs", 50}} << true;
    }
    void hostileIndexAnswersKeepTheOldPack() {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, endsAtTimeOut);
        start();
        // The old index names old.png and the old picture reads "old a", so a mix of new media and
        // old index would show in either file.
        const QByteArray oldIndex = R"([{"taxon_id":12,"illustration":"old.png"}])";
        put("illustrations/000012/resourceIndex.txt", oldIndex);
        put("illustrations/000012/a.png", "old a");
        server->setRules({{kMedia[0], zipRule({zipEntry("illustrations/000012/a.png", "new a")})},
                          {"/quills/illustrations", rule}});
        makeManager(true);
        startRun();
        if (endsAtTimeOut) {
            // The index is asked for only after the pack has come in, so its 300 s have to be
            // counted from this request and not from the start of the run.
            QVERIFY(spinUntil([&] { return !server->requestsTo("/quills/illustrations").isEmpty(); }));
            testsupport::advance(kTimeOutMs - 1000);
            // The index has a status of its own next to the one of the archive, looked up by pack
            // name plus "Index".
            QCOMPARE(manager->updater().status("illustrationsIndex").state, State::Downloading);
            testsupport::advance(1000);
        }
        QVERIFY(runCompletes());
        // The archive was good and has been downloaded. Its media stay out all the same, because
        // media and index go in together or not at all.
        QCOMPARE(readAll(docs("illustrations/000012/a.png")), QByteArray("old a"));
        QCOMPARE(readAll(docs("illustrations/000012/resourceIndex.txt")), oldIndex);
        QVERIFY(!QDir(docs("updateWork")).exists());
        QCOMPARE(manager->updater().status("illustrationsIndex").state, State::Error);
        QCOMPARE(manager->updater().error(), ContentUpdater::PacksFailed);
        QVERIFY(vars().get(keys::updateAvailable));
    }

    // The index answer is handled on a worker together with the pack's move-in: nothing
    // moves on the UI thread, and an updater that goes before the result gets none; what the
    // job did by then leaves the pack whole.
    void indexWorkIsDroppedWithItsOwner_data() {
        QTest::addColumn<bool>("jobRan");
        QTest::newRow("gone before the job ran") << false;
        QTest::newRow("gone before its result arrived") << true;
    }
    // Stops the run at the point where the answer is in but the job waits, and takes the updater
    // away before or after the job. Either way both files must belong to the same version of the
    // pack.
    void indexWorkIsDroppedWithItsOwner() {
        QFETCH(bool, jobRan);
        start("android", true);
        put("illustrations/000012/a.png", "old a");
        put("illustrations/000012/resourceIndex.txt", "[old]");
        server->setRules(
            {{kMedia[0], zipRule({zipEntry("illustrations/000012/a.png", "new a")})},
             {"/quills/illustrations",
              QJsonObject{{"json", QJsonArray{QJsonObject{{"taxon_id", 12}, {"illustration", "a.png"}}}}}}});
        vars().set(keys::updateAvailable, true);
        // Made by hand and not by makeManager(), so that the test does not register it in vars()
        // and the reset below ends it together with its updater.
        manager = std::make_shared<ContentManager>([] {});
        startRun();
        platform::FakeWorker& worker = platform::testing::fakeWorker();
        // One job is waiting: the handling of the index answer. As the worker runs nothing by
        // itself, the state before the job can be looked at in peace.
        QVERIFY(spinUntil([&] { return worker.pending() == 1; }, 50));
        QCOMPARE(server->requestsTo("/quills/illustrations").size(), 1);
        QCOMPARE(readAll(docs("illustrations/000012/a.png")), QByteArray("old a"));
        QCOMPARE(readAll(docs("illustrations/000012/resourceIndex.txt")), QByteArray("[old]"));
        // Does the work without delivering the result, which is the moment between a finished job
        // and the UI thread hearing of it.
        if (jobRan)
            worker.runJobsOnly();
        manager.reset();
        // Nothing is left to run or to deliver: the job or its result has gone with its owner.
        QCOMPARE(worker.runAll(), 0);
        // If the job ran, picture and index are both new; if not, both are old.
        const QByteArray a = jobRan ? "new a" : "old a";
        const QByteArray index = jobRan ? R"([{"illustration":"a.png","taxon_id":12}])" : "[old]";
        QCOMPARE(readAll(docs("illustrations/000012/a.png")), a);
        QCOMPARE(readAll(docs("illustrations/000012/resourceIndex.txt")), index);
        // The next start clears what the run left and finds the pack as it was left.
        manager = std::make_shared<ContentManager>([] {});
        // The new manager removes the work folder that the abandoned run could not clear.
        QVERIFY(!QFileInfo::exists(docs("updateWork")));
        QCOMPARE(readAll(docs("illustrations/000012/a.png")), a);
        QCOMPARE(readAll(docs("illustrations/000012/resourceIndex.txt")), index);
        // The file was never written, since a run without a result decides nothing about the
        // offer; readAll() gives empty for a missing file.
        QCOMPARE(readAll(docs("updateAvailable.txt")), QByteArray());
    }

    // An index answer at the 64 MB cap of a request: over 3 million objects of 200,000
    // species, of which four have a folder on the device. It is read to its end, and only the
    // objects of those four are held for the writing.
    void indexAnswerAtTheCapHoldsOnlyWhatItWrites() {
        start();
        // The ids run from 100000 to 299999. All have six digits, so every object has the same
        // length of 19 bytes.
        const int species = 200000;
        // The first two species, one from the middle and the last one, so that folders at both
        // ends of the range are met.
        const QList<int> withFolder{0, 1, 99999, species - 1};
        for (int k : withFolder)
            QVERIFY(QDir().mkpath(docs("illustrations/" + TaxonId::fromNumber(100000 + k)->folder())));
        QByteArray body = "[";
        qint64 objects = 0;
        for (;; ++objects) {
            const QByteArray o = "{\"taxon_id\":" + QByteArray::number(100000 + objects % species) + "}";
            // The 2 reserves room for the comma and the closing bracket. With 20 bytes per object
            // and its separator, the loop ends at 3,355,443 objects and 67,108,861 bytes, just
            // under the cap of 67,108,864.
            if (body.size() + o.size() + 2 > 64 * 1024 * 1024)
                break;
            body += (objects ? "," : "") + o;
        }
        body += "]";
        // The ids go round in turn, so each species has the whole quotient, and the first ones
        // have one more. 3,355,443 objects over 200,000 species give 16 with 155,443 over: species
        // 0, 1 and 99999 have 17 objects, the last one has 16.
        auto objectsOf = [&](int k) { return objects / species + (k < objects % species ? 1 : 0); };

        ResourceIndexes::Stats stats;
        const QString folder = docs("illustrations");
        QCOMPARE(ResourceIndexes::write(body, {folder}, folder, {}, &stats),
                 ResourceIndexes::Outcome::Written);
        // All elements are counted, also those whose species has no folder, which proves that the
        // answer was read to its end.
        QCOMPARE(stats.elements, objects);
        QCOMPARE(stats.species, qsizetype(species));
        qsizetype held = 0;
        for (int k : withFolder)
            held += objectsOf(k);
        // 17 + 17 + 17 + 16 = 67 objects held, out of more than three million.
        QCOMPARE(stats.objectsHeld, held);
        QCOMPARE(stats.filesWritten, qsizetype(withFolder.size()));
        for (int k : withFolder) {
            const QByteArray o = "{\"taxon_id\":" + QByteArray::number(100000 + k) + "}";
            // The constructor repeats the same object as often as the species occurs, which after
            // joining is exactly the expected file.
            QByteArrayList all(objectsOf(k), o);
            QCOMPARE(readAll(folder + "/" + TaxonId::fromNumber(100000 + k)->folder() + "/resourceIndex.txt"),
                     "[" + all.join(", ") + "]");
        }

        // The same answer through a run: it completes, with the pack and its indexes in.
        QFile file(server->root() + "/index.json");
        // Written into the server's root folder, where a rule with "file" finds it by its name.
        // That keeps 64 MB out of the JSON of the rules.
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(body), body.size());
        file.close();
        // Frees the 64 MB before the run has to hold the same answer again.
        body.clear();
        // Removes the folders of the first half. Afterwards only species 100001 has one, and it
        // comes with the pack itself.
        Utils::removeFolder(folder);
        server->setRules({{kMedia[0], zipRule({zipEntry("illustrations/100001/a.png", "a")})},
                          {"/quills/illustrations", QJsonObject{{"file", "index.json"}}}});
        makeManager(true);
        startRun();
        // Allows far more time than the other runs, because a big answer is sent, received and
        // parsed here.
        QVERIFY(spinUntil([] { return composer().currentName() == "SpeciesView"; }, 50, 120000));
        QCOMPARE(manager->updater().error(), ContentUpdater::NoError);
        QCOMPARE(readAll(docs("illustrations/100001/a.png")), QByteArray("a"));
        // Each object contains the key once, so counting it counts the objects: 17 for species 1.
        QCOMPARE(readAll(docs("illustrations/100001/resourceIndex.txt")).count("taxon_id"),
                 qsizetype(objectsOf(1)));
    }

    // A species whose folder comes with the pack gets its index beside its staged media, and
    // so does one already on the device: both move in with the media.
    void indexesGoBesideTheStagedMedia() {
        scratch = testsupport::startWirePlatform();
        // live stands for the folder in use, staged for a pack that has been unpacked but not
        // moved in yet.
        const QString live = docs("illustrations"), staged = docs("staging/illustrations");
        QDir().mkpath(live + "/000007");
        QDir().mkpath(staged + "/000012");
        const QByteArray body = R"([{"taxon_id":12},{"taxon_id":7},{"taxon_id":99}])";
        // The list says where to look for a species' folder, the last folder is where the index is
        // written. 12 is found in staged and 7 in live; 99 is in neither and gets nothing.
        QCOMPARE(ResourceIndexes::write(body, {live, staged}, staged), ResourceIndexes::Outcome::Written);
        // The folder 000007 did not exist in staged and is made for the index alone.
        QCOMPARE(snapshot(staged), (Files{{"000012/resourceIndex.txt", R"([{"taxon_id":12}])"},
                                          {"000007/resourceIndex.txt", R"([{"taxon_id":7}])"}}));
        // The folder in use must not change before the move-in, or a failure after this point
        // would leave a new index beside old media.
        QVERIFY(snapshot(live).isEmpty());
    }

    // A journal that is not one of ours (a folder that is no pack's, a path out of its
    // folders, bytes that are no journal) is dropped at the start and moves nothing.
    void journalsThatAreNotOursAreDropped_data() {
        QTest::addColumn<QByteArray>("journal");
        // The list of moves is in order by itself, so each of the first two rows is wrong in a
        // single field and tests the check of just that field.
        const QByteArray moves = R"("moves":[["000012/a.png",true]],"madeFolders":[])";
        QTest::newRow("another folder")
            << R"({"live":"descriptions","staged":"updateWork/run1/s","kept":"updateWork/run1/k",)" + moves +
                   "}";
        // The path begins with the work folder but leads to the photos beside it, so it has to be
        // resolved before it is judged.
        QTest::newRow("staged out of the work folder")
            << R"({"live":"illustrations","staged":"updateWork/../photos","kept":"updateWork/run1/k",)" +
                   moves + "}";
        // The three folders are fine here; it is the single file of the move that would climb out
        // and overwrite the stored offer.
        QTest::newRow("a move out of its folder") << QByteArray(
            R"({"live":"illustrations","staged":"updateWork/run1/s","kept":"updateWork/run1/k",)"
            R"("moves":[["../updateAvailable.txt",false]],"madeFolders":[]})");
        QTest::newRow("not a journal") << QByteArray("\x01\x02 garbage");
    }
    void journalsThatAreNotOursAreDropped() {
        QFETCH(QByteArray, journal);
        start();
        put("illustrations/000012/a.png", "old a");
        put("descriptions/000012/a.png", "old text");
        put("updateAvailable.txt", "true");
        // Puts something to move at the places the journals may point to. If a journal were
        // followed, one of the old files checked below would change; without these sources a move
        // would fail unnoticed.
        for (const char* folder : {"s", "photos", "updateWork/run1/s"}) {
            put(QString("updateWork/run1/%1/000012/a.png").arg(folder), "new a");
            put(QString("updateWork/run1/%1/../updateAvailable.txt").arg(folder), "false");
        }
        put("photos/000012/a.png", "old photo");
        put("updateWork/run1/illustrations.journal", journal);
        // Journals are dealt with while the manager is constructed, so no run is needed.
        makeManager(true);
        QVERIFY(!QFileInfo::exists(docs("updateWork")));
        QCOMPARE(readAll(docs("illustrations/000012/a.png")), QByteArray("old a"));
        QCOMPARE(readAll(docs("descriptions/000012/a.png")), QByteArray("old text"));
        QCOMPARE(readAll(docs("photos/000012/a.png")), QByteArray("old photo"));
        QCOMPARE(readAll(docs("updateAvailable.txt")), QByteArray("true"));
    }

    // Two runs overlap on the same pack. What the first one still unpacks must neither get in the
    // way of the second nor be counted for it.
    void newRunWhileACancelledRunStillExtracts() {
        start();
        // A single entry that the server repeats 3000 times, with the running number in both name
        // and content, so that each file can be told from the others.
        QJsonArray many;
        many << QJsonObject{
            {"name", "illustrations/000012/f{i}.png"}, {"data", "pixel {i}"}, {"repeat", 3000}};
        server->setRules(
            {{kMedia[0], zipRule(many)},
             {"/quills/illustrations",
              QJsonObject{{"json", QJsonArray{QJsonObject{{"taxon_id", 12}, {"illustration", "f1.png"}}}}}}});
        makeManager(true);
        startRun();
        // Looks after every single batch of events, so the extraction of 3000 files, whose end
        // can only arrive through the event loop, is still going when the download is seen done.
        QElapsedTimer wall;
        wall.start();
        // Leaves the loop at the first sight of Downloaded. The 20 s are only there to end the
        // test if that state never shows up.
        while (manager->updater().status("illustrationsZip").state != State::Downloaded &&
               wall.elapsed() < 20000) {
            QCoreApplication::processEvents();
            QThread::usleep(200);
        }
        QCOMPARE(manager->updater().status("illustrationsZip").state, State::Downloaded);
        // Proves that the situation the test is about was reached; otherwise it would pass without
        // testing anything.
        QCOMPARE(manager->updater().extractionsRunning(), 1);
        // Cancel and new start follow each other directly, with no turn of the event loop in which
        // the old extraction could report its end.
        manager->cancelUpdate();
        manager->doUpdate();
        QVERIFY(runCompletes());

        // The second run downloads the pack and the index for itself and takes nothing over from
        // the cancelled one.
        QCOMPARE(server->requestsTo(kMedia[0]).size(), 2);
        QCOMPARE(server->requestsTo("/quills/illustrations").size(), 2);
        const Files files = snapshot(docs());
        // The first two files, one from the middle and the last one stand for all 3000.
        for (int i : {0, 1, 1500, 2999})
            QCOMPARE(files.value(QString("illustrations/000012/f%1.png").arg(i)),
                     QString("pixel %1").arg(i).toLatin1());
        QCOMPARE(files.value("illustrations/000012/resourceIndex.txt"),
                 QByteArray(R"([{"illustration":"f1.png","taxon_id":12}])"));
        QVERIFY(!QDir(docs("updateWork")).exists());
        QVERIFY(!files.contains("illustrations.zip"));
        QCOMPARE(readAll(docs("updateAvailable.txt")), QByteArray("false"));
    }

    // ---- Index answers, pack table, stamp ----

    void indexAnswers_data() {
        // isArray tells whether the answer is accepted as a whole. expected is the complete folder
        // afterwards, in which species 12 starts with "[old]" and species 7 with an empty folder.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("isArray");
        QTest::addColumn<Files>("expected");
        // The objects of a species are gathered although another one stands between them, and they
        // keep the order of the answer.
        QTest::newRow("same species twice, another between")
            << QByteArray(
                   R"([{"taxon_id":12,"photo":"a"},{"taxon_id":7,"photo":"b"},{"taxon_id":12,"photo":"c"}])")
            << true
            << Files{{"000012/resourceIndex.txt",
                      R"([{"photo":"a","taxon_id":12}, {"photo":"c","taxon_id":12}])"},
                     {"000007/resourceIndex.txt", R"([{"photo":"b","taxon_id":7}])"}};
        // No folder is made for 99, and species 12, which the answer does not mention, keeps its
        // old index.
        QTest::newRow("species without a folder")
            << QByteArray(R"([{"taxon_id":99,"photo":"x"},{"taxon_id":7,"photo":"b"}])") << true
            << Files{{"000007/resourceIndex.txt", R"([{"photo":"b","taxon_id":7}])"},
                     {"000012/resourceIndex.txt", "[old]"}};
        // Elements without a usable id are passed over without failing the answer. A loose
        // conversion would lead "../000012", -12, 12.5 or "12a" to the folder of species 12 and
        // replace its "[old]".
        QTest::newRow("ids that are no folder names")
            << QByteArray(
                   R"([{"taxon_id":"../000012"},{"taxon_id":-12},{"taxon_id":12.5},{"taxon_id":"12a"},)"
                   R"({"taxon_id":true},{"taxon_id":null},{"taxon_id":{}},{"photo":"no id"},"text",5])")
            << true << Files{{"000012/resourceIndex.txt", "[old]"}};
        // The text "0012" stands for species 12 and leads to the folder 000012, while the written
        // object keeps the id the way it came.
        QTest::newRow("id as padded text")
            << QByteArray(R"([{"taxon_id":"0012","photo":"p"}])") << true
            << Files{{"000012/resourceIndex.txt", R"([{"photo":"p","taxon_id":"0012"}])"}};
        QTest::newRow("not an array")
            << QByteArray(R"({"taxon_id":12})") << false << Files{{"000012/resourceIndex.txt", "[old]"}};
        QTest::newRow("not JSON") << QByteArray("<html>") << false
                                  << Files{{"000012/resourceIndex.txt", "[old]"}};
        // Read element by element, the answer gives the files that decoding it whole gave.
        const Files untouched{{"000012/resourceIndex.txt", "[old]"}};
        QTest::newRow("escapes and text beyond ASCII")
            << QByteArray("[{\"taxon_id\":12,\"title\":\"Tr\\u00e8s \\\"grand\\\" \\\\ \\/ "
                          "\\t\",\"photo\":\"\xc3\xbc.jpg\"}]")
            << true
            << Files{{"000012/resourceIndex.txt", "[{\"photo\":\"\xC3\xBC.jpg\",\"taxon_id\":12,\"title\":"
                                                  "\"Tr\xC3\xA8s \\\"grand\\\" \\\\ / \\t\"}]"}};
        // Numbers pass through a double: 1.0 comes out as 1, 1e2 as 100, -0 as 0, and the
        // twenty-digit number loses its last digits.
        QTest::newRow("numbers as Qt writes them")
            << QByteArray(
                   R"([{"taxon_id":12,"a":1.0,"b":1e2,"c":-0,"d":12345678901234567890,"e":0.1,"f":1.5E-7}])")
            << true
            << Files{{"000012/resourceIndex.txt", "[{\"a\":1,\"b\":100,\"c\":0,\"d\":12345678901234567000,"
                                                  "\"e\":0.1,\"f\":1.5e-07,\"taxon_id\":12}]"}};
        // The last value of a repeated key counts, for the id as well: the object starts as
        // species 12 and ends up with 7.
        QTest::newRow("nested values and a repeated key")
            << QByteArray(R"([{"taxon_id":12,"x":{"b":[1,{"c":null}],"a":true},"x":2,"taxon_id":7}])") << true
            << Files{{"000007/resourceIndex.txt", "[{\"taxon_id\":7,\"x\":2}]"},
                     {"000012/resourceIndex.txt", "[old]"}};
        QTest::newRow("blanks, a byte order mark, other elements")
            << QByteArray("\xEF\xBB\xBF \n[ {\"taxon_id\" : 7 } ,\r\n\t{} , [], \"]\", \"\\\"[\", 3 ] \n")
            << true
            << Files{{"000007/resourceIndex.txt", "[{\"taxon_id\":7}]"},
                     {"000012/resourceIndex.txt", "[old]"}};
        // Brackets, braces and quotes inside a text must not end an element. Whoever looks for the
        // ends has to follow the backslash escapes too, as in the second object, whose text is a
        // single backslash.
        QTest::newRow("brackets and quotes inside texts")
            << QByteArray("[{\"taxon_id\":7,\"t\":\"]}[{\\\",\\\\\"},{\"taxon_id\":7,\"t\":\"\\\\\"}]")
            << true
            << Files{{"000007/resourceIndex.txt",
                      "[{\"t\":\"]}[{\\\",\\\\\",\"taxon_id\":7}, {\"t\":\"\\\\\",\"taxon_id\":7}]"},
                     {"000012/resourceIndex.txt", "[old]"}};
        QTest::newRow("control characters and escaped surrogates")
            << QByteArray("[{\"taxon_id\":12,\"t\":\"a\x01b\",\"u\":\"\\ud83d\\ude00\",\"v\":\"\\udc00x\"}]")
            << true
            << Files{
                   {"000012/resourceIndex.txt",
                    "[{\"t\":\"a\\u001b\",\"taxon_id\":12,\"u\":\"\xF0\x9F\x98\x80\",\"v\":\"\\udc00x\"}]"}};
        // The array around everything and the object add two levels to the depth - 1 inner arrays:
        // nested(1023) is 1024 levels deep and nested(1024) is 1025, one on each side of the
        // limit.
        auto nested = [](int depth) {
            return "[{\"taxon_id\":7,\"n\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}]";
        };
        QTest::newRow("the deepest nesting Qt reads")
            << nested(1023) << true
            << Files{{"000007/resourceIndex.txt",
                      "[{\"n\":" + QByteArray(1022, '[') + QByteArray(1022, ']') + ",\"taxon_id\":7}]"},
                     {"000012/resourceIndex.txt", "[old]"}};
        QTest::newRow("one level deeper") << nested(1024) << false << untouched;
        // The object of species 12 is complete and comes first, and still its file stays old:
        // nothing is written before the whole answer has proved valid.
        QTest::newRow("a good element, then a broken one")
            << QByteArray(R"([{"taxon_id":12,"photo":"a"},{"taxon_id":7,])") << false << untouched;
        QTest::newRow("a comma too many") << QByteArray(R"([{"taxon_id":12},])") << false << untouched;
        QTest::newRow("no comma") << QByteArray(R"([{"taxon_id":12} {"taxon_id":7}])") << false << untouched;
        QTest::newRow("text after the array") << QByteArray(R"([{"taxon_id":12}] x)") << false << untouched;
        // The length is given because the constructor would otherwise stop at the zero byte: 17
        // characters of JSON and the zero make 18.
        QTest::newRow("a zero byte after the array")
            << QByteArray("[{\"taxon_id\":12}]\0", 18) << false << untouched;
        // JSON knows blank, tab, line feed and carriage return as white space; a form feed is not
        // among them.
        QTest::newRow("a form feed between elements")
            << QByteArray("[{\"taxon_id\":12},\f{}]") << false << untouched;
        // Accepted, although there is nothing to write. An empty array does not clear the indexes
        // that exist.
        QTest::newRow("an empty array") << QByteArray("[]") << true << untouched;
        QTest::newRow("a bare value") << QByteArray("[tru]") << false << untouched;
    }
    void indexAnswers() {
        QFETCH(QByteArray, body);
        QFETCH(bool, isArray);
        QFETCH(Files, expected);
        scratch = testsupport::startWirePlatform();
        const QString folder = docs("photos");
        // An empty folder does not show in a snapshot, so species 7 appears in the result only if
        // an index was written for it.
        QDir().mkpath(folder + "/000007");
        put("photos/000012/resourceIndex.txt", "[old]");
        QCOMPARE(ResourceIndexes::write(body, {folder}, folder) == ResourceIndexes::Outcome::Written,
                 isArray);
        QCOMPARE(snapshot(folder), expected);
    }

    // Rows pair the content kinds of an edition with the packs that must follow from them.
    // Thumbnails and texts are there in each row, whereas descriptions and sightings bring no pack
    // under their own name.
    void packSetFollowsTheContentKinds_data() {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<QStringList>("packs");
        QTest::newRow("this edition")
            << QStringList{"descriptions", "illustrations", "photos", "sounds", "maps", "sightings"}
            << QStringList{"illustrations", "photos", "sounds", "maps", "thumbnails", "texten-US", "textes"};
        QTest::newRow("descriptions, illustrations, sightings")
            << QStringList{"descriptions", "illustrations", "sightings"}
            << QStringList{"illustrations", "thumbnails", "texten-US", "textes"};
        QTest::newRow("range maps have no pack")
            << QStringList{"rangemaps", "photos"}
            << QStringList{"photos", "thumbnails", "texten-US", "textes"};
    }
    void packSetFollowsTheContentKinds() {
        QFETCH(QStringList, kinds);
        QFETCH(QStringList, packs);
        scratch = testsupport::startWirePlatform("ios");
        ContentPackConfig c = ContentPackConfig::fromSpecs(Specs::get(), "https://content.example/");
        // Replaces the kinds taken from the specs, so that each row can play another edition.
        c.content = QSet<QString>(kinds.begin(), kinds.end());
        // Uses the short "es" on purpose: pack and file are named after it, while the headers must
        // still ask for es-MX.
        c.supportedLanguages = {"en-US", "es"};
        const ContentPackTable table(c);
        QStringList names;
        for (const ContentPack& p : table.packSet())
            names << p.name;
        // The list is compared with its order, which is the order the launch sends its requests
        // in.
        QCOMPARE(names, packs);

        // find() hands out pointers, which are used while the table above is alive.
        const ContentPack* ill = table.find("illustrations");
        QCOMPARE(ill->zipUrl, QString("https://content.example/quills/illustrations.zip"));
        QCOMPARE(ill->indexUrl, QString("https://content.example/quills/illustrations"));
        QCOMPARE(ill->outputFile, QString("illustrations.zip"));
        // Without headers of its own a pack is asked for with those of the profile.
        QVERIFY(!ill->hasHeaders);
        QVERIFY(table.find("thumbnails")->indexUrl.isEmpty());
        QCOMPARE(table.find("thumbnails")->folder, QString("thumbnails_qf"));

        const ContentPack* en = table.find("texten-US");
        const ContentPack* es = table.find("textes");
        QCOMPARE(en->zipUrl, QString("https://content.example/guide/text?product_id=quillfern"));
        // The addresses are the same, so the language has to come from the header alone.
        QCOMPARE(es->zipUrl, en->zipUrl);
        QCOMPARE(es->outputFile, QString("descriptions/text-es.txt"));
        QCOMPARE(en->headers.value("Accept-Language"), QString("en-US;q=0.8"));
        QCOMPARE(en->headers.value("User-Agent"), Specs::get().getHeaders.value("User-Agent"));
        QCOMPARE(es->headers.value("Accept-Language"), QString("es-MX;q=0.8"));
        QCOMPARE(es->headers.value("User-Agent"), QString("Quillfern/1.0-1 (iOS; es-MX) ROruzeru"));
        QCOMPARE(es->headers.value("Accept-Charset"), QString("utf-8"));
        QCOMPARE(es->headers.value("Content-type"), QString("text/html; charset=utf-8"));
        QCOMPARE(es->headers.value("Accept-Encoding"), QString("gzip"));
        QCOMPARE(Specs::get().getHeaders.value("Accept-Language"), QString("en, en-us;q=0.8")); // untouched
    }

    void stampIsFourteenDigitsOfLocalTime_data() {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("stamp");
        // Every part is padded to its full width: 7 March, 9:05:03 gives 0307 and 090503. Without
        // the zeros the length would vary, and stamps could no longer be compared as text.
        QTest::newRow("leading zeros") << QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3)) << "20260307090503";
        QTest::newRow("last second of a year")
            << QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59)) << "20311231235959";
        // Midnight has to be written out as six zeros, not left away.
        QTest::newRow("midnight") << QDateTime(QDate(2027, 10, 1), QTime(0, 0, 0)) << "20271001000000";
    }
    void stampIsFourteenDigitsOfLocalTime() {
        QFETCH(QDateTime, time);
        QFETCH(QString, stamp);
        QCOMPARE(formatContentStamp(time), stamp);
    }
};

// Makes the main function with an application object, which the scenes and the event loop need.
// The generated file is included below because the class with Q_OBJECT stands in a source file and
// not in a header.
QTEST_MAIN(TestContent)
#include "test_content.moc"
