#pragma once
// The app's own list control. Rows are records; a row gets a view only near the visible
// band, category rows stay pinned at the top while their group scrolls past, a finger must
// rest for a press delay before a row counts as pressed, and the first 20 points of
// vertical travel do not scroll (but reach the raw listener). Made through
// widgetX::newTableView.
#include "controls/Talvane/widget_momentumScrolling.h"
#include "platform/Clock.h"
#include "platform/ControlTheme.h"
#include "platform/Display.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace talvane {

class TableView;
class RowView;

// A row's display group (and the pinned header's): its origin is the row's top-left corner.
// Owners draw into it in row coordinates.
class RowView : public platform::Group {
    Q_OBJECT
public:
    int index = 0;      // 1-based position in the list
    QVariant id;        // the caller's id, default the index
    QVariantMap params; // the caller's record (implicitly shared, not copied)
    bool isCategory = false;

    TableView* list() const { return list_; }
    platform::Rect* cell() const { return cell_; }
    platform::Rect* separator() const { return separator_; } // null for category rows and noLines

    ~RowView() override;

private:
    friend class TableView;
    RowView(TableView* list, platform::Group* parent);
    QPointer<TableView> list_;
    QPointer<platform::Rect> cell_, separator_;
    bool pressed_ = false;
    bool cannotTap_ = false;
};

struct RowRenderEvent {
    QString name = "rowRender";
    RowView* row = nullptr;
    TableView* target = nullptr;
};

// Phases "press", "release", "cancelled", "tap", "swipeLeft", "swipeRight". For the two
// swipes `row` and `target` are the object the touch was on (a row view, the background
// or the content view); otherwise both are the row's view.
struct RowTouchEvent {
    QString phase{};
    platform::DisplayObject* target = nullptr;
    platform::DisplayObject* row = nullptr;
    RowView* rowView() const { return qobject_cast<RowView*>(row); }
};

// What the raw listener gets: touch events (phase "began", "moved", "ended", "cancelled"
// with the touch fields), {phase "stopped"}, and {direction "up"/"down", limitReached}.
struct ListEvent {
    QString phase{};
    QString direction{};
    bool limitReached = false;
    int id = 0;
    double x = 0, y = 0, xStart = 0, yStart = 0;
    qint64 time = 0;
    platform::DisplayObject* target = nullptr;
};

struct RowColor {
    std::optional<platform::Color> defaultColor{}, over{};
};

struct TableViewOptions {
    double left = 0, top = 0;
    std::optional<double> width{}, height{}; // default: the content area's size
    bool noLines = false;
    bool hideScrollBar = false;
    bool autoHideScrollBar = true;
    std::optional<widget_momentumScrolling::ScrollBarOptions> scrollBarOptions{};
    int rowTouchDelay = 110; // ms
    std::function<void(const RowRenderEvent&)> onRowRender{};
    std::function<void(const RowTouchEvent&)> onRowTouch{};
    std::function<void(const ListEvent&)> listener{};
    double topPadding = 0, bottomPadding = 0;
};

struct RowOptions {
    QVariant id{}; // invalid: the row's index
    double rowHeight = 40;
    bool isCategory = false;
    std::optional<RowColor> rowColor{};
    std::optional<platform::Color> lineColor{};
    QVariantMap params{};
};

struct ScrollToYOptions {
    double y = 0;
    int time = 400;
    std::function<void()> onComplete{};
};

// The content view `_view`: holds the drawn rows; its y is the content position p. Owners
// may write the scroll limits at any time.
class ContentView : public platform::Group {
    Q_OBJECT
public:
    double _topPadding = 0;    // start limit S
    double _bottomPadding = 0; // end limit E = H - C - _bottomPadding
    double _scrollHeight = 0;  // content height C

    TableView* list() const { return list_; }
    widget_momentumScrolling::State scroll;

private:
    friend class TableView;
    explicit ContentView(TableView* list, platform::Group* parent);
    TableView* list_;
};

class TableView : public platform::Container {
    Q_OBJECT
public:
    TableView(platform::Group* parent, TableViewOptions options, const platform::ListThemeEntry& theme);
    ~TableView() override;

