// The web view laid over the stage: URL requests reach the owner and never navigate the
// page, a page from a file reaches nothing but itself, and the native view follows, clips
// and hides with its place in the display tree.
#include "WebTestSupport.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/display/StageView.h"
#include "platform/controls/WebView.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

using platform::UrlRequest;
using platform::WebView;
using webtest::engineOf;
using webtest::inputTarget;
using webtest::runJs;

namespace {

QString pagesDir() {
    return testsupport::sourceDir() + "/tests/species/pages";
}

// A web view on the stage with every URL request recorded.
struct Recorded {
    WebView* view = nullptr;
    QList<UrlRequest> got;
    void attach(WebView* w) {
        view = w;
        w->onUrlRequest = [this](const UrlRequest& r) { got << r; };
    }
    bool waitFor(UrlRequest::Type type) {
        return webtest::waitUntil([&] {
            return std::any_of(got.begin(), got.end(), [&](const UrlRequest& r) { return r.type == type; });
        });
    }
    QList<UrlRequest> ofType(UrlRequest::Type type) const {
        QList<UrlRequest> out;
        for (const UrlRequest& r : got)
            if (r.type == type)
                out << r;
        return out;
    }
};

// The local server that logs what it is asked for.
struct AssetServer {
    QProcess proc;
    int port = 0;
    QByteArray log;
    bool start() {
        proc.start("python3", {testsupport::sourceDir() + "/tools/web_asset_server.py"});
        if (!proc.waitForStarted(webtest::kWaitMs) || !proc.waitForReadyRead(webtest::kWaitMs))
            return false;
        const QByteArray first = proc.readLine().trimmed();
        port = first.startsWith("PORT ") ? first.mid(5).toInt() : 0;
        return port > 0;
    }
    // Whether any request for path has come in, whatever its method.
    bool saw(const QByteArray& path) {
        log += proc.readAllStandardOutput();
        return log.contains(" " + path + "\n");
    }
    ~AssetServer() {
        proc.kill();
        proc.waitForFinished();
    }
};

} // namespace

class TestWebView : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

    WebView* loadedPage(Recorded& rec, const QString& file = "links.html", const QString& dir = pagesDir()) {
        auto* w = new WebView(&platform::stage().sceneLayer(), 300, 400);
        w->setAnchor(0, 0);
        w->setPosition(10, 70);
        rec.attach(w);
        w->request(file, dir);
        w->place();
        if (!webtest::waitUntil([&] { return w->isLoaded(); }))
            return nullptr;
        return w;
    }

    // A window with a real stage view of a known size, the clock still run by hand.
    platform::StageView* openWindow() {
        platform::RunOptions o;
        o.documentsDir = scratch->documents();
        o.temporaryDir = scratch->temporary();
        o.resourceDir = testsupport::sourceDir() + "/resources";
        platform::testing::start(o, {.showWindow = true});
        platform::StageView* v = platform::Runtime::view();
        v->resize(640, 1138); // twice the 320 x 569 content area
        QCoreApplication::processEvents();
        return v;
    }

