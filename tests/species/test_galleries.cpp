// The illustrations and photo galleries and the full-screen viewer, driven by platform
// touches on the stepped clock: placement passes, the download of missing pictures, the
// photo rows, the hand-off to the species pager and the viewer's index rule.
#include "fixtures/SpeciesFixture.h"
#include "core/Globals.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "controls/Talvane/widgetX.h"
#include "data/Data.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/services/Http.h"
#include "platform/runtime/Scene.h"
#include "platform/controls/ScrollView.h"
#include "platform/display/Stage.h"
#include "species/GalleryPage.h"
#include "species/IllustrationsView.h"
#include "species/ImagesView.h"
#include "species/SingleIllustrationView.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using platform::vars;
using speciesfixture::findAll;
using speciesfixture::openTab;
using speciesfixture::species;
using testsupport::advance;

namespace {

QString documents() {
    return platform::device().documentsDir();
}

// Writes a real JPEG of 400 by 300, since the galleries have to load it. The folder is made first
// because QImage::save does not create missing folders.
void writePicture(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QImage img(400, 300, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QVERIFY(img.save(path, "JPG"));
}

// An index in the documents folder of the kind, which hides the shipped one.
void writeIndex(const QString& folder, const QString& id6, const QString& key, const QStringList& names,
                const QStringList& titles, const QString& host = "https://media.quillfern.example/") {
    // An entry holds the picture's address, host plus file name, under the given key, and its
    // title. Where titles is shorter than names, value(i) supplies an empty title instead of
    // failing.
    QJsonArray entries;
    for (int i = 0; i < names.size(); ++i)
        entries.append(QJsonObject{{key, host + names[i]}, {"title", titles.value(i)}});
    const QString path = documents() + "/" + folder + "/" + id6 + "/resourceIndex.txt";
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(entries).toJson());
}

// Gives nullptr when the scene does not exist or is of another type than S.
template <typename S> S* scene(const QString& name) {
    return dynamic_cast<S*>(platform::composer().scene(name));
}

// Moves the stepped clock on far enough for paging and scene changes to finish. Checks made right
// after a drag or tap would otherwise see a state in mid-movement.
void settle() {
    advance(500);
}

} // namespace

// Most tests write an index and pictures to disk, open a tab, send touches and then compare the
// scene, the globals and the GalleryPage record of the current page. The HTTP service is a fake: a
// request stays open until the test answers it, which lets a test choose the order and the outcome
// of downloads. Files must be in place before openTab, because the page looks for them while it is
// being built.
class TestGalleries : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

    // Passes a missing pager on as a null page, so a scene that has been left does not crash the
    // lookup.
    platform::Group* currentPage(SlideshowSpecies* pager) {
        return pager ? qobject_cast<platform::Group*>(pager->getImage()) : nullptr;
    }

    // Species 101: one picture in the documents, one in the resources, two on no device.
    void prepareIllustrations() {
        // The list order is resource picture, documents picture, then two missing ones, so that
        // placing documents first visibly reorders them. The asterisks mark a title for oblique
        // type, and the third title is empty. The resource folder is built once per run, so the
        // picture written there remains for later tests; the index goes to the documents folder.
        writeIndex("illustrations", "000101", "illustration",
                   {"000101-1.jpg", "000101-2.jpg", "000101-3.jpg", "000101-4.jpg"},
                   {"Resource frond", "*Documents* frond", "", "Far away"});
        writePicture(documents() + "/illustrations/000101/000101-2.jpg");
        writePicture(speciesfixture::resources() + "/illustrations_qf/000101/000101-1.jpg");
    }

