// Location listening, the nearby request and the sightings request of the data store,
// against the local API server, with the location fake on the manual clock and the
// answers read on the fake worker when the test says.
#include "core/Globals.h"
#include "core/Specs.h"
#include "data/Data.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Platform_fake.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>

using platform::FakeLocation;
using testsupport::alertTitles;

namespace {

// Builds 48 equal entries, the length that nearbyAnswers() expects back from getAbundanceData().
QJsonArray list48(int value) {
    QJsonArray a;
    for (int i = 0; i < 48; ++i)
        a << value;
    return a;
}

// The id is a raw JSON value, so a row can pass text, a negative number, a fraction or null as
// well as a proper id.
QJsonObject nearbyRecord(const QJsonValue& id, int value = 3) {
    return {{"taxon_id", id}, {"year_abundance", list48(value)}};
}

} // namespace

// Tests that call start() get a new platform, server and store. A fix or a getSightings() call
// sends a real HTTP request to the local server; the answer then waits as a job on the fake worker
// until the test runs it. Timeouts, the rearm and the sightings poll follow the manual clock,
// which moves only through advance(). Network waits therefore use spinUntil(), and timer waits use
// advance().
class TestNearby : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    std::unique_ptr<ApiServer> server;
    // Borrowed from the fake platform, not owned. It is set in start() and belongs to the platform
    // started there.
    FakeLocation* gps = nullptr;

    // The store is returned rather than kept as a member, so it ends with the test that asked for
    // it, before the next start() replaces the platform beneath it.
    DataPtr start(const QString& device = "android") {
        testsupport::PlatformOptions o;
        o.device = device;
        // With these two switches the requests travel over a real connection, while the reading of
        // the answers stays in the test's hands.
        o.services.qtHttp = true;
        o.services.fakeWorker = true;
        scratch = testsupport::startPlatform(o);
        server = std::make_unique<ApiServer>();
        // QVERIFY cannot be used here: it leaves with a plain return, which a function with a
        // result does not allow.
        if (!server->isRunning())
            qFatal("api server did not start");
        // The address is set before the store is created, so no request of the store can go to
        // another server.
        platform::device().overrideSetting("apiServer", server->baseUrl());
        gps = &platform::testing::fakeLocation();
        // This timer handle is global and outlives a single test. Clearing it ensures that a value
        // seen later comes from the store created below.
        globals::locationFetchTimer().reset();
        DataPtr data = Data::create(Specs::get().text("speciesCache"), "en-US");
        // The store's own read-ahead goes first, so a test sees only the jobs its answers start.
        platform::testing::fakeWorker().runAll();
        return data;
    }

    // Waits until every request sent has its answer, then reads the answers.
    static void answersIn() {
        // The wait has to come first, since an answer becomes a worker job only once it has
        // arrived. A dropped connection also brings the count to 0, so the failure rows can use
        // this helper too.
        QVERIFY(spinUntil([] { return platform::testing::fakeHttp().unanswered() == 0; }));
        platform::testing::fakeWorker().runAll();
    }

    // Sends a fix and waits until the nearby answer has been handled.
    void fixAndAnswer(double lat = 45.52, double lng = -122.68) {
        // The check on the server's log at the end keeps a test that expects an empty nearby list
        // from passing merely because no request was sent.
        gps->sendFix(lat, lng);
        answersIn();
        QVERIFY(!server->requestsTo("/guide/nearby").isEmpty());
    }

