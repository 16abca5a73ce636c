// The list control: row events against the press delay and the 20-point threshold, swipes,
// touches while coasting, the pinned category header, scrolling to a row, rows drawn near
// the visible band only (off-screen rows cost their record: counted), bulk operations and
// the reuse of views by a new result, locking and the frame step's life.
#include "ListFixture.h"
#include "controls/Talvane/widget_momentumScrolling.h"
#include "platform/display/AppEvents.h"
#include "support/TestSupport.h"

#include <QTest>
#include <cmath>
#include <malloc.h>

using namespace listfixture;

namespace {

// Category rows are 25 high, ordinary ones 40.
widgetX::TableView* makeCategoryList(Log& log, const QList<int>& categories, int count,
                                     widgetX::TableViewOptions o = {}) {
    // The list is made without rows, so the loop below alone decides which rows exist and how high
    // they are.
    auto* list = makeList(log, std::move(o));
    // Counting starts at 1 because row indexes do: the numbers in `categories` are the ones
    // getRowAtIndex takes.
    for (int i = 1; i <= count; ++i) {
        const bool cat = categories.contains(i);
        list->insertRow({.rowHeight = cat ? 25.0 : 40.0, .isCategory = cat});
    }
    return list;
}

// Returns 0 when no header is pinned. Rows count from 1, so 0 cannot be mistaken for a row.
int headerIndex(widgetX::TableView* list) {
    return list->pinnedHeader() ? list->pinnedHeader()->index : 0;
}

// Every display object inside the list.
QList<QPointer<platform::DisplayObject>> objectsIn(platform::Group* g) {
    // Parents come before their children, hidden objects included. The QPointers turn null when an
    // object is destroyed, so a list taken earlier can still be read after rows were deleted.
    QList<QPointer<platform::DisplayObject>> out;
    for (int i = 0; i < g->numChildren(); ++i) {
        platform::DisplayObject* c = g->child(i);
        out << c;
        if (c->isGroup())
            out << objectsIn(static_cast<platform::Group*>(c));
    }
    return out;
}

// The list's objects that are not in `before` (still alive there), owner's texts left out.
int madeSince(widgetX::TableView* list, const QList<QPointer<platform::DisplayObject>>& before) {
    // Objects destroyed since the snapshot read as null and stay out of the set. A new object
    // placed at the address of a destroyed one is therefore still counted as made.
    QSet<platform::DisplayObject*> old;
    for (const auto& o : before)
        if (o)
            old.insert(o.data());
    // Texts are passed over because the render callback makes new ones whenever a row is drawn,
    // even into a reused view.
    int made = 0;
    for (const auto& o : objectsIn(list))
        if (!old.contains(o.data()) && !qobject_cast<platform::Text*>(o.data()))
            ++made;
    return made;
}

// Counts the direct children of `_view`, visible or not, so a hidden row view that is still
// attached counts as well.
int rowViewsIn(widgetX::TableView* list) {
    int n = 0;
    for (int i = 0; i < list->_view->numChildren(); ++i)
        n += qobject_cast<widgetX::RowView*>(list->_view->child(i)) ? 1 : 0;
    return n;
}

// Bytes the process's heap holds (glibc), or -1 where a sanitizer's allocator stands in.
qint64 heapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    // A negative result tells the caller to skip its memory check, since mallinfo2 would not
    // describe the sanitizer's allocator.
    return -1;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return -1;
#endif
#endif
    // Both fields are needed: uordblks covers the blocks in use inside the arenas, while glibc may
    // serve a large block, such as the array of a long vector, by mmap and count it in hblkhd.
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// A renderer that writes each row's index and kind, and the list it draws.
struct Drawn {
    // The callback set by attach() holds `this`, so a Drawn has to live as long as the list may
    // still draw rows. The tests declare it ahead of the list's options for that reason.
    int renders = 0;
    void attach(widgetX::TableViewOptions& o) {
        o.onRowRender = [this](const widgetX::RowRenderEvent& e) {
            ++renders;
            // The text becomes a child of the row view, which is where textsOf() looks for it. The
            // wording carries kind and index, so a text left over from an earlier row can be told
            // apart.
            auto* t = new platform::Text(
                e.row, (e.row->isCategory ? "group " : "row ") + QString::number(e.row->index), "Helvetica",
                12);
            t->setPosition(10, 10);
        };
    }
};

// The texts the owner drew into a view.
QStringList textsOf(platform::Group* view) {
    // A null view gives an empty list, so a missing pinned header shows up as a failed comparison
    // and not as a crash.
    QStringList out;
    for (int i = 0; view && i < view->numChildren(); ++i)
        if (auto* t = qobject_cast<platform::Text*>(view->child(i)))
            out << t->text();
    return out;
}

// Two kinds of row, as the species list has them: a group header, then species.
const std::array<widgetX::RowOptions, 2>& speciesKinds() {
    // Built once on first use and returned by reference, so the span handed to insertRows stays
    // valid in every test.
    static const std::array<widgetX::RowOptions, 2> kinds = [] {
        std::array<widgetX::RowOptions, 2> k;
        // The position in this array is the kind number: speciesSequence() writes 0 for a header
        // and 1 for a species, and both insertRows and the tests look the options up by it.
        k[0] = {.rowHeight = 25,
                .isCategory = true,
                .rowColor = widgetX::RowColor{platform::Color::rgb(0.95, 0.95, 0.95), std::nullopt},
                .params = {{"kind", "header"}}};
        k[1] = {.rowHeight = 70,
                .rowColor =
                    widgetX::RowColor{platform::Color::white(), platform::Color::rgb(0.75, 0.75, 0.75)},
                .lineColor = platform::Color::rgb(0.9, 0.9, 0.9)};
        return k;
    }();
    return kinds;
}

// A header, then `perGroup` species, again and again.
std::vector<quint8> speciesSequence(int rows, int perGroup) {
    std::vector<quint8> out;
    // A group is perGroup + 1 rows long. With perGroup = 6, i = 0, 7, 14 give headers, which are
    // rows 1, 8 and 15 of the list.
    for (int i = 0; i < rows; ++i)
        out.push_back(i % (perGroup + 1) == 0 ? 0 : 1);
    return out;
}

} // namespace

