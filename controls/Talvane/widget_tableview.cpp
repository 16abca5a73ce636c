/*
 * Keeps a small record per row and builds display views just for the rows near the visible band,
 * reusing the views of rows that leave it. Inserting appends records and draws those within reach;
 * the frame step then moves the content, runs the press timer, swaps row views and pins the
 * current category's header. That step takes itself off the clock when the list rests, and methods
 * that start work bring it back through ensureFrameStep. Owner callbacks may delete the rows or
 * the list, so loops that draw check a guarded pointer and generation_ before going on. Row
 * indexes count from 1, while rows_ counts from 0.
 */
#include "controls/Talvane/widget_tableview.h"
#include "platform/display/AppEvents.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Device.h"

#include <QDebug>
#include <algorithm>
#include <cmath>

namespace talvane {

namespace {

using platform::TouchEvent;

constexpr double kScrollTravel = 20;   // points of vertical travel before the list scrolls
constexpr double kFastCoasting = 0.05; // points per ms: a touch then gives no row events
constexpr double kSwipeDistance = 50;  // points, exclusive
// Above zero so that animateTo records the move as a running animation, which keeps the frame step
// alive until it ends.
constexpr int kDeleteSettleMs = 1;
// Views kept for reuse beyond those drawn; more than a screenful of the shortest rows is
// rarely needed at once.
constexpr size_t kSpareViews = 64;

} // namespace

ListEvent ListEvent::fromTouch(const TouchEvent& e, TouchEvent::Phase phase) {
    ListEvent l;
    l.phase = platform::touchPhaseName(phase);
    l.id = e.id;
    l.x = e.x;
    l.y = e.y;
    l.xStart = e.xStart;
    l.yStart = e.yStart;
    l.time = e.time;
    l.target = e.target;
    return l;
}

// Gives nullopt when the phase is not the name of a touch phase, as an event need not stem from a
// touch.
std::optional<TouchEvent> ListEvent::toTouch() const {
    const std::optional<TouchEvent::Phase> p = platform::touchPhaseFromName(phase);
    if (!p)
        return std::nullopt;
    TouchEvent t;
    t.phase = *p;
    t.id = id;
    t.x = x;
    t.y = y;
    t.xStart = xStart;
    t.yStart = yStart;
    t.time = time;
    t.target = target;
    return t;
}

// ---- RowView, ContentView ----

RowView::RowView(TableView* list, platform::Group* parent) : Group(parent), list_(list) {}

// finalise sets list_ to null on row views that will outlive the list's own body, so this does not
// call into a destroyed list.
RowView::~RowView() {
    if (list_)
        list_->handOverTouches(this);
}

ContentView::ContentView(TableView* list, platform::Group* parent) : Group(parent), list_(list) {}

// ---- TableView ----

TableView::TableView(platform::Group* parent, TableViewOptions options, const platform::ListThemeEntry& theme)
    : Container(nullptr, options.width.value_or(platform::device().content().width),
                options.height.value_or(platform::device().content().height)),
      options_(std::move(options)), theme_(theme) {
    w_ = width();
    h_ = height();
    setControl(true);
    // left and top name the list's corner, while the position is that of its anchor. With a centre
    // anchor, a width of 320 and left at 0, x becomes 160.
    setPosition(options_.left + anchorX() * w_, options_.top + anchorY() * h_);

    // Everything inside sits in list coordinates: (0, 0) is the list's top-left corner.
    origin_ = new platform::Group(this);
    // Undoes the anchor's share, so children can be placed from the top-left corner.
    origin_->setPosition(-anchorX() * w_, -anchorY() * h_);

    background_ = new platform::Rect(origin_, w_, h_);
    background_->setAnchor(0, 0);
    background_->setFillColor(theme_.backgroundColor);
    // Receives touches where no row lies, and takes over touches whose row view goes away.
    background_->setHitTestable(true);
    background_->addTouchListener([this](const TouchEvent& e) { return touch(e); });

    _view = new ContentView(this, origin_);
    _view->_topPadding = options_.topPadding;
    _view->_bottomPadding = options_.bottomPadding;
    // _view is public and can be deleted from outside; methods that must notice this test the
    // guard instead of the raw pointer.
    viewGuard_ = _view;
    // Touches on category rows, which have no handling of their own.
    _view->addTouchListener([this](const TouchEvent& e) { return touch(e); });

    categoryGroup_ = new platform::Group(origin_);
    fixedGroup_ = new platform::Group(origin_);

    ensureFrameStep();
    // After a resume the list gets at least one step, which leaves the clock again if there is
    // nothing to do.
    resumeListener_ = platform::appEvents().addListener([this](platform::AppEvent e) {
        if (e == platform::AppEvent::Resume)
            ensureFrameStep();
    });
    layoutListener_ = platform::stage().addLayoutListener([this] { layoutChanged(); });
    // Inserted last, so the parent receives a list whose inner groups and listeners already exist.
    if (parent)
        parent->insert(this);
}

TableView::~TableView() {
    finalise();
}

// Runs its body once; the destructor's call does nothing if the list was finalised before.
void TableView::finalise() {
    if (removed_)
        return;
    // Set first, because ensureFrameStep refuses to register a step once it is true.
    removed_ = true;
    if (frameHandle_)
        platform::clock().removeFrame(frameHandle_);
    frameHandle_ = 0;
    platform::appEvents().removeListener(resumeListener_);
    // The platform or its stage may already be gone when a list is destroyed late, and asking for
    // the stage must not be taken for granted.
    if (platform::Platform::isInstalled())
        if (platform::Stage* s = platform::Platform::current().stageIfAny())
            s->removeLayoutListener(layoutListener_);
    cancelScrollAnimation();
    if (_view && _view->scroll.springBack)
        platform::transition::cancel(_view->scroll.springBack);
    // The rows outlive this body (the groups below delete them); they must not call back.
    for (auto& [index, view] : drawn_)
        if (view)
            view->list_ = nullptr;
    for (auto* spares : {&spareRows_, &spareHeaders_})
        for (QPointer<RowView>& view : *spares)
            if (view)
                view->list_ = nullptr;
    delete header_.data();
    if (_view && _view->scroll.scrollBar)
        delete _view->scroll.scrollBar.data();
    delete spareBar_.data();
}

// A handle of 0 means the list rests; otherwise a step is registered and a second one would run
// the motion twice per frame.
void TableView::ensureFrameStep() {
    if (frameHandle_ || removed_)
        return;
    frameHandle_ = platform::clock().onFrame([this] { frame(); });
}

// A finger resting on a row must keep the step alive even though nothing moves, since the press
// delay is measured there. A pending rowViewMade_ also needs one more step for the scroll bar.
bool TableView::needsFrames() const {
    const auto& st = _view->scroll;
    return st.tracking || st.coasting || st.touchInProgress || st.velocity != 0 || rowViewMade_ ||
           (lastPhase_ == Phase::Began && initialTouch_) || scrollAnimation_ ||
           (st.springBack && platform::transition::isActive(st.springBack)) || !activeTouches_.empty();
}

// Content moved by someone else while the list rests: its step runs now, in this frame.
void TableView::layoutChanged() {
    // With a step registered the change is picked up there anyway. Comparing with the last handled
    // position keeps a layout pass that moved nothing from waking the list.
    if (frameHandle_ || removed_ || !viewGuard_ || !viewGuard_->parent() || _view->y() == lastFramePosition_)
        return;
    ensureFrameStep();
    frame();
}

void TableView::sendListenerEvent(const ListEvent& e) {
    if (options_.listener)
        options_.listener(e);
}

double TableView::getContentPosition() const {
    return _view->y();
}

RowView* TableView::getRowAtIndex(int index) const {
    const auto it = drawn_.find(index);
    return it == drawn_.end() ? nullptr : it->second.data();
}

// Stops finger scrolling and limit checks, while row touches and the scrollTo methods keep
// working.
void TableView::setIsLocked(bool locked) {
    locked_ = locked;
    _view->scroll.verticalScrolling = !locked;
}

// ---- rows ----

quint32 TableView::styleOf(const RowOptions& o) {
    // Rows with equal colours share one entry, and a row's record stores its index. Each colour
    // falls back to the theme separately, so giving only an over colour keeps the themed default
    // one.
    Style st;
    if (o.isCategory) {
        st.colorDefault =
            o.rowColor && o.rowColor->defaultColor ? *o.rowColor->defaultColor : theme_.categoryColorDefault;
        st.colorOver = o.rowColor && o.rowColor->over ? *o.rowColor->over : theme_.categoryColorOver;
    } else {
        st.colorDefault =
            o.rowColor && o.rowColor->defaultColor ? *o.rowColor->defaultColor : theme_.rowColorDefault;
        st.colorOver = o.rowColor && o.rowColor->over ? *o.rowColor->over : theme_.rowColorOver;
    }
    st.lineColor = o.lineColor.value_or(theme_.lineColor);
    // Lists use a handful of colour sets; the latest ones are the likeliest.
    for (size_t i = styles_.size(); i-- > 0;)
        if (styles_[i] == st)
            return quint32(i);
    styles_.push_back(st);
    return quint32(styles_.size() - 1);
}

bool TableView::insertRow(const RowOptions& o) {
    if (removed_ || !viewGuard_ || !viewGuard_->parent()) {
        qWarning().noquote() << "WARNING: trying to insert a row into a non-existant tableView";
        return false;
    }
    ensureFrameStep();
    // -1 marks a row without an id or params, which then takes no room in extras_.
    qint32 extra = -1;
    if (o.id.isValid() || !o.params.isEmpty()) {
        extras_.push_back({o.id.isValid() ? std::optional<QVariant>(o.id) : std::nullopt, o.params});
        extra = qint32(extras_.size() - 1);
    }
    const size_t from = rows_.size();
    appendRow(o.rowHeight, o.isCategory, styleOf(o), extra);
    rowsAppended(from);
    return true;
}

// Adds many rows from a few templates: kinds {category, row} with the sequence {0, 1, 1} append
// one category and two rows. Colours and params are resolved once per kind. An id in a kind is not
// used, so these rows are known by their index.
bool TableView::insertRows(std::span<const RowOptions> kinds, std::span<const quint8> sequence) {
    if (removed_ || !viewGuard_ || !viewGuard_->parent()) {
        qWarning().noquote() << "WARNING: trying to insert a row into a non-existant tableView";
        return false;
    }
    ensureFrameStep();
    struct Kind {
        double height;
        bool isCategory;
        quint32 style;
        qint32 extra;
    };
    std::vector<Kind> resolved;
    for (const RowOptions& o : kinds) {
        qint32 extra = -1;
        if (!o.params.isEmpty()) {
            extras_.push_back({std::nullopt, o.params});
            extra = qint32(extras_.size() - 1);
        }
        resolved.push_back({o.rowHeight, o.isCategory, styleOf(o), extra});
    }
    const size_t from = rows_.size();
    rows_.reserve(from + sequence.size());
    for (quint8 k : sequence) {
        // A value that names no kind is skipped and adds no row.
        if (k >= resolved.size())
            continue;
        const Kind& kind = resolved[k];
        appendRow(kind.height, kind.isCategory, kind.style, kind.extra);
    }
    rowsAppended(from);
    return true;
}

// Tops are running sums: heights of 70 and 30 give tops 0 and 70, and the next row starts at 100.
// The binary searches rely on this order. A category's index is taken after the push, which makes
// it count from 1.
void TableView::appendRow(double height, bool isCategory, quint32 style, qint32 extra) {
    const double top = rows_.empty() ? 0 : rows_.back().top + rows_.back().height;
    rows_.push_back({top, height, style, extra, isCategory});
    rowsHeight_ += height;
    _view->_scrollHeight += height;
    maxRowHeight_ = std::max(maxRowHeight_, height);
    if (isCategory)
        categoryRows_.push_back(int(rows_.size()));
}

// The new rows from `from` on: the content grows, the bar follows, and those near the band
// are drawn in order, each as insertRow would have drawn it.
void TableView::rowsAppended(size_t from) {
    if (from == rows_.size())
        return;
    if (_view->scroll.scrollBar)
        _view->scroll.scrollBar->repositionY();
    QPointer<TableView> self(this);
    // deleteAllRows raises the generation, so the loop notices when the owner's drawing emptied
    // the list under it.
    const quint64 generation = generation_;
    const double p = _view->y();
    // With the content at -1000 and a tallest row of 80, the search starts at the first row whose
    // top lies below 1000 - 120 = 880, instead of at row 1.
    const size_t first = std::max(from, size_t(firstRowFrom(-p - 1.5 * maxRowHeight_)));
    for (size_t i = first; i < rows_.size(); ++i) {
        // Used only before drawRow, as a callback that inserts rows can move the storage of rows_
        // and leave this reference dangling.
        const Row& r = rows_[i];
        if (r.top + p >= h_ + 1.5 * maxRowHeight_)
            break;
        // Reaches further down than up: a 70-point row in a 400-point list is drawn while its
        // centre lies between -70 and 540.
        const double centre = r.top + p + r.height / 2;
        if (centre > -r.height && centre < h_ + 2 * r.height) {
            drawRow(int(i) + 1);
            if (!self || generation != generation_)
                return;
        }
    }
}

// Parent matters only for a new view, so a spares list must hold views of a single parent. Spares
// deleted in the meantime are skipped, and the owner's changes to visibility, alpha, scale and
// rotation are undone.
RowView* TableView::takeView(platform::Group* parent, std::vector<QPointer<RowView>>& spares) {
    while (!spares.empty()) {
        QPointer<RowView> v = spares.back();
        spares.pop_back();
        if (!v)
            continue;
        v->setVisible(true);
        v->setAlpha(1);
        v->setScale(1, 1);
        v->setRotation(0);
        return v;
    }
    auto* v = new RowView(this, parent);
    auto* cell = new platform::Rect(v, w_, 40);
    cell->setAnchor(0, 0);
    cell->setHitTestable(true);
    v->cell_ = cell;
    // Every view of a list with lines gets one, so that reuse never makes one.
    if (!options_.noLines && parent == _view) {
        // Built at a token size and hidden; drawRow sizes, places and shows it for the row it
        // serves.
        v->separator_ = new platform::Rect(v, 1, 1);
        v->separator_->setAnchor(0, 0);
        v->separator_->setVisible(false);
    }
    return v;
}

// A view that leaves its row: the owner's drawing and every listener go, the cell and the
// separator wait hidden for the next row.
void TableView::recycle(RowView* v, std::vector<QPointer<RowView>>& spares) {
    if (!v)
        return;
    // Comes before the listeners are removed, so a touch in progress already has its new receiver.
    handOverTouches(v);
    if (pressedRow_ == v)
        pressedRow_ = nullptr;
    v->pressed_ = false;
    v->cannotTap_ = false;
    // Tweens the owner started on this view would otherwise go on and move or fade the next row
    // that uses it.
    platform::transition::cancelAll(v);
    // Counts down because removing a child shifts those after it.
    for (int i = v->numChildren() - 1; i >= 0; --i) {
        platform::DisplayObject* c = v->child(i);
        if (c != v->cell_ && c != v->separator_)
            c->removeSelf();
    }
    if (!v->cell_) { // the owner removed it
        v->removeSelf();
        return;
    }
    v->removeAllListeners();
    v->cell_->removeAllListeners();
    v->cell_->setVisible(true);
    v->name.clear();
    v->setVisible(false);
    if (spares.size() < kSpareViews)
        spares.push_back(v);
    else
        v->removeSelf();
}

// Gives the row a view and fills it from its record. A row already drawn is dropped first, which
// is how reloadData gets it rendered anew.
void TableView::drawRow(int index) {
    if (drawn_.count(index))
        dropRow(index);
    // These references hold until onRowRender is called, since inserting from there can move the
    // storage of the vectors.
    const Row& r = rows_[size_t(index - 1)];
    const Style& st = styles_[r.style];
    RowView* v = takeView(_view, spareRows_);
    v->setPosition(0, r.top);
    v->cell_->setSize(w_, r.height);
    v->cell_->setFillColor(st.colorDefault);
    v->hasSeparator_ = !r.isCategory && !options_.noLines;
    if (v->hasSeparator_) {
        // Insets of 15 and 0 in a 320-point list leave a line of 305; insets wider than the list
        // give 0, not a negative width.
        const double width = std::max(0.0, w_ - theme_.lineInsetLeft - theme_.lineInsetRight);
        if (!v->separator_) {
            v->separator_ = new platform::Rect(v, width, 1);
            v->separator_->setAnchor(0, 0);
        }
        v->separator_->setSize(width, 1);
        v->separator_->setPosition(theme_.lineInsetLeft, r.height - 1);
        v->separator_->setFillColor(st.lineColor);
    }
    if (v->separator_)
        v->separator_->setVisible(v->hasSeparator_);
    const Extra* extra = r.extra >= 0 ? &extras_[size_t(r.extra)] : nullptr;
    v->index = index;
    // A row without an id of its own is known by its 1-based index.
    v->id = extra && extra->id ? *extra->id : QVariant(index);
    v->params = extra ? extra->params : QVariantMap();
    v->isCategory = r.isCategory;
    if (!r.isCategory) {
        v->addTouchListener([this](const TouchEvent& e) { return touch(e); });
        v->addTapListener([this, v](const platform::TapEvent& e) { return rowTap(v, e); });
    }
    drawn_[index] = v;
    // Tells the next frame step to settle the content height and see whether the list now needs a
    // scroll bar.
    rowViewMade_ = true;
    // The pressed row drawn anew (reloadData mid-press) stays pressed, so the touch still
    // ends in its release and gives no tap.
    if (press_ && !pressedRow_ && pressedIndex_ == index && pressedGeneration_ == generation_) {
        pressedRow_ = v;
        v->pressed_ = true;
        setPressedLook(v, true);
    }
    // Called last: the owner's drawing may do anything, even delete the rows.
    if (options_.onRowRender)
        options_.onRowRender({"rowRender", v, this});
}

void TableView::dropRow(int index) {
    const auto it = drawn_.find(index);
    if (it == drawn_.end())
        return;
    QPointer<RowView> v = it->second;
    // Erased before recycling, so getRowAtIndex no longer finds a view that is being emptied.
    drawn_.erase(it);
    recycle(v, spareRows_);
}

void TableView::handOverTouches(RowView* dying) {
    // A row view that goes in the middle of a touch hands the rest of it to the list, so
    // the touch's end still arrives.
    auto& stage = platform::stage();
    for (int id : activeTouches_)
        if (stage.focus(id) == dying)
            stage.setFocus(background_, id);
    // pressTimer looks for a row here; the background is none, so the rest of this touch can press
    // nothing.
    if (touchTarget_ == dying)
        touchTarget_ = background_;
}

// Returns a position counting from 0, or the number of rows when no top lies below contentTop.
// Tops must ascend for the search to work.
int TableView::firstRowFrom(double contentTop) const {
    // The first row whose top lies below contentTop.
    auto it = std::upper_bound(rows_.begin(), rows_.end(), contentTop,
                               [](double y, const Row& r) { return y < r.top; });
    return int(it - rows_.begin());
}

double TableView::distanceFromTop(const Row& r) const {
    return r.top + _view->y();
}

void TableView::reloadData() {
    if (rows_.empty())
        return;
    ensureFrameStep();
    QPointer<TableView> self(this);
    const quint64 generation = generation_;
    const double p = _view->y();
    // The indexes are collected before anything is drawn, as drawing runs the owner's code and may
    // change rows_. Views outside this range are left as they are.
    std::vector<int> range;
    for (int i = firstRowFrom(-p - 1.5 * maxRowHeight_); i < int(rows_.size()); ++i) {
        const Row& r = rows_[size_t(i)];
        if (r.top + p >= h_ + 1.5 * maxRowHeight_)
            break;
        const double centre = r.top + p + r.height / 2;
        if (centre > -r.height && centre < h_ + 2 * r.height)
            range.push_back(i + 1);
    }
    for (int index : range) {
        drawRow(index);
        if (!self || generation != generation_)
            return;
    }
}

void TableView::deleteAllRows() {
    ensureFrameStep();
    // Raised before anything is cleared, so drawing loops further up the call stack stop instead
    // of reading records that are gone.
    ++generation_;
    // The views wait for the next rows; the records go with their storage kept.
    while (!drawn_.empty())
        dropRow(drawn_.begin()->first);
    rows_.clear();
    styles_.clear();
    extras_.clear();
    categoryRows_.clear();
    rowsHeight_ = 0;
    maxRowHeight_ = 0;
    // Otherwise the next frame step would act on views that no longer belong to any row.
    rowViewMade_ = false;
    removeHeader();
    currentCategory_ = 0;
    // The bar is parked for reuse and not deleted; the frame step takes it back once new rows
    // outgrow the list. One spare is kept, so an older one is deleted.
    if (ScrollBar* bar = _view->scroll.scrollBar) {
        _view->scroll.scrollBar = nullptr;
        bar->park();
        delete spareBar_.data();
        spareBar_ = bar;
    }
    _view->setY(_view->_topPadding);
    scrollToY({0, kDeleteSettleMs, {}});
    // appendRow adds to this sum, so the next rows must start from zero.
    _view->_scrollHeight = 0;
}

// ---- scrolling ----

void TableView::cancelScrollAnimation() {
    if (scrollAnimation_) {
        platform::transition::cancel(scrollAnimation_);
        scrollAnimation_ = 0;
    }
}

// All programmed moves pass through here, which ensures that a new move replaces the running one
// and is not pulled away by a spring-back.
void TableView::animateTo(double y, int time, platform::Easing easing, std::function<void()> onComplete) {
    ensureFrameStep();
    cancelScrollAnimation();
    // A spring-back still running would move the content on after this move ends and
    // leave it at the old limit (after deleteAllRows, far past the new end).
    if (_view->scroll.springBack) {
        platform::transition::cancel(_view->scroll.springBack);
        _view->scroll.springBack = 0;
    }
    QPointer<TableView> self(this);
    platform::TweenParams tp;
    tp.y = y;
    tp.time = time;
    tp.easing = easing;
    // The completion of a replaced move must not clear the handle of the move that took its place;
    // only the holder of the latest token may.
    const quint64 token = ++animationToken_;
    tp.onComplete = [self, token, onComplete = std::move(onComplete)] {
        if (!self)
            return;
        if (self->animationToken_ == token)
            self->scrollAnimation_ = 0;
        if (onComplete)
            onComplete();
    };
    const platform::transition::Handle h = platform::transition::to(_view, tp);
    // A zero-time move has finished already.
    if (self && animationToken_ == token && time > 0)
        scrollAnimation_ = h;
}

// An index outside the rows is ignored, and onComplete is then not called.
void TableView::scrollToIndex(int index, int time, std::function<void()> onComplete) {
    if (index < 1 || index > int(rows_.size()))
        return;
    double offset = 0;
    if (header_ && header_->isVisible()) {
        offset = header_->cell() ? header_->cell()->height() : 0;
    } else {
        // No header is pinned yet, but a category at or before the target will be once the move
        // ends, so room for it is left now.
        if (!categoryRows_.empty() && categoryRows_.front() <= index)
            offset = rows_[size_t(categoryRows_.front() - 1)].height;
    }
    // A row at 700 under a 30-point header gives -670. In a 400-point list with 2000 points of
    // content, a row at 1800 would give -1770, and 1770 + 400 exceeds 2000, so the target becomes
    // -1600.
    double target = -rows_[size_t(index - 1)].top + offset;
    if (std::abs(target) + h_ > _view->_scrollHeight)
        target = h_ - _view->_scrollHeight;
    // Content shorter than the list, or a first row moved down to make room for a header, would
    // give a positive target.
    if (target > 0)
        target = 0;
    animateTo(target, time, platform::Easing::OutQuad, std::move(onComplete));
}

// Coasting and tracking are switched off first, as _runtime would otherwise move the content
// against the tween. The y is used as given and not held to the limits.
void TableView::scrollToY(ScrollToYOptions o) {
    auto& st = _view->scroll;
    st.coasting = false;
    st.tracking = false;
    st.velocity = 0;
    animateTo(o.y, o.time, platform::Easing::InOutQuad, std::move(o.onComplete));
}

// ---- frame step ----

void TableView::frame() {
    if (!viewGuard_ || !viewGuard_->parent()) {
        platform::clock().removeFrame(frameHandle_);
        frameHandle_ = 0;
        return;
    }
    QPointer<TableView> self(this);
    if (rowViewMade_) {
        rowViewMade_ = false;
        // Made only when the rows outgrow the list, and decided here so that one check serves all
        // rows drawn since the last step.
        if (!_view->scroll.scrollBar && !options_.hideScrollBar && !locked_ && rowsHeight_ > h_) {
            if (spareBar_) {
                _view->scroll.scrollBar = spareBar_;
                spareBar_ = nullptr;
                _view->scroll.scrollBar->restart();
            } else {
                widget_momentumScrolling::createScrollBar(
                    _view, options_.scrollBarOptions.value_or(widget_momentumScrolling::ScrollBarOptions{}));
            }
        }
        // Content counts as at least one list height. Without this, 200 points of rows in a
        // 400-point list would put the end limit at 200, past the start.
        _view->_scrollHeight = std::max(h_, rowsHeight_);
    }
    // Motion comes first, so the press timer, the row views and the header below all work from
    // this frame's position.
    widget_momentumScrolling::_runtime(_view, platform::clock().now());
    if (!self)
        return;
    const double p = _view->y();
    // No movement since the last step means that any stored speed is stale, for example when the
    // finger was held still before letting go.
    if (p == lastFramePosition_ && _view->scroll.velocity != 0)
        _view->scroll.velocity = 0;
    lastFramePosition_ = p;
    pressTimer();
    if (!self)
        return;
    rowLifeCycle();
    if (!self)
        return;
    if (xScale() != 1 || yScale() != 1) {
        setScale(1, 1);
        qWarning().noquote() << "WARNING: tableView does not support scaling";
    }
    // Decided last, since the calls above can start or end motion. Leaving the clock here is what
    // lets an idle list cost nothing per frame.
    if (!needsFrames()) {
        platform::clock().removeFrame(frameHandle_);
        frameHandle_ = 0;
    }
}

// Views are dropped further out than they are made, so a row wavering at the edge is not rebuilt
// each frame. In a 400-point list, a 70-point row coming from below is drawn once its centre is
// under 470 and dropped from 540 on; a category is dropped from 470 on.
void TableView::rowLifeCycle() {
    QPointer<TableView> self(this);
    const quint64 generation = generation_;
    const double p = _view->y();
    // Rows that moved far away lose their views.
    std::vector<int> far;
    // Indexes are only collected here, because dropRow erases from the map being walked.
    for (auto it = drawn_.begin(); it != drawn_.end();) {
        if (!it->second) { // the owner removed it
            it = drawn_.erase(it);
            continue;
        }
        const Row& r = rows_[size_t(it->first - 1)];
        const double centre = r.top + p + r.height / 2, h = r.height;
        if (r.isCategory ? (centre >= h_ + h || centre <= -2 * h)
                         : (centre <= -2 * h || centre >= h_ + 2 * h))
            far.push_back(it->first);
        ++it;
    }
    for (int index : far)
        dropRow(index);
    // Rows that came near get one. Only rows within the tallest row's reach can qualify.
    for (int i = firstRowFrom(-p - 1.5 * maxRowHeight_); i < int(rows_.size()); ++i) {
        // A centre above h_ + height means a top above h_ + height / 2, so no row from here down
        // can qualify.
        if (rows_[size_t(i)].top + p >= h_ + 0.5 * maxRowHeight_)
            break;
        const Row& r = rows_[size_t(i)];
        const double centre = r.top + p + r.height / 2;
        if (centre > -r.height && centre < h_ + r.height && !getRowAtIndex(i + 1)) {
            drawRow(i + 1);
            if (!self || generation != generation_)
                return;
        }
    }
    if (!categoryRows_.empty())
        pinHeader();
}

void TableView::pinHeader() {
    const double p = _view->y();
    // Undoes the push of an earlier frame before a new one is worked out.
    if (header_)
        header_->setY(0);
    // The current category comes from the row records, so a jump that skipped category
    // rows (never drawn) still pins the right one: the last category at or above the top.
    const size_t after =
        size_t(std::partition_point(categoryRows_.begin(), categoryRows_.end(),
                                    [&](int idx) { return rows_[size_t(idx - 1)].top + p <= 0; }) -
               categoryRows_.begin());
    // With categories at rows 1, 5 and 9, tops of 0, 300 and 600 and a content y of -350, two have
    // reached the top and row 5 is current. 0 means that none has, as when the content is pulled
    // down.
    const int current = after == 0 ? 0 : categoryRows_[after - 1];
    // The header stands in for a category that reached the top, so its own row is hidden there and
    // shown again once it moves below.
    for (auto& [index, view] : drawn_) {
        const Row& r = rows_[size_t(index - 1)];
        if (r.isCategory && view)
            view->setVisible(r.top + p > 0);
    }
    currentCategory_ = current;
    if (!current) {
        removeHeader();
        return;
    }
    if (!header_ || header_->index != current) {
        QPointer<TableView> self(this);
        const quint64 generation = generation_;
        removeHeader();
        makeHeader(current);
        if (!self || generation != generation_ || !header_)
            return;
    }
    // The next category pushes the header up and out.
    const double headerHeight = header_->cell() ? header_->cell()->height() : 0;
    for (size_t k = after; k < categoryRows_.size(); ++k) {
        const double t = rows_[size_t(categoryRows_[k] - 1)].top + p;
        if (t >= headerHeight)
            break;
        // A 30-point header with the next category's top at 12 moves to -18, so the two touch
        // without overlapping.
        if (t >= 0)
            header_->setY(t - headerHeight);
    }
}

void TableView::removeHeader() {
    if (!header_)
        return;
    RowView* h = header_;
    // Cleared before recycling, so header_ never points at a view waiting among the spares.
    header_ = nullptr;
    // A touch the header holds goes nowhere, as it would if the header were gone.
    auto& stage = platform::stage();
    for (int id : headerTouches_)
        if (stage.focus(id) == h)
            stage.setFocus(nullptr, id);
    headerTouches_.clear();
    recycle(h, spareHeaders_);
}

// The header is a second view of the category's record, apart from the row in drawn_, so the
// owner's onRowRender is called for it as well. It is built in categoryGroup_ and does not move
// with the content.
void TableView::makeHeader(int index) {
    const Row& r = rows_[size_t(index - 1)];
    const Extra* extra = r.extra >= 0 ? &extras_[size_t(r.extra)] : nullptr;
    RowView* h = takeView(categoryGroup_, spareHeaders_);
    h->setPosition(0, 0);
    h->cell_->setSize(w_, r.height);
    h->cell_->setFillColor(styles_[r.style].colorDefault);
    h->index = index;
    h->id = extra && extra->id ? *extra->id : QVariant(index);
    h->params = extra ? extra->params : QVariantMap();
    h->isCategory = true;
    // The header swallows its touches: no scrolling, no row event, no listener.
    h->addTouchListener([this, h](const TouchEvent& e) {
        if (e.phase == TouchEvent::Began) {
            platform::stage().setFocus(h, e.id);
            headerTouches_.insert(e.id);
        } else if (e.phase == TouchEvent::Ended || e.phase == TouchEvent::Cancelled) {
            headerTouches_.erase(e.id);
        }
        return true;
    });
    h->addTapListener([](const platform::TapEvent&) { return true; });
    header_ = h;
    if (options_.onRowRender)
        options_.onRowRender({"rowRender", h, this});
}

// ---- touches ----

void TableView::setPressedLook(RowView* view, bool pressed) {
    // The view may still carry an index whose record has been deleted, so the range is checked
    // before the style is read.
    if (!view || view->index < 1 || view->index > int(rows_.size()))
        return;
    const Style& st = styles_[rows_[size_t(view->index - 1)].style];
    if (view->cell_)
        view->cell_->setFillColor(pressed ? st.colorOver : st.colorDefault);
    if (platform::Rect* sep = view->separator())
        sep->setVisible(!pressed);
    // The line above a pressed row belongs to the row before it, so that separator is hidden and
    // restored together with the row's own.
    if (view->index > 1) {
        RowView* before = getRowAtIndex(view->index - 1);
        if (before && before->separator())
            before->separator()->setVisible(!pressed);
    }
}

void TableView::sendRowTouch(const QString& phase, platform::DisplayObject* target) {
    if (options_.onRowTouch)
        options_.onRowTouch({phase, target, target});
}

// Receives touches of the rows, the content view and the background, and settles press, cancel,
// release and swipe around the scrolling. The scrolling code may be handed a changed phase, so the
// copy e is worked on and in is left alone.
bool TableView::touch(const TouchEvent& in) {
    ensureFrameStep();
    QPointer<TableView> self(this);
    TouchEvent e = in;
    auto& st = _view->scroll;
    bool earlyMove = false;

    if (e.phase == TouchEvent::Began) {
        activeTouches_.insert(e.id);
        touchBegan_ = e.time;
        pressedThisTouch_ = false;
        // Set only when a finger really lands. Early moves recast as Began skip this branch, so
        // the time limit for a flick runs from the true start.
        st.touchStartTime = e.time;
        if (!initialTouch_) {
            initialTouch_ = true;
            cancelScrollAnimation();
        }
        rowTouchPermitted_ = true;
        // A touch that catches a fast list only stops it and gives no row events. If the list had
        // already come to a limit, the stored speed is a leftover and the touch counts as normal.
        if (std::abs(st.velocity) > kFastCoasting) {
            if (!st.startHit && !st.endHit)
                rowTouchPermitted_ = false;
            else
                st.velocity = 0;
        }
    } else if (e.phase == TouchEvent::Moved) {
        const double d = std::abs(e.y - e.yStart);
        // A finger 12 points from its start still counts as resting, so a press can follow. Once
        // it has gone 20 points initialTouch_ is false, and coming back closer does not bring this
        // state back.
        if (d < kScrollTravel && initialTouch_) {
            // The owner sees the move (it may claim a sideways drag); the list treats it as a
            // fresh start, so the first 20 points do not scroll.
            earlyMove = true;
            sendListenerEvent(ListEvent::fromTouch(e, TouchEvent::Moved));
            if (!self)
                return true;
            e.phase = TouchEvent::Began;
        } else {
            initialTouch_ = false;
            // Clearing press_ keeps the end of this touch from sending "release" as well; the row
            // gets "cancelled" instead.
            press_ = false;
            if (pressedRow_ && pressedRow_->pressed_) {
                RowView* row = pressedRow_;
                setPressedLook(row, false);
                row->pressed_ = false;
                sendRowTouch("cancelled", row);
                if (!self)
                    return true;
            }
        }
    }

    switch (e.phase) {
    case TouchEvent::Began:
        // Early moves arrive here as Began too, which keeps pressTimer waiting for the delay.
        lastPhase_ = Phase::Began;
        break;
    case TouchEvent::Moved:
        lastPhase_ = Phase::Moved;
        break;
    case TouchEvent::Ended:
        lastPhase_ = Phase::Ended;
        break;
    case TouchEvent::Cancelled:
        lastPhase_ = Phase::Cancelled;
        break;
    }

    if (!locked_)
        widget_momentumScrolling::_touch(_view, e);
    // An early move has already been reported as a move; sending it again would announce a second
    // start.
    if (!earlyMove) {
        sendListenerEvent(ListEvent::fromTouch(e, e.phase));
        if (!self)
            return true;
    }
    touchTarget_ = e.target;

    const bool ending = e.phase == TouchEvent::Ended || e.phase == TouchEvent::Cancelled;
    if (ending) {
        activeTouches_.erase(e.id);
        initialTouch_ = false;
        // Swipes count only if the list is practically still and the travel is more sideways than
        // vertical: -60 across and 10 down gives swipeLeft, while exactly -50 gives nothing.
        if (std::abs(st.velocity) < widget_momentumScrolling::kStopVelocity && options_.onRowTouch) {
            const double dx = e.x - e.xStart, dy = e.y - e.yStart;
            if (std::abs(dx) > std::abs(dy)) {
                if (dx < -kSwipeDistance)
                    sendRowTouch("swipeLeft", e.target);
                else if (dx > kSwipeDistance)
                    sendRowTouch("swipeRight", e.target);
                if (!self)
                    return true;
            }
        }
    }

    // Reached with press_ set only when the touch ends, since a move that starts scrolling has
    // cleared it above.
    if (press_ && !initialTouch_) {
        QPointer<RowView> row = pressedRow_;
        press_ = false;
        // A pressed row deleted meanwhile has nothing left to release.
        if (row) {
            setPressedLook(row, false);
            sendRowTouch("release", row.data());
            if (!self)
                return true;
            // Tested again because the release callback may have deleted the row. cannotTap_ stops
            // the tap that can follow the same touch.
            if (row) {
                row->cannotTap_ = true;
                row->pressed_ = false;
            }
        }
    }
    return true;
}

// Called from the frame step, so a press comes on the first step at or after rowTouchDelay and not
// from a timer of its own.
void TableView::pressTimer() {
    if (lastPhase_ != Phase::Began || !initialTouch_)
        return;
    auto* row = qobject_cast<RowView*>(touchTarget_.data());
    if (row && row->pressed_)
        return;
    // A finger resting on the list holds it, so no speed may survive into the release.
    _view->scroll.velocity = 0;
    if (row && options_.onRowTouch)
        row->cannotTap_ = false;
    if (platform::clock().now() - touchBegan_ >= options_.rowTouchDelay && options_.onRowTouch &&
        rowTouchPermitted_) {
        // Leaves the Began state, so the delay is handled once, even when the touch is not on a
        // row.
        lastPhase_ = Phase::None;
        if (row) {
            press_ = true;
            pressedRow_ = row;
            // Index and generation let drawRow recognise the same row if it is drawn anew during
            // the press.
            pressedIndex_ = row->index;
            pressedGeneration_ = generation_;
            pressedThisTouch_ = true;
            setPressedLook(row, true);
            row->pressed_ = true;
            // Comes last, after the state is complete, as the callback may delete the row or the
            // list.
            sendRowTouch("press", row);
        }
    }
}

// With a delay of 100 ms, a touch of 60 ms gives a tap, while one of 150 ms normally gives a press
// and a release and no tap.
bool TableView::rowTap(RowView* view, const platform::TapEvent&) {
    // Also a view that replaced the pressed one gives no tap for the pressing touch.
    if (!view->cannotTap_ && !pressedThisTouch_ && rowTouchPermitted_ && options_.onRowTouch)
        sendRowTouch("tap", view);
    return true;
}

} // namespace talvane