private slots:
    // The command line is read before any platform exists.
    void positionOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("ok");
        QTest::newRow("fix") << QStringList{"--position", "45.52,-122.68"} << true;
        QTest::newRow("denied") << QStringList{"--position", "denied"} << true;
        QTest::newRow("none") << QStringList{"--position", "none"} << true;
        QTest::newRow("not a place") << QStringList{"--position", "north"} << false;
        // A latitude ends at 90 degrees, so 95 is refused although both parts are numbers.
        QTest::newRow("out of range") << QStringList{"--position", "95,10"} << false;
        // A log that cannot be found is reported while the options are parsed, not later when
        // positions would be read from it.
        QTest::newRow("no log file") << QStringList{"--position-log", "/nonexistent/track.nmea"} << false;
    }
    void positionOptions() {
        QFETCH(QStringList, args);
        QFETCH(bool, ok);
        // Removes whatever platform is installed, so the parsing is shown to work without one.
        platform::Platform::uninstall();
        QString error;
        const platform::RunOptions o = platform::RunOptions::parse(args, nullptr, &error);
        // The error text is the only sign of failure: it is empty exactly for the accepted rows.
        QCOMPARE(error.isEmpty(), ok);
        if (ok && args[0] == "--position")
            QCOMPARE(o.position, args[1]);
    }

    void firstFixSendsOneRequestAndStopsTheRearm() {
        DataPtr data = start();
        QVERIFY(gps->isListening());
        QVERIFY(globals::locationFetchTimer().has_value());
        // The handle is copied because the first fix clears the global one, and the copy is still
        // needed to ask the clock whether the timer stopped.
        const auto rearm = *globals::locationFetchTimer();
        QVERIFY(platform::clock().isActive(rearm));

        // Twelve decimals check that the coordinate reaches the query below unrounded. The second
        // fix arrives while the first request is still open, the third after its answer; neither
        // may send another.
        gps->sendFix(45.123456789012, -122.5);
        gps->sendFix(10, 10);
        answersIn();
        QVERIFY(!platform::clock().isActive(rearm));
        QVERIFY(!globals::locationFetchTimer().has_value());
        gps->sendFix(11, 11);
        // Two full rearm periods pass, so a rearm timer that was still running would have fired
        // and shown up in the counts below.
        testsupport::advance(Data::kLocationRearmMs * 2);
        QCOMPARE(platform::testing::fakeHttp().requests().size(), 1);
        const QList<QJsonObject> sent = server->requests();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value("method").toString(), QString("GET"));
        QCOMPARE(sent[0].value("query").toString(),
                 QString("lat=45.123456789012&lng=-122.5&dist=50&weeks=4"));
        const QJsonObject headers = sent[0].value("headers").toObject();
        for (auto it = Specs::get().getHeaders.begin(); it != Specs::get().getHeaders.end(); ++it)
            QCOMPARE(headers.value(it.key()).toString(), it.value());
    }

    // German writes a decimal comma, which would change the meaning of a coordinate in the query.
    // The text must be the same under any default locale.
    void coordinatesKeepThePointWhateverTheLanguage() {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString lat = Data::coordinateText(-33.8688197);
        const QString small = Data::coordinateText(1e-7);
        // The old locale is restored before the comparisons: a failing QCOMPARE leaves the
        // function at once and would let the German default leak into later tests.
        QLocale::setDefault(before);
        QCOMPARE(lat, QString("-33.8688197"));
        // The tiny value is compared as a number, so it may be written with an exponent or in
        // full, as long as it reads back the same.
        QCOMPARE(small.toDouble(), 1e-7);
        QVERIFY(!small.contains(','));
    }

    // Only text is built and nothing is sent, so a plain platform without server or store is
    // enough. The base address with and without its final slash must give the same result.
    void addressesJoinWithOneSlash() {
        scratch = testsupport::startPlatform();
        for (const QString base : {"http://127.0.0.1:9/", "http://127.0.0.1:9"}) {
            platform::device().overrideSetting("apiServer", base);
            QCOMPARE(Data::apiUrl("guide/nearby?lat=1"), QString("http://127.0.0.1:9/guide/nearby?lat=1"));
        }
    }

    void nearbyAnswers_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("order kept")
            << QJsonObject{{"json", QJsonObject{{"nearby", QJsonArray{nearbyRecord(5), nearbyRecord(3),
                                                                      nearbyRecord(9)}}}}}
            << QStringList{"5", "3", "9"};
        // Of six records two stay: the text "12", since digits in a string count as a number, and
        // 42. The negative, the fraction, the text with more than digits and the null are left out
        // without spoiling the rest of the list.
        QTest::newRow("ids that are no whole numbers >= 0 dropped")
            << QJsonObject{{"json", QJsonObject{{"nearby",
                                                 QJsonArray{nearbyRecord("12"), nearbyRecord(-3),
                                                            nearbyRecord(2.5), nearbyRecord("7) OR (1=1"),
                                                            nearbyRecord(QJsonValue()), nearbyRecord(42)}}}}}
            << QStringList{"12", "42"};
        // From here on the answers hold no usable list, each for another reason: no body, a body
        // that is not JSON, a list of the wrong type, no answer at all. All of them must end as an
        // empty list.
        QTest::newRow("204") << QJsonObject{{"status", 204}} << QStringList();
        QTest::newRow("not JSON") << QJsonObject{{"body", "<html>busy</html>"}} << QStringList();
        QTest::newRow("no nearby list")
            << QJsonObject{{"json", QJsonObject{{"nearby", "none"}}}} << QStringList();
        QTest::newRow("dropped") << QJsonObject{{"drop", true}} << QStringList();
    }
    void nearbyAnswers() {
        QFETCH(QJsonObject, rule);
        QFETCH(QStringList, ids);
        DataPtr data = start();
        // The rule must be in place before the fix, because the fix is what sends the request.
        server->setRules({{"/guide/nearby", rule}});
        fixAndAnswer();
        QCOMPARE(data->getTaxonsInLocation("nearby"), ids);
        // Abundance exists only for taxa in the answer: the row with 5, 3 and 9 must give none for
        // 42, the row that keeps 42 must give some.
        QCOMPARE(data->getAbundanceData("42", "nearby").has_value(), ids.contains("42"));
        if (!ids.isEmpty())
            QCOMPARE(data->getAbundanceData(ids[0], "nearby")->size(), 48);
        QVERIFY(
            platform::testing::fakeNative().pendingAlerts().isEmpty()); // the nearby request never reports
    }

    void slowNearbyAnswerTimesOut() {
        DataPtr data = start();
        server->setRules(
            {{"/guide/nearby",
              QJsonObject{{"delay", 3}, {"json", QJsonObject{{"nearby", QJsonArray{nearbyRecord(42)}}}}}}});
        gps->sendFix(1, 2);
        // The clock is moved only after the server has the request, so the timeout hits one that
        // is really under way. The server's delay runs in real time, the timeout on the manual
        // clock, so the test need not sit the delay out.
        QVERIFY(spinUntil([&] { return server->requestsTo("/guide/nearby").size() == 1; }));
        testsupport::advance(Data::kRequestTimeoutMs);
        // The request is gone, so the late answer finds nothing to answer.
        QCOMPARE(platform::testing::fakeHttp().unanswered(), 0);
        // A result of 0 means that no job was queued: the timed-out request left nothing to read.
        QCOMPARE(platform::testing::fakeWorker().runAll(), 0);
        QVERIFY(data->getTaxonsInLocation("nearby").isEmpty());
    }

    // Follows one store through two errors and a later success. An error stops the listening but
    // does not count as a nearby request, so the rearm can start again and a fix can still fetch
    // the list.
    void locationErrorOutsideAndroid() {
        DataPtr data = start("ios");
        gps->sendError();
        QCOMPARE(alertTitles(), QStringList{"Location Error"});
        const auto alert = platform::testing::fakeNative().pendingAlerts().first();
        QVERIFY(alert.message.startsWith("Location permission missing. This field guide allows you"));
        QVERIFY(alert.message.endsWith("Go to Settings > Privacy > Location Services"));
        QCOMPARE(alert.buttons, QStringList{"OK"});
        // The alert is answered so that it leaves the pending list; the title check after the
        // second error then sees just the new one.
        platform::testing::fakeNative().answerAlert(alert.handle, 0);
        QVERIFY(!data->isListeningForLocation());
        QVERIFY(!data->nearbyRequested());

        testsupport::advance(Data::kLocationRearmMs);
        QVERIFY(data->isListeningForLocation());
        // The error is reported again after the rearm, not only the first time.
        gps->sendError();
        QCOMPARE(alertTitles(), QStringList{"Location Error"});
        // A position after that still brings the nearby list.
        platform::testing::fakeNative().answerAlert(
            platform::testing::fakeNative().pendingAlerts().first().handle, 0);
        testsupport::advance(Data::kLocationRearmMs);
        // No rule is set in this test, so the list comes from the server's own default answer.
        fixAndAnswer();
        QVERIFY(!data->getTaxonsInLocation("nearby").isEmpty());
    }

    // On Android the same error leads to a permission request instead of an alert. Listening stops
    // here too until the rearm, after which a fix is handled as usual.
    void androidWithoutPositionAsksForPermission() {
        DataPtr data = start("android");
        gps->setPermission(platform::LocationPermission::Denied);
        gps->sendError();
        QCOMPARE(gps->requests.size(), 1);
        QCOMPARE(gps->requests[0].permission, QString("Location"));
        QVERIFY(alertTitles().isEmpty());
        QVERIFY(!data->isListeningForLocation()); // no request at every event
        testsupport::advance(Data::kLocationRearmMs);
        fixAndAnswer();
        QVERIFY(!data->getTaxonsInLocation("nearby").isEmpty());
    }

    void removedStoreLeavesNoListenerOrTimer() {
        DataPtr data = start();
        // Copied while the store lives, because its removal empties the global handle checked at
        // the end.
        const auto rearm = *globals::locationFetchTimer();
        data.reset();
        QVERIFY(!gps->isListening());
        QVERIFY(!platform::clock().isActive(rearm));
        QVERIFY(!globals::locationFetchTimer().has_value());
    }

    // Both the status and the shape of the body decide. A list is handed over with 200 and also
    // with 400, but the same list with 500 is not, and an object in place of a list fails under
    // either status.
    void sightingsAnswers_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<bool>("handedOver");
        const QJsonArray two{QJsonObject{{"name", "Mill Pond"}, {"lat", 45.5}, {"lng", -122.6}},
                             QJsonObject{{"name", "Ridge"}, {"lat", 45.6}, {"lng", -122.7}}};
        QTest::newRow("200 list") << QJsonObject{{"json", two}} << true;
        QTest::newRow("400 list") << QJsonObject{{"status", 400}, {"json", two}} << true;
        QTest::newRow("500 list") << QJsonObject{{"status", 500}, {"json", two}} << false;
        QTest::newRow("200 not JSON") << QJsonObject{{"body", "oops"}} << false;
        QTest::newRow("200 object") << QJsonObject{{"json", QJsonObject{{"error", "no"}}}} << false;
        QTest::newRow("400 object") << QJsonObject{{"status", 400}, {"json", QJsonObject{{"error", "bad"}}}}
                                    << false;
        QTest::newRow("dropped") << QJsonObject{{"drop", true}} << false;
    }
    void sightingsAnswers() {
        QFETCH(QJsonObject, rule);
        QFETCH(bool, handedOver);
        DataPtr data = start();
        server->setRules({{"/quills/sightings", rule}});
        int calls = 0;
        QList<Sighting> got;
        // The callback writes to locals by reference. Counting the calls as well as keeping the
        // list shows a second call even if it brought the same data.
        data->getSightings({"42", 45.52, -122.68}, [&](const QList<Sighting>& l) {
            ++calls;
            got = l;
        });
        QCOMPARE(calls, 0); // never from inside the call
        answersIn();
        QCOMPARE(calls, 0); // from the timer only
        // Reading the answer only stores the result; the poll timer hands it over. One poll period
        // is therefore enough here, and without it the callback would not run.
        testsupport::advance(Data::kSightingsPollMs);
        // The request is finished in the failure rows as well, so a failed one does not stay
        // pending.
        QCOMPARE(data->pendingSightings(), 0);
        QCOMPARE(calls, handedOver ? 1 : 0);
        // The outcome is either the callback or the alert, not both: the list rows check that no
        // alert is open, the others that the callback was not run.
        if (handedOver) {
            QCOMPARE(got.size(), 2);
            QCOMPARE(got[0].name, QString("Mill Pond"));
            QVERIFY(alertTitles().isEmpty());
        } else {
            QCOMPARE(alertTitles(), QStringList{"Network Error"});
            QCOMPARE(platform::testing::fakeNative().pendingAlerts().first().message,
                     QString("Could not gather sightings."));
            QCOMPARE(platform::testing::fakeNative().pendingAlerts().first().buttons, QStringList{"OK"});
        }
        // More time passes to show that a finished request is not delivered a second time.
        testsupport::advance(1000);
        QCOMPARE(calls, handedOver ? 1 : 0);

        const QList<QJsonObject> sent = server->requestsTo("/quills/sightings");
        QCOMPARE(sent.size(), 1); // a dropped connection too: nothing is sent again
        QCOMPARE(sent[0].value("query").toString(),
                 QString("taxon_id=42&lat=45.52&lng=-122.68&dist=50&weeks=4"));
    }

    void twoSightingsCallsEachCallBackOnce() {
        DataPtr data = start();
        // Separate counters, because a single callback slot in the store would let the second call
        // replace the first and end with 0 and 2 instead of 1 and 1.
        int first = 0, second = 0;
        data->getSightings({"42", 1, 2}, [&](const QList<Sighting>&) { ++first; });
        data->getSightings({"1101", 3, 4}, [&](const QList<Sighting>&) { ++second; });
        answersIn();
        testsupport::advance(Data::kSightingsPollMs);
        QCOMPARE(data->pendingSightings(), 0);
        testsupport::advance(500);
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
        QCOMPARE(server->requestsTo("/quills/sightings").size(), 2);
    }

    // Two ways for a request to end without its callback: the timeout, which raises the alert, and
    // the removal of the store. One counter serves both and must still be 0 at the end.
    void slowSightingsTimeOutAndStoreGoneMidRequest() {
        DataPtr data = start();
        server->setRules({{"/quills/sightings", QJsonObject{{"delay", 2}, {"json", QJsonArray()}}}});
        int calls = 0;
        data->getSightings({"42", 1, 2}, [&](const QList<Sighting>&) { ++calls; });
        QVERIFY(spinUntil([&] { return server->requestsTo("/quills/sightings").size() == 1; }));
        testsupport::advance(Data::kRequestTimeoutMs);
        QCOMPARE(data->pendingSightings(), 0);
        QCOMPARE(alertTitles(), QStringList{"Network Error"});

        data->getSightings({"42", 1, 2}, [&](const QList<Sighting>&) { ++calls; });
        // The server's log keeps the first request, so the second is there when the count reaches
        // 2.
        QVERIFY(spinUntil([&] { return server->requestsTo("/quills/sightings").size() == 2; }));
        data.reset(); // the request goes with the store: a late answer finds nothing to call
        QCOMPARE(platform::testing::fakeHttp().unanswered(), 0);
        testsupport::advance(1000);
        QCOMPARE(calls, 0);
    }

    // An answer is read off the UI thread; a store gone before the reading ends gets nothing,
    // whether the reading had not begun or its result was on its way.
    void readingGoesWithTheStore_data() {
        // The two columns cross the kind of request with the moment the store goes, which gives
        // four rows.
        QTest::addColumn<bool>("sightings");
        QTest::addColumn<bool>("readBeforeTheStoreGoes");
        QTest::newRow("nearby, before the reading") << false << false;
        QTest::newRow("nearby, result on its way") << false << true;
        QTest::newRow("sightings, before the reading") << true << false;
        QTest::newRow("sightings, result on its way") << true << true;
    }
    void readingGoesWithTheStore() {
        QFETCH(bool, sightings);
        QFETCH(bool, readBeforeTheStoreGoes);
        DataPtr data = start();
        int calls = 0;
        if (sightings)
            data->getSightings({"42", 1, 2}, [&](const QList<Sighting>&) { ++calls; });
        else
            gps->sendFix(1, 2);
        // answersIn() would not do here, since it also runs the worker. The answer must have
        // arrived but still be unread.
        QVERIFY(spinUntil([] { return platform::testing::fakeHttp().unanswered() == 0; }));
        platform::FakeWorker& worker = platform::testing::fakeWorker();
        // Exactly one job, the reading of this answer, shows that the row starts from the intended
        // state.
        QCOMPARE(worker.pending(), 1);
        testsupport::advance(Data::kSightingsPollMs);
        QVERIFY(data->getTaxonsInLocation("nearby").isEmpty()); // nothing read on the UI thread
        // The poll timer has run by now, yet the sightings request stays pending because its
        // answer has not been read. A nearby request is not counted here, hence 0.
        QCOMPARE(data->pendingSightings(), sightings ? 1 : 0);
        // Does the reading but holds back the delivery of its result, which is the state the "on
        // its way" rows need.
        if (readBeforeTheStoreGoes)
            worker.runJobsOnly();
        data.reset();
        // Removing the store takes its job, or the finished result, off the worker, so nothing is
        // left to run that could reach the deleted store.
        QCOMPARE(worker.pending(), 0);
        QCOMPARE(worker.runAll(), 0);
        // Two poll periods would wake a poll timer that had outlived the store.
        testsupport::advance(Data::kSightingsPollMs * 2);
        QCOMPARE(calls, 0);
    }

    // Placed in the query as it stands, this id would add a second dist beside the fixed 50. It is
    // turned down before a request is made, and the user sees the same alert as for a failed
    // request.
    void taxonIdThatIsNoNumberSendsNothing() {
        DataPtr data = start();
        int calls = 0;
        data->getSightings({"42&dist=5000", 1, 2}, [&](const QList<Sighting>&) { ++calls; });
        // Nothing was sent, so there is no answer to wait for; moving the clock is enough to let a
        // late callback show itself.
        testsupport::advance(500);
        QCOMPARE(calls, 0);
        // Both ends are checked: no request was handed to the HTTP service and none reached the
        // server.
        QVERIFY(platform::testing::fakeHttp().requests().isEmpty());
        QCOMPARE(alertTitles(), QStringList{"Network Error"});
        QVERIFY(server->requests().isEmpty());
    }
};

QTEST_MAIN(TestNearby)
#include "test_nearby.moc"
