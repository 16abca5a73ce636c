// The description tab with its abundance bar, and the glossary: the pages in their web
// views, swipe reports moving the pager, glossary links opening and walking the glossary.
#include "fixtures/SpeciesFixture.h"
#include "support/Find.h"
#include "WebTestSupport.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "shell/TabBar.h"
#include "shell/banners/TopBannerGlossary.h"
#include "shell/banners/TopBannerSpecies.h"
#include "data/Data.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Scene.h"
#include "platform/display/Stage.h"
#include "species/AbundanceBar.h"
#include "species/DescriptionView.h"
#include "species/GlossaryView.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

using platform::vars;
using platform::WebView;
using speciesfixture::species;
using testsupport::advance;
using webtest::engineOf;
using webtest::runJs;

namespace {

// The first T so named under root, in drawing order.
template <typename T> T* findNamed(platform::DisplayObject* root, const QString& name) {
    // value(0) yields nullptr when no object matches, so callers can test the result instead of
    // checking a list first.
    return testsupport::findAll<T>(root, name).value(0);
}

// The composer hands out scenes by name; the cast gives nullptr when no such scene exists or it
// has another type. The account tests therefore fetch it anew after each scene change rather than
// holding on to the pointer.
DescriptionView* description() {
    return dynamic_cast<DescriptionView*>(platform::composer().scene("DescriptionView"));
}
GlossaryView* glossary() {
    return dynamic_cast<GlossaryView*>(platform::composer().scene("GlossaryView"));
}

// The page that the pager currently shows, or nullptr while there is no scene or the scene has no
// pager. The result goes stale as the pager moves, so fetch it again after a swipe.
platform::Group* currentPage() {
    return description() && description()->pager()
               ? qobject_cast<platform::Group*>(description()->pager()->getImage())
               : nullptr;
}
WebView* currentWeb() {
    return findNamed<WebView>(currentPage(), "description");
}

// The path a generated page has in the temporary folder; the description and glossary pages are
// both looked up there.
QString temporary(const QString& name) {
    return platform::device().temporaryDir() + "/" + name;
}

} // namespace

// The tests come in two kinds. The account tests open the tab through openAccount, act on the real
// page with clicks, drags or scripts, and wait for the globals or the current scene to change,
// because the web engine answers asynchronously. The others call GlossaryView's static text
// functions or AbundanceBar::create directly and inspect the result without opening a scene.
// QtTest runs init and cleanup around each data row, so rows do not inherit each other's scenes.
class TestDescription : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

    // The road from the species list: the walk, the species banner and tab bar, the scene.
    void openAccount(int index, const QString& location = "noloc", int listSize = 5) {
        // The globals must be in place before the scene is entered, since they tell it what to
        // show. index counts from 1 while the species list counts from 0: index 2 is species()[1].
        // It must lie in 1..5, or the lookup of the taxon runs out of the list.
        vars().set(keys::curLocation, location);
        vars().set(keys::curSpeciesList, speciesfixture::speciesList(listSize));
        vars().set(keys::curSpeciesIndex, index);
        vars().set(keys::curTaxon, species()[index - 1].id);
        shell::changeTabBar(keys::tabBarSpecies);
        shell::changeBanner(keys::topBannerSpecies);
        // A test may open two accounts in a row, as pagesComeFromTheDataStore does. Going by way
        // of the species view first makes the second call build the tab again for the new species.
        if (platform::composer().currentName() == "DescriptionView")
            platform::composer().gotoScene(scenes::SpeciesView);
        platform::composer().gotoScene(scenes::DescriptionView);
        platform::clock().step();
        // A failed QVERIFY leaves only this helper, not the test that called it; the failure is
        // recorded, but the caller's next lines still run.
        QVERIFY(currentWeb());
        QVERIFY(currentWeb()->isNativeShown());
        QVERIFY(webtest::isLoaded(currentWeb()));
    }

    // Waits for the scene or the species that a URL request leads to.
    bool waitForScene(const QString& name) {
        // A wait ends after kWaitMs at the latest and then returns false, so a request that never
        // arrives fails the test instead of hanging it.
        return webtest::waitUntil([&] { return platform::composer().currentName() == name; });
    }
    // Returns at once when the index is k already. For a swipe that should move nothing this
    // proves little by itself, so such a test must first wait for the swipe's report and check the
    // index again afterwards.
    bool waitForSpecies(int k) {
        return webtest::waitUntil([&] { return vars().get(keys::curSpeciesIndex) == k; });
    }

    // Follows a link of the glossary page to a term, as the page's own link would.
    void followInGlossary(const QString& term) {
        WebView* w = glossary()->webView();
        QVERIFY(w);
        // The script sets the address of the document that is loaded now, so the page must have
        // finished loading before it runs.
        QVERIFY(webtest::isLoaded(w));
        // The address is relative, as in the page's own links, and resolves beside the current
        // page. Blanks travel as "9": "hind wing" is requested as startTermhind9wing.
        // QString(term) makes a copy because replace() changes the string it is called on.
        runJs(w, "location.href = 'startTerm" + QString(term).replace(' ', '9') + "'");
    }