    // Appends a row; false (with a console warning) once the list has been removed.
    bool insertRow(const RowOptions& row);
    void deleteAllRows();
    void reloadData();
    void scrollToIndex(int index, int time = 400, std::function<void()> onComplete = {});
    void scrollToIndex(int index, std::function<void()> onComplete) {
        scrollToIndex(index, 400, std::move(onComplete));
    }
    void scrollToY(ScrollToYOptions options);
    double getContentPosition() const;
    RowView* getRowAtIndex(int index) const;
    void setIsLocked(bool locked);
    bool isLocked() const { return locked_; }

    ContentView* _view = nullptr;

    double viewWidth() const { return w_; }
    double viewHeight() const { return h_; }
    int numRows() const { return int(rows_.size()); }
    const TableViewOptions& options() const { return options_; }
    const platform::ListThemeEntry& theme() const { return theme_; }
    platform::Rect* background() const { return background_; }
    platform::Group* categoryGroup() const { return categoryGroup_; }
    platform::Group* fixedGroup() const { return fixedGroup_; }
    // The pinned category header, while one is shown.
    RowView* pinnedHeader() const { return header_; }

    // Hooks of the momentum scroller.
    void sendListenerEvent(const ListEvent& e);
    bool isRemoved() const { return removed_; }

private:
    struct Row {
        int index;
        QVariant id;
        QVariantMap params;
        bool isCategory;
        platform::Color colorDefault, colorOver, lineColor;
        double height;
        double top; // content top
        QPointer<RowView> view;
    };

    friend class RowView;
    bool touch(const platform::TouchEvent& e);
    bool rowTap(RowView* view, const platform::TapEvent& e);
    void frame();
    void pressTimer();
    void rowLifeCycle();
    void pinHeader();
    void makeHeader(const Row& row);
    void removeHeader();
    void drawRow(int index);
    void dropRow(Row& row);
    void setPressedLook(RowView* view, bool pressed);
    void sendRowTouch(const QString& phase, platform::DisplayObject* target);
    void handOverTouches(RowView* dying);
    void cancelScrollAnimation();
    void animateTo(double y, int time, platform::Easing easing, std::function<void()> onComplete);
    void finalise();
    // The frame step runs while something moves or waits: a touch, momentum, a scroll or
    // spring-back, a row press on its delay, rows to draw; at rest the list takes no frames
    // and only watches for its content being moved from outside.
    void ensureFrameStep();
    bool needsFrames() const;
    void layoutChanged();
    int firstRowFrom(double contentTop) const;
    double distanceFromTop(const Row& r) const;

    TableViewOptions options_;
    platform::ListThemeEntry theme_;
    double w_, h_;
    platform::Group* origin_ = nullptr;
    platform::Rect* background_ = nullptr;
    platform::Group* categoryGroup_ = nullptr;
    platform::Group* fixedGroup_ = nullptr;
    QPointer<RowView> header_;
    int currentCategory_ = 0; // row index, 0: none

    std::vector<Row> rows_;
    std::vector<int> categoryRows_; // indices of category rows, ascending
    std::set<int> drawn_;           // indices of rows with a view
    double rowsHeight_ = 0;         // sum of all row heights
    double maxRowHeight_ = 0;
    bool rowViewMade_ = false;
    // Counts deleteAllRows, so a pass interrupted by an owner's callback that rebuilt the
    // rows stops instead of walking the old ones.
    quint64 generation_ = 0;
    QPointer<ContentView> viewGuard_;

    bool locked_ = false;
    bool removed_ = false;
    platform::Clock::Handle frameHandle_ = 0;
    int resumeListener_ = 0;
    int layoutListener_ = 0;
    double lastFramePosition_ = 0;
    platform::transition::Handle scrollAnimation_ = 0;
    quint64 animationToken_ = 0;

    // Touch state.
    bool initialTouch_ = false;
    bool rowTouchPermitted_ = false;
    bool press_ = false;
    QPointer<RowView> pressedRow_;
    int pressedIndex_ = 0;
    quint64 pressedGeneration_ = 0;
    bool pressedThisTouch_ = false;
    QPointer<platform::DisplayObject> touchTarget_;
    enum class Phase { None, Began, Moved, Ended, Cancelled };
    Phase lastPhase_ = Phase::None;
    qint64 touchBegan_ = 0;
    std::set<int> activeTouches_;
};

} // namespace talvane
