#pragma once
// The platform's picker wheel: one or more columns of rows side by side, each a scroll view
// that coasts under the finger and settles with one row in the middle band. Only the rows
// near the band are drawn, so a column may hold thousands. Rows are numbered from 1.
#include "platform/runtime/Clock.h"
#include "platform/controls/ScrollView.h"

#include <QPointer>
#include <QStringList>
#include <QVector>
#include <map>

namespace platform {

struct PickerColumn {
    QStringList labels;
    double width = 100;
    TextAlign align = TextAlign::Center;
    double labelPadding = 0; // inset from the aligned edge
    int startIndex = 1;
};

struct PickerValue {
    int index = 0; // 1-based
    QString value;
};

class PickerColumnView;

class PickerWheel : public Group {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 5;
    // The columns are laid out left to right, centred in a white box of the given width.
    PickerWheel(Group* parent, const QVector<PickerColumn>& columns, double width, double fontSize,
                double rowHeight = 40);

    double width() const override { return w_; }
    double height() const override { return h_; }
    int columnCount() const { return int(columns_.size()); }
    PickerColumnView* column(int i) const { return columns_.value(i); }
    QVector<PickerValue> values() const;
    // Selects a row at once, or scrolling to it when animated.
    void selectRow(int column, int row, bool animated = false);

private:
    QVector<QPointer<PickerColumnView>> columns_;
    double w_, h_;
};

class PickerColumnView : public ScrollView {
    Q_OBJECT
public:
    PickerColumnView(Group* parent, const PickerColumn& column, double left, double fontSize,
                     double rowHeight);
    ~PickerColumnView() override;
    int rowCount() const { return int(labels_.size()); }
    // The row in the middle band (1-based).
    int selectedRow() const;
    QString label(int row) const { return labels_.value(row - 1); }
    void selectRow(int row, bool animated);
    double rowHeight() const { return rowH_; }
    // Rows drawn now (tests).
    int drawnRows() const { return int(rows_.size()); }

protected:
    void positionChanged() override;
    void touchEnded(const TouchEvent&, bool dragging) override;

private:
    void drawRowsNearBand();
    void settle();
    QStringList labels_;
    PickerColumn spec_;
    double fontSize_, rowH_;
    std::map<int, QPointer<Text>> rows_;
    Clock::Handle settleFrame_ = 0;
};

} // namespace platform
