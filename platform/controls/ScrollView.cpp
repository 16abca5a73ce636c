/*
 * Scrolls a content group vertically by changing its y, driven either by one finger or by a
 * per-frame callback. onTouch() moves the content during a drag and leaves a velocity behind; on
 * release frame() turns that into a coast, or into a spring back if the content lies past an end.
 * scrollToY() uses the same callback for timed scrolls, with motion_ telling the two apart.
 * Position changes pass through moveContentTo(), which keeps the bar and the subclass hook in
 * step.
 */
#include "platform/controls/ScrollView.h"
#include "platform/controls/ControlTheme.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Runtime.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kDragStart = 5;       // points of vertical travel before the content follows
constexpr double kFriction = 0.95;     // velocity kept per 60 Hz frame while coasting
// A coast released at 0.5 points per ms falls below this after about 77 frames at kFriction.
constexpr double kStopVelocity = 0.01; // points per ms
constexpr double kMaxVelocity = 3;     // points per ms
constexpr int kFlickWindowMs = 100;    // a finger that rested longer before lifting gives no coast
constexpr double kSpring = 0.25;       // share of the overshoot taken back per frame
constexpr double kBarWidth = 3;
constexpr int kBarHideMs = 400;
} // namespace

ScrollView::ScrollView(Group* parent, ScrollViewOptions options)
    : Container(nullptr, options.width.value_or(device().content().width),
                options.height.value_or(device().content().height)),
      options_(std::move(options)) {
    setAnchor(0, 0);
    DisplayObject::setPosition(options_.left, options_.top);
    background_ = new Rect(this, width(), height());
    background_->setAnchor(0, 0);
    background_->setFillColor(options_.backgroundColor.value_or(platformTheme().list.backgroundColor));
    if (options_.hideBackground)
        background_->setAlpha(0);
    content_ = new Group(this);
    content_->name = "scrollContent";
    // Doesn't scroll with the content; it holds the bar and whatever a subclass pins through
    // fixedGroup().
    fixed_ = new Group(this);
    if (!options_.hideScrollBar) {
        bar_ = new Rect(fixed_, kBarWidth, 0, kBarWidth / 2);
        bar_->setAnchor(1, 0);
        bar_->setFillColor(Color::rgb(0, 0, 0, 0.4));
        bar_->setVisible(false);
    }
    addTouchListener([this](const TouchEvent& e) { return onTouch(e); });
    // The view joins its parent only once its size, position and inner groups are set up.
    if (parent)
        parent->insert(this);
}

ScrollView::~ScrollView() {
    stopFrames();
    if (barFade_)
        clock().cancel(barFade_);
}

void ScrollView::insert(DisplayObject* obj) {
    content_->insert(obj);
    const Bounds b = obj->contentBounds();
    double lx, bottom;
    // The bounds are converted into the content's own coordinates, so the result doesn't depend on
    // how far the view is scrolled. The height only grows here; removing an object doesn't shrink
    // it.
    content_->contentToLocal(b.xMax, b.yMax, &lx, &bottom);
    if (bottom > scrollHeight_)
        setScrollHeight(bottom);
}

void ScrollView::setScrollHeight(double h) {
    scrollHeight_ = std::max(0.0, h);
    // Shrinking the content can leave the position below the new limit: in a 400-point view at
    // -600, a height of 700 moves it to -300. A drag or running motion is left alone. Both
    // branches report to positionChanged(), the first through moveContentTo().
    if (contentPosition() < bottomLimit() && !dragging_ && motion_ == Motion::None)
        moveContentTo(bottomLimit());
    else
        positionChanged();
}

double ScrollView::contentPosition() const {
    return content_->y();
}

double ScrollView::bottomLimit() const {
    // A 400-point view over 1000 points of content gives -600; content shorter than the view gives
    // 0, so it can't be scrolled away.
    return std::min(0.0, height() - scrollHeight_);
}

void ScrollView::moveContentTo(double y) {
    // There is no clamping here, because drags and springs need to go past the limits. An
    // unchanged position doesn't call the hook.
    if (y == content_->y())
        return;
    content_->setY(y);
    placeBar();
    positionChanged();
}

void ScrollView::scrollToY(double y, int timeMs) {
    y = std::clamp(y, bottomLimit(), topLimit());
    velocity_ = 0;
    if (timeMs <= 0) {
        motion_ = Motion::None;
        stopFrames();
        moveContentTo(y);
        return;
    }
    motion_ = Motion::Animate;
    animFrom_ = contentPosition();
    animTo_ = y;
    animStart_ = clock().now();
    animTime_ = timeMs;
    startFrames();
}

void ScrollView::setIsLocked(bool locked) {
    locked_ = locked;
    if (locked)
        dragging_ = false;
}

