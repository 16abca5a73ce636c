// The Sounds tab on the fake audio service: one recording at a time, icons and recordist
// following the one that plays, completion, the 40 s idle stop and the stop on leaving.
#include "SpeciesFixture.h"
#include "app/Globals.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "data/Data.h"
#include "platform/Audio_fake.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Scene.h"
#include "platform/Stage.h"
#include "platform/TableView.h"
#include "species/SoundsView.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using platform::vars;
using speciesfixture::findAll;
using speciesfixture::openTab;
using speciesfixture::species;
using testsupport::advance;

namespace {

// Asks the device on each call instead of caching the path, since the layout test starts the
// platform a second time.
QString documents() {
    return platform::device().documentsDir();
}

// Recordings of one species in the documents, each a copy of a shipped MP3.
void writeSounds(const QString& id6, const QList<QPair<QString, QString>>& titleAndRecordist) {
    QJsonArray entries;
    const QString dir = documents() + "/sounds/" + id6;
    // QFile::copy and QFile::open do not create missing directories, so the species folder has to
    // exist before the loop runs.
    QDir().mkpath(dir);
    for (int i = 0; i < titleAndRecordist.size(); ++i) {
        const QString name = QString("%1-%2.mp3").arg(id6).arg(i + 1);
        // The index names the recording without the "qf_" prefix that the file on disk carries.
        // Item 2 of 000101 is listed as 000101-2.mp3 but stored as qf_000101-2.mp3, the path the
        // playback checks expect.
        entries.append(QJsonObject{{"sound", "https://media.quillfern.example/" + name},
                                   {"title", titleAndRecordist[i].first},
                                   {"recordist", titleAndRecordist[i].second}});
        QFile::copy(testsupport::sourceDir() + "/resources/sounds_qf/005501/qf_005501-1.mp3",
                    dir + "/qf_" + name);
    }
    QFile f(dir + "/resourceIndex.txt");
    // On failure QVERIFY does a bare return, so this helper has to stay void, and it leaves the
    // helper, not the test that called it.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(entries).toJson());
}

// Looks the scene up on every call, because tests leave and reopen the tab and a kept pointer
// could refer to a scene that is gone. The result is null if the scene is absent or of another
// type, and the helpers below dereference it, so call them with the Sounds tab open.
SoundsView* sounds() {
    return dynamic_cast<SoundsView*>(platform::composer().scene("SoundsView"));
}

platform::Group* currentPage() {
    return qobject_cast<platform::Group*>(sounds()->pager()->getImage());
}

// Follows the pager's current slide, so after a swipe it gives the new species' list. value(0)
// yields null when the page has no such table.
platform::TableView* currentList() {
    return findAll<platform::TableView>(currentPage(), "sounds").value(0);
}

// The icons of the current page's item rows, in row order.
QStringList icons() {
    QStringList out;
    platform::TableView* list = currentList();
    // Row 1 is the header that recordist() reads, so items start at row 2. A row that is null or
    // shows neither icon adds nothing, which makes the result shorter and fails the comparison.
    for (int i = 2; i <= list->numRows(); ++i)
        if (auto* row = list->rowAt(i)) {
            if (!findAll<platform::Image>(row, "pause").isEmpty())
                out << "pause";
            else if (!findAll<platform::Image>(row, "play").isEmpty())
                out << "play";
        }
    return out;
}

// A header without a recordist text reads as an empty string, which is what the tests expect while
// nothing plays.
QString recordist() {
    auto* header = currentList()->rowAt(1);
    auto found = findAll<platform::Text>(header, "recordist");
    return found.isEmpty() ? QString() : found[0]->text();
}

// Row i (1-based item) of a page whose titles fit one line: the header is 200 high.
void tapItem(int i) {
    // Aims at the middle of a 50-high row: with the 200-high header, item 2 is tapped at 40 + 200
    // + 50 + 25 = 315. A 70-high row shifts the rows below it, so the formula does not hold past a
    // long title.
    testsupport::tap(150, 40 + SoundsView::kHeaderHeight + 50 * (i - 1) + 25);
    advance(20);
}

} // namespace

// Each test starts from the platform and the recordings that init() sets up, drives the tab with
// taps, drags and clock steps, then compares what the fake audio reports as playing with the icons
// and recordist on the page.
class TestSounds : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    // Not owned here. init() fetches it again after each platform start.
    platform::FakeAudio* audio = nullptr;

