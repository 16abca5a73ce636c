// The platform's web requests against the local content server: what goes on the wire,
// what comes back, downloads into files, refusals, cancel and the clock's time-out.
#include "ContentServer.h"
#include "platform/Http.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <memory>
#include <optional>

using namespace platform;
using DownloadEvent = Http::DownloadEvent;

namespace {

// A file that cannot be opened reads as empty, so a comparison with non-empty expected bytes also
// fails when the file is missing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates missing parent folders first, so a test can place a file in a folder that does not exist
// yet. The data is flushed and the file closed when f goes out of scope, so whoever reads it after
// the return sees all of it.
void write(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Gives the same bytes on every run, so a mismatch can be reproduced, while neighbouring bytes
// differ enough that a lost, doubled or swapped chunk shows in a comparison.
QByteArray pseudoRandom(int size) {
    QByteArray b(size, 0);
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        // The unsigned 32-bit arithmetic wraps by definition, which keeps the sequence the same on
        // every platform. The first step gives 3554416254, whose top byte, 211 (0xD3), becomes
        // b[0].
        x = x * 1103515245 + 12345;
        b[i] = char(x >> 24);
    }
    return b;
}

Http::Request get(const QUrl& url) {
    Http::Request r;
    r.url = url;
    return r;
}

// Collects a download's events in the order they arrive, so a test can wait for the end and then
// check the whole sequence.
struct Recorder {
    QList<DownloadEvent> events;
    // Looks at the last event only: anything delivered after Ended would make this false again.
    bool ended() const { return !events.isEmpty() && events.last().phase == DownloadEvent::Phase::Ended; }
    // The returned lambda keeps a pointer to this Recorder, which must therefore stay in place
    // while events can arrive. The tests declare the Recorder before the Handle, so the Handle is
    // destroyed first and ends the callbacks.
    auto listener() {
        return [this](const DownloadEvent& e) { events << e; };
    }
};

} // namespace

// Each test sets the server's rules, starts a request or download, spins the event loop until the
// callback has run, and then compares both the answer and what the server recorded. Variables that
// a callback writes to are declared before the Handle, because locals are destroyed in reverse
// order and destroying the Handle is what stops the callbacks.
class TestHttp : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    // Declared after scratch, so it is destroyed before it when the test object goes away.
    std::unique_ptr<ContentServer> server;

    // The tests treat the base address as ending in a slash, so the leading slash of the path is
    // dropped: "/echo?a=1" is appended as "echo?a=1". The call needs a live server, since it
    // dereferences the pointer.
    QUrl url(const QString& path) const { return QUrl(server->baseUrl() + path.mid(1)); }