private slots:
    // Starts a new platform for each test and data row; without a data store from the start-up
    // none of the tabs could be filled.
    void init() {
        scratch = testsupport::startPlatform("android", 0, 0, speciesfixture::resources());
        testsupport::runStartup();
        QVERIFY(vars().get(keys::data));
    }
    void cleanup() { platform::composer().removeAll(); }
    void cleanupTestCase() { platform::Runtime::shutdown(); }

    void illustrationsArePlacedDocumentsFirstThenResourcesThenPlaceholders() {
        prepareIllustrations();
        // Cleared before the tab opens, so that the requests counted below are those the tab
        // itself sends.
        platform::testing::fakeHttp().clearRequests();
        openTab("IllustrationsView", 1);
        auto* view = scene<IllustrationsView>("IllustrationsView");
        QCOMPARE(vars().get(keys::tabBarSpecies)->selected(), QString("Illustrations"));
        platform::Group* page = currentPage(view->pager());
        GalleryPage* gallery = GalleryPage::of(page);
        QVERIFY(gallery);
        // Picture 2 comes first because it lies in the documents folder, then picture 1 from the
        // resources. The record lists only pictures that can be shown; the two missing ones are
        // not in it yet.
        QCOMPARE(gallery->images, (QStringList{"illustrations/000101/000101-2.jpg",
                                               "illustrations_qf/000101/000101-1.jpg"}));
        // Captions start with " - " and lose their asterisks. The mark survives only as the
        // oblique font, which is why the first caption has another font than the second.
        QCOMPARE(gallery->titles, (QStringList{" - Documents frond", " - Resource frond"}));
        QCOMPARE(gallery->dirs, (QStringList{documents(), documents()}));
        const auto titles = findAll<platform::Text>(page, "captionTitle");
        QCOMPARE(titles.size(), 2);
        QCOMPARE(titles[0]->fontName(), QString("HelveticaOblique"));
        QCOMPARE(titles[1]->fontName(), QString("Helvetica"));
        QCOMPARE(findAll<platform::Image>(page, "placeholder").size(), 2);

        // The missing pictures are asked for, in list order, under taxon id and number.
        const auto sent = platform::testing::fakeHttp().requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[0].url.toString(), QString("https://media.quillfern.example/000101-3.jpg"));
        QCOMPARE(sent[1].url.toString(), QString("https://media.quillfern.example/000101-4.jpg"));
        // Each download must carry a size limit.
        QVERIFY(sent[0].maxBytes > 0);
        // Those downloads fail: the placeholders stay and no file appears.
        auto& http = platform::testing::fakeHttp();
        platform::Http::Response unreachable;
        unreachable.isError = true;
        unreachable.errorMessage = "host not found";
        for (const char* file : {"000101-3.jpg", "000101-4.jpg"})
            QVERIFY(http.respond(http.indexOf(file), unreachable));
        // A failed download keeps its place in the list and merely becomes inactive, so the count
        // stays at two.
        QCOMPARE(gallery->downloads.size(), size_t(2));
        QVERIFY(!gallery->downloads[0].isActive() && !gallery->downloads[1].isActive());
        QCOMPARE(findAll<platform::Image>(page, "placeholder").size(), 2);
        // A download's file name joins the taxon id and its number among the missing pictures: 101
        // and 1 give 1011.jpg, 101 and 2 give 1012.jpg.
        QVERIFY(!QFile::exists(documents() + "/1011.jpg"));
        QVERIFY(!QFile::exists(documents() + "/1012.jpg"));
        QCOMPARE(gallery->images.size(), 2);
    }

    // Downloads that arrive are placed in the order they complete, where the placeholders
    // stood; an answer that is no picture keeps its placeholder.
    void arrivingDownloadsTakeThePlaceholdersPlaces() {
        prepareIllustrations();
        auto& http = platform::testing::fakeHttp();
        http.clearRequests();
        openTab("IllustrationsView", 1);
        platform::Group* page = currentPage(scene<IllustrationsView>("IllustrationsView")->pager());
        GalleryPage* gallery = GalleryPage::of(page);
        const auto holders = findAll<platform::Image>(page, "placeholder");
        QCOMPARE(holders.size(), 2);
        // Noted before any answer arrives, because the arrival takes over a placeholder's place
        // and the old position could not be read afterwards.
        const double firstHolderTop = holders[0]->contentBounds().yMin;

        QByteArray jpeg;
        {
            QImage img(400, 300, QImage::Format_RGB32);
            img.fill(Qt::darkRed);
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            img.save(&buffer, "JPG");
        }
        // Both answers have status 200, so only the body tells them apart: one is a JPEG made in
        // memory, the other is text that cannot be read as a picture.
        platform::Http::Response picture;
        picture.status = 200;
        picture.body = jpeg;
        platform::Http::Response notAPicture;
        notAPicture.status = 200;
        notAPicture.body = "<html>not an image</html>";
        QVERIFY(http.respond(http.indexOf("000101-4.jpg"), picture)); // the second completes first
        QVERIFY(http.respond(http.indexOf("000101-3.jpg"), notAPicture));
        // The file is 1012.jpg although it arrived first: the number was given when the request
        // was sent, while the place in the list follows the arrival.
        QCOMPARE(gallery->images, (QStringList{"illustrations/000101/000101-2.jpg",
                                               "illustrations_qf/000101/000101-1.jpg", "1012.jpg"}));
        QCOMPARE(gallery->titles.last(), QString(" - Far away"));
        QCOMPARE(gallery->dirs.last(), documents());
        QCOMPARE(findAll<platform::Image>(page, "placeholder").size(), 1);
        // The arrival sits where the first placeholder began, below its caption.
        const auto captions = findAll<platform::Text>(page, "captionTitle");
        QCOMPARE(captions.last()->text(), QString(" - Far away"));
        QVERIFY(captions.last()->contentBounds().yMax <= firstHolderTop);

        // Its picture opens the viewer at the third place.
        gallery->tapIndex = 3;
        QVERIFY(gallery->openViewer());
        settle();
        QCOMPARE(scene<SingleIllustrationView>("SingleIllustrationView")->pager()->imgNum(), 3);
    }

    void aDownloadForAGonePageIsDropped() {
        prepareIllustrations();
        auto& http = platform::testing::fakeHttp();
        http.clearRequests();
        openTab("IllustrationsView", 1);
        QVERIFY(http.indexOf("000101-3.jpg") >= 0);
        // Two moves on: species 1's page leaves the window and its downloads go with it.
        for (int i = 0; i < 2; ++i) {
            // A drag of 100 points to the left moves to the next species. One move would still
            // keep species 1's page as a neighbour of the current one; the second takes it out of
            // the window.
            testsupport::drag(250, 300, 150, 300, 5, 80);
            settle();
        }
        QCOMPARE(vars().get(keys::curSpeciesIndex), 3);
        // An index of -1 means that the fake service no longer holds the request: it was withdrawn
        // along with the page, so a late answer has nowhere to go.
        QCOMPARE(http.indexOf("000101-3.jpg"), -1);
        QVERIFY(!QFile::exists(documents() + "/1011.jpg"));
    }

    // The rows fix the border between tap and drag: a travel of 9 points still opens the picture,
    // 10 does not. The two heights lie on the first and the second picture of the column.
    void aTapOpensTheViewerOnThePictureTouched_data() {
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("travel");
        QTest::addColumn<int>("opensAt"); // 0: nothing opens
        QTest::newRow("first picture") << 200.0 << 0.0 << 1;
        QTest::newRow("second picture") << 420.0 << 0.0 << 2;
        QTest::newRow("moved 9 points") << 420.0 << 9.0 << 2;
        QTest::newRow("moved 10 points") << 420.0 << 10.0 << 0;
    }
    void aTapOpensTheViewerOnThePictureTouched() {
        QFETCH(double, y);
        QFETCH(double, travel);
        QFETCH(int, opensAt);
        prepareIllustrations();
        openTab("IllustrationsView", 1);
        // 6 across and 3 down make 9; 7 and 3 make 10 (distances summed).
        const double dx = travel == 0 ? 0 : travel - 3, dy = travel == 0 ? 0 : 3;
        testsupport::drag(150, y, 150 + dx, y + dy, 2, 32);
        settle();
        if (!opensAt) {
            QCOMPARE(platform::composer().currentName(), QString("IllustrationsView"));
            return;
        }
        QCOMPARE(platform::composer().currentName(), QString("SingleIllustrationView"));
        auto* viewer = scene<SingleIllustrationView>("SingleIllustrationView");
        QCOMPARE(viewer->pager()->imgNum(), opensAt);
        // The captions stand in the order of placement, documents first, and opensAt counts from
        // 1, hence the - 1.
        const QStringList captions{" - Documents frond", " - Resource frond"};
        QCOMPARE(shell::banner(keys::topBannerIllustrations)->title(), captions[opensAt - 1]);
        // The viewer uses the full screen, so both tab bars have to be hidden.
        QVERIFY(!vars().get(keys::tabBarSpecies)->isShown());
        QVERIFY(!vars().get(keys::tabBar)->isShown());
    }

    // Leaving a tab by a press on another leaves that other tab marked.
    void aTabPressedAwayStaysMarked() {
        openTab("IllustrationsView", 1);
        // Five equal tabs put the middle of the second at one and a half fifths of the width,
        // which is x = 96 at a width of 320.
        testsupport::tap(S().W * 1.5 / 5, S().H - 20); // the second of five tabs: Photos
        settle();
        QCOMPARE(platform::composer().currentName(), QString("ImagesView"));
        QCOMPARE(vars().get(keys::tabBarSpecies)->selected(), QString("Photos"));
    }

    void aPlaceholderOrAnEmptyPageOpensNothing() {
        prepareIllustrations();
        openTab("IllustrationsView", 1);
        // The placeholders lie below the two pictures; scroll them into view first.
        auto* column = findAll<platform::ScrollView>(currentPage(scene<IllustrationsView>("IllustrationsView")
                                                                     ->pager()),
                                                     "column")
                           .value(0);
        QVERIFY(column);
        column->scrollToY(-500);
        auto* holder = findAll<platform::Image>(column, "placeholder").value(0);
        // The bounds are read after scrolling, so they give the placeholder's place on the screen,
        // where the tap must land.
        const platform::Bounds b = holder->contentBounds();
        // Taps the placeholder's middle, but no more than 20 points below its top, so that a tall
        // one whose middle lies further down is still hit in its upper part.
        testsupport::tap(150, std::min((b.yMin + b.yMax) / 2, b.yMin + 20));
        settle();
        QCOMPARE(GalleryPage::of(column->parent())->tapIndex, 3); // past the two pictures
        QCOMPARE(platform::composer().currentName(), QString("IllustrationsView"));

        // An empty page shows a notice in place of pictures, and a tap where a picture would be
        // must leave the scene alone.
        openTab("IllustrationsView", 2); // species 102 has no illustrations
        auto* page = currentPage(scene<IllustrationsView>("IllustrationsView")->pager());
        QCOMPARE(findAll<platform::Text>(page, "noIllustrations").size(), 1);
        testsupport::tap(150, 200);
        settle();
        QCOMPARE(platform::composer().currentName(), QString("IllustrationsView"));
    }

    void dragsPageOrScrollByTheirDirection() {
        prepareIllustrations();
        openTab("IllustrationsView", 1);
        auto* view = scene<IllustrationsView>("IllustrationsView");
        auto* column = findAll<platform::ScrollView>(currentPage(view->pager()), "column").value(0);
        // Horizontal: the pager follows, the column does not scroll.
        testsupport::drag(250, 300, 150, 310, 5, 80);
        settle();
        QCOMPARE(vars().get(keys::curSpeciesIndex), 2);
        QCOMPARE(column->contentPosition(), 0.0);
        // Back, then a vertical drag scrolls the column and its release still pages.
        testsupport::drag(100, 300, 200, 300, 5, 80);
        settle();
        QCOMPARE(vars().get(keys::curSpeciesIndex), 1);
        // 150 points up against 80 to the left counts as vertical, so the column scrolls. The 80
        // points to the left still suffice for the pager when the finger lifts, and the index goes
        // from 1 to 2.
        testsupport::drag(200, 400, 120, 250, 5, 80);
        settle();
        QVERIFY(column->contentPosition() < 0);
        QCOMPARE(vars().get(keys::curSpeciesIndex), 2);
    }

    void photoRowsCarryTheirCaptionsAndOpenTheViewer() {
        // All three photos lie in the resources, so this test needs no download. Unlike the
        // illustrations, the photo record has no folder list, and dirs stays empty.
        writeIndex("photos", "000103", "photo", {"000103-1.jpg", "000103-2.jpg", "000103-3.jpg"},
                   {"Crozier", "*Polystichum* sori", "Habit"});
        for (int i = 1; i <= 3; ++i)
            writePicture(QString("%1/photos_qf/000103/000103-%2.jpg").arg(speciesfixture::resources()).arg(i));
        openTab("ImagesView", 3);
        auto* view = scene<ImagesView>("ImagesView");
        platform::Group* page = currentPage(view->pager());
        GalleryPage* gallery = GalleryPage::of(page);
        QCOMPARE(gallery->titles, (QStringList{" - Crozier", " - Polystichum sori", " - Habit"}));
        QVERIFY(gallery->dirs.isEmpty());
        auto* list = findAll<widgetX::TableView>(page, "photos").value(0);
        QVERIFY(list);
        QVERIFY(!findAll<platform::Image>(page, "photo").isEmpty());
        const auto obliques = findAll<platform::Text>(page, "captionTitle");
        QCOMPARE(obliques[1]->text(), QString(" - Polystichum sori"));
        QCOMPARE(obliques[1]->fontName(), QString("HelveticaOblique"));

        // Scrolled to the third row and back: the second row's caption is drawn once.
        list->scrollToIndex(3, 0);
        settle();
        list->scrollToIndex(1, 0);
        settle();
        const auto again = findAll<platform::Text>(page, "captionTitle");
        int sori = 0;
        for (auto* t : again)
            sori += t->text() == " - Polystichum sori";
        QCOMPARE(sori, 1);

        // A tap on the third photo opens the viewer there; back returns with the species banner.
        list->scrollToIndex(3, 0);
        settle();
        testsupport::tap(150, 300);
        settle();
        QCOMPARE(platform::composer().currentName(), QString("SingleIllustrationView"));
        QCOMPARE(scene<SingleIllustrationView>("SingleIllustrationView")->pager()->imgNum(), 3);
        QCOMPARE(shell::banner(keys::topBannerIllustrations)->title(), QString(" - Habit"));
        // On the last picture a swipe to the left springs back and the caption stays.
        testsupport::drag(250, 300, 100, 300, 5, 80);
        settle();
        QCOMPARE(scene<SingleIllustrationView>("SingleIllustrationView")->pager()->imgNum(), 3);
        testsupport::drag(100, 300, 250, 300, 5, 80);
        settle();
        QCOMPARE(shell::banner(keys::topBannerIllustrations)->title(), QString(" - Polystichum sori"));
        // The viewer sets a handler for the back key. dispatchKey must report the key as handled,
        // and the way back has to bring the species tab bar and banner into view again.
        QVERIFY(vars().get(keys::onBackButton));
        QVERIFY(platform::Runtime::dispatchKey({"back", "down"}));
        settle();
        QCOMPARE(platform::composer().currentName(), QString("ImagesView"));
        QVERIFY(vars().get(keys::tabBarSpecies)->isShown());
        QVERIFY(shell::banner(keys::topBannerSpecies)->isShown());

        // A species without photos shows an empty list; a tap opens nothing.
        openTab("ImagesView", 4);
        testsupport::tap(150, 300);
        settle();
        QCOMPARE(platform::composer().currentName(), QString("ImagesView"));
    }
};

QTEST_MAIN(TestGalleries)
#include "test_galleries.moc"
