#pragma once
// The platform's ready-made table view: a scroll view of rows, each drawn by the owner's
// renderer when it comes near the visible band. A finger that rests on a row for the press
// delay presses it (its press colour shows); lifting it releases the row, moving it more
// than a few points cancels the press. A quick tap presses and releases at once. Category
// rows stay pinned at the top while the rows after them scroll past.
//
//   auto* list = new platform::TableView(group, {.top = 40, .height = h, .rowTouchDelay = 80,
//                                                .onRowRender = draw, .onRowTouch = touched});
//   list->insertRow({.rowHeight = 40, .params = {{"key", "order"}}});
#include "platform/controls/ScrollView.h"

#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class TableView;

// A drawn row: a group whose origin is the row's top-left corner; the owner draws into it.
class TableRow : public Group {
    Q_OBJECT
public:
    int index = 0;      // 1-based position in the table
    QVariant id;        // the owner's id, default the index
    QVariantMap params; // the owner's record
    bool isCategory = false;
    double rowHeight = 0;
    Rect* cell() const { return cell_; }
    Rect* separator() const { return separator_; }
    TableView* table() const { return table_; }

private:
    friend class TableView;
    TableRow(TableView* table, Group* parent) : Group(parent), table_(table) {}
    QPointer<TableView> table_;
    QPointer<Rect> cell_, separator_;
};

// Phases "press", "release" and "cancelled".
struct TableRowTouchEvent {
    QString phase;
    TableRow* row = nullptr;
    TableView* target = nullptr;
};

struct TableRowOptions {
    QVariant id{};
    double rowHeight = 40;
    bool isCategory = false;
    std::optional<Color> rowColor{}, rowColorOver{}; // default: the theme's row or category colours
    std::optional<Color> lineColor{};                // default: the theme's separator colour
    QVariantMap params{};
};

struct TableViewOptions {
    double left = 0, top = 0;
    std::optional<double> width{}, height{}; // default: the content area's size
    std::optional<Color> backgroundColor{};
    bool noLines = false;
    bool hideScrollBar = false;
    int rowTouchDelay = 110; // ms a finger rests before the row counts as pressed
    std::function<void(TableRow*)> onRowRender{};
    std::function<void(const TableRowTouchEvent&)> onRowTouch{};
    // Every touch that reaches the table, before it scrolls.
    std::function<void(const TouchEvent&)> listener{};
};

class TableView : public ScrollView {
    Q_OBJECT
public:
    TableView(Group* parent, TableViewOptions options);
    ~TableView() override;

    void insertRow(const TableRowOptions& row);
    void deleteAllRows();
    // Draws every drawn row again (the owner's state changed).
    void reloadData();
    int numRows() const { return int(rows_.size()); }
    // The drawn view of row index (1-based), or null while it is not drawn.
    TableRow* rowAt(int index) const;
    double rowTop(int index) const;
    // The pinned copy of the current category row, while one shows.
    TableRow* pinnedHeader() const { return header_; }
    const TableViewOptions& options() const { return options_; }

protected:
    void positionChanged() override;
    void touchBegan(const TouchEvent& e) override;
    void touchMoved(const TouchEvent& e, bool dragging) override;
    void touchEnded(const TouchEvent& e, bool dragging) override;

private:
    struct Row {
        QVariant id;
        QVariantMap params;
        bool isCategory;
        Color color, colorOver, lineColor;
        double height, top;
        QPointer<TableRow> view;
    };
    TableRow* makeRowView(int index, Group* parent);
    void updateBand();
    void updateHeader();
    int rowIndexAt(double contentY) const;
    void press();
    void unpress();
    void send(const QString& phase, int index);

    TableViewOptions options_;
    std::vector<Row> rows_;
    double rowsHeight_ = 0;
    quint64 generation_ = 0; // counts deleteAllRows, so a touch on an old row sends nothing
    QPointer<TableRow> header_;
    int headerIndex_ = 0;

    int touchIndex_ = 0; // row under the touch that began, 0: none
    quint64 touchGeneration_ = 0;
    bool pressed_ = false;
    Clock::Handle pressTimer_ = 0;
};

} // namespace platform