bool ScrollView::onTouch(const TouchEvent& e) {
    if (e.phase == TouchEvent::Began) {
        if (touchId_ != -1 && touchId_ != e.id)
            return true; // one finger scrolls at a time
        touchId_ = e.id;
        stage().setFocus(this, e.id);
        // Must be read before the motion and velocity are cleared below. A coast slower than 0.1
        // points per ms counts as already at rest, so a touch then still works as an ordinary tap.
        stoppedCoasting_ = motion_ == Motion::Coast && std::abs(velocity_) > kStopVelocity * 10;
        motion_ = Motion::None;
        stopFrames();
        dragging_ = false;
        velocity_ = 0;
        lastFingerY_ = e.y;
        lastMoveTime_ = e.time;
    } else if (e.id != touchId_) {
        return true;
    }

    QPointer<ScrollView> self(this);
    if (options_.listener)
        options_.listener(e);
    // The listener may have destroyed the view, in which case no member may be touched.
    if (!self)
        return true;

    switch (e.phase) {
    case TouchEvent::Began:
        touchBegan(e);
        break;
    case TouchEvent::Moved: {
        if (!locked_ && !dragging_ && std::abs(e.y - e.yStart) > kDragStart) {
            dragging_ = true;
            // Measuring restarts from here, so the content doesn't jump by the distance that the
            // finger travelled before the drag began.
            lastFingerY_ = e.y;
            lastMoveTime_ = e.time;
        }
        if (dragging_ && !locked_) {
            double delta = e.y - lastFingerY_;
            const double pos = contentPosition();
            if (pos > topLimit() || pos < bottomLimit())
                delta *= 0.5; // stretched past an end: the content follows at half speed
            // At least 1 ms, so two events with the same time don't divide by zero. A move of 12
            // points in 16 ms gives a velocity of 0.75.
            const qint64 dt = std::max<qint64>(1, e.time - lastMoveTime_);
            velocity_ = std::clamp(delta / double(dt), -kMaxVelocity, kMaxVelocity);
            lastFingerY_ = e.y;
            lastMoveTime_ = e.time;
            moveContentTo(pos + delta);
            showBar();
        }
        touchMoved(e, dragging_);
        break;
    }
    case TouchEvent::Ended:
    case TouchEvent::Cancelled: {
        const bool wasDragging = dragging_;
        // The touch state is cleared before the hook runs, so a subclass that changes the scroll
        // height there is not treated as being mid-drag.
        touchId_ = -1;
        dragging_ = false;
        if (self && wasDragging && e.time - lastMoveTime_ > kFlickWindowMs)
            velocity_ = 0;
        touchEnded(e, wasDragging);
        if (!self)
            return true;
        const double pos = contentPosition();
        const bool outside = pos > topLimit() || pos < bottomLimit();
        // Being outside the limits is reason enough to start frames, even at zero velocity, since
        // frame() also does the springing back.
        if (!locked_ && (outside || std::abs(velocity_) > kStopVelocity)) {
            motion_ = Motion::Coast;
            startFrames();
        } else {
            velocity_ = 0;
        }
        break;
    }
    }
    return true;
}

void ScrollView::startFrames() {
    // Restarting the time here keeps the idle period before the motion out of the first step.
    lastFrame_ = clock().now();
    if (!frame_) {
        QPointer<ScrollView> self(this);
        frame_ = clock().onFrame([self] {
            if (self)
                self->frame();
        });
    }
}

void ScrollView::stopFrames() {
    if (frame_) {
        clock().removeFrame(frame_);
        frame_ = 0;
    }
}

void ScrollView::frame() {
    const qint64 now = clock().now();
    const double dt = double(std::max<qint64>(1, now - lastFrame_));
    lastFrame_ = now;
    double pos = contentPosition();
    if (motion_ == Motion::Animate) {
        const double t = std::min(1.0, double(now - animStart_) / animTime_);
        // Fast at first, then slowing: halfway through the time, 0.75 of the distance is covered.
        // The last step uses animTo_ itself, so the scroll ends exactly on target.
        const double k = 1 - (1 - t) * (1 - t);
        moveContentTo(t >= 1 ? animTo_ : animFrom_ + (animTo_ - animFrom_) * k);
        if (t >= 1) {
            motion_ = Motion::None;
            stopFrames();
        }
        return;
    }
    if (motion_ != Motion::Coast) {
        stopFrames();
        return;
    }
    pos += velocity_ * dt;
    // Scaling the exponent by elapsed time makes the slowdown independent of frame rate: a step of
    // two frame lengths keeps 0.9025 of the velocity.
    velocity_ *= std::pow(kFriction, dt / Clock::kFrameMs);
    const double limit = std::clamp(pos, bottomLimit(), topLimit());
    if (pos != limit) {
        // Past an end: the flick dies quickly and the content springs back to the limit.
        velocity_ *= 0.5;
        // With no velocity left, an overshoot of 40 shrinks to 30, then 22.5. Since this only
        // approaches the limit, the last half point is snapped.
        pos += (limit - pos) * kSpring;
        if (std::abs(limit - pos) < 0.5 && std::abs(velocity_) < kStopVelocity) {
            pos = limit;
            velocity_ = 0;
        }
    }
    moveContentTo(pos);
    showBar();
    if (pos == limit && std::abs(velocity_) < kStopVelocity) {
        velocity_ = 0;
        motion_ = Motion::None;
        stopFrames();
    }
}

void ScrollView::showBar() {
    if (!bar_ || scrollHeight_ <= height())
        return;
    bar_->setVisible(true);
    // Has to follow setVisible(), as placeBar() ignores a hidden bar.
    placeBar();
    if (barFade_)
        clock().cancel(barFade_);
    // The timer is restarted by each call, so the bar hides 400 ms after the last movement.
    QPointer<Rect> bar(bar_);
    barFade_ = clock().after(kBarHideMs, [this, bar] {
        if (bar) {
            barFade_ = 0;
            bar->setVisible(false);
        }
    });
}

void ScrollView::placeBar() {
    if (!bar_ || !bar_->isVisible() || scrollHeight_ <= 0)
        return;
    const double h = height();
    const double length = std::max(20.0, h * std::min(1.0, h / scrollHeight_));
    const double range = std::max(1.0, scrollHeight_ - h);
    // For a 400-point view over 1000 points, the bar is 160 long; at position -300 the share is
    // 0.5 and the bar sits at 120. The clamp keeps it inside the view during a stretch.
    const double share = std::clamp(-contentPosition() / range, 0.0, 1.0);
    bar_->setSize(kBarWidth, length);
    bar_->setPosition(width() - 2, share * (h - length));
}

} // namespace platform
