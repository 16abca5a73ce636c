/*
 * Keeps rows as plain data with their offsets and creates display objects only for those near the
 * visible part. ScrollView's position hook drives this: updateBand() adds and drops row views, and
 * updateHeader() pins a second view of the current category row in the fixed group. The touch
 * hooks find a row by its content offset and report press, release and cancelled to the owner's
 * handler. Handlers may empty the table while it is working, so generation_ counts the clearings
 * and loops and touches compare it before going on.
 */
#include "platform/controls/TableView.h"
#include "platform/controls/ControlTheme.h"
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Mostly matters for sideways travel, as a vertical drag already drops the row sooner.
constexpr double kPressSlop = 10; // points a finger may travel and still press or release a row

ScrollViewOptions scrollOptions(const TableViewOptions& o) {
    ScrollViewOptions s;
    s.left = o.left;
    s.top = o.top;
    s.width = o.width;
    s.height = o.height;
    s.backgroundColor = o.backgroundColor;
    s.hideScrollBar = o.hideScrollBar;
    s.listener = o.listener;
    return s;
}
} // namespace

TableView::TableView(Group* parent, TableViewOptions options)
    : ScrollView(parent, scrollOptions(options)), options_(std::move(options)) {}

TableView::~TableView() {
    if (pressTimer_)
        clock().cancel(pressTimer_);
}

void TableView::insertRow(const TableRowOptions& o) {
    const ListThemeEntry& theme = platformTheme().list;
    Row r;
    // Without an id the row gets its own 1-based index.
    r.id = o.id.isValid() ? o.id : QVariant(int(rows_.size()) + 1);
    r.params = o.params;
    r.isCategory = o.isCategory;
    r.color = o.rowColor.value_or(o.isCategory ? theme.categoryColorDefault : theme.rowColorDefault);
    r.colorOver = o.rowColorOver.value_or(o.isCategory ? theme.categoryColorOver : theme.rowColorOver);
    r.lineColor = o.lineColor.value_or(theme.lineColor);
    r.height = o.rowHeight;
    // Each top is the sum of the heights before it: rows of 40, 60 and 40 start at 0, 40 and 100.
    r.top = rowsHeight_;
    rowsHeight_ += o.rowHeight;
    rows_.push_back(std::move(r));
    // Comes after the row is stored, because it leads to updateBand(), which may create the view
    // and call the render handler before insertRow() returns.
    setScrollHeight(rowsHeight_);
}

void TableView::deleteAllRows() {
    // Raised first, so an updateBand() or reloadData() loop that called the handler stops, and a
    // touch begun on the old rows sends nothing more.
    ++generation_;
    unpress();
    for (Row& r : rows_)
        if (r.view)
            r.view->removeSelf();
    if (header_)
        header_->removeSelf();
    headerIndex_ = 0;
    rows_.clear();
    rowsHeight_ = 0;
    setScrollHeight(0);
    // Also ends a coast or animated scroll that is still running.
    scrollToY(0);
}

void TableView::reloadData() {
    const quint64 generation = generation_;
    // Only rows that have a view are rebuilt; the others are rendered when they come near.
    for (size_t i = 0; i < rows_.size() && generation == generation_; ++i)
        if (rows_[i].view) {
            rows_[i].view->removeSelf();
            makeRowView(int(i) + 1, content());
        }
    if (header_ && generation == generation_) {
        header_->removeSelf();
        // Forgetting the index makes updateHeader() build a new pinned view even though the
        // category is the same.
        headerIndex_ = 0;
        updateHeader();
    }
}

TableRow* TableView::rowAt(int index) const {
    return index >= 1 && index <= numRows() ? rows_[size_t(index - 1)].view.data() : nullptr;
}

double TableView::rowTop(int index) const {
    return index >= 1 && index <= numRows() ? rows_[size_t(index - 1)].top : 0;
}

TableRow* TableView::makeRowView(int index, Group* parent) {
    Row& r = rows_[size_t(index - 1)];
    auto* view = new TableRow(this, parent);
    view->index = index;
    view->id = r.id;
    view->params = r.params;
    view->isCategory = r.isCategory;
    view->rowHeight = r.height;
    // A pinned view starts at the top of the fixed group, while a scrolling one sits at its row's
    // offset.
    view->setPosition(0, parent == content() ? r.top : 0);
    view->cell_ = new Rect(view, viewWidth(), r.height);
    view->cell_->setAnchor(0, 0);
    // A row rebuilt while held down keeps its pressed colour.
    view->cell_->setFillColor(pressed_ && touchIndex_ == index ? r.colorOver : r.color);
    if (!options_.noLines) {
        const ListThemeEntry& theme = platformTheme().list;
        const double w = std::max(0.0, viewWidth() - theme.lineInsetLeft - theme.lineInsetRight);
        view->separator_ = new Rect(view, w, 1);
        view->separator_->setAnchor(0, 0);
        view->separator_->setPosition(theme.lineInsetLeft, r.height - 1);
        view->separator_->setFillColor(r.lineColor);
    }
    // Recorded before the handler runs: if the handler inserts a row, the nested updateBand() sees
    // this view and doesn't make a second one. A pinned copy isn't recorded, so r.view stays the
    // scrolling row. From here on r isn't used, since an insertion can move the storage of rows_.
    if (parent == content())
        r.view = view;
    if (options_.onRowRender) {
        QPointer<TableRow> guard(view);
        Runtime::guarded("rowRender", [&] { options_.onRowRender(view); });
        // The handler may have removed the row, for instance by clearing the table; callers then
        // get null.
        if (!guard)
            return nullptr;
    }
    return view;
}