private slots:
    // The platform has to be up before writeSounds(), which asks the device for its documents
    // directory. Species 105 is left without recordings for the empty page test, and 000104 gets a
    // title that needs more than one line.
    void init() {
        scratch = testsupport::startPlatform("android", 0, 0, speciesfixture::resources());
        testsupport::runStartup();
        audio = &platform::testing::fakeAudio();
        writeSounds("000101", {{"Song", "A. Penhallow"}, {"Rustle", "S. Mbeki-Lund"}, {"Call", "R. Osei"}});
        writeSounds("000102", {{"Chirr", "J. Tamm"}});
        writeSounds("000103", {{"Buzz", "K. Ito"}});
        writeSounds("000104", {{"A recording whose title runs far too long for one line of the row", "M. Roe"}});
    }
    void cleanup() { platform::composer().removeAll(); }
    void cleanupTestCase() { platform::Runtime::shutdown(); }

    void oneRecordingPlaysAtATimeWithIconsAndRecordistFollowing() {
        openTab("SoundsView", 1);
        QCOMPARE(vars().get(keys::tabBarSpecies)->selected(), QString("Sounds"));
        QCOMPARE(icons(), (QStringList{"play", "play", "play"}));
        QCOMPARE(recordist(), QString());

        tapItem(2);
        // Comparing the whole list with a single path also proves that nothing else is playing.
        QCOMPARE(audio->playing(), QStringList{documents() + "/sounds/000101/qf_000101-2.mp3"});
        QCOMPARE(icons(), (QStringList{"play", "pause", "play"}));
        QCOMPARE(recordist(), QString("S. Mbeki-Lund"));

        tapItem(3); // another item: switches
        QCOMPARE(audio->playing(), QStringList{documents() + "/sounds/000101/qf_000101-3.mp3"});
        QCOMPARE(icons(), (QStringList{"play", "play", "pause"}));
        QCOMPARE(recordist(), QString("R. Osei"));

        tapItem(3); // the playing item: stops
        QVERIFY(audio->playing().isEmpty());
        QCOMPARE(icons(), (QStringList{"play", "play", "play"}));

        // The length is set before the tap that starts the recording. The 20 ms in tapItem() plus
        // 2100 ms then pass its 2000 ms end without any further touch.
        audio->setLength("qf_000101-1.mp3", 2000);
        tapItem(1);
        advance(2100); // the recording ends by itself
        QVERIFY(audio->playing().isEmpty());
        QCOMPARE(icons(), (QStringList{"play", "play", "play"}));
        QCOMPARE(recordist(), QString());
    }

    void idleTimerAndLeavingTheTabStopTheRecording() {
        // Both lengths are far beyond the 40 s idle time, so a recording that goes silent here was
        // stopped and did not run out.
        audio->setLength("qf_000101-1.mp3", 120000);
        audio->setLength("qf_000102-1.mp3", 120000);
        openTab("SoundsView", 1);
        testsupport::drag(250, 300, 150, 300, 5, 80); // to species 2
        advance(500);
        QCOMPARE(vars().get(keys::curSpeciesIndex), 2);
        advance(10000);
        tapItem(1);
        QCOMPARE(audio->playing().size(), 1);
        // The tap does not restart the idle time. Since the swipe, 500 + 10000 + 20 + 29400 =
        // 39920 ms have been stepped, just short of 40000, and the next 200 ms cross it.
        advance(SlideshowSpecies::kIdleMs - 10000 - 500 - 100);
        QCOMPARE(audio->playing().size(), 1);
        advance(200); // 40 s after the swipe
        QVERIFY(audio->playing().isEmpty());
        QCOMPARE(icons(), QStringList{"play"});

        tapItem(1);
        QCOMPARE(audio->playing().size(), 1);
        platform::composer().gotoScene("DescriptionView");
        // No clock step comes between the scene change and this check, so the stop has to happen
        // during gotoScene() itself.
        QVERIFY(audio->playing().isEmpty());
        platform::composer().gotoScene("SoundsView");
        platform::clock().step();
        QCOMPARE(icons(), QStringList{"play"}); // rebuilt, every item off
    }

    // Swiping on keeps the recording playing until another starts, the idle stop or the
    // tab is left, also once its page has left the pager's window.
    void aRecordingOutlivesItsPageLeavingThePager() {
        audio->setLength("qf_000101-1.mp3", 120000);
        audio->setLength("qf_000103-1.mp3", 120000);
        openTab("SoundsView", 1);
        tapItem(1);
        const QStringList first{documents() + "/sounds/000101/qf_000101-1.mp3"};
        QCOMPARE(audio->playing(), first);
        testsupport::drag(250, 300, 150, 300, 5, 80);
        advance(500);
        testsupport::drag(250, 300, 150, 300, 5, 80);
        advance(500);
        QCOMPARE(vars().get(keys::curSpeciesIndex), 3);
        QVERIFY(findAll<platform::Group>(sounds()->pager(), "page:101").isEmpty()); // species 1's page went
        QCOMPARE(audio->playing(), first);

        // The row that started the first recording no longer exists, yet starting another must
        // still stop it.
        tapItem(1); // one recording at a time
        QCOMPARE(audio->playing(), QStringList{documents() + "/sounds/000103/qf_000103-1.mp3"});
        QCOMPARE(icons(), QStringList{"pause"});
        testsupport::drag(150, 300, 250, 300, 5, 80); // back to species 2: 103's page stays
        advance(500);
        testsupport::drag(150, 300, 250, 300, 5, 80); // to species 1: 103's page goes
        advance(500);
        QCOMPARE(vars().get(keys::curSpeciesIndex), 1);
        QCOMPARE(audio->playing().size(), 1);
        // The last move was 500 ms ago, so a full idle time from here passes its deadline, while
        // the 120000 ms recording still has time left to play.
        advance(SlideshowSpecies::kIdleMs); // the idle stop of the last move
        QVERIFY(audio->playing().isEmpty());

        // The same situation is set up again, with the playing recording's page out of the window,
        // this time to end it by leaving the tab.
        openTab("SoundsView", 1);
        tapItem(1);
        testsupport::drag(250, 300, 150, 300, 5, 80);
        advance(500);
        testsupport::drag(250, 300, 150, 300, 5, 80);
        advance(500);
        QCOMPARE(audio->playing().size(), 1);
        platform::composer().gotoScene("DescriptionView"); // leaving the tab
        QVERIFY(audio->playing().isEmpty());
    }

    // Every text of an item row lies inside the row and clear of the others; a title too
    // long for its two lines shows the lines that fit whole.
    void itemRowsLayTheirTextsOutClearOfEachOther_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("android") << "android";
        QTest::newRow("ios") << "ios";
    }
    void itemRowsLayTheirTextsOutClearOfEachOther() {
        QFETCH(QString, device);
        // Restarts the platform that init() started so that the row's device applies. Startup and
        // the recordings therefore have to be repeated.
        scratch = testsupport::startPlatform(device, 0, 0, speciesfixture::resources());
        testsupport::runStartup();
        const QString tooLong = "Dawn chorus of fronds rubbing together in a stiff westerly breeze above the "
                                "Boreal Zone";
        // A title containing "; subssp: " is shown as three texts (title, label and name), any
        // other as one. Items 1 and 3 take the first form, which puts them in table rows 2 and 4.
        writeSounds("000104", {{"Song; subssp: alpha", "M. Quist"},
                               {"Rustle in wind", "R. Oyelaran"},
                               {tooLong + "; subssp: vulgaris", "J. Vantongeren"},
                               {tooLong, "J. Vantongeren"}});
        openTab("SoundsView", 4);
        platform::TableView* list = currentList();
        QCOMPARE(list->numRows(), 5);
        for (int i = 2; i <= list->numRows(); ++i) {
            platform::TableRow* row = list->rowAt(i);
            QVERIFY(row);
            const platform::Bounds cell = row->cell()->contentBounds();
            QList<QRectF> texts;
            for (const char* name : {"title", "subsspLabel", "subssp"})
                for (platform::Text* t : findAll<platform::Text>(row, name)) {
                    const platform::Bounds b = t->contentBounds();
                    // A title is measured by the lines it lays out, not by its box.
                    QVERIFY2(t->linesHeight() <= t->height(), qPrintable(t->text()));
                    texts << QRectF(b.xMin, b.yMin, b.xMax - b.xMin, t->linesHeight());
                }
            QCOMPARE(texts.size(), i == 3 || i == 5 ? 1 : 3);
            for (int a = 0; a < texts.size(); ++a) {
                const QRectF r = texts[a];
                QVERIFY2(r.top() >= cell.yMin && r.bottom() <= cell.yMax && r.right() <= cell.xMax,
                         qPrintable(QString("row %1, text %2").arg(i).arg(a)));
                // Compares each pair once. QRectF::intersects() is false for rectangles that
                // merely share an edge, so texts may touch but not overlap.
                for (int b = a + 1; b < texts.size(); ++b)
                    QVERIFY2(!r.intersects(texts[b]),
                             qPrintable(QString("row %1: %2 and %3").arg(i).arg(a).arg(b)));
            }
        }
        // Row 4 holds the long title with a subspecies. It grows from the usual 50 to 70 for two
        // title lines.
        QCOMPARE(list->rowAt(4)->rowHeight, 70.0);
        const platform::Text* title = findAll<platform::Text>(list->rowAt(4), "title").value(0);
        // One line break means two lines. The cut has to show as an ellipsis at the end, while the
        // first line stays an unaltered start of the title.
        QCOMPARE(title->shownText().count('\n'), 1);
        QVERIFY(title->shownText().endsWith(QChar(0x2026)));
        QVERIFY(tooLong.startsWith(title->shownText().section('\n', 0, 0)));
    }

    void pagesWithoutRecordingsOrWithLongTitles() {
        openTab("SoundsView", 5); // species 105 has no recordings
        platform::TableView* list = currentList();
        // The header stays and the message takes the place of the first item, so tapItem(1) below
        // lands on the message and must start nothing.
        QCOMPARE(list->numRows(), 2);
        QCOMPARE(findAll<platform::Text>(list->rowAt(2), "noSounds").value(0)->text(),
                 QString("No sounds available for this species."));
        tapItem(1);
        QVERIFY(audio->played().isEmpty());

        openTab("SoundsView", 4);
        QCOMPARE(currentList()->rowAt(2)->rowHeight, 70.0);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestSounds)
#include "test_sounds.moc"
