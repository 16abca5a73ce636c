// A generated description page in a real web view: the swipe reports of its script, for
// touches and for mouse or pen drags, and its glossary links.
#include "fixtures/EditionFixture.h"
#include "core/Specs.h"
#include "data/Data.h"
#include "platform/display/Display.h"
#include "platform/display/Stage.h"
#include "platform/controls/WebView.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QTest>

namespace {

// Events dispatched in the page as a browser would deliver them.
const char* const kHelpers = R"JS(
function touch(type, x, y) {
    var t = new Touch({identifier: 1, target: document.body, clientX: x, clientY: y, pageX: x, pageY: y});
    var list = type === "touchend" || type === "touchcancel" ? [] : [t];
    document.body.dispatchEvent(new TouchEvent(type, {touches: list, targetTouches: list, changedTouches: [t],
                                                      bubbles: true, cancelable: true}));
}
function pointer(type, x, y, kind) {
    document.body.dispatchEvent(new PointerEvent(type, {pointerType: kind, clientX: x, clientY: y, bubbles: true,
                                                        isPrimary: true, pointerId: 2}));
}
)JS";

} // namespace

class TestDescriptionPage : public QObject {
    Q_OBJECT
    std::unique_ptr<editionfixture::Edition> edition;
    // Members are destroyed in reverse order, so the store goes first, then the platform it runs
    // on, then the edition whose directory both were given. Keep a new member in that order.
    std::unique_ptr<testsupport::Scratch> scratch;
    DataPtr data;

    // A web view on the page of taxon 42, loaded.
    std::unique_ptr<platform::WebView> loadPage(QList<platform::UrlRequest>* requests = nullptr) {
        // Nothing here waits for the load, so a caller has to wait for isLoaded() before it runs
        // script in the view.
        auto view = std::make_unique<platform::WebView>(&platform::stage().sceneLayer(), 300, 400);
        // The handler is set before the request, so reports made during the load are caught too.
        // It keeps the bare pointer, so the caller's list must outlive the view: declare it first.
        if (requests)
            view->onUrlRequest = [requests](const platform::UrlRequest& r) { requests->append(r); };
        const DescriptionPageRef page = data->getDescriptionPage("42");
        view->request(page.fileName, page.baseDir);
        return view;
    }

    // Runs the helpers plus the script and gives the value of the last expression as text, so a
    // length of 3 comes back as "3". runJavaScript() answers later through a callback, hence the
    // wait that keeps events running.
    QString run(platform::WebView& view, const QString& script) {
        auto* page = qobject_cast<QWebEngineView*>(view.nativeView())->page();
        // A marker is needed because an empty string is a valid result: rows that expect no report
        // get exactly that.
        QString result = "<none>";
        page->runJavaScript(QString(kHelpers) + script,
                            [&result](const QVariant& v) { result = v.toString(); });
        if (!QTest::qWaitFor([&] { return result != "<none>"; }, 10000))
            return "<timeout>";
        // Either the script's own text or, after ten seconds without an answer, "<timeout>", which
        // equals no expected value and so shows up readably in the failed comparison.
        return result;
    }

private slots:
    // The order matters: glossary and texts are filled before writeContent() puts them on disk,
    // and the platform gets the directory before the store is created on top of it.
    void initTestCase() {
        edition = std::make_unique<editionfixture::Edition>();
        edition->glossary = {{"hind wing", "The rear wing."}, {"Frond", "A leaf."}};
        edition->texts = {editionfixture::text(42, "<p>The hind wing and the frond, in the Frond.</p>")};
        edition->writeContent();
        scratch = testsupport::startPlatform("android", 0, 0, edition->dir());
        data = Data::create("species_qf.json", "en-US");
    }

