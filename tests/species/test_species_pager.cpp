// The image pager and the species pager, driven by platform touches and the stepped clock.
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SharedKeys.h"
#include "data/Data.h"
#include "fixtures/SpeciesFixture.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/Transition.h"
#include "shell/banners/TopBannerSpecies.h"
#include "species/Slideshow.h"
#include "species/SlideshowSpecies.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QTest>
#include <cmath>

using platform::Group;
using platform::TouchEvent;
using platform::vars;
using testsupport::advance;

namespace {

// One height for all touches keeps the drags purely horizontal.
constexpr double kTouchY = 300;

// A page as the tabs build them: a white sheet a screen wide, centred on the page's x.
Group* makePage(const QString& name) {
    auto* page = new Group();
    // Tests identify pages by this name, through windowNames() and getImage().
    page->name = name;
    DisplayFunctions::createRect(
        {.width = S().W, .height = S().H, .fill = platform::Color::white(), .x = -S().W / 2, .parent = page});
    return page;
}

std::vector<Group*> makePages(int n) {
    std::vector<Group*> pages;
    // Names count from 1 like the slots, so at first page "2" sits in slot 2. After a replacement
    // the two can differ.
    for (int i = 1; i <= n; ++i)
        pages.push_back(makePage(QString::number(i)));
    return pages;
}

// Past the end of a 400 ms slide, whatever the frame phase.
void settle() {
    advance(Slideshow::kSlideMs + 20);
}

// A horizontal drag across the pager, released dx points from where it began.
void swipe(double dx, double fromX = 200) {
    // Returns right after the release, with the slide still to run. Call settle() before checking
    // rest positions. A negative dx asks for the next slide, a positive one for the previous.
    testsupport::drag(fromX, kTouchY, fromX + dx, kTouchY, 5, 80);
}

// A slot without an image is listed as "<gone>", so a hole in the window shows up as a readable
// mismatch instead of a null dereference.
QStringList windowNames(const Slideshow* s) {
    QStringList out;
    for (int i = 1; i <= s->numImages(); ++i)
        out << (s->image(i) ? s->image(i)->name : "<gone>");
    return out;
}

} // namespace

// The first tests drive a plain Slideshow made by pagerOf() and check slots, release distance,
// easing and replacement. The later ones drive SlideshowSpecies, which takes its species list and
// position from the shared variables and swaps pages at the window's ends. Time passes only when a
// test steps the clock, so positions in the middle of a slide can be checked as well.
class TestSpeciesPager : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

    // The callback appends each reported slide number through the pointer, so the list has to
    // outlive the moves made with the pager. The pager is put on the stage because the touches are
    // sent there.
    Slideshow* pagerOf(int n, QList<int>* changes) {
        auto* s = new Slideshow(
            makePages(n), [changes](int k) { *changes << k; }, 0, 0);
        platform::stage().sceneLayer().insert(s);
        return s;
    }

    // The slots are where the slides come to rest once a slide is over.
    void verifyAtRest(const Slideshow* s) {
        // With slide 2 of 3 current, slide 1 has to rest on the left, 2 in the centre and 3 on the
        // right. Slides two or more slots from the current one are not checked.
        for (int i = 1; i <= s->numImages(); ++i) {
            const double expected = i < s->imgNum()   ? s->leftX()
                                    : i > s->imgNum() ? s->rightX()
                                                      : s->centreX();
            if (std::abs(i - s->imgNum()) <= 1)
                QCOMPARE(s->image(i)->x(), expected);
        }
    }