private slots:
    // Builds a new platform over the shared resource folder and runs the start-up, which has to
    // leave the data store in keys::data; the pages and the glossary tests read from it.
    void init() {
        scratch = testsupport::startPlatform("android", 0, 0, speciesfixture::resources());
        testsupport::runStartup();
        QVERIFY(vars().get(keys::data));
    }
    void cleanup() { platform::composer().removeAll(); }
    // The data store goes before the application object does.
    void cleanupTestCase() { platform::Runtime::shutdown(); }

    // Without a region the web view starts 70 points below the top. With one it starts at 170, the
    // 100 points between holding the abundance heading, region name and bar. That space is kept
    // even when the region has no values for the species, as the last two rows show.
    void pageLayout_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("webTop");
        QTest::addColumn<bool>("hasValues");
        QTest::newRow("no region") << "noloc" << 2 << 70.0 << false;
        QTest::newRow("a region that lists the species") << speciesfixture::region() << 2 << 170.0 << true;
        QTest::newRow("a region that does not") << speciesfixture::region() << 5 << 170.0 << false;
        QTest::newRow("nearby, still empty") << "nearby" << 3 << 170.0 << false;
    }
    void pageLayout() {
        QFETCH(QString, location);
        QFETCH(int, index);
        QFETCH(double, webTop);
        QFETCH(bool, hasValues);
        openAccount(index, location);
        QCOMPARE(vars().get(keys::tabBarSpecies)->selected(), QString("Description"));
        platform::Group* page = currentPage();
        const double left = S().LEFT;

        auto* sci = findNamed<platform::Text>(page, "sciName");
        QVERIFY(sci);
        QCOMPARE(sci->text(), species()[index - 1].sciName);
        QCOMPARE(sci->contentBounds().xMin, left + 5);
        QCOMPARE(sci->contentBounds().yMin, S().TOP + 50);

        WebView* web = currentWeb();
        const platform::Bounds b = web->contentBounds();
        QCOMPARE(b.xMin, left + 10);
        QCOMPARE(b.yMin, S().TOP + webTop);
        QCOMPARE(b.xMax - b.xMin, S().W - 20);
        // The web view takes what is left down to 40 points above the bottom: H - 110 without a
        // region, H - 210 with one.
        QCOMPARE(b.yMax - b.yMin, S().H - webTop - 40);

        auto* heading = findNamed<platform::Text>(page, "abundanceHeading");
        auto* bar = findNamed<platform::Group>(page, "abundance");
        // "noloc" stands for no chosen region: the heading and the bar must be absent altogether,
        // not just empty, and nothing remains to check.
        if (location == "noloc") {
            QVERIFY(!heading);
            QVERIFY(!bar);
            return;
        }
        QVERIFY(heading);
        QCOMPARE(heading->text(), QString("Seasonal Abundance:"));
        QCOMPARE(heading->contentBounds().yMin, S().TOP + 70);
        QCOMPARE(findNamed<platform::Text>(page, "abundanceRegion")->text(), location);
        QVERIFY(bar);
        auto* frame = findNamed<platform::Image>(bar, "abundanceFrame");
        QVERIFY(frame && frame->isLoaded());
        QCOMPARE(frame->contentBounds().yMin, S().TOP + 105);
        QCOMPARE((frame->contentBounds().xMin + frame->contentBounds().xMax) / 2, left + S().W / 2);
        // The green bar exists only when there are values. Without them the group has exactly one
        // child, the empty frame, which separates "no data" from a bar whose columns are all
        // hidden.
        QCOMPARE(findNamed<platform::Rect>(bar, "abundanceBar") != nullptr, hasValues);
        QCOMPARE(bar->numChildren() == 1, !hasValues);
    }

    void pagesComeFromTheDataStore() {
        openAccount(4);
        // The page's file name ends in the species' id, here 104 for the fourth species, and the
        // file lies in the temporary folder. The default page checked below is read from the
        // documents folder instead.
        QCOMPARE(currentWeb()->url(), QUrl::fromLocalFile(temporary("description-en-US-104.html")));
        QVERIFY(runJs(currentWeb(), "document.body.innerHTML").toString().contains("Crested Brake bears"));
        // A species without a text of its own shows the default page.
        openAccount(5);
        QCOMPARE(currentWeb()->url(), QUrl::fromLocalFile(platform::device().documentsDir() +
                                                          "/description_default.html"));
    }

    // A negative dx drags to the left and raises the index by one; a positive dx lowers it. At
    // both ends of the five species the index must stay where it is, without wrapping round.
    void swipeOnThePageMovesThePager_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("expected");
        QTest::newRow("leftward: the next species") << 3 << -60 << 4;
        QTest::newRow("rightward: the previous one") << 3 << 60 << 2;
        QTest::newRow("leftward on the last: nothing") << 5 << -60 << 5;
        QTest::newRow("rightward on the first: nothing") << 1 << 60 << 1;
    }
    void swipeOnThePageMovesThePager() {
        QFETCH(int, index);
        QFETCH(int, dx);
        QFETCH(int, expected);
        openAccount(index);
        WebView* web = currentWeb();
        // The address is noted before the drag because the change of address is the one sign that
        // the page has reported. On the rows that move nothing, the index alone could not tell a
        // handled swipe from one not yet seen.
        const QString before = web->url().toString();
        webtest::mouseSwipe(web, dx);
        // The report is an address change of the page; wait until it has been seen.
        QVERIFY(webtest::waitUntil([&] { return web->url().toString() != before; }));
        QVERIFY(waitForSpecies(expected));
        // A script that does nothing still has to go to the page and come back, with the event
        // loop running meanwhile. A surplus report of the same swipe thus gets a chance to arrive
        // before the index is compared again.
        runJs(web, "0");
        QCOMPARE(vars().get(keys::curSpeciesIndex), expected);
        QCOMPARE(vars().get(keys::curTaxon), species()[expected - 1].id);
        QCOMPARE(bannerAs<TopBannerSpecies>(keys::topBannerSpecies)->title(), species()[expected - 1].comName);
        // Lets the pager's movement finish on the stepped clock, so that the page it holds as
        // current is the new species' page.
        advance(500);
        QCOMPARE(currentPage()->name, "page:" + species()[expected - 1].id);
        QCOMPARE(platform::composer().currentName(), QString("DescriptionView"));
    }

    void theAccountsShareOneRendererAndLeaveNoPages() {
        // The pages the pager makes at the start and as it moves all run in one renderer
        // process; leaving the tab leaves no page behind.
        openAccount(1);
        QSet<qint64> renderers;
        // Collects the renderer process of each page the pager holds now and returns how many
        // there are. A missing or unloaded page gives -1, which fails both the comparison with 3
        // and the later "> 0" check. Pager images count from 1.
        auto pagesNow = [&] {
            int live = 0;
            for (int i = 1; i <= description()->pager()->numImages(); ++i) {
                WebView* w = findNamed<WebView>(description()->pager()->image(i), "description");
                if (!w || !webtest::isLoaded(w))
                    return -1;
                renderers << engineOf(w)->page()->renderProcessPid();
                ++live;
            }
            return live;
        };
        QCOMPARE(pagesNow(), 3);
        for (int k = 2; k <= 5; ++k) {
            // Moves the pager directly, without a swipe on the page, so that this test depends
            // only on which pages are made and dropped. The set keeps the process ids of earlier
            // pages, so one page in a second process at any stop would make its size 2.
            description()->pager()->nextImage();
            advance(500);
            QVERIFY(waitForSpecies(k));
            QVERIFY(pagesNow() > 0);
        }
        QCOMPARE(renderers.size(), 1);
        // The engine reports process id 0 for a page without a running renderer. Without this
        // check a set holding just 0 would pass as one shared renderer.
        QVERIFY(*renderers.begin() > 0);
        // Counts the engine views among all widgets of the application, not just those under the
        // pager, so a view that was detached but never deleted is found as well.
        auto engineViews = [] {
            int n = 0;
            for (QWidget* widget : QApplication::allWidgets())
                n += qobject_cast<QWebEngineView*>(widget) != nullptr;
            return n;
        };
        QCOMPARE(engineViews(), description()->pager()->numImages());
        // The count follows the scene change without any wait: the views have to be gone by the
        // time gotoScene returns.
        platform::composer().gotoScene(scenes::SpeciesView);
        QCOMPARE(engineViews(), 0);
    }

    // A "how" of "click" presses the term's link in the page; any other value is an address that a
    // script sends the page to. The two clicked costa rows differ only in case, and the href
    // selector tells them apart.
    void glossaryLinkOpensTheGlossary_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("term");
        QTest::newRow("a two-word term, clicked") << "click"
                                                  << "hind wing";
        QTest::newRow("a capitalised term, clicked") << "click"
                                                     << "Costa";
        QTest::newRow("its lower-case form, clicked") << "click"
                                                      << "costa";
        QTest::newRow("brackets in the term") << "https://quillfern.example/glossary/startTermlobe9(of9frond)"
                                              << "lobe (of frond)";
        QTest::newRow("a percent-encoded term") << "https://quillfern.example/glossary/startTerm%C3%A9pine"
                                                << "épine";
    }
    void glossaryLinkOpensTheGlossary() {
        QFETCH(QString, how);
        QFETCH(QString, term);
        openAccount(2);
        // QPointer turns null when its object is deleted. That lets the test ask afterwards
        // whether the pager and the web view are gone, which plain pointers could not answer.
        QPointer<SlideshowSpecies> pager = description()->pager();
        QPointer<WebView> web = currentWeb();
        if (how == "click")
            webtest::click(web, "a[href$='startTerm" + QString(term).replace(' ', '9') + "']");
        else
            runJs(web, "location.href = '" + how + "'");
        QVERIFY(waitForScene("GlossaryView"));
        // The global keeps the term as the link wrote it, while the banner shows it in lower case:
        // "Costa" is stored, "costa" is the title.
        QCOMPARE(vars().get(keys::curGlossaryTerm), term);
        auto banner = bannerAs<TopBannerGlossary>(keys::topBannerGlossary);
        QVERIFY(banner->isShown());
        QVERIFY(!bannerAs<TopBannerSpecies>(keys::topBannerSpecies)->isShown());
        QCOMPARE(banner->title(), term.toLower());
        // Leaving the tab takes its pager and web views down.
        QVERIFY(pager.isNull());
        QVERIFY(web.isNull());
    }

    void aTermEndingInLeftIsTakenForASwipe() {
        openAccount(2);
        // The address ends in "left", which the scene reads as the report of a leftward swipe.
        // From index 2 the pager therefore goes on to 3, and the glossary does not open.
        webtest::click(currentWeb(), "a[href$='startTermcleft']");
        QVERIFY(waitForSpecies(3));
        QCOMPARE(platform::composer().currentName(), QString("DescriptionView"));
    }

    // The three rows are a term the glossary lacks, a term that decodes to "../../escape", since
    // %2F is a slash, and an empty term. None may change the scene, the species or the files.
    void aTermOutsideTheGlossaryDoesNothing_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("unknown term") << "https://quillfern.example/glossary/startTermnot9a9term";
        QTest::newRow("a path") << "https://quillfern.example/glossary/startTerm..%2F..%2Fescape";
        QTest::newRow("nothing after the marker") << "https://quillfern.example/glossary/startTerm";
    }
    void aTermOutsideTheGlossaryDoesNothing() {
        QFETCH(QString, url);
        openAccount(2);
        // The listing is taken after the account is open, because opening it writes description
        // pages into the same folder. Taken earlier, it would differ from the second listing for
        // that reason alone.
        const QStringList before = QDir(platform::device().temporaryDir()).entryList(QDir::Files);
        bool reported = false;
        WebView* web = currentWeb();
        // The view's own handler is kept and called first, and only then is the flag set. When the
        // wait ends, the request has already been dealt with, so the checks below see its outcome
        // and not the state before it.
        auto route = web->onUrlRequest;
        web->onUrlRequest = [&, route](const platform::UrlRequest& r) {
            route(r);
            reported = reported || r.url.contains("startTerm");
        };
        runJs(web, "location.href = '" + url + "'");
        QVERIFY(webtest::waitUntil([&] { return reported; }));
        QCOMPARE(platform::composer().currentName(), QString("DescriptionView"));
        QCOMPARE(vars().get(keys::curSpeciesIndex), 2);
        QCOMPARE(QDir(platform::device().temporaryDir()).entryList(QDir::Files), before);
        QVERIFY(!QFile::exists(QDir(scratch->dir.path()).filePath("escape.html")));
    }

    // Builds a history of four terms, the last one twice, then walks it back with the banner until
    // the walk leaves the glossary.
    void glossaryHistoryWalksBack() {
        openAccount(3);
        webtest::click(currentWeb(), "a[href$='startTermhind9wing']");
        QVERIFY(waitForScene("GlossaryView"));
        platform::clock().step();
        QVERIFY(webtest::isLoaded(glossary()->webView()));
        // The page of a two-word term is written under its name with "9" for the blank.
        QVERIFY(QFile::exists(temporary("hind9wing.html")));
        QCOMPARE(glossary()->webView()->url(), QUrl::fromLocalFile(temporary("hind9wing.html")));

        // Follow the costa, then the sorus, then the sorus again.
        QVERIFY(webtest::isLoaded(glossary()->webView()));
        // Glossary pages link with the bare "startTerm..." address, so the whole attribute is
        // matched here. The links of the description pages have a longer address and are found by
        // its ending.
        webtest::click(glossary()->webView(), "a[href='startTermcosta']");
        // The history grows only once the page's request has come through the event loop, so each
        // step waits for the new length before the next link is followed. Without that, two steps
        // could overlap.
        QVERIFY(webtest::waitUntil([&] { return glossary()->history().size() == 2; }));
        followInGlossary("sorus");
        QVERIFY(webtest::waitUntil([&] { return glossary()->history().size() == 3; }));
        // Following a link to the term already shown counts as a step of its own: the history
        // becomes hind wing, costa, sorus, sorus.
        followInGlossary("sorus");
        QVERIFY(webtest::waitUntil([&] { return glossary()->history().size() == 4; }));
        QCOMPARE(glossary()->history(), QStringList({"hind wing", "costa", "sorus", "sorus"}));
        auto banner = bannerAs<TopBannerGlossary>(keys::topBannerGlossary);
        QCOMPARE(banner->title(), QString("sorus"));

        // Each back drops the last entry and shows the one before it. Four entries thus take three
        // steps inside the glossary, the first of them from sorus to sorus, and a fourth step
        // leaves it.
        const QStringList walk = {"sorus", "costa", "hind wing"};
        for (const QString& term : walk) {
            banner->backAction();
            QVERIFY(webtest::isLoaded(glossary()->webView()));
            QCOMPARE(vars().get(keys::curGlossaryTerm), term);
            QCOMPARE(banner->title(), term);
            QCOMPARE(glossary()->webView()->url(),
                     QUrl::fromLocalFile(temporary(GlossaryView::pageFileName(term))));
        }
        // The first term's back returns to the description, around the same species.
        banner->backAction();
        QCOMPARE(platform::composer().currentName(), QString("DescriptionView"));
        QVERIFY(bannerAs<TopBannerSpecies>(keys::topBannerSpecies)->isShown());
        QVERIFY(glossary()->history().isEmpty());
        // The account opened at index 3, which is species()[2] in the list.
        QCOMPARE(currentPage()->name, "page:" + species()[2].id);
    }

    void glossaryLinkToAnUnknownTermDoesNothing() {
        openAccount(1);
        webtest::click(currentWeb(), "a[href$='startTermsorus']");
        QVERIFY(waitForScene("GlossaryView"));
        platform::clock().step();
        QPointer<WebView> page = glossary()->webView();
        bool seen = false;
        // As with the description page, the original handler runs before the flag is set, so the
        // wait ends after the request was handled.
        auto route = page->onUrlRequest;
        page->onUrlRequest = [&, route](const platform::UrlRequest& r) {
            route(r);
            seen = seen || r.url.contains("startTermnothing");
        };
        followInGlossary("nothing here");
        QVERIFY(webtest::waitUntil([&] { return seen; }));
        QCOMPARE(glossary()->history(), QStringList({"sorus"}));
        // A pointer that is still set shows that the page was not replaced by a new one; the
        // unknown term added neither a history entry nor a file.
        QVERIFY(!page.isNull());
        QVERIFY(!QFile::exists(temporary("nothing9here.html")));
    }

    void homeButtonLeavesAndClearsTheHistory() {
        openAccount(1);
        // The glossary is entered directly here, not through a link, so the term it is to show has
        // to be set beforehand. "wing" becomes the first history entry and sorus the second.
        vars().set(keys::curGlossaryTerm, "wing");
        platform::composer().gotoScene(scenes::GlossaryView);
        shell::changeBanner(keys::topBannerGlossary);
        followInGlossary("sorus");
        QVERIFY(webtest::waitUntil([&] { return glossary()->history().size() == 2; }));
        auto banner = bannerAs<TopBannerGlossary>(keys::topBannerGlossary);
        const platform::Bounds b = banner->homeButton()->contentBounds();
        // A touch in the middle of the button goes through the platform's own touch path, unlike
        // the direct backAction calls in the history test. Home leaves at once although two terms
        // are in the history, and empties it.
        testsupport::tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        advance(400);
        QCOMPARE(platform::composer().currentName(), QString("DescriptionView"));
        QVERIFY(glossary()->history().isEmpty());
        QVERIFY(!glossary()->webView());
    }

    void termPageText_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("linked");
        QTest::addColumn<QStringList>("notLinked");
        // The glossary as the store holds it: every term as written and lower-cased.
        QTest::newRow("its own term is not linked; the lower-case key is")
            << "Costa" << QStringList{"sorus", "costa"} << QStringList{"Costa"};
        // The text of sorus ends in "hind wing". The longer key wins there, so "wing" inside it
        // gets no link of its own.
        QTest::newRow("a term at the very end") << "sorus" << QStringList{"hind wing"} << QStringList{"wing"};
        // Brackets have a meaning of their own in a pattern; this row holds that a term containing
        // them is found as plain text.
        QTest::newRow("brackets matched as written")
            << "cleft" << QStringList{"lobe (of frond)"} << QStringList{};
    }
    void termPageText() {
        QFETCH(QString, term);
        QFETCH(QStringList, linked);
        QFETCH(QStringList, notLinked);
        const QMap<QString, QString>& terms = vars().get(keys::data)->getGlossaryTerms();
        const QString page = GlossaryView::pageText(term, terms, "#29734D");
        QVERIFY(page.contains("a:link, a:visited { color: #29734D; text-decoration: none; }"));
        QVERIFY(page.contains("font-family: HelveticaNeue; font-size: 24pt;"));
        // The blank in front of a term is part of the link's text: " sorus" stands inside the
        // anchor, with nothing between the opening tag and that blank.
        for (const QString& k : linked)
            QVERIFY2(page.contains("<a href=\"startTerm" + QString(k).replace(' ', '9') + "\"> " + k + "</a>"),
                     qPrintable(page));
        for (const QString& k : notLinked)
            QVERIFY2(!page.contains("startTerm" + QString(k).replace(' ', '9') + "\">"), qPrintable(page));
    }

    // Uses small glossaries so that the whole body can be compared. On the page of "wing", the
    // "wing" after "thin" stays plain because it is the page's own term, while "hind wing" is a
    // different key and is linked.
    void termPageEdges() {
        const QMap<QString, QString> terms = {
            {"wing", "A – thin wing, a hind wing"}, {"hind wing", "x"}, {"A", "the hind wing."}};
        // An en dash becomes "-"; a term right after the opening tag is not linked; one at the
        // very end is, with the closing tag as its non-letter.
        QVERIFY(GlossaryView::pageText("wing", terms, "#000")
                    .endsWith("<body>A - thin wing, a<a href=\"startTermhind9wing\"> hind wing</a></body>"));
        // A key inside a longer key's link text gets no link of its own.
        QVERIFY(GlossaryView::pageText("A", terms, "#000")
                    .endsWith("<body>the<a href=\"startTermhind9wing\"> hind wing</a>.</body>"));
        // A quote or ">" in a term cannot end the link's target.
        const QMap<QString, QString> odd = {{"a \"b\">c", "x"}, {"d", "see a \"b\">c."}};
        // Only the href is escaped; the visible text keeps the quotes and the ">" as written. The
        // blank inside the term becomes "9" in the address, as in any other link.
        QVERIFY(GlossaryView::pageText("d", odd, "#000")
                    .endsWith("<body>see<a href=\"startTerma9&quot;b&quot;&gt;c\"> a \"b\">c</a>.</body>"));
    }

    // The term is what follows the first marker, percent-decoded and with "9" turned back into a
    // blank. An address without the marker and one with nothing behind it both give an empty term,
    // so callers cannot tell these two apart by the result.
    void termFromUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("term");
        QTest::newRow("plain") << "https://x/glossary/startTermsorus"
                               << "sorus";
        QTest::newRow("blanks as 9") << "file:///t/startTermhind9wing"
                                     << "hind wing";
        QTest::newRow("percent-encoded") << "https://x/startTerm%C3%A9pine"
                                         << "épine";
        QTest::newRow("after the first marker") << "https://x/startTermastartTermb"
                                                << "astartTermb";
        QTest::newRow("nothing after") << "https://x/startTerm"
                                       << "";
        QTest::newRow("no marker") << "file:///t/description-en-US-101.html"
                                   << "";
    }
    void termFromUrl() {
        QFETCH(QString, url);
        QFETCH(QString, term);
        QCOMPARE(GlossaryView::termFromUrl(url), term);
    }

    // ---- the abundance bar ----

    void abundanceColumns_data() {
        // Each of the 48 columns, four to a month, starts out full; a cover hides the part above
        // its value. A value of ten needs no cover, so covers counts the columns below ten.
        QTest::addColumn<int>("speciesNumber");
        QTest::addColumn<int>("covers");
        QTest::newRow("all ten: the full bar") << 1 << 0;
        QTest::newRow("all zero: every column hidden") << 2 << 48;
        QTest::newRow("half a year at five") << 4 << 24;
    }
    void abundanceColumns() {
        QFETCH(int, speciesNumber);
        QFETCH(int, covers);
        const QVariantList values = speciesfixture::abundance(speciesNumber);
        // The group belongs to no page, so the unique_ptr owns it and frees it at the end of the
        // test. The fixed date keeps the day marker independent of the day the test runs.
        std::unique_ptr<platform::Group> g(AbundanceBar::create(values, 160, 105, QDate(2023, 7, 2)));
        auto* frame = findNamed<platform::Image>(g.get(), "abundanceFrame");
        auto* bar = findNamed<platform::Rect>(g.get(), "abundanceBar");
        // At a width of 320 the frame is 304 wide and 50.67 high. The bar fills the lower 80
        // percent, 40.53 points, and leaves about ten points above it for the month labels.
        const double w = 0.95 * S().W, h = w / 6;
        QCOMPARE(frame->width(), w);
        QCOMPARE(frame->height(), h);
        QCOMPARE(bar->height(), 0.8 * h);
        QCOMPARE(bar->contentBounds().yMax, 105 + h);
        QVERIFY(bar->hasFillGradient());
        QCOMPARE(bar->gradientTop(), platform::Color::rgb(0, 0.8, 0.2));
        QCOMPARE(bar->gradientBottom(), platform::Color::rgb(0.2, 1, 0.2));
        // The frame lies over the bar and its covers.
        QCOMPARE(g->indexOf(frame) > g->indexOf(bar), true);
        int found = 0;
        for (int i = 1; i <= 48; ++i) {
            auto* c = findNamed<platform::Rect>(g.get(), QString("abundanceColumn%1").arg(i));
            if (!c)
                continue;
            ++found;
            QVERIFY(g->indexOf(frame) > g->indexOf(c));
            const double q = values[i - 1].toDouble();
            // Four points for each step below ten and one to spare: a value of 5 gives a cover of
            // 21 points, a value of 0 one of 41.
            QCOMPARE(c->height(), (10 - q) * 4 + 1);
            // At a width of 320 a column is 304 / 48 = 6.33 points wide. Column 1 starts at 160 -
            // 152 = 8 and column 25 at 8 + 24 * 6.33 = 160, the middle of the bar.
            QCOMPARE(c->contentBounds().xMin, 160 - w / 2 + (i - 1) * w / 48);
            QCOMPARE(c->contentBounds().yMin, bar->contentBounds().yMin);
        }
        QCOMPARE(found, covers);
        // At a usable width of 320 points the bar is 40.53 points high: a 41-point cover hides
        // its column whole.
        QCOMPARE(bar->height(), 0.8 * 0.95 * 320 / 6);
    }

    // Values beyond 0..10 draw as its ends: no cover reaches past the bar.
    void abundanceValuesBeyondTheRangeDrawAsItsEnds() {
        // Twelve rounds of four values fill the 48 columns. 1e17 counts as 10 and gets no cover;
        // -1e17 and -5 count as 0; "many" is no number and converts to 0. So each first column of
        // four is open and the other three carry a full cover.
        QVariantList values;
        for (int i = 0; i < 12; ++i)
            values << 1e17 << -1e17 << -5 << "many";
        std::unique_ptr<platform::Group> g(AbundanceBar::create(values, 160, 105, QDate(2023, 7, 2)));
        for (int i = 1; i <= 48; ++i) {
            auto* c = findNamed<platform::Rect>(g.get(), QString("abundanceColumn%1").arg(i));
            QCOMPARE(c != nullptr, i % 4 != 1);
            if (c)
                QCOMPARE(c->height(), 10 * AbundanceBar::kStepHeight + 1);
        }
    }

    // The marker stands at the day of the year divided by 365: 2 July 2023 is day 183. The divisor
    // stays 365 in a leap year, so day 366 falls just past the frame's right edge, by 0.83 points
    // at a width of 304.
    void abundanceLabelsAndDay_data() {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<double>("fraction");
        QTest::newRow("1 January") << QDate(2023, 1, 1) << 1 / 365.0;
        QTest::newRow("2 July") << QDate(2023, 7, 2) << 183 / 365.0;
        QTest::newRow("31 December of a leap year") << QDate(2024, 12, 31) << 366 / 365.0;
    }
    void abundanceLabelsAndDay() {
        QFETCH(QDate, day);
        QFETCH(double, fraction);
        std::unique_ptr<platform::Group> g(AbundanceBar::create(speciesfixture::abundance(3), 160, 105, day));
        const double w = 0.95 * S().W;
        const double left = 160 - w / 2;
        auto* marker = findNamed<platform::Rect>(g.get(), "abundanceDay");
        QCOMPARE(marker->fillColor(), platform::Color::rgb(0.9, 0.1, 0.1));
        QCOMPARE(marker->width(), 1.0);
        QCOMPARE(marker->contentBounds().xMin, left + w * fraction);
        const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        for (int m = 1; m <= 12; ++m) {
            auto* label = findNamed<platform::Text>(g.get(), QString("abundanceMonth%1").arg(m));
            QCOMPARE(label->text(), months[m - 1]);
            QCOMPARE(label->fontSize(), 6.0);
            // A label is centred in its month's twelfth of the frame: half a month, w / 24, from
            // the left edge and then one twelfth per month. At a width of 320, Jan is centred at
            // 20.67 and Jul at 172.67.
            QCOMPARE((label->contentBounds().xMin + label->contentBounds().xMax) / 2,
                     left + w / 24 + (m - 1) * w / 12);
            QCOMPARE(label->contentBounds().yMin, 105.0);
        }
    }

    void abundanceWithoutValuesIsTheFrameOnly() {
        std::unique_ptr<platform::Group> g(AbundanceBar::create(std::nullopt, 160, 105));
        QCOMPARE(g->numChildren(), 1);
        QVERIFY(findNamed<platform::Image>(g.get(), "abundanceFrame"));
    }
};

// This main replaces QTEST_MAIN because context sharing must be switched on before the
// QApplication exists. After the tests it also carries out the deletions still pending, while the
// application object is alive.
QUILL_WEB_TEST_MAIN(TestDescription)
#include "test_description.moc"