    // The hash column is the whole fragment after all events. Each report adds to it, so
    // "#left#right" means two reports in that order and an empty string means none.
    void swipeReports_data() {
        QTest::addColumn<QString>("events");
        QTest::addColumn<QString>("hash");
        QTest::newRow("touch, first move 6 px left")
            << "touch('touchstart', 100, 100); touch('touchmove', 94, 101);"
            << "#left";
        QTest::newRow("touch, first move 6 px right")
            << "touch('touchstart', 100, 100); touch('touchmove', 106, 98);"
            << "#right";
        // The later move is 80 px left, far over the limit, yet reports nothing, because 5 px on
        // the first move already ruled the touch out. Together with the 6 px rows this pins the
        // limit.
        QTest::newRow("first move of 5 px decides the whole touch")
            << "touch('touchstart', 100, 100); touch('touchmove', 95, 100); touch('touchmove', 20, 100);"
            << "";
        // The first move goes 10 px left but 20 px up, so the touch counts as vertical, and the 90
        // px to the left after it no longer matter.
        QTest::newRow("more vertical than horizontal")
            << "touch('touchstart', 100, 100); touch('touchmove', 90, 80); touch('touchmove', 10, 80);"
            << "";
        // Both start coordinates are 0, which JavaScript treats as false; a start position must
        // not be taken for a missing one.
        QTest::newRow("a touch at the top left corner is judged like any other")
            << "touch('touchstart', 0, 0); touch('touchmove', 8, 0);"
            << "#right";
        // The second touchstart comes without a touchend before it, so the first report still
        // holds and the hash does not grow to "#left#left".
        QTest::newRow("one report until the touch ends")
            << "touch('touchstart', 100, 100); touch('touchmove', 90, 100);"
               "touch('touchstart', 100, 100); touch('touchmove', 90, 100);"
            << "#left";
        QTest::newRow("a new report after the end")
            << "touch('touchstart', 100, 100); touch('touchmove', 90, 100); touch('touchend', 90, 100);"
               "touch('touchstart', 100, 100); touch('touchmove', 110, 100);"
            << "#left#right";
        QTest::newRow("mouse drag left")
            << "pointer('pointerdown', 100, 100, 'mouse'); pointer('pointermove', 93, 100, 'mouse');"
            << "#left";
        QTest::newRow("pen drag right")
            << "pointer('pointerdown', 100, 100, 'pen'); pointer('pointermove', 120, 104, 'pen');"
            << "#right";
        // The moves lie 2, 4 and 7 px from the press. Unlike a touch, a mouse drag is not settled
        // by a small first move, and distance counts from the press: the last step alone is just 3
        // px.
        QTest::newRow("mouse: a slow drag in small steps")
            << "pointer('pointerdown', 100, 100, 'mouse'); pointer('pointermove', 98, 100, 'mouse');"
               "pointer('pointermove', 96, 101, 'mouse'); pointer('pointermove', 93, 101, 'mouse');"
            << "#left";
        // The last move, 40 px left and 8 up, would pass as a swipe by itself. An earlier one, 3
        // px left and 7 up, has already settled the drag as vertical.
        QTest::newRow("mouse: a drag that leaves the press upwards reports nothing")
            << "pointer('pointerdown', 100, 100, 'mouse'); pointer('pointermove', 99, 97, 'mouse');"
               "pointer('pointermove', 97, 93, 'mouse'); pointer('pointermove', 60, 92, 'mouse');"
            << "";
        QTest::newRow("mouse moving without a press")
            << "pointer('pointermove', 100, 100, 'mouse'); pointer('pointermove', 50, 100, 'mouse');"
            << "";
        // The 50 px move after the release must add nothing, or the result would be "#left#right".
        QTest::newRow("mouse: a press after a release starts afresh")
            << "pointer('pointerdown', 100, 100, 'mouse'); pointer('pointerup', 100, 100, 'mouse');"
               "pointer('pointermove', 50, 100, 'mouse');"
               "pointer('pointerdown', 100, 100, 'mouse'); pointer('pointermove', 107, 100, 'mouse');"
            << "#right";
        // A browser sends both touch and pointer events for one finger, so handling both would
        // report a swipe twice.
        QTest::newRow("pointer events of a finger are left to the touch events")
            << "pointer('pointerdown', 100, 100, 'touch'); pointer('pointermove', 50, 100, 'touch');"
            << "";
    }
    void swipeReports() {
        QFETCH(QString, events);
        QFETCH(QString, hash);
        auto view = loadPage();
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded(), 20000);
        // The hash is read in the same script run as the events, so only a report made directly in
        // the event handlers is seen. The text is joined as it stands, so each row has to end its
        // events with a semicolon.
        QCOMPARE(run(*view, events + " decodeURIComponent(location.hash);"), hash);
    }

    void swipeAndLinkReachTheOwner() {
        QList<platform::UrlRequest> requests;
        auto view = loadPage(&requests);
        QTRY_VERIFY_WITH_TIMEOUT(view->isLoaded(), 20000);
        run(*view, "touch('touchstart', 100, 100); touch('touchmove', 80, 100); 1");
        // The report reaches the owner after the script has returned, so this polls; the emptiness
        // check must come first because last() needs an element.
        QTRY_VERIFY(!requests.isEmpty() && requests.last().type == platform::UrlRequest::AddressChange);
        QVERIFY(requests.last().url.endsWith("left"));

        // Two glossary terms give three links: "hind wing", "frond" and "Frond". Case does not
        // matter, and a repeated term is linked again.
        QCOMPARE(run(*view, "document.querySelectorAll('a').length"), QString("3"));
        run(*view, "document.querySelector('a').click(); 1");
        QTRY_VERIFY(requests.last().type == platform::UrlRequest::Link);
        // The first link is "hind wing"; its space arrives as a 9 in the address.
        QCOMPARE(requests.last().url, QString("https://quillfern.example/glossary/startTermhind9wing"));
        QVERIFY(view->url().toString().endsWith("description-en-US-42.html#left")); // the page stays
    }
};

int main(int argc, char** argv) {
    // Qt WebEngine needs shared OpenGL contexts, and the attribute has effect only when set before
    // the application object exists. That is why main() is written out here instead of using
    // QTEST_MAIN.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Declared before the test object, so it is destroyed after it and the platform and store can
    // still rely on it while they go.
    QApplication app(argc, argv);
    TestDescriptionPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_description_page.moc"