private slots:
    void init() {
        scratch = testsupport::startPlatform();
        // The app's startup is not run here, so the screen metrics are set directly, after the
        // platform is up. Tests that need banners or data start the platform again with resources.
        globals::setScreenMetrics();
    }
    // The data store goes before the application object does.
    void cleanupTestCase() { platform::Runtime::shutdown(); }

    void slotsOfTheContentArea() {
        QList<int> changes;
        Slideshow* s = pagerOf(3, &changes);
        const double c = platform::device().content().width;
        // The slots lie one content width apart. For a width of 320 they are at -160, 160 and 480.
        QCOMPARE(s->centreX(), c / 2);
        QCOMPARE(s->leftX(), -c / 2);
        QCOMPARE(s->rightX(), 3 * c / 2);
        // Before any jump: the first slide centred, every other one on the right.
        QCOMPARE(s->imgNum(), 1);
        QCOMPARE(s->image(1)->x(), s->centreX());
        QCOMPARE(s->image(2)->x(), s->rightX());
        QCOMPARE(s->image(3)->x(), s->rightX());
        // Building the pager reports no change. The first callback comes with a jump or a move.
        QVERIFY(changes.isEmpty());

        // The left-edge layout shifts every slot by half a screen and rests at y 0.
        auto* edge = new Slideshow(makePages(2), {}, -1, 50);
        // If the screen and the content were both 320 wide, the centre slot would be at 160 - 160
        // = 0 and the left one at -160 - 160 = -320. The 50 passed as the last argument has no
        // effect on y in this layout.
        QCOMPARE(edge->centreX(), c / 2 - S().W / 2);
        QCOMPARE(edge->leftX(), -c / 2 - S().W / 2);
        QCOMPARE(edge->y(), 0.0);
        QCOMPARE(edge->slide(1)->oY, 0.0);
        QCOMPARE(edge->image(1)->y(), 0.0);
        // This pager was never put on the stage, so the test deletes it itself.
        delete edge;
    }

    void releaseDistance_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("start");
        QTest::addColumn<double>("dx");
        QTest::addColumn<int>("expected");
        // The threshold is strict: a release 60 points away springs back and 61 moves on, in both
        // directions.
        QTest::newRow("60 to the left springs back") << 3 << 2 << -60.0 << 2;
        QTest::newRow("61 to the left moves on") << 3 << 2 << -61.0 << 3;
        QTest::newRow("60 to the right springs back") << 3 << 2 << 60.0 << 2;
        QTest::newRow("61 to the right moves back") << 3 << 2 << 61.0 << 1;
        // At the ends of the list even 150 points, well past the threshold, must not move. A
        // single slide is at both ends at once.
        QTest::newRow("first slide, rightward") << 3 << 1 << 150.0 << 1;
        QTest::newRow("last slide, leftward") << 3 << 3 << -150.0 << 3;
        QTest::newRow("one slide, leftward") << 1 << 1 << -150.0 << 1;
        QTest::newRow("one slide, rightward") << 1 << 1 << 150.0 << 1;
    }
    void releaseDistance() {
        QFETCH(int, count);
        QFETCH(int, start);
        QFETCH(double, dx);
        QFETCH(int, expected);
        QList<int> changes;
        Slideshow* s = pagerOf(count, &changes);
        s->jumpToImage(start);
        // jumpToImage() reports even when the slide stays the same, so its entry is dropped and
        // the list holds just what the swipe causes.
        changes.clear();
        swipe(dx);
        QCOMPARE(s->imgNum(), expected);
        // Checked before settle(), because the slide number and the callback change at release,
        // not when the slide comes to rest. From 2, a dx of -61 gives {3} and -60 gives an empty
        // list.
        QCOMPARE(changes, expected == start ? QList<int>() : QList<int>{expected});
        settle();
        verifyAtRest(s);
        // The slide that took the touch must have given up the focus once the touch is over.
        QVERIFY(!s->slide(start)->isFocus);
    }

    void dragCarriesTheNeighbours() {
        QList<int> changes;
        Slideshow* s = pagerOf(3, &changes);
        s->jumpToImage(2);
        auto& st = platform::stage();
        // Touches are sent one by one here, so that the state can be read while the finger is
        // still down.
        st.touch(TouchEvent::Began, 0, 200, kTouchY);
        QVERIFY(s->slide(2)->isFocus);
        st.touch(TouchEvent::Moved, 0, 180, kTouchY);
        st.touch(TouchEvent::Moved, 0, 150, kTouchY);
        // The offset is the whole way from the start, 150 - 200 = -50, and not the last step of
        // 30. The current slide and both neighbours shift by the same amount.
        QCOMPARE(s->image(1)->x(), s->leftX() - 50);
        QCOMPARE(s->image(2)->x(), s->centreX() - 50);
        QCOMPARE(s->image(3)->x(), s->rightX() - 50);
        // Released 50 points away, within the 60 that spring back, so slide 2 stays current.
        st.touch(TouchEvent::Ended, 0, 150, kTouchY);
        settle();
        QCOMPARE(s->imgNum(), 2);
        verifyAtRest(s);
    }

    // Works out the expected position from the clock time that really passed, so the check does
    // not depend on how long a frame is.
    void moveIsA400msExponentialEaseOut() {
        QList<int> changes;
        Slideshow* s = pagerOf(3, &changes);
        s->jumpToImage(1);
        swipe(-61);
        const qint64 start = platform::clock().now();
        // Where slide 2 is at release: the drag has already carried it 61 points in from the right
        // slot, and the easing starts from there.
        const double from = s->rightX() - 61;
        for (int i = 0; i < 6; ++i)
            platform::clock().step();
        // The elapsed share of the slide. If the six frames took 100 ms, t would be 100 / 400 =
        // 0.25.
        const double t = double(platform::clock().now() - start) / Slideshow::kSlideMs;
        const double expected = from + (s->centreX() - from) * platform::ease(platform::Easing::OutExpo, t);
        QVERIFY(std::abs(s->image(2)->x() - expected) < 0.01);
        // The outgoing slide must be on its way too, further left than the 61 points the drag had
        // moved it.
        QVERIFY(s->image(1)->x() < s->centreX() - 61);
        settle();
        QCOMPARE(s->image(2)->x(), s->centreX());
        QCOMPARE(s->image(1)->x(), s->leftX());
        QCOMPARE(s->image(3)->x(), s->rightX());
    }

    // Starts a slide from 1 to 2, touches the stage after 100 ms and keeps the finger down beyond
    // the time the slide would have ended.
    void aDragDuringASlideStopsOnlyTheIncomingSlide() {
        QList<int> changes;
        Slideshow* s = pagerOf(3, &changes);
        s->jumpToImage(1);
        swipe(-61);
        advance(100);
        // Read just before the touch. It is the base for the 10 points the finger then moves.
        const double caught = s->image(2)->x();
        auto& st = platform::stage();
        st.touch(TouchEvent::Began, 1, 200, kTouchY);
        st.touch(TouchEvent::Moved, 1, 190, kTouchY);
        settle();
        // The incoming slide stays where the finger holds it; the outgoing one runs on.
        QCOMPARE(s->image(2)->x(), caught - 10);
        QCOMPARE(s->image(1)->x(), s->leftX());
        st.touch(TouchEvent::Ended, 1, 190, kTouchY);
        // The second drag covered just 10 points, so slide 2 stays current and goes back from
        // where it was held to the centre.
        settle();
        verifyAtRest(s);
    }

    void aCancelledTouchStillMovesAndSettles() {
        QList<int> changes;
        Slideshow* s = pagerOf(3, &changes);
        s->jumpToImage(1);
        // The final false leaves the finger down, so that the Cancelled event below ends the touch
        // in place of a normal release. The 70 points covered are past the threshold, so the move
        // has to go through.
        testsupport::drag(200, kTouchY, 130, kTouchY, 5, 80, 0, false);
        platform::stage().touch(TouchEvent::Cancelled, 0, 130, kTouchY);
        QCOMPARE(s->imgNum(), 2);
        settle();
        verifyAtRest(s);
    }

    void jumpCallsBackEvenForTheCurrentSlide() {
        QList<int> changes;
        Slideshow* s = pagerOf(4, &changes);
        s->jumpToImage(3);
        s->jumpToImage(3);
        QCOMPARE(changes, QList<int>({3, 3}));
        // A jump places the slides at once, so no settle() is needed. All slides before the
        // current one go to the left slot, not just its neighbour.
        QCOMPARE(s->image(1)->x(), s->leftX());
        QCOMPARE(s->image(2)->x(), s->leftX());
        QCOMPARE(s->image(3)->x(), s->centreX());
        QCOMPARE(s->image(4)->x(), s->rightX());
    }

    void replaceGroup_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("oldIndex");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<int>("imgNum");
        QTest::addColumn<bool>("toTheRight");
        // With page 1 current, slot 3 is dropped and the new page put in slot 1, so the window 1,
        // 2, 3 becomes new, 1, 2. Page 1 stays current but now has number 2.
        QTest::newRow("drop the last, add on the left")
            << 1 << 3 << 1 << QStringList{"new", "1", "2"} << 2 << false;
        // The mirror case: with page 3 current, slot 1 is dropped and the window becomes 2, 3,
        // new, so page 3 goes from slot 3 to slot 2.
        QTest::newRow("drop the first, add on the right")
            << 3 << 1 << 3 << QStringList{"2", "3", "new"} << 2 << true;
    }
    void replaceGroup() {
        QFETCH(int, current);
        QFETCH(int, oldIndex);
        QFETCH(int, newIndex);
        QFETCH(QStringList, window);
        QFETCH(int, imgNum);
        QFETCH(bool, toTheRight);
        QList<int> changes;
        Slideshow* s = pagerOf(3, &changes);
        s->jumpToImage(current);
        // QPointer turns null when its object is destroyed, which shows that replaceGroup() has
        // destroyed the old page by the time it returns. The old x has to be read before that
        // call.
        QPointer<platform::DisplayObject> old = s->image(oldIndex);
        const double oldX = old->x();
        Group* page = makePage("new");
        s->replaceGroup(oldIndex, newIndex, page);
        QVERIFY(old.isNull());
        QCOMPARE(windowNames(s), window);
        QCOMPARE(s->imgNum(), imgNum);
        QCOMPARE(page->x(), toTheRight ? s->rightX() : s->leftX());
        QCOMPARE(page->parent(), s);
        // The new slide's oX takes over the x at which the removed page stood, although the page
        // itself is placed on the side where it joins the window.
        QCOMPARE(s->slide(newIndex)->oX, oldX);
        QCOMPARE(s->slide(newIndex)->oXS, 1.0);
    }

    void imageFit_data() {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<double>("scale");
        const auto& area = platform::device().content();
        // An image larger than the area is scaled to 95 % of the side it exceeds. With an area 320
        // wide, 1000 pixels give 0.95 * 320 / 1000 = 0.304, so the image is shown 304 wide.
        QTest::newRow("wide") << QSize(1000, 500) << 0.95 * area.width / 1000;
        QTest::newRow("tall") << QSize(300, 1200) << 0.95 * area.height / 1200;
        // Images that fit are never enlarged, and one exactly as wide as the area still counts as
        // fitting.
        QTest::newRow("small keeps its size") << QSize(100, 100) << 1.0;
        QTest::newRow("exactly the width") << QSize(int(area.width), 100) << 1.0;
    }
    void imageFit() {
        QFETCH(QSize, pixels);
        QFETCH(double, scale);
        QImage img(pixels, QImage::Format_ARGB32);
        img.fill(Qt::darkGreen);
        const QString dir = scratch->temporary();
        QVERIFY(img.save(dir + "/slide.png"));
        // This constructor takes file names and their directories as separate lists, so the image
        // is saved to the scratch directory first.
        Slideshow s(QStringList{"slide.png"}, {}, QStringList{dir}, false, 100, 100);
        QVERIFY(std::abs(s.image(1)->xScale() - scale) < 1e-9);
        QCOMPARE(s.image(1)->yScale(), s.image(1)->xScale());
        QCOMPARE(s.slide(1)->oXS, s.image(1)->xScale());
        // oX comes from the unscaled pixel width, a quarter of it: 250 for the 1000-pixel image,
        // whatever its scale.
        QCOMPARE(s.slide(1)->oX, pixels.width() / 4.0);
        QCOMPARE(s.image(1)->x(), s.centreX());
        QCOMPARE(s.image(1)->y(), 100.0);
    }

    void cleanUpStopsListening() {
        QList<int> changes;
        Slideshow* s = pagerOf(3, &changes);
        s->jumpToImage(1);
        changes.clear();
        s->cleanUp();
        // The pager is still on the stage and 150 points would normally move it on, so an
        // unchanged slide number shows that it no longer reacts to touches.
        swipe(-150);
        QCOMPARE(s->imgNum(), 1);
        QVERIFY(changes.isEmpty());
    }

    // ---- the species pager ----

    void window_data() {
        // Each row opens a list of n species at number k and plays the moves, 'n' for next and 'p'
        // for previous. Built pages are written as "taxon:direction", with no direction for those
        // built on opening. startSlot is the opening species' place in the window, finalK the
        // species at the end.
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("k");
        QTest::addColumn<QString>("moves");
        QTest::addColumn<QStringList>("builtAtStart");
        QTest::addColumn<int>("startSlot");
        QTest::addColumn<QStringList>("builtLater");
        QTest::addColumn<QStringList>("destroyed");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<int>("finalK");

        const QStringList none;
        QTest::newRow("1 species") << 1 << 1 << "np" << QStringList{"1:"} << 1 << none << none
                                   << QStringList{"1"} << 1;
        QTest::newRow("2, at the first")
            << 2 << 1 << "npp" << QStringList{"1:", "2:"} << 1 << none << none << QStringList{"1", "2"} << 1;
        QTest::newRow("2, at the last")
            << 2 << 2 << "pnn" << QStringList{"1:", "2:"} << 2 << none << none << QStringList{"1", "2"} << 2;
        QTest::newRow("3, at the first") << 3 << 1 << "nnn" << QStringList{"1:", "2:", "3:"} << 1 << none
                                         << none << QStringList{"1", "2", "3"} << 3;
        QTest::newRow("3, in the middle") << 3 << 2 << "pnn" << QStringList{"1:", "2:", "3:"} << 2 << none
                                          << none << QStringList{"1", "2", "3"} << 3;
        QTest::newRow("3, at the last") << 3 << 3 << "ppp" << QStringList{"1:", "2:", "3:"} << 3 << none
                                        << none << QStringList{"1", "2", "3"} << 1;
        // Going from 1 to 2 builds nothing, since pages 1 to 3 already surround species 2. Going
        // on to 3 needs page 4 as its neighbour and drops page 1.
        QTest::newRow("5, at the first")
            << 5 << 1 << "nn" << QStringList{"1:", "2:", "3:"} << 1 << QStringList{"4:next"}
            << QStringList{"1"} << QStringList{"2", "3", "4"} << 3;
        QTest::newRow("5, at the second")
            << 5 << 2 << "n" << QStringList{"1:", "2:", "3:"} << 2 << QStringList{"4:next"}
            << QStringList{"1"} << QStringList{"2", "3", "4"} << 3;
        // Reaching 4 builds 5 and drops 2. Reaching 5 and returning to 4 change nothing. Back at
        // 3, page 2 is built again and 5 dropped, so the window is 2, 3, 4 once more.
        QTest::newRow("5, in the middle")
            << 5 << 3 << "nnpp" << QStringList{"2:", "3:", "4:"} << 2 << QStringList{"5:next", "2:prev"}
            << QStringList{"2", "5"} << QStringList{"2", "3", "4"} << 3;
        QTest::newRow("5, at the last")
            << 5 << 5 << "ppp" << QStringList{"3:", "4:", "5:"} << 3 << QStringList{"2:prev", "1:prev"}
            << QStringList{"5", "4"} << QStringList{"1", "2", "3"} << 2;
        // The third 'n' is refused at the last species, so species 5 stays current in the window's
        // last slot.
        QTest::newRow("5, onto the last")
            << 5 << 3 << "nnn" << QStringList{"2:", "3:", "4:"} << 2 << QStringList{"5:next"}
            << QStringList{"2"} << QStringList{"3", "4", "5"} << 5;
    }
    void window() {
        QFETCH(int, n);
        QFETCH(int, k);
        QFETCH(QString, moves);
        QFETCH(QStringList, builtAtStart);
        QFETCH(int, startSlot);
        QFETCH(QStringList, builtLater);
        QFETCH(QStringList, destroyed);
        QFETCH(QStringList, window);
        QFETCH(int, finalK);

        QVariantList list;
        for (int i = 1; i <= n; ++i)
            list << QVariantMap{{"taxonid", QString::number(i)}};
        // The list and the position have to be set before create(), which gets neither as an
        // argument.
        vars().set(keys::curSpeciesList, list);
        vars().set(keys::curSpeciesIndex, k);

        QStringList built, gone;
        QMap<int, int> destroyCount; // per page built, not per species: a species can come back
        int serial = 0;
        QList<QString> changedTo;
        auto builder = [&](const QString& taxon, const QString& direction) {
            built << taxon + ":" + direction;
            Group* page = makePage(taxon);
            // In "5, in the middle" the pages are built in the order 2, 3, 4, 5, 2, so species 2
            // has the serials 0 and 4 and each of its pages is counted by itself.
            const int id = serial++;
            destroyCount[id] = 0;
            // The taxon and the serial are captured by value, as they are local to the builder
            // call. The lists are captured by reference, which holds because removeSelf() below
            // destroys the remaining pages while they still exist.
            connect(page, &QObject::destroyed, this, [&, taxon, id] {
                gone << taxon;
                destroyCount[id]++;
            });
            return page;
        };
        SlideshowSpecies* s = SlideshowSpecies::create(
            builder, false, [&](platform::DisplayObject*, const QString& taxon) { changedTo << taxon; });
        platform::stage().sceneLayer().insert(s);
        QCOMPARE(built, builtAtStart);
        QCOMPARE(s->imgNum(), startSlot);
        QCOMPARE(s->getImage()->name, QString::number(k));
        QCOMPARE(vars().get(keys::curSpeciesIndex), k);
        QCOMPARE(vars().get(keys::curTaxon), QString::number(k));
        // Opening the pager reports its first species exactly once.
        QCOMPARE(changedTo, QList<QString>{QString::number(k)});
        // The opening pages have been checked, so from here on the list collects just those built
        // by moves.
        built.clear();

        for (QChar m : moves) {
            const int before = s->speciesIndex();
            swipe(m == 'n' ? -61 : 61);
            settle();
            // A move past either end keeps the species. With n = 3 at species 3, 'n' gives
            // clamp(4, 1, 3) = 3.
            const int expected = std::clamp(before + (m == 'n' ? 1 : -1), 1, n);
            QCOMPARE(s->speciesIndex(), expected);
            QCOMPARE(vars().get(keys::curSpeciesIndex), expected);
            QCOMPARE(vars().get(keys::curTaxon), QString::number(expected));
            QCOMPARE(s->getImage()->name, QString::number(expected));
            QCOMPARE(s->getImage()->x(), s->centreX());
            verifyAtRest(s);
        }
        // Build and destroy order are compared before the pager is taken down, because that adds
        // to the destroyed list.
        QCOMPARE(built, builtLater);
        QCOMPARE(gone, destroyed);
        for (int c : destroyCount)
            QVERIFY(c <= 1);
        QCOMPARE(windowNames(s), window);
        QCOMPARE(s->speciesIndex(), finalK);

        // Taking the pager down destroys each page left in the window once more, and only those.
        gone.clear();
        s->removeSelf();
        QCOMPARE(gone.size(), window.size());
        // Over the whole run each page built is destroyed exactly once, so none is left behind and
        // none is destroyed twice.
        for (int c : destroyCount)
            QCOMPARE(c, 1);
    }

    void movesOnlyWithinTheList() {
        vars().set(keys::curSpeciesList, speciesfixture::speciesList(3));
        vars().set(keys::curSpeciesIndex, 3);
        int idle = 0;
        SlideshowSpecies* s = SlideshowSpecies::create(
            [](const QString& t, const QString&) { return makePage(t); }, false, {}, 0, 0, [&] { ++idle; });
        platform::stage().sceneLayer().insert(s);
        // What a "#left" report on the last species and a "#right" on the first ask for.
        s->nextImage();
        // The refused move leaves both the species and the slot unchanged. The calls go straight
        // to the pager here, without any touch.
        QCOMPARE(s->speciesIndex(), 3);
        QCOMPARE(s->imgNum(), 3);
        s->prevImage();
        s->prevImage();
        QCOMPARE(s->speciesIndex(), 1);
        s->prevImage();
        QCOMPARE(s->speciesIndex(), 1);
        QCOMPARE(vars().get(keys::curTaxon), speciesfixture::species()[0].id);
        // No clock step came between the moves, so the timers of both are due by now.
        advance(SlideshowSpecies::kIdleMs);
        QCOMPARE(idle, 2); // one per move made, none for the refused ones
    }

    // Each move starts a timer of its own and a later move does not cancel an earlier one, so two
    // moves about 10 s apart fire twice, also about 10 s apart.
    void idleTimerFiresFortySecondsAfterEachMove() {
        vars().set(keys::curSpeciesList, speciesfixture::speciesList(5));
        vars().set(keys::curSpeciesIndex, 1);
        QList<qint64> fired;
        SlideshowSpecies* s =
            SlideshowSpecies::create([](const QString& t, const QString&) { return makePage(t); }, false, {},
                                     0, 0, [&] { fired << platform::clock().now(); });
        platform::stage().sceneLayer().insert(s);
        advance(SlideshowSpecies::kIdleMs);
        QVERIFY(fired.isEmpty()); // the opening jump starts none

        const qint64 first = platform::clock().now();
        swipe(-61);
        advance(10000);
        const qint64 second = platform::clock().now();
        swipe(-61);
        // Brings the clock to roughly 39.8 s after the first swipe, before either timer is due.
        // The 10400 ms that follow pass both deadlines, at about 40 s and 50 s.
        advance(SlideshowSpecies::kIdleMs - 10000 - 200);
        QVERIFY(fired.isEmpty());
        advance(10000 + 400);
        QCOMPARE(fired.size(), 2);
        // The start times were read before the swipes began, so the tolerance has to cover the
        // drag itself as well as the frame step.
        QVERIFY(std::abs(fired[0] - first - SlideshowSpecies::kIdleMs) <= 100);
        QVERIFY(std::abs(fired[1] - second - SlideshowSpecies::kIdleMs) <= 100);
    }

    void idleTimerNeverFiresIntoARemovedPager() {
        vars().set(keys::curSpeciesList, speciesfixture::speciesList(5));
        vars().set(keys::curSpeciesIndex, 2);
        int idle = 0;
        SlideshowSpecies* s = SlideshowSpecies::create(
            [](const QString& t, const QString&) { return makePage(t); }, false, {}, 0, 0, [&] { ++idle; });
        platform::stage().sceneLayer().insert(s);
        // Two moves in quick succession leave two timers pending when the pager is removed, and
        // neither may call back afterwards.
        swipe(-61);
        advance(100);
        swipe(61);
        QCOMPARE(s->speciesIndex(), 2);
        s->removeSelf();
        advance(SlideshowSpecies::kIdleMs + 1000);
        QCOMPARE(idle, 0);
    }

    void bannerFollowsEveryMove_data() {
        QTest::addColumn<QString>("nameType");
        QTest::newRow("common names") << "commonName";
        QTest::newRow("scientific names") << "scientificName";
    }
    void bannerFollowsEveryMove() {
        QFETCH(QString, nameType);
        // Starts the platform again, this time with the species resources and the app's startup,
        // since the banner and the data store are needed here.
        scratch = testsupport::startPlatform("android", 0, 0, speciesfixture::resources());
        testsupport::runStartup();
        DataPtr data = vars().get(keys::data);
        QVERIFY(data);
        auto banner = bannerAs<TopBannerSpecies>(keys::topBannerSpecies);
        QVERIFY(banner);
        const auto& all = speciesfixture::species();
        // The array counts from 0 and the species index from 1, so all[2] is species 3. It is
        // marked as seen before the pager opens, to give the swipe below a species whose buttons
        // differ.
        data->changeWhetherSpeciesSeen(all[2].comName);
        vars().set(keys::nameType, nameType);
        vars().set(keys::curSpeciesList, speciesfixture::speciesList(5));
        vars().set(keys::curSpeciesIndex, 2);
        auto name = [&](int i) { return nameType == "scientificName" ? all[i].sciName : all[i].comName; };

        SlideshowSpecies* s = SlideshowSpecies::create(
            [](const QString& t, const QString&) { return makePage(t); }, false, {}, 0, 0);
        platform::stage().sceneLayer().insert(s);
        QCOMPARE(banner->title(), name(1));
        QVERIFY(!banner->seenButton()->isVisible());
        swipe(-61);
        settle();
        QCOMPARE(banner->title(), name(2));
        // For a species already seen the banner shows the seen button in place of the add button.
        QVERIFY(banner->seenButton()->isVisible());
        QVERIFY(!banner->addButton()->isVisible());
        swipe(61);
        advance(100); // the next swipe comes while the slide still runs
        swipe(61);
        // Two quick swipes lead from species 3 over 2 to 1. There is no settle() before this
        // check, so the banner has to follow the release and not the end of the slide.
        QCOMPARE(banner->title(), name(0));
        QVERIFY(!banner->seenButton()->isVisible());
    }
};

// As the test class is defined in this .cpp, its moc output has to be included after it.
QTEST_MAIN(TestSpeciesPager)
#include "test_species_pager.moc"
