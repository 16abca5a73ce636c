/*
 * Lays columns side by side over a white box and reads back the row each one has in its band. A
 * column stores no choice: selectedRow() derives it by rounding the scroll position, and
 * selectRow() changes it by scrolling. Position changes reported by ScrollView create and drop the
 * row texts, while the end of a touch starts a per-frame check that waits for the coast to finish
 * and then scrolls to the nearest row. Public row numbers start at 1, but rows_ is keyed from 0.
 */
#include "platform/controls/PickerWheel.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr int kSettleMs = 150;
constexpr int kDrawMargin = 4; // rows drawn beyond the visible ones
} // namespace

PickerWheel::PickerWheel(Group* parent, const QVector<PickerColumn>& columns, double width, double fontSize,
                         double rowHeight)
    : Group(parent), w_(width), h_(rowHeight * kVisibleRows) {
    auto* box = new Rect(this, w_, h_);
    box->setAnchor(0, 0);
    box->setFillColor(Color::white());
    // Takes touches that land on the box beside the columns, so they go no further.
    box->addTouchListener([](const TouchEvent&) { return true; });
    double total = 0;
    for (const PickerColumn& c : columns)
        total += c.width;
    // Spare width is split evenly: two columns of 100 in a box of 320 start at 60. Columns wider
    // than the box start at 0 and extend past its right edge.
    double left = std::max(0.0, (w_ - total) / 2);
    for (const PickerColumn& c : columns) {
        columns_.append(new PickerColumnView(this, c, left, fontSize, rowHeight));
        left += c.width;
    }
    // The band that marks the chosen rows.
    const double bandTop = rowHeight * (kVisibleRows / 2);
    // With 40-point rows the lines sit at 80 and 120, the edges of the third visible row.
    for (double y : {bandTop, bandTop + rowHeight}) {
        auto* line = new Rect(this, w_, 1);
        line->setAnchor(0, 0.5);
        line->setPosition(0, y);
        line->setFillColor(Color::rgb(0.8, 0.8, 0.8));
    }
}

QVector<PickerValue> PickerWheel::values() const {
    QVector<PickerValue> out;
    // A destroyed column is skipped, which moves later values up one place; an empty column gives
    // index 0 and an empty label.
    for (const auto& c : columns_)
        if (c)
            out.append({c->selectedRow(), c->label(c->selectedRow())});
    return out;
}

void PickerWheel::selectRow(int column, int row, bool animated) {
    // The column counts from 0, unlike the row; an index out of range yields a null pointer and
    // nothing happens.
    if (auto* c = columns_.value(column).data())
        c->selectRow(row, animated);
}

PickerColumnView::PickerColumnView(Group* parent, const PickerColumn& column, double left, double fontSize,
                                   double rowHeight)
    : ScrollView(parent, ScrollViewOptions{.left = left,
                                           .top = 0,
                                           .width = column.width,
                                           .height = rowHeight * PickerWheel::kVisibleRows,
                                           .backgroundColor = Color::white(),
                                           .hideBackground = true,
                                           .hideScrollBar = true}),
      labels_(column.labels), spec_(column), fontSize_(fontSize), rowH_(rowHeight) {
    // Two rows of room above the first and below the last, so each can reach the band.
    setScrollHeight(rowH_ * (rowCount() + PickerWheel::kVisibleRows - 1));
    selectRow(column.startIndex, false);
    drawRowsNearBand();
}

PickerColumnView::~PickerColumnView() {
    if (settleFrame_)
        clock().removeFrame(settleFrame_);
}

int PickerColumnView::selectedRow() const {
    if (labels_.isEmpty())
        return 0;
    // With 40-point rows, position -95 is 2.375 rows down, which rounds to 2 and gives row 3. The
    // clamp keeps the result valid while the content is stretched past an end.
    return std::clamp(int(std::lround(-contentPosition() / rowH_)) + 1, 1, rowCount());
}

void PickerColumnView::selectRow(int row, bool animated) {
    if (labels_.isEmpty())
        return;
    row = std::clamp(row, 1, rowCount());
    scrollToY(-(row - 1) * rowH_, animated ? kSettleMs : 0);
}

void PickerColumnView::positionChanged() {
    drawRowsNearBand();
}

void PickerColumnView::drawRowsNearBand() {
    if (labels_.isEmpty())
        return;
    // A middle of 10 keeps rows 4 to 16. Above the top end middle is negative, so first and last
    // are bounded to stay within labels_.
    const int middle = int(std::floor(-contentPosition() / rowH_)); // 0-based
    const int first = std::max(0, middle - PickerWheel::kVisibleRows / 2 - kDrawMargin);
    const int last = std::min(rowCount() - 1, middle + PickerWheel::kVisibleRows / 2 + kDrawMargin);
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (it->first < first || it->first > last) {
            if (it->second)
                it->second->removeSelf();
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        if (rows_.count(i))
            continue;
        auto* t = new Text(content(), labels_[i], "Helvetica", fontSize_);
        t->setFillColor(Color::black());
        // Row 0 is centred at 2.5 row heights, the middle of the view at position 0.
        const double y = (i + PickerWheel::kVisibleRows / 2 + 0.5) * rowH_;
        switch (spec_.align) {
        case TextAlign::Left:
            t->setAnchor(0, 0.5);
            t->setPosition(spec_.labelPadding, y);
            break;
        case TextAlign::Right:
            t->setAnchor(1, 0.5);
            t->setPosition(spec_.width - spec_.labelPadding, y);
            break;
        case TextAlign::Center:
            t->setAnchor(0.5, 0.5);
            t->setPosition(spec_.width / 2, y);
            break;
        }
        rows_[i] = t;
    }
}

void PickerColumnView::touchEnded(const TouchEvent&, bool) {
    // Once the content comes to rest, the nearest row slides into the band.
    if (settleFrame_)
        return;
    QPointer<PickerColumnView> self(this);
    // ScrollView calls this hook before it starts the coast, so the final row isn't known yet and
    // has to be polled for.
    settleFrame_ = clock().onFrame([self] {
        if (self)
            self->settle();
    });
}

void PickerColumnView::settle() {
    if (isMoving())
        return;
    const double target = -(selectedRow() - 1) * rowH_;
    // This scroll sets the view moving again, so the check stays registered until a later frame
    // finds the row in place.
    if (std::abs(contentPosition() - target) > 0.01) {
        scrollToY(target, kSettleMs);
        return;
    }
    clock().removeFrame(settleFrame_);
    settleFrame_ = 0;
}

} // namespace platform