// Qt Test calls init() before each test function and again for each of its data rows, so every
// case begins with a new platform and an empty log. Most tests then drive a list with simulated
// touches and counted frames, and compare the log, the content position and the row views with
// exact values.
class TestTableView : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    // Three records of one touch: `raw` takes the list's own phases, `rows` the row events as
    // "phase:index", and `all` both in order of arrival. `renders` counts the rows drawn.
    Log log;

private slots:
    void init() {
        // The new platform is started before the assignment releases the previous one; the
        // widgets' own state is reset after that.
        scratch = testsupport::startPlatform();
        widgetX::resetForTest();
        log.clear();
    }

    // Row 3 spans y 80..120 of a list at the top of the screen.
    void rowEventsAgainstTravel_data() {
        // The press is at y 100, so ending at 81 is a travel of 19 and reaching 80 is the 20 that
        // cancels.
        QTest::addColumn<QList<double>>("path"); // finger y after the press, 5 points a frame
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<double>("position"); // content position before the lift
        QTest::newRow("19 points: press, release")
            << QList<double>{95, 90, 85, 81}
            << QStringList{"began", "press:3", "moved", "moved", "moved", "moved", "ended", "release:3"}
            << 0.0;
        // The cancel is reported ahead of the move that caused it. The content then follows from
        // the finger's place before that move: 85 to 75 gives -10, and the first 15 points of
        // travel are not made up.
        QTest::newRow("20 points: press, cancelled")
            << QList<double>{95, 90, 85, 80, 75}
            << QStringList{"began",       "press:3", "moved", "moved", "moved",
                           "cancelled:3", "moved",   "moved", "ended"}
            << -10.0;
    }
    void rowEventsAgainstTravel() {
        QFETCH(QList<double>, path);
        QFETCH(QStringList, all);
        QFETCH(double, position);
        auto* list = makeList(log, {}, 100);
        frames();
        down(160, 100);
        // Eight frames without movement let the press delay run out; the colour check below
        // confirms that the row is pressed before the finger moves.
        frames(8);
        auto* row = list->getRowAtIndex(3);
        QCOMPARE(row->cell()->fillColor(), widgetX::theme().list.rowColorOver);
        for (double y : path) {
            move(160, y);
            frames();
        }
        // Read before the lift, because a lift in motion may set the content coasting.
        QCOMPARE(list->getContentPosition(), position);
        up(160, path.last());
        QCOMPARE(log.all, all);
        // Holds for both data rows: a cancelled press gives the colour back just as a release
        // does.
        QCOMPARE(row->cell()->fillColor(), widgetX::theme().list.rowColorDefault);
    }

    // A lift before the delay turns the touch into a single tap, with neither press nor release; a
    // longer hold gives press and release and no tap.
    void pressDelayAgainstTap_data() {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("heldFrames");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("lifted at once") << 110 << 0 << QStringList{"tap:3"};
        QTest::newRow("lifted before the delay") << 110 << 5 << QStringList{"tap:3"};
        QTest::newRow("held past the delay") << 110 << 9 << QStringList{"press:3", "release:3"};
        // Three frames are enough here but five are not with 110 ms, which shows that the option
        // sets the delay.
        QTest::newRow("short delay of 20 ms") << 20 << 3 << QStringList{"press:3", "release:3"};
    }
    void pressDelayAgainstTap() {
        QFETCH(int, delay);
        QFETCH(int, heldFrames);
        QFETCH(QStringList, rows);
        makeList(log, {.rowTouchDelay = delay}, 100);
        frames();
        down(160, 100);
        frames(heldFrames);
        up(160, 100);
        QCOMPARE(log.rows, rows);
    }

    void separatorsHideWhilePressed() {
        // Pressing row 3 hides its own separator and that of row 2 above it, while row 4 keeps its
        // line. The release has to bring both back.
        auto* list = makeList(log, {}, 10);
        frames();
        down(160, 100);
        frames(8);
        QVERIFY(!list->getRowAtIndex(3)->separator()->isVisible());
        QVERIFY(!list->getRowAtIndex(2)->separator()->isVisible());
        QVERIFY(list->getRowAtIndex(4)->separator()->isVisible());
        up(160, 100);
        QVERIFY(list->getRowAtIndex(3)->separator()->isVisible());
        QVERIFY(list->getRowAtIndex(2)->separator()->isVisible());
    }

    // The distance must exceed 50, so exactly 50 is no swipe. A swipe arrives between press and
    // release and does not cancel the press.
    void swipes_data() {
        QTest::addColumn<double>("dx");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("51 right") << 51.0 << QStringList{"press:3", "swipeRight:3", "release:3"};
        QTest::newRow("51 left") << -51.0 << QStringList{"press:3", "swipeLeft:3", "release:3"};
        QTest::newRow("exactly 50 right") << 50.0 << QStringList{"press:3", "release:3"};
        QTest::newRow("exactly 50 left") << -50.0 << QStringList{"press:3", "release:3"};
    }
    void swipes() {
        QFETCH(double, dx);
        QFETCH(QStringList, rows);
        makeList(log, {}, 100);
        frames();
        down(100, 100);
        frames(8);
        // The halfway point strays 4 points downwards, well short of the 20 that would make this a
        // scroll and cancel the press.
        move(100 + dx / 2, 104);
        frames();
        move(100 + dx, 100);
        frames();
        up(100 + dx, 100);
        QCOMPARE(log.rows, rows);
    }

    void touchDuringCoasting_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("flick");
        QTest::addColumn<QStringList>("rows");
        // The flick starts at -2000, far from both ends, so the content is coasting freely when
        // the second touch lands.
        QTest::newRow("fast coasting: no row event") << -2000.0 << -100.0 << QStringList{};
        QTest::newRow("just after a limit: as usual")
            << -100.0 << 100.0 << QStringList{"press:3", "release:3"};
    }
    // The touch at y 100 comes one frame after the flick. Whether it reaches a row depends on how
    // the content is moving at that moment.
    void touchDuringCoasting() {
        QFETCH(double, start);
        QFETCH(double, flick);
        QFETCH(QStringList, rows);
        auto* list = makeList(log, {}, 100);
        list->scrollToY({start, 0, {}});
        frames();
        dragY(160, 200, 200 + flick, 20);
        frames();
        // Without remaining speed the case would test a plain touch, so this is checked first.
        QVERIFY(std::abs(list->_view->scroll.velocity) > 0.05);
        // Drops the events of the flick itself, leaving those of the second touch.
        log.clear();
        const double touched = list->getContentPosition();
        // The row under y 100 depends on how far the flick went. With the content at -2100, 2200 /
        // 40 = 55 rows lie above, so it is row 56.
        const int row = int((100 - touched) / 40) + 1;
        down(160, 100);
        frames(10);
        up(160, 100);
        // The data rows name row 3 merely as a placeholder: the phase before the colon is kept and
        // the index replaced by the row worked out above.
        QStringList expected;
        for (const QString& r : rows)
            expected << r.section(':', 0, 0) + ":" + QString::number(row);
        QCOMPARE(log.rows, expected);
        if (rows.isEmpty()) {
            // The touch stopped the coasting where it was.
            frames(10);
            QCOMPARE(list->getContentPosition(), touched);
        }
    }

    void categoryRowScrollsButIsNeverPressed() {
        // Three rows of 40 put the category row's top at 120, so a touch at 130 lands on it.
        auto* list = makeCategoryList(log, {4}, 50);
        frames();
        down(160, 130); // row 4 spans 120..145
        frames(10);
        QVERIFY(log.rows.isEmpty());
        // The finger travels 60 points. The scroll counts from 115, the place before the 20-point
        // threshold was reached, so about 45 points of movement are due and the check for -30
        // leaves room.
        for (double y = 125; y >= 70; y -= 5) {
            move(160, y);
            frames();
        }
        up(160, 70);
        QVERIFY(log.rows.isEmpty());
        QVERIFY(list->getContentPosition() < -30);
        // The list's own touch phases are still reported, although no row event is.
        QCOMPARE(log.raw.first(), QString("began"));
        QCOMPARE(log.raw.last(), QString("ended"));
    }

    void pinnedHeaderSwallowsTouches() {
        auto* list = makeCategoryList(log, {1}, 50);
        frames();
        // The header covers y 0 to 25, so both the drag from y 10 and the later tap begin on it.
        QCOMPARE(headerIndex(list), 1);
        down(160, 10);
        frames(10);
        for (double y = 20; y <= 80; y += 10) {
            move(160, y);
            frames();
        }
        up(160, 80);
        // A tap is tried as well as the drag. Even the raw log has to stay empty, so the touches
        // end at the header and the list never sees them.
        platform::stage().tap(160, 10);
        QCOMPARE(list->getContentPosition(), 0.0);
        QVERIFY(log.all.isEmpty());
    }

    // Category rows 1 (top 0) and 7 (top 225), both 25 high.
    void headerPushAndSwap_data() {
        // Row 7's top lies at 25 + 5 × 40 = 225. The header is pushed once that top is less than
        // 25 below the edge: at -210 it stands at 15, so the header moves to 15 - 25 = -10. At
        // -225 row 7 takes over with no offset.
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("header");
        QTest::addColumn<double>("headerY");
        QTest::newRow("at the start") << 0.0 << 0.0 << 1 << 0.0;
        QTest::newRow("next category one header below") << 0.0 << -200.0 << 1 << 0.0;
        QTest::newRow("pushed by 10") << 0.0 << -210.0 << 1 << -10.0;
        QTest::newRow("pushed by 24") << 0.0 << -224.0 << 1 << -24.0;
        QTest::newRow("swapped at the top edge") << 0.0 << -225.0 << 7 << 0.0;
        QTest::newRow("further down") << 0.0 << -300.0 << 7 << 0.0;
        // Going back up, the header has to be looked up again and return to row 1, already pushed
        // by 24.
        QTest::newRow("back up past the second") << -300.0 << -224.0 << 1 << -24.0;
        QTest::newRow("pulled below the start") << 0.0 << 10.0 << 0 << 0.0;
    }
    void headerPushAndSwap() {
        QFETCH(double, from);
        QFETCH(double, position);
        QFETCH(int, header);
        QFETCH(double, headerY);
        // Forty rows make 2 × 25 + 38 × 40 = 1570 points, so -300 is well within the scrolling
        // range of a 400-point view.
        auto* list = makeCategoryList(log, {1, 7}, 40);
        // The first move gets a frame of its own, so the header for `from` is in place before the
        // move under test.
        list->scrollToY({from, 0, {}});
        frames();
        list->scrollToY({position, 0, {}});
        frames();
        QCOMPARE(headerIndex(list), header);
        if (header) {
            QCOMPARE(list->pinnedHeader()->y(), headerY);
            QVERIFY(list->pinnedHeader()->isCategory);
        }
        // A category row's own view hides while the header stands for it.
        for (int index : {1, 7})
            if (auto* v = list->getRowAtIndex(index))
                QCOMPARE(v->isVisible(), index != header);
    }

    void headerComesFromTheRecords_data() {
        QTest::addColumn<bool>("barDrag");
        QTest::newRow("scrollToIndex over unseen categories") << false;
        QTest::newRow("long bar drag to the end") << true;
    }
    void headerComesFromTheRecords() {
        QFETCH(bool, barDrag);
        // Categories are rows 1, 11, 21 and so on up to 291. Both cases jump past most of them
        // without their views being drawn on the way, so the header can't be found from the views.
        QList<int> categories;
        for (int i = 1; i <= 300; i += 10)
            categories << i;
        auto* list = makeCategoryList(log, categories, 300);
        frames();
        if (barDrag) {
            // A short drag makes the scroll bar appear. Holding still for 20 frames before the
            // lift takes the speed out of it, so the bar is not moving when it is grabbed.
            dragY(160, 300, 270, 5, false);
            frames(20);
            up(160, 270);
            frames();
            auto* bar = list->_view->scroll.scrollBar.data();
            QVERIFY(bar);
            down(315, bar->position() + 4);
            // Far below the screen, so the bar is pulled to its end whatever its length.
            move(315, 1000);
            frames();
            up(315, 1000);
            frames();
            // The content's end: rows 291 to 300 and the last part of 281's group show.
            QCOMPARE(headerIndex(list), 281);
        } else {
            // Row 250 is the last of the group that begins at 241. Its top is at 9585, and the
            // scroll stops 25 short of it so that the header does not cover the row.
            list->scrollToIndex(250, 0);
            frames();
            QCOMPARE(headerIndex(list), 241);
            // The row rests just below the pinned header.
            const double top = list->getRowAtIndex(250)->y() + list->getContentPosition();
            QCOMPARE(top, 25.0);
        }
    }

    void scrollToIndex_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("categories");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("position"); // NaN: no move and no callback
        // Row 50 has 49 rows above it, 49 × 40 = 1960.
        QTest::newRow("middle row") << 100 << QList<int>{} << 50 << -1960.0;
        // Row 99's top is at 3920, but 4000 points of rows in a 400-point view can't scroll beyond
        // -3600.
        QTest::newRow("one of the last rows") << 100 << QList<int>{} << 99 << -3600.0;
        QTest::newRow("list shorter than the view") << 3 << QList<int>{} << 3 << 0.0;
        // The top is 25 + 48 × 40 = 1945, less the 25 that the header covers.
        QTest::newRow("pinned header shown") << 100 << QList<int>{1} << 50 << -1920.0;
        // The rows before come to 745. Row 6 will be the pinned header on arrival, so the target
        // is 25 less: -720.
        QTest::newRow("category among the rows before")
            << 100 << QList<int>{6} << 20 << -(5 * 40 + 25 + 13 * 40.0) + 25;
        // A category further down pins nothing at row 20, so no room is left for a header: 19 × 40
        // = 760.
        QTest::newRow("category after the row") << 100 << QList<int>{30} << 20 << -760.0;
        QTest::newRow("index 0") << 100 << QList<int>{} << 0 << qQNaN();
        QTest::newRow("past the last row") << 100 << QList<int>{} << 101 << qQNaN();
    }
    void scrollToIndex() {
        QFETCH(int, rows);
        QFETCH(QList<int>, categories);
        QFETCH(int, index);
        QFETCH(double, position);
        auto* list = makeCategoryList(log, categories, rows);
        frames();
        int completed = 0;
        // Called without a duration, so the default one applies. The two waits below place its end
        // between 12 and 26 frames.
        list->scrollToIndex(index, [&] { ++completed; });
        frames(12);
        // After 12 frames the move must still be under way. A target of 0 is exempt, since the
        // content already rests there.
        if (!std::isnan(position))
            QVERIFY(list->getContentPosition() != position || position == 0);
        frames(14);
        // An index outside the list is ignored altogether: the content stays and the callback is
        // not called.
        if (std::isnan(position)) {
            QCOMPARE(list->getContentPosition(), 0.0);
            QCOMPARE(completed, 0);
        } else {
            QCOMPARE(list->getContentPosition(), position);
            // The callback comes once even when the list was already at the target, as with the
            // three-row list.
            QCOMPARE(completed, 1);
        }
    }

    void rowsAreDrawnNearTheBandOnly() {
        // Row 12's centre is at 11 × 40 + 20 = 460, inside the limit of 480; row 13's is at 500.
        auto* list = makeList(log, {}, 1000);
        // Row centres below 400 + 2 × 40 are drawn at insertion.
        QCOMPARE(log.renders, 12);
        QVERIFY(list->getRowAtIndex(12));
        QVERIFY(!list->getRowAtIndex(13));
        frames();
        log.renders = 0;
        // Reloading draws the rows near the band again and not all 1000.
        list->reloadData();
        QCOMPARE(log.renders, 12);
    }

    void rowDroppedTwoHeightsOut_data() {
        // Row 1's centre is at 20, so the positions put it at -79 and -80. The limit of two row
        // heights, 80, is itself already outside.
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("centre at -79") << -99.0 << true;
        QTest::newRow("centre at -80") << -100.0 << false;
    }
    void rowDroppedTwoHeightsOut() {
        QFETCH(double, position);
        QFETCH(bool, drawn);
        auto* list = makeList(log, {}, 100);
        frames();
        list->scrollToY({position, 0, {}});
        frames();
        QCOMPARE(list->getRowAtIndex(1) != nullptr, drawn);
    }

    void rowRecordReachesTheView() {
        QVariantMap params{{"taxonid", 42}};
        auto* list = makeList(log);
        // The first row brings its own id and params; the second brings nothing, so its index 2
        // serves as the id and the default height of 40 applies.
        list->insertRow({.id = "first", .params = params});
        list->insertRow({});
        QCOMPARE(list->getRowAtIndex(1)->id, QVariant("first"));
        QCOMPARE(list->getRowAtIndex(1)->params.value("taxonid").toInt(), 42);
        QCOMPARE(list->getRowAtIndex(2)->id, QVariant(2));
        QCOMPARE(list->getRowAtIndex(2)->y(), 40.0);
    }

    // Rows far from the visible band cost their small record: no view, no drawing, a few
    // dozen bytes each, and the views stay as many as the band needs wherever it goes.
    void rowsOffScreenCostTheirRecordOnly_data() {
        QTest::addColumn<bool>("bulk");
        QTest::newRow("one by one") << false;
        QTest::newRow("in bulk") << true;
    }
    void rowsOffScreenCostTheirRecordOnly() {
        QFETCH(bool, bulk);
        constexpr int kRows = 100000;
        auto* list = makeList(log);
        widgetX::RowOptions plain;
        // Every entry picks the one set of options. The vector is allocated before the first heap
        // reading, so it does not count towards the rows.
        const std::vector<quint8> all(kRows, 0);
        const qint64 before = heapBytes();
        if (bulk) {
            QVERIFY(list->insertRows(std::span(&plain, 1), all));
        } else {
            for (int i = 0; i < kRows; ++i)
                QVERIFY(list->insertRow(plain));
        }
        const qint64 after = heapBytes();
        QCOMPARE(list->numRows(), kRows);
        QCOMPARE(log.renders, 12); // the rows whose centres lie above 400 + 2 × 40
        QCOMPARE(rowViewsIn(list), 12);
        // The difference also contains the twelve views, which spread over 100000 rows add next to
        // nothing. A row that had a display object of its own would go far beyond 72 bytes.
        if (before >= 0)
            QVERIFY2((after - before) / kRows <= 72,
                     qPrintable(QString::number((after - before) / kRows) + " bytes a row"));
        frames();
        // Far down, the middle, the very end (4000000 less the view's 400) and back near the
        // start. The number of row views must be the same after each jump.
        for (double y : {-40000.0, -2000000.0, -3999600.0, -1000.0}) {
            list->scrollToY({y, 0, {}});
            frames();
            // The row at the top edge: for -40000 that is 40000 / 40 + 1 = 1001.
            QVERIFY(list->getRowAtIndex(int(-y / 40) + 1));
            QCOMPARE(rowViewsIn(list), 12);
        }
    }

    // Rows inserted in bulk are the rows insertRow makes with their kind's options: the same
    // tops, heights, colours, separators, ids, params and pinned headers.
    void bulkRowsMatchRowsOneByOne() {
        auto* single = makeList(log, {.width = 320, .height = 400});
        // The second list has a log of its own, so the callbacks of the two do not mix.
        Log other;
        auto* bulk = makeList(other, {.width = 320, .height = 400});
        const std::vector<quint8> sequence = speciesSequence(300, 6);
        for (quint8 k : sequence)
            single->insertRow(speciesKinds()[k]);
        QVERIFY(bulk->insertRows(speciesKinds(), sequence));
        QCOMPARE(bulk->numRows(), single->numRows());
        QCOMPARE(bulk->_view->_scrollHeight, single->_view->_scrollHeight);
        // Steps of 3 through groups of 7 bring every place within a group to the top at some
        // point, headers included.
        for (int index = 1; index <= single->numRows(); index += 3) {
            // Both lists take the same path, because the views that exist depend on where a list
            // has been.
            for (auto* l : {single, bulk}) {
                l->scrollToIndex(index, 0);
                frames(2);
            }
            QCOMPARE(headerIndex(bulk), headerIndex(single));
            // Looks a little beyond the visible rows on both sides, cut off at the first and last
            // row of the list.
            for (int i = std::max(1, index - 4); i <= std::min(single->numRows(), index + 12); ++i) {
                widgetX::RowView* a = single->getRowAtIndex(i);
                widgetX::RowView* b = bulk->getRowAtIndex(i);
                // A row undrawn in one list must be undrawn in the other too; after this check,
                // testing `a` for null covers both.
                QCOMPARE(b != nullptr, a != nullptr);
                if (!a)
                    continue;
                QCOMPARE(b->y(), a->y());
                QCOMPARE(b->cell()->height(), a->cell()->height());
                QCOMPARE(b->cell()->fillColor(), a->cell()->fillColor());
                QCOMPARE(b->separator() != nullptr, a->separator() != nullptr);
                if (a->separator())
                    QCOMPARE(b->separator()->fillColor(), a->separator()->fillColor());
                QCOMPARE(b->id, a->id);
                QCOMPARE(b->params, a->params);
                QCOMPARE(b->isCategory, a->isCategory);
            }
        }
    }

    // A new result after deleteAllRows draws into the views of the old one: no row view,
    // cell, separator, pinned header or scroll bar is made for it, and each view shows only
    // its new row.
    void secondResultReusesTheViews() {
        // Stays in scope to the end of the test, since the list's render callback refers to it.
        Drawn drawn;
        widgetX::TableViewOptions o{.width = 320, .height = 400};
        drawn.attach(o);
        o.onRowTouch = [this](const widgetX::RowTouchEvent& e) {
            log.rows << e.phase + ":" + objectLabel(e.row);
        };
        auto* list = widgetX::newTableView(&platform::stage().sceneLayer(), o);
        QVERIFY(list->insertRows(speciesKinds(), speciesSequence(400, 5)));
        // Scrolling makes the first result pin a header and create its scroll bar. Both must exist
        // before the snapshot, or the second result would seem to have made them.
        list->scrollToY({-1000, 0, {}});
        frames(2);
        QVERIFY(list->pinnedHeader());
        QVERIFY(list->_view->scroll.scrollBar);
        const QPointer<talvane::ScrollBar> bar = list->_view->scroll.scrollBar.data();
        const QPointer<widgetX::RowView> header = list->pinnedHeader();
        const QList<QPointer<platform::DisplayObject>> before = objectsIn(list);

        list->deleteAllRows();
        // Groups of 4 rows instead of 6, so many indexes change kind: a view matched by its old
        // index would have the wrong height or separator.
        QVERIFY(list->insertRows(speciesKinds(), speciesSequence(300, 3)));
        list->scrollToY({-700, 0, {}});
        frames(2);
        QCOMPARE(madeSince(list, before), 0);
        QCOMPARE(list->_view->scroll.scrollBar.data(), bar.data());
        QCOMPARE(list->pinnedHeader(), header.data());
        // The bar kept from the first result must have taken over the new content height, and it
        // starts out invisible again.
        QCOMPARE(list->_view->scroll.scrollBar->recordedContentHeight(), list->_view->_scrollHeight);
        QCOMPARE(list->_view->scroll.scrollBar->alpha(), 0.0);
        const std::vector<quint8> kinds = speciesSequence(300, 3);
        int shown = 0;
        for (int i = 1; i <= list->numRows(); ++i) {
            // Rows away from the band have no view and are passed over.
            widgetX::RowView* v = list->getRowAtIndex(i);
            if (!v)
                continue;
            ++shown;
            const bool category = kinds[size_t(i - 1)] == 0;
            QCOMPARE(v->isCategory, category);
            QCOMPARE(v->cell()->height(), category ? 25.0 : 70.0);
            QCOMPARE(v->separator() != nullptr, !category);
            // Comparing the whole list of texts also catches one left from the first result, which
            // would appear as a second entry.
            QCOMPARE(textsOf(v), QStringList{(category ? "group " : "row ") + QString::number(i)});
            QCOMPARE(v->params, speciesKinds()[kinds[size_t(i - 1)]].params);
        }
        // Makes sure the loop really compared some rows and did not skip them all.
        QVERIFY(shown > 5);
        QCOMPARE(textsOf(list->pinnedHeader()), QStringList{"group " + QString::number(headerIndex(list))});
        // A reused species row answers its own touches.
        int species = 0;
        for (int i = 1; i <= list->numRows() && !species; ++i)
            if (widgetX::RowView* v = list->getRowAtIndex(i);
                v && !v->isCategory && v->isVisible() && v->y() + list->getContentPosition() > 30)
                species = i;
        QVERIFY(species);
        // Half of the 70-point height down, in the middle of the row.
        const double y = list->getRowAtIndex(species)->y() + list->getContentPosition() + 35;
        down(160, y);
        frames(10);
        up(160, y);
        QCOMPARE(log.rows,
                 QStringList({"press:" + QString::number(species), "release:" + QString::number(species)}));
    }

    // A view comes back from reuse as a new one would be: shown, opaque, unpressed, with only
    // the cell (and the separator of an ordinary row).
    void reusedViewStartsAfresh() {
        Drawn drawn;
        widgetX::TableViewOptions o{.width = 320, .height = 400};
        drawn.attach(o);
        o.onRowTouch = [this](const widgetX::RowTouchEvent& e) {
            log.rows << e.phase + ":" + objectLabel(e.row);
        };
        auto* list = widgetX::newTableView(&platform::stage().sceneLayer(), o);
        for (int i = 0; i < 20; ++i)
            list->insertRow({.rowHeight = 40});
        frames();
        // Three changes a new row must not inherit: a hidden view, a transparent one and, below, a
        // pressed one.
        list->getRowAtIndex(1)->setVisible(false);
        list->getRowAtIndex(2)->setAlpha(0.3);
        down(160, 100);
        frames(10); // row 3 pressed
        list->deleteAllRows();
        // The finger lifts after its row is gone. The log is then emptied, so the last comparison
        // sees the new rows' touches alone.
        up(160, 100);
        log.rows.clear();
        // Category rows where the ordinary ones were, then ordinary ones again.
        for (int i = 0; i < 20; ++i)
            list->insertRow({.rowHeight = 40, .isCategory = i % 2 == 0});
        frames();
        // Insertion counted from 0 and made even numbers categories; counted from 1 here, the
        // categories are the odd rows.
        for (int i = 1; i <= 10; ++i) {
            widgetX::RowView* v = list->getRowAtIndex(i);
            QVERIFY(v);
            QCOMPARE(v->alpha(), 1.0);
            QCOMPARE(v->separator() != nullptr, i % 2 == 0);
            QCOMPARE(v->numChildren(), 3); // cell, separator (hidden on category rows), text
            // Would still be the pressed colour if the view under the interrupted touch had not
            // been restored.
            QCOMPARE(v->cell()->fillColor(),
                     i % 2 ? list->theme().categoryColorDefault : list->theme().rowColorDefault);
        }
        // Row 2 is checked and not row 1, because row 1 is a category whose own view hides while
        // the pinned header stands for it.
        QVERIFY(list->getRowAtIndex(2)->isVisible());
        // A category row takes no touch; an ordinary one is pressed and released.
        down(160, 20);
        frames(10);
        up(160, 20);
        // y 60 lies in row 2, which spans 40 to 80.
        down(160, 60);
        frames(10);
        up(160, 60);
        QCOMPARE(log.rows, QStringList({"press:2", "release:2"}));
    }

    // The scroll bar kept for reuse lets go of a drag: the rest of that touch moves nothing.
    void reusedScrollBarDropsItsDrag() {
        auto* list = makeList(log, {}, 100);
        frames();
        dragY(160, 300, 200, 10); // shows the bar
        // Lets the coasting die down, so the content and the bar stand still when the bar is
        // grabbed.
        frames(100);
        talvane::ScrollBar* bar = list->_view->scroll.scrollBar;
        QVERIFY(bar);
        double bx = 0, by = 0;
        // The middle of the bar in stage coordinates, so that the touch surely lands on it.
        bar->localToContent(0, bar->length() / 2, &bx, &by);
        down(bx, by);
        move(bx, by + 20);
        const double moved = list->getContentPosition();
        QVERIFY(moved < -100);
        // The finger is still down on the bar when the rows go, and new ones follow at once.
        list->deleteAllRows();
        for (int i = 0; i < 100; ++i)
            list->insertRow({});
        frames(30);
        const double position = list->getContentPosition();
        // A drag that was still held would shift the content with these 40 points.
        move(bx, by + 60);
        up(bx, by + 60);
        QCOMPARE(list->getContentPosition(), position);
    }

    void deleteAllRowsRestsAtZero() {
        auto* list = makeList(log, {.topPadding = -40}, 30);
        frames();
        list->deleteAllRows();
        // The padding is applied at once: the content goes to -40, with no height, no views and no
        // bar left.
        QCOMPARE(list->getContentPosition(), -40.0);
        QCOMPARE(list->_view->_scrollHeight, 0.0);
        QVERIFY(!list->getRowAtIndex(1));
        QVERIFY(!list->_view->scroll.scrollBar);
        frames(60);
        // While the list stays empty its frames bring the content to 0. Adding rows afterwards
        // does not move it by itself.
        QCOMPARE(list->getContentPosition(), 0.0);
        for (int i = 0; i < 30; ++i)
            list->insertRow({});
        frames(30);
        QCOMPARE(list->getContentPosition(), 0.0);
        // The next release finds the content beyond its start.
        down(160, 200);
        // The finger is held without moving, so it is the lift and not a scroll that sends the
        // content back to -40.
        frames(20);
        up(160, 200);
        frames(30);
        QCOMPARE(list->getContentPosition(), -40.0);
    }

    // An owner's move made while the content springs back from past its end wins: the
    // spring-back must not carry the content on to the old limit afterwards.
    void explicitMoveEndsASpringBack_data() {
        // `rest` is where the owner's move must end. A spring-back that lived on would finish at
        // -3600 instead.
        QTest::addColumn<QString>("move");
        QTest::addColumn<double>("rest");
        QTest::newRow("deleteAllRows, then a short list") << "deleteAllRows" << 0.0;
        QTest::newRow("scrollToY") << "scrollToY" << -500.0;
        QTest::newRow("scrollToIndex") << "scrollToIndex" << -760.0;
    }
    void explicitMoveEndsASpringBack() {
        // This local name hides the move() helper, so the touch here is made with dragY.
        QFETCH(QString, move);
        QFETCH(double, rest);
        auto* list = makeList(log, {}, 100);
        // The end of the content: 100 × 40 - 400 = 3600. The drag that follows pulls beyond it.
        list->scrollToY({-3600, 0, {}});
        frames();
        dragY(160, 300, 200, 5, false);
        frames(20);
        up(160, 200);
        // Two frames after the lift the spring-back has begun but not finished, which the next
        // check confirms.
        frames(2);
        QVERIFY(list->getContentPosition() < -3600); // springing back to the end
        if (move == "deleteAllRows") {
            list->deleteAllRows();
            for (int i = 0; i < 5; ++i)
                list->insertRow({});
        } else if (move == "scrollToY") {
            list->scrollToY({-500, 150, {}});
        } else {
            list->scrollToIndex(20, 150);
        }
        frames(60);
        QCOMPARE(list->getContentPosition(), rest);
    }

    // The pressed row's view made anew mid-press keeps the press: one release, no tap. A
    // pressed row that was deleted gets no release at all.
    void pressedRowRedrawn_data() {
        // In both cases row 3 exists again afterwards, but only after reloadData is it the same
        // row. After a deletion the new row 3 has nothing to do with the touch.
        QTest::addColumn<bool>("deleteRows");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("reloadData") << false << QStringList{"press:3", "release:3"};
        QTest::newRow("deleteAllRows and new rows") << true << QStringList{"press:3"};
    }
    void pressedRowRedrawn() {
        QFETCH(bool, deleteRows);
        QFETCH(QStringList, rows);
        auto* list = makeList(log, {}, 100);
        frames();
        down(160, 100);
        frames(8);
        if (deleteRows) {
            list->deleteAllRows();
            for (int i = 0; i < 100; ++i)
                list->insertRow({});
        } else {
            list->reloadData();
        }
        frames();
        const auto& theme = widgetX::theme().list;
        // The redrawn view of the pressed row must be painted as pressed, whereas a new row under
        // the resting finger is not.
        QCOMPARE(list->getRowAtIndex(3)->cell()->fillColor(),
                 deleteRows ? theme.rowColorDefault : theme.rowColorOver);
        up(160, 100);
        QCOMPARE(log.rows, rows);
        QCOMPARE(list->getRowAtIndex(3)->cell()->fillColor(), theme.rowColorDefault);
    }

    void lockedListKeepsRowEvents() {
        auto* list = makeList(log, {}, 100);
        // Locking stops the scrolling and the scroll bar. Row events go on, and travel beyond 20
        // points still cancels a press even though nothing scrolls.
        list->setIsLocked(true);
        frames();
        QVERIFY(!list->_view->scroll.scrollBar);
        down(160, 100);
        frames(8);
        for (double y = 95; y >= 40; y -= 5) {
            move(160, y);
            frames();
        }
        up(160, 40);
        QCOMPARE(list->getContentPosition(), 0.0);
        QCOMPARE(log.rows, (QStringList{"press:3", "cancelled:3"}));
        QCOMPARE(log.raw.last(), QString("ended"));
        // The same list must scroll again once unlocked.
        list->setIsLocked(false);
        dragY(160, 300, 200, 5, false);
        frames(20);
        up(160, 200);
        // The threshold is reached at y 280 and the scroll counts from 285, the place before it:
        // 285 - 200 = 85.
        QCOMPARE(list->getContentPosition(), -85.0);
    }

    // A row view scrolled away under the finger leaves its row mid-touch (it waits for reuse
    // or shows another row); the rest of the touch still reaches the list, which then lets
    // go of it.
    void touchOutlivesItsRowView() {
        Log log2;
        // The list starts at y 100, so row 1 spans 100 to 140 on the stage and the finger at 120
        // is on it.
        auto* list = makeList(log2, {.top = 100, .height = 300}, 100);
        frames();
        auto* row = list->getRowAtIndex(1);
        QVERIFY(row);
        QPointer<widgetX::RowView> guard(row);
        // The scroll counts from y 105, so the content moves by 105 and row 1's centre goes to
        // -85, past the limit of 80 at which a row is dropped.
        dragY(160, 120, 0, 5, false);
        QVERIFY(!list->getRowAtIndex(1));
        // The old view may be destroyed, hidden or showing another row; the QPointer allows all
        // three to be checked.
        QVERIFY(!guard || !guard->isVisible() || guard->index != 1);
        up(160, 0);
        QCOMPARE(log2.raw.last(), QString("ended"));
        QVERIFY(!list->_view->scroll.touchInProgress);
        // A new touch works as usual, once the flick has coasted out.
        frames(300);
        log2.clear();
        down(160, 300);
        frames(10);
        up(160, 300);
        // One press and one release; which row it is depends on how far the flick went.
        QCOMPARE(log2.rows.size(), 2);
    }

    void scaleIsUndone() {
        auto* list = makeList(log, {}, 5);
        list->setScale(2, 2);
        // Announced after setScale but before the frame, so the warning has to come from the frame
        // step. Qt Test fails the test if the message does not appear.
        QTest::ignoreMessage(QtWarningMsg, "WARNING: tableView does not support scaling");
        frames();
        QCOMPARE(list->xScale(), 1.0);
        QCOMPARE(list->yScale(), 1.0);
    }

    void frameStepRunsWhileHidden() {
        // A group between the stage and the list, so that the list can be hidden through its
        // parent.
        auto* scene = new platform::Group(&platform::stage().sceneLayer());
        auto* list = makeList(log, {}, 100, 40, scene);
        frames();
        dragY(160, 300, 200, 10);
        scene->setVisible(false);
        const double hidden = list->getContentPosition();
        frames(5);
        // At least 20 points in five hidden frames shows that the coasting goes on.
        QVERIFY(list->getContentPosition() < hidden - 20);
        // Rows keep coming and going near the band too.
        QVERIFY(list->getRowAtIndex(int((400 - list->getContentPosition()) / 40)));
    }

    // At rest the list takes no frames; a touch, a move from outside or new rows wake it.
    void restingListTakesNoFrames() {
        auto* list = makeList(log, {}, 100);
        frames(2);
        // A new list needs a frame or two to settle before it stops asking for more.
        QVERIFY(!platform::clock().wantsFrames());
        dragY(160, 300, 200, 10);
        QVERIFY(platform::clock().wantsFrames());
        frames(400);
        QVERIFY(!platform::clock().wantsFrames());
        const double rested = list->getContentPosition();
        // Moves the content group directly, without any call on the list, which must notice and
        // draw the rows that come into view.
        list->_view->setY(rested - 1000);
        frames();
        QVERIFY(list->getRowAtIndex(int((1000 - rested) / 40) + 2)); // drawn in that frame
        frames();
        QVERIFY(!platform::clock().wantsFrames());
        // The row is added far outside the band, yet the list must wake to take the new content
        // height into account.
        list->insertRow({.rowHeight = 40.0});
        QVERIFY(platform::clock().wantsFrames());
        frames(3);
        QVERIFY(!platform::clock().wantsFrames());
        down(160, 100);
        frames(20);
        QVERIFY(platform::clock().wantsFrames()); // the finger is still down
        up(160, 100);
        // With the finger up and nothing moving, the list goes back to rest within three frames.
        frames(3);
        QVERIFY(!platform::clock().wantsFrames());
    }

    void resumeKeepsOneFrameStep() {
        auto* list = makeList(log, {}, 400);
        // 400 rows make 16000 points, so at -6000 the flick is far from either end and no spring
        // affects the speed.
        list->scrollToY({-6000, 0, {}});
        frames();
        dragY(160, 300, 200, 10);
        frames(2);
        platform::appEvents().dispatch(platform::AppEvent::Suspend);
        platform::appEvents().dispatch(platform::AppEvent::Resume);
        // A second Resume without a Suspend between them must not start another frame step.
        platform::appEvents().dispatch(platform::AppEvent::Resume);
        const double v = list->_view->scroll.velocity;
        frames();
        // One frame step multiplies the speed by 0.972. Two running side by side would give 0.972
        // × 0.972, about 0.945.
        QVERIFY(std::abs(list->_view->scroll.velocity / v - 0.972) < 1e-12);
    }
};

// Supplies main() with an application object and runs the private slots as tests; the moc file
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestTableView)
#include "test_tableview.moc"
