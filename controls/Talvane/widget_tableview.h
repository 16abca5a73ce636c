#pragma once
// The app's own list control. Rows are small records; a row gets a view only near the
// visible band, category rows stay pinned at the top while their group scrolls past, a
// finger must rest for a press delay before a row counts as pressed, and the first 20 points
// of vertical travel do not scroll (but reach the raw listener). Made through
// widgetX::newTableView.
//
// Views are reused: a view that leaves the band, or goes with deleteAllRows, loses the
// owner's drawing and waits for the next row that needs one, so a new result shown after
// deleteAllRows draws into the views of the old one (the pinned header and the scroll bar
// likewise). A view made anew or reused is handed to onRowRender the same way.
#include "controls/Talvane/widget_momentumScrolling.h"
#include "platform/controls/ControlTheme.h"
#include "platform/display/Display.h"
#include "platform/runtime/Clock.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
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
    // Null for category rows and noLines.
    platform::Rect* separator() const { return hasSeparator_ ? separator_.data() : nullptr; }

    ~RowView() override;

private:
    friend class TableView;
    RowView(TableView* list, platform::Group* parent);
    QPointer<TableView> list_;
    QPointer<platform::Rect> cell_, separator_; // a reused category view keeps its separator hidden
    bool hasSeparator_ = false;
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

    // The list event of a touch, and back: the touch a raw listener's event stands for
    // (none for a phase that is no touch's).
    static ListEvent fromTouch(const platform::TouchEvent& e, platform::TouchEvent::Phase phase);
    std::optional<platform::TouchEvent> toTouch() const;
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
    // Appends one row per entry of sequence, each like insertRow(kinds[entry]) except that
    // its id is its index and its params are its kind's (one record for all of them): for
    // long lists of a few kinds of row, whose rows cost their small record and nothing more
    // until they come near the visible band. False once the list has been removed.
    bool insertRows(std::span<const RowOptions> kinds, std::span<const quint8> sequence);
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
    // The colours of a row, shared by the rows that have the same ones.
    struct Style {
        platform::Color colorDefault, colorOver, lineColor;
        bool operator==(const Style&) const = default;
    };
    // The id and params of rows that were given them.
    struct Extra {
        std::optional<QVariant> id;
        QVariantMap params;
    };
    // A row's record, all a row costs away from the visible band; its index is its
    // position in rows_ plus 1.
    struct Row {
        double top; // content top
        double height;
        quint32 style;
        qint32 extra; // into extras_, or -1: the index as id, no params
        bool isCategory;
    };
    quint32 styleOf(const RowOptions& o);
    // The row's record after the last one; draws it when it lies near the band.
    void appendRow(double height, bool isCategory, quint32 style, qint32 extra);
    void rowsAppended(size_t from);
    RowView* takeView(platform::Group* parent, std::vector<QPointer<RowView>>& spares);
    void recycle(RowView* view, std::vector<QPointer<RowView>>& spares);

    friend class RowView;
    bool touch(const platform::TouchEvent& e);
    bool rowTap(RowView* view, const platform::TapEvent& e);
    void frame();
    void pressTimer();
    void rowLifeCycle();
    void pinHeader();
    void makeHeader(int index);
    void removeHeader();
    void drawRow(int index);
    void dropRow(int index);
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
    std::vector<Style> styles_;
    std::vector<Extra> extras_;
    std::vector<int> categoryRows_;                           // indices of category rows, ascending
    std::map<int, QPointer<RowView>> drawn_;                  // the rows with a view, by index
    std::vector<QPointer<RowView>> spareRows_, spareHeaders_; // views waiting for a row
    QPointer<ScrollBar> spareBar_;
    double rowsHeight_ = 0; // sum of all row heights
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
    std::set<int> headerTouches_; // touches the pinned header holds
};

} // namespace talvane