private slots:
    // Qt Test calls this before each test function and again before each data row. The fresh
    // server is what lets the tests compare exact request counts, as nothing from an earlier row
    // is in its record.
    void init() {
        scratch = testsupport::startWirePlatform();
        server = std::make_unique<ContentServer>();
        QVERIFY(server->isRunning());
    }
    // Only the server goes here. The scratch object stays until the next init replaces it or the
    // test object is destroyed.
    void cleanup() { server.reset(); }

    // The two rows differ in who has to unpack a compressed answer: Qt inflates bodies by itself
    // only as long as the caller has not set Accept-Encoding.
    void requestSendsMethodHeadersAndBodyAndDecodesTheAnswer_data() {
        QTest::addColumn<bool>("handSetEncoding");
        QTest::newRow("Qt chooses the encoding") << false;
        QTest::newRow("gzip asked for by hand") << true;
    }
    void requestSendsMethodHeadersAndBodyAndDecodesTheAnswer() {
        QFETCH(bool, handSetEncoding);
        server->setRules({{"/echo", QJsonObject{{"json", QJsonObject{{"taxa", QJsonArray{1, 2}}}}}}});
        Http::Request r;
        r.method = "POST";
        r.url = url("/echo?a=1");
        r.headers = {{"X-Quill", "fern"}, {"Content-Type", "application/json"}};
        if (handSetEncoding)
            r.headers["Accept-Encoding"] = "gzip";
        r.body = R"({"q":1})";
        std::optional<Http::Response> answer;
        // The callback fills answer by reference; h has to be kept, because a destroyed Handle
        // stops the callback.
        Handle h = http().request(r, [&](const Http::Response& a) { answer = a; });
        QVERIFY(!answer); // never inside the call
        QVERIFY(spinUntil([&] { return answer.has_value(); }));

        QVERIFY2(!answer->isError, qPrintable(answer->errorMessage));
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->header("content-type"), QString("application/json"));
        // Still compressed bytes would not parse as JSON, giving an empty document and a size of 0
        // instead of 2. This is the check that the body arrives decoded in both rows.
        QCOMPARE(QJsonDocument::fromJson(answer->body).object().value("taxa").toArray().size(), 2);
        // value(0) yields an empty object when nothing was recorded, so the comparisons below fail
        // with a message instead of reading out of range.
        const QJsonObject sent = server->requests().value(0);
        QCOMPARE(sent.value("method").toString(), QString("POST"));
        QCOMPARE(sent.value("query").toString(), QString("a=1"));
        QCOMPARE(sent.value("body").toString(), QString(R"({"q":1})"));
        QCOMPARE(sent.value("headers").toObject().value("X-Quill").toString(), QString("fern"));
        if (handSetEncoding)
            QCOMPARE(sent.value("headers").toObject().value("Accept-Encoding").toString(), QString("gzip"));
        // The handle turns inactive once the answer has been delivered, even though h itself still
        // exists.
        QVERIFY(!h.isActive());
    }

    // isError is about the exchange, not the status code: a complete 404 or 500 comes back with
    // isError false and with its status and body intact. Callers have to check both.
    void statusAnswersAreAnswersNotFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::newRow("204") << 204 << "";
        QTest::newRow("404") << 404 << "missing";
        QTest::newRow("500") << 500 << "<html>broken</html>";
    }
    void statusAnswersAreAnswersNotFailures() {
        QFETCH(int, status);
        QFETCH(QString, body);
        server->setRules({{"/x", QJsonObject{{"status", status}, {"body", body}}}});
        std::optional<Http::Response> answer;
        Handle h = http().request(get(url("/x")), [&](const Http::Response& a) { answer = a; });
        QVERIFY(spinUntil([&] { return answer.has_value(); }));
        QVERIFY2(!answer->isError, qPrintable(answer->errorMessage));
        QCOMPARE(answer->status, status);
        QCOMPARE(QString::fromUtf8(answer->body), body);
    }

    // Plain http passes for loopback hosts only, and other schemes do not pass even there. These
    // rows pin the rule for isAllowedUrl and for what request does with an address it turns down.
    void onlyHttpsOrLoopbackIsSent_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://content.quillfern.example/x" << true;
        QTest::newRow("loopback v4") << "http://127.0.0.1:9/x" << true;
        QTest::newRow("loopback v6") << "http://[::1]:9/x" << true;
        QTest::newRow("localhost") << "http://localhost:9/x" << true;
        QTest::newRow("plain http") << "http://content.quillfern.example/x" << false;
        // The host starts with the text of a loopback address but is an ordinary domain name, so
        // comparing only the beginning of the host would let it through.
        QTest::newRow("lookalike host") << "http://127.0.0.1.example.com/x" << false;
        QTest::newRow("private address") << "http://10.0.0.1/x" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("ftp on loopback") << "ftp://127.0.0.1/x" << false;
        // The scheme is fine but the host is empty, so the scheme alone must not decide.
        QTest::newRow("no host") << "https:///x" << false;
    }
    void onlyHttpsOrLoopbackIsSent() {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(Http::isAllowedUrl(QUrl(address)), allowed);
        // Allowed addresses are checked but not requested: the https row would go out to the
        // network, and nothing is set up to listen on port 9.
        if (allowed)
            return;
        std::optional<Http::Response> answer;
        Handle h = http().request(get(QUrl(address)), [&](const Http::Response& a) { answer = a; });
        // A refusal follows the same rule as an answer: it reaches the callback later from the
        // event loop, never during the call. Status 0 and isError then tell it apart from an
        // answer by a server.
        QVERIFY(!answer);
        QVERIFY(spinUntil([&] { return answer.has_value(); }));
        QVERIFY(answer->isError);
        QCOMPARE(answer->status, 0);
        QVERIFY(answer->errorMessage.contains("refused"));
    }

    void downloadGoesIntoTheFileWithBeginProgressAndEnd() {
        const QByteArray payload = pseudoRandom(700 * 1000);
        // No rule is set for this path; the server hands out the file from its root folder.
        write(server->root() + "/pack.zip", payload);
        // The test does not create the "in" folder itself, so the download has to cope with a
        // target folder that may be missing.
        const QString target = scratch->documents() + "/in/pack.zip";
        Recorder rec;
        Handle h = http().download(get(url("/pack.zip")), target, rec.listener());
        QVERIFY(spinUntil([&] { return rec.ended(); }));

        QCOMPARE(rec.events.first().phase, DownloadEvent::Phase::Began);
        QCOMPARE(rec.events.first().response.status, 200);
        // The expected size is already known at Began, before the body has been transferred.
        QCOMPARE(rec.events.first().bytesEstimated, qint64(payload.size()));
        // Skips the first and last event, which are checked on their own. With just Began and
        // Ended the loop does not run, so Progress events are permitted but not required.
        for (int i = 1; i + 1 < rec.events.size(); ++i)
            QCOMPARE(rec.events[i].phase, DownloadEvent::Phase::Progress);
        const DownloadEvent& end = rec.events.last();
        QVERIFY2(!end.response.isError, qPrintable(end.response.errorMessage));
        QVERIFY(end.savedToFile);
        QCOMPARE(end.bytesTransferred, qint64(payload.size()));
        QCOMPARE(readAll(target), payload);
        // The target is the only file listed, so no partly written companion file remains beside
        // it.
        QCOMPARE(QDir(scratch->documents() + "/in").entryList(QDir::Files), QStringList{"pack.zip"});
    }

    // The status column is compared only in rows without a transport error. In the "cut off" and
    // "redirect to plain http" rows it has no effect.
    void failedDownloadLeavesTheOldFile_data() {
        QTest::addColumn<QJsonObject>("rule");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("transportError");
        QTest::newRow("server error page")
            << QJsonObject{{"status", 500}, {"body", "<html>oops</html>"}, {"contentType", "text/html"}}
            << 500 << false;
        QTest::newRow("not found") << QJsonObject{{"status", 404}, {"body", "gone"}} << 404 << false;
        // 204 is a success status without a body. Treating each 2xx answer as content would
        // replace the old file with an empty one.
        QTest::newRow("nothing newer") << QJsonObject{{"status", 204}} << 204 << false;
        QTest::newRow("cut off") << QJsonObject{{"body", QString(40000, 'z')}, {"cut", true}} << 200 << true;
        // The first address is an allowed loopback one, so the address rule has to be applied
        // again to the redirect's target.
        QTest::newRow("redirect to plain http")
            << QJsonObject{{"redirect", "http://content.quillfern.example/pack.zip"}} << 0 << true;
    }
    void failedDownloadLeavesTheOldFile() {
        QFETCH(QJsonObject, rule);
        QFETCH(int, status);
        QFETCH(bool, transportError);
        server->setRules({{"/pack.zip", rule}});
        const QString target = scratch->documents() + "/in/pack.zip";
        // The old content is in place before the download starts; finding it unchanged afterwards
        // shows that the target is not emptied or overwritten before the outcome is known.
        write(target, "good old pack");
        Recorder rec;
        Handle h = http().download(get(url("/pack.zip")), target, rec.listener());
        QVERIFY(spinUntil([&] { return rec.ended(); }));
        const DownloadEvent& end = rec.events.last();
        QCOMPARE(end.response.isError, transportError);
        if (!transportError)
            QCOMPARE(end.response.status, status);
        QVERIFY(!end.savedToFile);
        QCOMPARE(readAll(target), QByteArray("good old pack"));
        QCOMPARE(QDir(scratch->documents() + "/in").entryList(QDir::Files), QStringList{"pack.zip"});
        // The body of an error page is handed over in the response instead of the file, so a
        // caller can still read what the server said.
        if (status == 500)
            QCOMPARE(end.response.body, QByteArray("<html>oops</html>"));
    }

    void answerOverTheSizeCapFailsAndWritesNothing() {
        server->setRules({{"/big.jpg", QJsonObject{{"body", QString(200000, 'b')}}}});
        Http::Request r = get(url("/big.jpg"));
        // The body is 200000 bytes long, 200 times this cap.
        r.maxBytes = 1000;
        const QString target = scratch->documents() + "/big.jpg";
        Recorder rec;
        Handle h = http().download(r, target, rec.listener());
        QVERIFY(spinUntil([&] { return rec.ended(); }));
        QVERIFY(rec.events.last().response.isError);
        QVERIFY(!rec.events.last().savedToFile);
        // Hidden files are listed too, so a partial file left under a hidden name would also fail
        // the test.
        QVERIFY(QDir(scratch->documents()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    // Two downloads into one file never write it at once: the second starts when the
    // first has ended, and the file holds the later answer whole.
    void downloadsOfOneFileRunOneAfterTheOther() {
        server->setRules({{"/a.jpg", QJsonObject{{"body", QString(300000, 'a')}}},
                          {"/b.jpg", QJsonObject{{"body", QString(1000, 'b')}}}});
        const QString target = scratch->documents() + "/1231.jpg";
        Recorder first, second, other;
        // Filled from inside the first download's Ended callback, to capture the state at that
        // very moment; after the spin the second download has already replaced the file.
        QByteArray fileAtFirstEnd;
        bool secondBeganBeforeFirstEnded = false;
        Handle a = http().download(get(url("/a.jpg")), target, [&](const DownloadEvent& e) {
            first.events << e;
            if (e.phase == DownloadEvent::Phase::Ended) {
                // Reading here also fixes an order: by the time Ended is delivered, the complete
                // file must already be at the target.
                fileAtFirstEnd = readAll(target);
                secondBeganBeforeFirstEnded = !second.events.isEmpty();
            }
        });
        Handle b = http().download(get(url("/b.jpg")), target, second.listener());
        // This one has a different target, so it does not compete for the same file. The test
        // requires only that it finishes, not when it starts.
        Handle c = http().download(get(url("/b.jpg")), target + ".other", other.listener());
        QVERIFY(spinUntil([&] { return first.ended() && second.ended() && other.ended(); }));
        QVERIFY(!secondBeganBeforeFirstEnded);
        QCOMPARE(fileAtFirstEnd, QByteArray(300000, 'a'));
        QVERIFY(second.events.last().savedToFile);
        // The second body is far shorter than the first, so writing over the old file without
        // truncating it would leave 299000 bytes of 'a' behind and fail here.
        QCOMPARE(readAll(target), QByteArray(1000, 'b'));
        QCOMPARE(server->requestsTo("/a.jpg").size(), 1);

        // A waiting download that is cancelled never starts; the next one still runs.
        Recorder x, y, z;
        Handle hx = http().download(get(url("/a.jpg")), target, x.listener());
        Handle hy = http().download(get(url("/b.jpg")), target, y.listener());
        Handle hz = http().download(get(url("/b.jpg")), target, z.listener());
        hy.cancel();
        // y is left out of the wait because a cancelled download sends no Ended event; waiting for
        // it would never succeed.
        QVERIFY(spinUntil([&] { return x.ended() && z.ended(); }));
        QVERIFY(y.events.isEmpty());
        // The three are b and c from above plus z. If the cancelled y had reached the server,
        // there would be four.
        QCOMPARE(server->requestsTo("/b.jpg").size(), 3);
    }

    // Answers that would fill the memory or the disk stop at the body cap, counted in decoded
    // bytes, or as soon as their announced length is over it; answers cut short fail.
    void oversizedOrCutOffAnswersFail_data() {
        // A maxBytes of 0 means the request sets no cap of its own. The two 200 MB rows must fail
        // all the same, so 0 does not mean unlimited for a body held in memory.
        QTest::addColumn<bool>("download");
        QTest::addColumn<bool>("handSetEncoding");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QJsonObject>("rule");
        const qint64 mb = 1000 * 1000;
        QTest::newRow("hand-asked gzip inflating past the memory cap")
            << false << true << qint64(0) << QJsonObject{{"gzipZeros", 200 * mb}};
        QTest::newRow("hand-asked gzip inflating past a download's cap")
            << true << true << mb << QJsonObject{{"gzipZeros", 50 * mb}};
        QTest::newRow("gzip, encoding left to the client, inflating past the memory cap")
            << false << false << qint64(0) << QJsonObject{{"gzipZeros", 200 * mb}};
        QTest::newRow("endless download") << true << false << mb << QJsonObject{{"endless", true}};
        // The announced 4.0e9 bytes exceed the 1000000 cap and also the largest signed 32-bit
        // number, 2147483647, so a length squeezed into an int would come out wrong.
        QTest::newRow("download announcing more than its cap")
            << true << false << mb << QJsonObject{{"endless", true}, {"contentLength", 4.0e9}};
        // A partial-content status must not get round the check of the announced length.
        QTest::newRow("206 download announcing more than its cap")
            << true << false << mb
            << QJsonObject{{"status", 206}, {"endless", true}, {"contentLength", 4.0e9}};
        // A part of a gzip stream inflates to a part of the body: it must not pass as whole.
        QJsonArray list;
        // Multiplying by 7919 modulo 10007 scatters the names: i = 1 gives f7919.png and i = 2
        // gives f5831.png. As 10007 is prime, no name repeats within the 3000 entries, and the
        // list compresses less than a run of equal values would.
        for (int i = 0; i < 3000; ++i)
            list << QJsonObject{{"taxon_id", i}, {"illustration", QString("f%1.png").arg(i * 7919 % 10007)}};
        const QJsonObject gzipCut{{"json", list}, {"cut", true}};
        QTest::newRow("plain body cut short")
            << false << false << qint64(0) << QJsonObject{{"body", QString(40000, 'z')}, {"cut", true}};
        QTest::newRow("gzip cut short, encoding left to the client")
            << false << false << qint64(0) << gzipCut;
        QTest::newRow("gzip cut short, encoding asked by hand") << false << true << qint64(0) << gzipCut;
        QTest::newRow("gzip download cut short") << true << false << qint64(0) << gzipCut;
    }
    // One body serves both ways of fetching: download reports through rec and request through
    // answer, and only the one in use is ever filled.
    void oversizedOrCutOffAnswersFail() {
        QFETCH(bool, download);
        QFETCH(bool, handSetEncoding);
        QFETCH(qint64, maxBytes);
        QFETCH(QJsonObject, rule);
        server->setRules({{"/big", rule}});
        Http::Request r = get(url("/big"));
        r.maxBytes = maxBytes;
        if (handSetEncoding)
            r.headers["Accept-Encoding"] = "gzip";
        std::optional<Http::Response> answer;
        const QString target = scratch->documents() + "/in/big.zip";
        Recorder rec;
        Handle h = download ? http().download(r, target, rec.listener())
                            : http().request(r, [&](const Http::Response& a) { answer = a; });
        QVERIFY(spinUntil([&] { return answer || rec.ended(); }, 0, 60000));
        // answer is dereferenced only in the request rows; in the download rows it stays empty.
        const Http::Response& end = download ? rec.events.last().response : *answer;
        QVERIFY(end.isError);
        QVERIFY2(!end.errorMessage.isEmpty(), qPrintable(end.errorMessage));
        if (download) {
            QVERIFY(!QFile::exists(target));
            // The bound is much looser than the 1000000 cap, leaving room for data already
            // received when the limit is noticed, but it still shows that an endless answer was
            // stopped early.
            QVERIFY(rec.events.last().bytesTransferred < 64 * 1000 * 1000);
        }
    }

    void redirectToLoopbackIsFollowed() {
        // The redirect names an absolute loopback address, which passes the same address rule as a
        // direct request.
        server->setRules({{"/old", QJsonObject{{"redirect", server->baseUrl() + "new"}}},
                          {"/new", QJsonObject{{"body", "moved here"}}}});
        std::optional<Http::Response> answer;
        Handle h = http().request(get(url("/old")), [&](const Http::Response& a) { answer = a; });
        QVERIFY(spinUntil([&] { return answer.has_value(); }));
        // The caller sees the status of the final answer, not that of the redirect.
        QCOMPARE(answer->status, 200);
        QCOMPARE(answer->body, QByteArray("moved here"));
    }

    // Qt would send a request again by itself when its connection closes unanswered, and a
    // server that kept the first copy would then hold two.
    void droppedConnectionIsNotSentAgain_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("keptAlive");
        QTest::addColumn<bool>("download");
        QTest::newRow("post") << "POST" << QByteArray(R"({"photo":"AAAA"})") << false << false;
        QTest::newRow("post on a kept-alive connection")
            << "POST" << QByteArray(R"({"photo":"AAAA"})") << true << false;
        QTest::newRow("post without a body") << "POST" << QByteArray() << false << false;
        QTest::newRow("get") << "GET" << QByteArray() << false << false;
        QTest::newRow("get on a kept-alive connection") << "GET" << QByteArray() << true << false;
        QTest::newRow("download") << "GET" << QByteArray() << true << true;
    }
    void droppedConnectionIsNotSentAgain() {
        QFETCH(QString, method);
        QFETCH(QByteArray, body);
        QFETCH(bool, keptAlive);
        QFETCH(bool, download);
        server->setRules({{"/drop", QJsonObject{{"drop", true}}}, {"/fine", QJsonObject{{"body", "fine"}}}});
        // Sends an ordinary request and reports whether it was answered properly. It serves twice:
        // beforehand, to leave an open connection for reuse, and at the end, to show that a
        // dropped connection does not spoil later requests.
        auto fine = [this] {
            std::optional<Http::Response> answer;
            Handle h = http().request(get(url("/fine")), [&](const Http::Response& a) { answer = a; });
            // The && keeps answer from being dereferenced when the wait ran out without one.
            return spinUntil([&] { return answer.has_value(); }) && answer->body == "fine";
        };
        // A reused connection is a case of its own, because the server may close it just as the
        // next request goes out, and that is when an automatic resend is most tempting.
        if (keptAlive)
            QVERIFY(fine());
        Http::Request r = get(url("/drop"));
        r.method = method;
        r.body = body;
        std::optional<Http::Response> answer;
        Recorder rec;
        Handle h;
        if (download)
            h = http().download(r, scratch->documents() + "/dropped.bin", rec.listener());
        else
            h = http().request(r, [&](const Http::Response& a) { answer = a; });
        QVERIFY(spinUntil([&] { return answer.has_value() || rec.ended(); }));
        const Http::Response got = download ? rec.events.last().response : *answer;
        QVERIFY(got.isError);
        QCOMPARE(got.status, 0);
        const auto sent = server->requestsTo("/drop");
        // Must come before sent[0]: QCOMPARE returns from the test on a mismatch, so an empty list
        // is not indexed. One recorded copy means the drop was reported to the caller instead of
        // being retried.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].value("method").toString(), method);
        QCOMPARE(sent[0].value("body").toString().toUtf8(), body);
        // The next request goes out as usual.
        QVERIFY(fine());
    }

    // A 307 or 308 carries the body on to the new address, once.
    void redirectedPostCarriesItsBodyOnce_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("target");
        QTest::newRow("307") << 307 << "/new";
        QTest::newRow("308") << 308 << "/new";
        QTest::newRow("307 to an address that drops the connection") << 307 << "/drop";
    }
    // Follows a POST across two addresses and counts at both: the old address and the new one must
    // each see it exactly once, with method and body unchanged at the second.
    void redirectedPostCarriesItsBodyOnce() {
        QFETCH(int, status);
        QFETCH(QString, target);
        server->setRules({{"/old", QJsonObject{{"redirect", server->baseUrl() + target.mid(1)},
                                               {"redirectStatus", status}}},
                          {"/new", QJsonObject{{"body", "moved here"}}},
                          {"/drop", QJsonObject{{"drop", true}}}});
        Http::Request r = get(url("/old"));
        r.method = "POST";
        r.headers = {{"Content-Type", "text/plain"}};
        r.body = "sighting";
        std::optional<Http::Response> answer;
        Handle h = http().request(r, [&](const Http::Response& a) { answer = a; });
        QVERIFY(spinUntil([&] { return answer.has_value(); }));
        if (target == "/new") {
            QVERIFY2(!answer->isError, qPrintable(answer->errorMessage));
            QCOMPARE(answer->body, QByteArray("moved here"));
        } else {
            // The connection is dropped after the redirect, so the request fails, yet the counts
            // below stay the same: following a redirect does not bring back the automatic resend.
            QVERIFY(answer->isError);
        }
        QCOMPARE(server->requestsTo("/old").size(), 1);
        const auto moved = server->requestsTo(target);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved[0].value("method").toString(), QString("POST"));
        QCOMPARE(moved[0].value("body").toString(), QString("sighting"));
    }

    void cancelOrDropStopsEveryCallback_data() {
        QTest::addColumn<bool>("dropHandle");
        QTest::newRow("cancel") << false;
        QTest::newRow("handle destroyed") << true;
    }
    // Calling cancel and destroying the Handle must have the same effect: no further event, not
    // even Ended, and no file left behind.
    void cancelOrDropStopsEveryCallback() {
        QFETCH(bool, dropHandle);
        // The stall holds the answer open, so the download has begun but cannot finish before it
        // is cancelled.
        server->setRules({{"/pack.zip", QJsonObject{{"body", QString(100000, 'p')}, {"stall", true}}}});
        const QString target = scratch->documents() + "/in/pack.zip";
        Recorder rec;
        auto h = std::make_unique<Handle>(http().download(get(url("/pack.zip")), target, rec.listener()));
        QVERIFY(spinUntil([&] { return !rec.events.isEmpty(); }));
        QCOMPARE(rec.events.first().phase, DownloadEvent::Phase::Began);
        if (dropHandle)
            h.reset();
        else
            h->cancel();
        // Counted after the cancel, since some Progress events may already have come in along with
        // Began.
        const int seen = rec.events.size();
        testsupport::advance(120000); // a time-out would fire now if the request still lived
        // Proves an absence: the event loop keeps running for a while and the condition must not
        // come true.
        QVERIFY(!spinUntil([&] { return rec.events.size() > seen; }, 0, 300));
        QVERIFY(!QFile::exists(target));
        // A partial file would lie in this folder, possibly hidden, so the check goes beyond the
        // target's own name.
        QVERIFY(QDir(scratch->documents() + "/in").entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    void cancelFromInsideTheListener() {
        server->setRules({{"/pack.zip", QJsonObject{{"body", QString(100000, 'p')}}}});
        // Declared ahead of the call so that the listener can reach it by reference. The handle is
        // filled only when download returns, so the cancel works only if no event is delivered
        // before that.
        Handle h;
        int calls = 0;
        h = http().download(get(url("/pack.zip")), scratch->documents() + "/pack.zip",
                            [&](const DownloadEvent&) {
                                ++calls;
                                h.cancel();
                            });
        QVERIFY(spinUntil([&] { return calls > 0; }));
        // The cancel on the first event must suppress all later ones, including the Ended of a
        // body that the server sends in full.
        QVERIFY(!spinUntil([&] { return calls > 1; }, 0, 300));
        QVERIFY(!QFile::exists(scratch->documents() + "/pack.zip"));
    }

    // The limit covers the whole request and is measured on the test's clock, so five minutes pass
    // without waiting for them. An answer that has begun but stalled does not escape it.
    void totalTimeOutRunsOnTheAppClock() {
        server->setRules(
            {{"/slow", QJsonObject{{"body", QString(5000, 's')}, {"stall", true}, {"sendBytes", 10}}}});
        Http::Request r = get(url("/slow"));
        r.timeoutMs = 300 * 1000;
        std::optional<Http::Response> answer;
        Handle h = http().request(r, [&](const Http::Response& a) { answer = a; });
        // The clock is moved only once the server has seen the request, so the time-out hits a
        // request that is under way.
        QVERIFY(spinUntil([&] { return !server->requestsTo("/slow").isEmpty(); }));
        testsupport::advance(299 * 1000);
        // At 299000 of 300000 ms nothing may happen, however much real time goes by in this wait.
        // The next 1000 ms reach the limit exactly, and that is enough to fire it.
        QVERIFY(!spinUntil([&] { return answer.has_value(); }, 0, 200));
        testsupport::advance(1000);
        QVERIFY(spinUntil([&] { return answer.has_value(); }));
        QVERIFY(answer->isError);
        QCOMPARE(answer->errorMessage, QString("timed out"));
    }

    void unreachableServerIsATransportFailure() {
        // The port has to be read before the server is destroyed, and the url helper cannot be
        // used afterwards because it dereferences the server.
        const QUrl closed(QString("http://127.0.0.1:%1/x").arg(server->port()));
        // The reset in cleanup then finds an empty pointer, which does nothing.
        server.reset(); // nobody listens there any more
        std::optional<Http::Response> answer;
        Handle h = http().request(get(closed), [&](const Http::Response& a) { answer = a; });
        QVERIFY(spinUntil([&] { return answer.has_value(); }));
        QVERIFY(answer->isError);
        QCOMPARE(answer->status, 0);
    }

    void recordingKeepsTheSendOrder() {
        // Keeps all three handles alive until the answers are in; a handle dropped inside the loop
        // would cancel its request.
        std::vector<Handle> handles;
        int answers = 0;
        for (const char* p : {"/a", "/b", "/c"})
            handles.push_back(http().request(get(url(p)), [&](const Http::Response&) { ++answers; }));
        // Read before the event loop has run again, so a request must be recorded during the
        // request call itself and not when its answer arrives.
        QStringList paths;
        for (const Http::Request& r : testing::fakeHttp().requests())
            paths << r.url.path();
        QCOMPARE(paths, (QStringList{"/a", "/b", "/c"}));
        // Any outcome counts as an answer here. No rules are set for these paths, and the test
        // does not look at what comes back.
        QVERIFY(spinUntil([&] { return answers == 3; }));
        testing::fakeHttp().clearRequests();
        QVERIFY(testing::fakeHttp().requests().isEmpty());
    }
};

// The test class with its Q_OBJECT lives in a .cpp file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestHttp)
#include "test_http.moc"
