/*
 * Moves a list's content vertically in answer to touches and frame steps, and keeps a scroll bar
 * in line with it. _touch shifts the content under the finger and marks where a touch starts and
 * ends; _runtime, called from the list's frame step, measures speed while the finger is down and
 * coasts with friction afterwards. Both work on the State kept on the content view and leave the
 * question of the ends to limitCheck, which can start a spring-back tween. The scroll bar reads
 * the content's position to place itself, and writes that position when it is dragged.
 */
#include "controls/Talvane/widget_momentumScrolling.h"
#include "controls/Talvane/widget_tableview.h"
#include "platform/controls/ControlTheme.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>

namespace talvane {

namespace widget_momentumScrolling {

namespace {

using platform::TouchEvent;

double clampVelocity(double v) {
    return std::clamp(v, -kMaxVelocity, kMaxVelocity);
}

void cancelSpringBack(ContentView* view) {
    if (view->scroll.springBack) {
        platform::transition::cancel(view->scroll.springBack);
        view->scroll.springBack = 0;
    }
}

// Replaces a spring-back already running, so one tween at a time pulls the content. The guard
// covers a view deleted before the tween ends, and "stopped" is held back while a finger is down.
void springBackTo(ContentView* view, double target) {
    cancelSpringBack(view);
    QPointer<ContentView> guard(view);
    platform::TweenParams tp;
    tp.y = target;
    tp.time = kSpringBackMs;
    tp.easing = platform::Easing::OutQuad;
    tp.onComplete = [guard] {
        if (!guard)
            return;
        guard->scroll.springBack = 0;
        if (!guard->scroll.touchInProgress) {
            ListEvent e;
            e.phase = "stopped";
            e.target = guard;
            guard->list()->sendListenerEvent(e);
        }
    };
    view->scroll.springBack = platform::transition::to(view, tp);
}

void sendLimit(ContentView* view, const QString& direction) {
    ListEvent e;
    e.direction = direction;
    e.limitReached = true;
    e.target = view;
    view->list()->sendListenerEvent(e);
}

} // namespace

// Content y at which the first row rests; a y greater than this means the content was pulled down
// too far.
double startLimit(const ContentView* view) {
    return view->_topPadding;
}

// Content y at which the last row rests above the bottom padding. A 400-point list with 1000
// points of rows and a padding of 40 gives 400 - 1000 - 40 = -640.
double endLimit(const ContentView* view) {
    return view->list()->viewHeight() - view->_scrollHeight - view->_bottomPadding;
}

// The start is tested before the end, so content shorter than the list springs to its start
// wherever it lies. With a 400-point list, 1000 points of rows and no padding, the limits are 0
// and -600, and a y of -650 gives End.
Limit limitCheck(ContentView* view, bool springBack) {
    State& st = view->scroll;
    if (!st.verticalScrolling)
        return Limit::None;
    const double p = view->y();
    const double s = startLimit(view), e = endLimit(view);
    // A list shorter than its view (no rows: C is 0) always lies beyond its start.
    if (p > s || view->_scrollHeight < view->list()->viewHeight()) {
        if (springBack) {
            if (st.scrollBar)
                st.scrollBar->setPositionTo(ScrollBar::End::Top);
            springBackTo(view, s);
        }
        return Limit::Start;
    }
    if (p < e) {
        if (springBack) {
            if (st.scrollBar)
                st.scrollBar->setPositionTo(ScrollBar::End::Bottom);
            springBackTo(view, e);
        }
        return Limit::End;
    }
    return Limit::None;
}

void _touch(ContentView* view, const TouchEvent& e) {
    State& st = view->scroll;
    auto& stage = platform::stage();
    if (e.phase == TouchEvent::Began) {
        // A touch beginning outside the content bounds is let go, and touchInProgress stays false
        // so its later phases are ignored.
        if (!view->list()->contentBounds().contains(e.x, e.y)) {
            stage.setFocus(nullptr, e.id);
            st.touchInProgress = false;
            if (st.vertical)
                limitCheck(view, true);
            return;
        }
        // The list passes early moves on as Began, so this reference follows the finger and
        // scrolling later starts without a jump.
        st.prevFingerY = e.y;
        st.lastDelta = 0;
        st.velocity = 0;
        st.vertical = false;
        st.tracking = true;
        // Makes _runtime record a first position before it divides any movement by time.
        st.trackingFresh = true;
        st.coasting = false;
        cancelSpringBack(view);
        stage.setFocus(e.target, e.id);
        st.touchInProgress = true;
        return;
    }
    if (!st.touchInProgress)
        return;
    if (e.phase == TouchEvent::Moved) {
        if (!st.vertical) {
            const double dx = std::abs(e.x - e.xStart), dy = std::abs(e.y - e.yStart);
            // The bar appears after more than 12 points either way, but the drag counts as
            // vertical only when dy is at least dx: 13 down and 5 across does, 5 down and 13
            // across does not.
            if (dx > kDirectionTravel || dy > kDirectionTravel) {
                if (st.scrollBar && st.scrollBar->recordedContentHeight() > st.scrollBar->recordedHeight())
                    st.scrollBar->show();
                if (dy >= dx)
                    st.vertical = true;
            }
        }
        // The content follows the finger even before the direction is decided; vertical governs
        // the speed measurement and the spring-back while coasting.
        if (st.verticalScrolling) {
            const double delta = e.y - st.prevFingerY;
            st.prevFingerY = e.y;
            st.lastDelta = delta;
            const double p = view->y();
            // Judged from the position before this move: 10 points of finger travel shift content
            // that is already past a limit by 5.
            const bool beyond = p < endLimit(view) || p > startLimit(view);
            view->setY(p + (beyond ? delta * kOverscrollFactor : delta));
            if (limitCheck(view, false) == Limit::None && st.scrollBar)
                st.scrollBar->move();
        }
        return;
    }
    // Ended or cancelled.
    st.coastClock = e.time;
    st.tracking = false;
    st.coasting = true;
    // touchStartTime is set by the list when the finger first lands, so a touch lasting over 250
    // ms leaves no speed to coast with.
    if (e.time - st.touchStartTime > kFlickWindowMs)
        st.velocity = 0;
    // The speed is sampled per frame and can lag behind a late change of direction. A last move of
    // 3 points down with a speed of -0.4 becomes 0.4, so the content coasts the way the finger
    // last went.
    if ((st.lastDelta > 0 && st.velocity < 0) || (st.lastDelta < 0 && st.velocity > 0))
        st.velocity = -st.velocity;
    stage.setFocus(nullptr, e.id);
    st.touchInProgress = false;
    limitCheck(view, true);
}

// Must run once per frame step, because friction is applied per call and not per millisecond.
// Listeners called from here may delete the view, hence the guard after each event.
void _runtime(ContentView* view, qint64 frameTime) {
    State& st = view->scroll;
    QPointer<ContentView> guard(view);
    if (st.coasting) {
        const double dt = double(frameTime - st.coastClock);
        st.coastClock = frameTime;
        if (std::abs(st.velocity) < kStopVelocity) {
            // A touch released without speed ends its coasting silently; "stopped" is sent here
            // only if there was some speed left.
            const bool moving = st.velocity != 0;
            st.velocity = 0;
            st.coasting = false;
            if (st.scrollBar)
                st.scrollBar->hide();
            if (moving) {
                ListEvent e;
                e.phase = "stopped";
                e.target = view;
                view->list()->sendListenerEvent(e);
                if (!guard)
                    return;
            }
        }
        st.velocity = clampVelocity(st.velocity * kFriction);
        // This also runs in the frame that stopped the coasting, so a release beyond a
        // limit reports the limit on the next frame.
        if (st.verticalScrolling) {
            st.startHit = st.endHit = false;
            view->setY(view->y() + st.velocity * dt);
            if (st.scrollBar)
                st.scrollBar->move();
            // Unless the drag was vertical, the limit is reported without starting a spring-back.
            const Limit limit = limitCheck(view, st.vertical);
            if (limit != Limit::None) {
                if (st.scrollBar)
                    st.scrollBar->hide();
                // Ending the coasting here keeps the limit event from repeating on every frame.
                // The hit flag tells the list's touch handling that any speed still stored is no
                // real motion.
                st.coasting = false;
                (limit == Limit::End ? st.endHit : st.startHit) = true;
                sendLimit(view, limit == Limit::End ? "up" : "down");
                if (!guard)
                    return;
            }
        }
    }
    if (st.tracking) {
        const double p = view->y();
        if (st.trackingFresh) {
            st.trackingFresh = false;
        } else {
            const double dt = double(frameTime - st.trackClock);
            if (st.vertical && st.verticalScrolling && dt > 0) {
                // 8 points in 16 ms give 0.5 points per ms. A frame without movement writes
                // nothing here; the list's frame step clears the speed when the position has not
                // changed.
                const double v = (p - st.prevPosition) / dt;
                if (v != 0)
                    st.velocity = clampVelocity(v);
            }
        }
        st.trackClock = frameTime;
        st.prevPosition = p;
    }
}

ScrollBar* createScrollBar(ContentView* view, const ScrollBarOptions& options) {
    auto* bar = new ScrollBar(view, options);
    view->scroll.scrollBar = bar;
    return bar;
}

} // namespace widget_momentumScrolling

using namespace widget_momentumScrolling;

ScrollBar::ScrollBar(ContentView* view, const ScrollBarOptions& options)
    : Group(view->list()->fixedGroup()), view_(view) {
    const platform::ScrollBarThemeEntry& theme = platform::platformTheme().scrollBar;
    auto sheet = options.sheet ? options.sheet : theme.sheet;
    const int frameCount = sheet ? int(sheet->frames.size()) : 0;
    // Frame numbers count from 1; the sprites count from 0.
    auto frame = [frameCount](std::optional<int> given, int themed) {
        // With 3 frames, a given 5 is held to 3 and becomes sprite index 2; without a sheet the
        // result is 0.
        return std::clamp(given.value_or(themed), 1, std::max(1, frameCount)) - 1;
    };
    frameHeight_ = options.frameHeight.value_or(theme.frameHeight);
    if (!sheet)
        sheet = std::make_shared<platform::ImageSheet>();
    top_ = new platform::Sprite(this, sheet, frame(options.topFrame, theme.frameNumber(theme.topFrame)),
                                kBarWidth, frameHeight_);
    middle_ = new platform::Sprite(
        this, sheet, frame(options.middleFrame, theme.frameNumber(theme.middleFrame)), kBarWidth, 0);
    bottom_ =
        new platform::Sprite(this, sheet, frame(options.bottomFrame, theme.frameNumber(theme.bottomFrame)),
                             kBarWidth, frameHeight_);
    restart();
    addTouchListener([this](const platform::TouchEvent& e) { return onTouch(e); });
    addTapListener([](const platform::TapEvent&) { return true; });
}

// Puts the pieces' centre 5 points in from the right edge, at 315 in a list 320 wide. Zero alpha
// keeps the bar unseen until show.
void ScrollBar::restart() {
    if (view_)
        setPosition(view_->list()->viewWidth() - kBarWidth / 2, 0);
    repositionY();
    setAlpha(0);
    setVisible(true);
}

// The drag's focus is released only if the bar still holds it, so another object that took the
// touch over keeps it.
void ScrollBar::park() {
    if (fade_) {
        platform::transition::cancel(fade_);
        fade_ = 0;
    }
    fadeStarted_ = false;
    if (dragging_) {
        dragging_ = false;
        if (platform::stage().focus(dragTouch_) == this)
            platform::stage().setFocus(nullptr, dragTouch_);
    }
    setVisible(false);
}

ScrollBar::~ScrollBar() {
    if (fade_)
        platform::transition::cancel(fade_);
}

// Must follow a change in the rows, as move works from the heights recorded here. A 400-point list
// with 1600 points of rows gives a length of 25; with 2000 points the result of 20 is raised to
// 24.
void ScrollBar::repositionY() {
    if (!view_)
        return;
    viewHeight_ = view_->list()->viewHeight();
    contentHeight_ = view_->_scrollHeight;
    // 100 times the visible fraction, not the track's share of it.
    length_ =
        contentHeight_ > 0 ? std::max(kBarMinLength, 100 * viewHeight_ / contentHeight_) : kBarMinLength;
    stack();
}

// The top cap is centred on the origin, so the middle starts half a cap below it. A length of 60
// with caps of 10 gives a middle of 40 from 5 to 45, with the bottom cap from 45.
void ScrollBar::stack() {
    const double middle = std::max(0.0, length_ - 2 * frameHeight_);
    top_->setAnchor(0.5, 0.5);
    top_->setPosition(0, 0);
    middle_->setAnchor(0.5, 0);
    middle_->setSize(kBarWidth, middle);
    middle_->setPosition(0, frameHeight_ / 2);
    middle_->setVisible(middle > 0);
    bottom_->setAnchor(0.5, 0);
    bottom_->setPosition(0, frameHeight_ / 2 + middle);
}

// Maps content travel to bar travel: a 400-point list, 1600 points of rows, a bar of 25 and a
// content y of -600 give 600 / 1200 * 375 = 187.5. The height test also keeps the divisor above
// zero.
void ScrollBar::move() {
    if (!view_)
        return;
    const double p = view_->y();
    if (p < 0 && std::abs(p) < contentHeight_ && contentHeight_ > viewHeight_)
        setY(-p / (contentHeight_ - viewHeight_) * (viewHeight_ - length_));
}

void ScrollBar::setPositionTo(End end) {
    setY(end == End::Top ? 0 : viewHeight_ - length_);
}

void ScrollBar::show() {
    if (fade_) {
        platform::transition::cancel(fade_);
        fade_ = 0;
    }
    fadeStarted_ = false;
    setAlpha(1);
}

// fadeStarted_ stays set after the fade has ended, so repeated calls start no second fade until
// show or park clears it.
void ScrollBar::hide() {
    if (fadeStarted_ || (view_ && !view_->list()->options().autoHideScrollBar))
        return;
    fadeStarted_ = true;
    platform::TweenParams tp;
    tp.alpha = 0;
    tp.time = kBarFadeMs;
    tp.easing = platform::Easing::OutQuad;
    QPointer<ScrollBar> guard(this);
    tp.onComplete = [guard] {
        if (guard)
            guard->fade_ = 0;
    };
    fade_ = platform::transition::to(this, tp);
}

bool ScrollBar::onTouch(const platform::TouchEvent& e) {
    if (!view_)
        return true;
    auto& stage = platform::stage();
    switch (e.phase) {
    case platform::TouchEvent::Began:
        stage.setFocus(this, e.id);
        dragging_ = true;
        dragTouch_ = e.id;
        dragReference_ = e.y;
        break;
    case platform::TouchEvent::Moved: {
        if (!dragging_)
            break;
        const double h = view_->list()->viewHeight();
        const double c = view_->_scrollHeight;
        const double dy = e.y - dragReference_;
        // At either end the drag reference is left alone, so the bar stays pinned until the finger
        // comes back to where it last moved the bar.
        if (y() + length_ + dy > h) {
            setY(h - length_);
            view_->setY(h - c);
        } else if (y() + dy < 0) {
            setY(0);
            view_->setY(0);
        } else {
            dragReference_ = e.y;
            setY(y() + dy);
            // Content moves against the bar, scaled by its height: 10 points down in a 400-point
            // list with 1600 points of rows moves it 40 up.
            view_->setY(view_->y() - dy / h * c);
        }
        break;
    }
    case platform::TouchEvent::Ended:
    case platform::TouchEvent::Cancelled:
        stage.setFocus(nullptr, e.id);
        if (dragging_) {
            dragging_ = false;
            // A drag that left the content past a limit springs back like any over-scroll.
            limitCheck(view_, true);
        }
        break;
    }
    return true;
}

} // namespace talvane