private slots:
    void init() { scratch = testsupport::startPlatform(); }
    void cleanup() { platform::stage().sceneLayer().clear(); }

    void ownLoadIsReportedAndItsScriptRuns() {
        Recorded rec;
        WebView* w = loadedPage(rec);
        QVERIFY(w);
        QVERIFY(rec.waitFor(UrlRequest::Load));
        QCOMPARE(rec.got.first().type, UrlRequest::Load);
        QVERIFY(rec.got.first().url.endsWith("/pages/links.html"));
        QVERIFY(webtest::waitUntil([&] { return engineOf(w)->page()->title() == "ready"; }));
        QVERIFY(rec.ofType(UrlRequest::AddressChange).isEmpty());
    }

    void requestsReachOwnerWithoutNavigating_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("urlEnd");
        QTest::newRow("glossary link click")
            << "click:term" << int(UrlRequest::Link) << "/startTermhind9wing";
        QTest::newRow("link to another file")
            << "click:local" << int(UrlRequest::Link) << "/pages/other.html";
        QTest::newRow("swipe report") << "swipe" << int(UrlRequest::AddressChange) << "links.html#left";
        // The engine files a page script's own move like a link click.
        QTest::newRow("script leaves for the web")
            << "js:location.href='https://quillfern.example/away'" << int(UrlRequest::Link) << "/away";
        QTest::newRow("form submission")
            << "js:document.getElementById('form').submit()" << int(UrlRequest::Other) << "/form?q=x";
    }
    void requestsReachOwnerWithoutNavigating() {
        QFETCH(QString, action);
        QFETCH(int, type);
        QFETCH(QString, urlEnd);
        Recorded rec;
        WebView* w = loadedPage(rec);
        QVERIFY(w);
        QVERIFY(rec.waitFor(UrlRequest::Load));
        QCOMPARE(runJs(w, "window.marker = 42; window.marker").toInt(), 42);
        const QUrl before = w->url();
        rec.got.clear();

        QWidget* target = inputTarget(w);
        if (action.startsWith("click:")) {
            const QPoint p = webtest::centreOf(w, "#" + action.mid(6));
            QVERIFY(!p.isNull());
            QTest::mouseClick(target, Qt::LeftButton, {}, p);
        } else if (action == "swipe") {
            const QPoint p = webtest::centreOf(w, "#pad");
            QTest::mousePress(target, Qt::LeftButton, {}, p);
            QTest::mouseMove(target, p - QPoint(20, 0));
            QTest::mouseMove(target, p - QPoint(60, 0));
            QTest::mouseRelease(target, Qt::LeftButton, {}, p - QPoint(60, 0));
        } else {
            runJs(w, action.mid(3));
        }
        QVERIFY(rec.waitFor(UrlRequest::Type(type)));
        const UrlRequest r = rec.ofType(UrlRequest::Type(type)).first();
        QVERIFY2(r.url.endsWith(urlEnd), qPrintable(r.url));

        // Give a navigation time to happen if it were going to, then look at the page.
        runJs(w, "0");
        QCOMPARE(runJs(w, "window.marker").toInt(), 42);
        QCOMPARE(w->url().adjusted(QUrl::RemoveFragment), before.adjusted(QUrl::RemoveFragment));
        QVERIFY(rec.ofType(UrlRequest::Load).isEmpty());
    }

    void everyAddressChangeIsReported() {
        // Each report appends to the address, so the same swipe twice is two reports.
        Recorded rec;
        WebView* w = loadedPage(rec);
        QVERIFY(w);
        runJs(w, "window.location.href = window.location.href + '#left'");
        QVERIFY(webtest::waitUntil([&] { return rec.ofType(UrlRequest::AddressChange).size() == 1; }));
        runJs(w, "window.location.href = window.location.href + '#left'");
        QVERIFY(webtest::waitUntil([&] { return rec.ofType(UrlRequest::AddressChange).size() == 2; }));
        QVERIFY(rec.ofType(UrlRequest::AddressChange).last().url.endsWith("#left%23left"));
    }

    void ownerMayRemoveTheViewFromItsCallback() {
        Recorded rec;
        WebView* w = loadedPage(rec);
        QVERIFY(w);
        QPointer<WebView> guard(w);
        int calls = 0;
        w->onUrlRequest = [&](const UrlRequest& r) {
            ++calls;
            if (r.type == UrlRequest::Link && guard)
                guard->removeSelf();
        };
        QTest::mouseClick(inputTarget(w), Qt::LeftButton, {}, webtest::centreOf(w, "#term"));
        QVERIFY(webtest::waitUntil([&] { return guard.isNull(); }));
        QCOMPARE(calls, 1);
        QCoreApplication::processEvents();
        QCOMPARE(calls, 1);
    }

    void localPageReachesNeitherTheWebNorOtherFiles() {
        AssetServer server;
        QVERIFY(server.start());
        const QString base = QString("http://127.0.0.1:%1").arg(server.port);

        // The control: a page from the web does fetch what it shows, so the log would tell.
        Recorded remote;
        auto* r = new WebView(&platform::stage().sceneLayer(), 300, 300);
        remote.attach(r);
        r->request(QUrl(base + "/page.html"));
        r->place();
        QVERIFY(webtest::waitUntil([&] { return server.saw("/pixel.png"); }));

        // A page in the temporary folder beside another local file.
        const QString dir = scratch->temporary();
        QFile::copy(testsupport::sourceDir() + "/resources/essentialImages/home.png", dir + "/other.png");
        QFile page(dir + "/local.html");
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QString("<!DOCTYPE html><html><body>"
                           "<img id='web' src='%1/from-local.png'><img id='file' src='other.png'>"
                           "<script>document.title = 'script ran';</script></body></html>")
                       .arg(base)
                       .toUtf8());
        page.close();
        Recorded local;
        WebView* w = loadedPage(local, "local.html", dir);
        QVERIFY(w);
        QCOMPARE(engineOf(w)->page()->title(), QString("script ran"));
        const QString loaded = "[document.getElementById('web').naturalWidth,"
                               " document.getElementById('file').naturalWidth]";
        QCOMPARE(runJs(w, loaded).toList(), QVariantList({0, 0}));
        QVERIFY(!server.saw("/from-local.png"));

        // Nor can its scripts: each way out settles, and the server never hears of it.
        const QString ws = QString("ws://127.0.0.1:%1").arg(server.port);
        runJs(w, QString("window.tries = {};"
                         "function tried(k) { window.tries[k] = true; }"
                         "fetch('%1/from-fetch').then(() => tried('fetch'), () => tried('fetch'));"
                         "var x = new XMLHttpRequest(); x.onloadend = () => tried('xhr');"
                         "x.open('GET', '%1/from-xhr'); x.send();"
                         "var s = new WebSocket('%2/from-socket'); s.onclose = () => tried('socket');"
                         "var e = new EventSource('%1/from-events');"
                         "e.onerror = () => { e.close(); tried('events'); };"
                         "navigator.sendBeacon('%1/from-beacon', 'x'); 0")
                     .arg(base, ws));
        QVERIFY(
            webtest::waitUntil([&] { return runJs(w, "Object.keys(window.tries).length").toInt() == 4; }));
        // The server answers in order: once it has logged a later request of the control page,
        // it has logged everything the local page got through to it.
        runJs(r, QString("fetch('%1/after')").arg(base));
        QVERIFY(webtest::waitUntil([&] { return server.saw("/after"); }));
        for (const char* path : {"/from-fetch", "/from-xhr", "/from-socket", "/from-events", "/from-beacon"})
            QVERIFY2(!server.saw(path), path);
    }

    void theFirstPageDoesNotRemakeTheWindow() {
        // A window remade for the engine's drawing shows black until it has drawn again.
        if (QGuiApplication::platformName() == "offscreen")
            QSKIP("offscreen windows are never remade; test_webview_window runs this on X");
        platform::StageView* sv = openWindow();
        const QWindow* window = sv->windowHandle();
        QVERIFY(window);
        const WId id = sv->winId();
        Recorded rec;
        WebView* w = loadedPage(rec);
        QVERIFY(w && webtest::isLoaded(w));
        QCoreApplication::processEvents();
        QCOMPARE(sv->windowHandle(), window);
        QCOMPARE(sv->winId(), id);
    }

    void followsItsGroupClipsAndHides() {
        platform::StageView* sv = openWindow();
        QVERIFY(sv);
        auto* group = new platform::Group(&platform::stage().sceneLayer());
        auto* w = new WebView(group, 300, 400);
        w->setAnchor(0, 0);
        w->setPosition(10, 70);
        platform::clock().step();
        QVERIFY(w->isNativeShown());
        QCOMPARE(w->nativeGeometry(), sv->contentToWidget(QRectF(10, 70, 300, 400)));
        QCOMPARE(w->visibleGeometry(), w->nativeGeometry());
        QCOMPARE(engineOf(w)->zoomFactor(), sv->contentToWidget(QRectF(0, 0, 300, 400)).width() / 300.0);
        // Placed, it wants no frames until something on the stage changes.
        QVERIFY(!platform::clock().wantsFrames());

        // A slide moves the group: the view follows on the next frame, cut at the screen's edge.
        group->setX(200);
        QVERIFY(platform::clock().wantsFrames());
        platform::clock().step();
        QCOMPARE(w->nativeGeometry(), sv->contentToWidget(QRectF(210, 70, 300, 400)));
        QCOMPARE(w->visibleGeometry(), sv->contentToWidget(QRectF(210, 70, 110, 400)));
        QCOMPARE(engineOf(w)->geometry().topLeft(), QPoint(0, 0));

        // Parked in a neighbour's slot, off the screen.
        group->setX(400);
        platform::clock().step();
        QVERIFY(!w->isNativeShown());

        group->setX(0);
        group->setVisible(false);
        platform::clock().step();
        QVERIFY(!w->isNativeShown());
        group->setVisible(true);
        platform::clock().step();
        QVERIFY(w->isNativeShown());

        // Inside a clipping container only the part in the box shows.
        auto* box = new platform::Container(&platform::stage().sceneLayer(), 320, 200);
        box->setAnchor(0, 0);
        box->setPosition(0, 0);
        box->insert(w);
        platform::clock().step();
        QCOMPARE(w->visibleGeometry(), sv->contentToWidget(QRectF(10, 70, 300, 130)));

        // A new window size places the view at once.
        sv->resize(320, 569);
        QCoreApplication::processEvents();
        QCOMPARE(w->nativeGeometry(), sv->contentToWidget(QRectF(10, 70, 300, 400)));
    }
};

QUILL_WEB_TEST_MAIN(TestWebView)
#include "test_webview.moc"