void TableView::positionChanged() {
    updateBand();
    updateHeader();
}

// Rows within one view height above and below the visible band have views; others not.
void TableView::updateBand() {
    // For a 400-point view at position -1000 this covers 600 to 1800, of which 1000 to 1400 is
    // visible.
    const double top = -contentPosition() - viewHeight();
    const double bottom = -contentPosition() + 2 * viewHeight();
    const quint64 generation = generation_;
    for (size_t i = 0; i < rows_.size() && generation == generation_; ++i) {
        Row& r = rows_[i];
        const bool near = r.top + r.height >= top && r.top <= bottom;
        if (near && !r.view)
            makeRowView(int(i) + 1, content());
        else if (!near && r.view && !(pressed_ && touchIndex_ == int(i) + 1))
            r.view->removeSelf();
    }
}

void TableView::updateHeader() {
    const double visibleTop = -contentPosition();
    int current = 0, next = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].isCategory)
            continue;
        // The comparison is strict: a category exactly at the top edge shows as its own row and
        // isn't pinned yet.
        if (rows_[i].top < visibleTop)
            current = int(i) + 1;
        else {
            next = int(i) + 1;
            break;
        }
    }
    if (current != headerIndex_) {
        if (header_)
            header_->removeSelf();
        headerIndex_ = current;
        if (current)
            header_ = makeRowView(current, fixedGroup());
    }
    if (header_) {
        // The next category row pushes the pinned one up as it arrives.
        const double pushed = next ? rows_[size_t(next - 1)].top - visibleTop - header_->rowHeight : 0;
        header_->setY(std::min(0.0, pushed));
    }
}

int TableView::rowIndexAt(double contentY) const {
    // The bottom edge belongs to the row below, so no point matches two rows. Points outside the
    // rows give 0, meaning none.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (contentY >= rows_[i].top && contentY < rows_[i].top + rows_[i].height)
            return int(i) + 1;
    return 0;
}

void TableView::touchBegan(const TouchEvent& e) {
    // Runs before touchIndex_ is cleared, because unpress() needs the index to find the row to
    // recolour.
    unpress();
    touchIndex_ = 0;
    if (touchStoppedCoasting())
        return; // the touch only stops the flick
    double lx, ly;
    content()->contentToLocal(e.x, e.y, &lx, &ly);
    touchIndex_ = rowIndexAt(ly);
    touchGeneration_ = generation_;
    if (!touchIndex_)
        return;
    QPointer<TableView> self(this);
    // The delay lets a flick begin without highlighting the row under the finger.
    pressTimer_ = clock().after(options_.rowTouchDelay, [self] {
        if (self) {
            self->pressTimer_ = 0;
            self->press();
        }
    });
}

void TableView::touchMoved(const TouchEvent& e, bool dragging) {
    if (!touchIndex_)
        return;
    if (dragging || std::hypot(e.x - e.xStart, e.y - e.yStart) > kPressSlop) {
        const int index = touchIndex_;
        const bool wasPressed = pressed_;
        touchIndex_ = 0;
        // Also cancels a press still waiting on its timer. The handler hears of a cancellation
        // only if it was told of the press.
        unpress();
        if (wasPressed)
            send("cancelled", index);
    }
}

void TableView::touchEnded(const TouchEvent& e, bool) {
    const int index = touchIndex_;
    if (!index)
        return;
    if (e.phase == TouchEvent::Cancelled) {
        const bool wasPressed = pressed_;
        unpress();
        touchIndex_ = 0;
        if (wasPressed)
            send("cancelled", index);
        return;
    }
    QPointer<TableView> self(this);
    if (!pressed_) {
        // A quick tap: the row is pressed and released at once.
        press();
        // The press handler may have destroyed the table.
        if (!self || !touchIndex_)
            return;
    }
    unpress();
    touchIndex_ = 0;
    // Sent last, after the touch state is reset, so the handler is free to clear or destroy the
    // table.
    send("release", index);
}

void TableView::press() {
    if (pressTimer_) {
        clock().cancel(pressTimer_);
        pressTimer_ = 0;
    }
    if (!touchIndex_ || touchGeneration_ != generation_)
        return;
    // Set before the event goes out, so a view created or rebuilt meanwhile gets the pressed
    // colour.
    pressed_ = true;
    const Row& r = rows_[size_t(touchIndex_ - 1)];
    if (r.view)
        r.view->cell()->setFillColor(r.colorOver);
    send("press", touchIndex_);
}

void TableView::unpress() {
    if (pressTimer_) {
        clock().cancel(pressTimer_);
        pressTimer_ = 0;
    }
    if (!pressed_)
        return;
    pressed_ = false;
    // If the table was cleared since the touch began, the index may name a different row, so
    // nothing is recoloured.
    if (touchIndex_ >= 1 && touchIndex_ <= numRows() && touchGeneration_ == generation_) {
        const Row& r = rows_[size_t(touchIndex_ - 1)];
        if (r.view && r.view->cell())
            r.view->cell()->setFillColor(r.color);
    }
}

void TableView::send(const QString& phase, int index) {
    if (!options_.onRowTouch || touchGeneration_ != generation_ || index < 1 || index > numRows())
        return;
    TableRow* view = rows_[size_t(index - 1)].view;
    // The row may have lost its view, so one is made for the event; if rendering removes it again,
    // the event is dropped.
    if (!view)
        view = makeRowView(index, content());
    if (!view)
        return;
    const TableRowTouchEvent event{phase, view, this};
    Runtime::guarded("rowTouch", [&] { options_.onRowTouch(event); });
}

} // namespace platform
