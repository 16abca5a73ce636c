/*
 * Turns touches on an image into panning and scaling, and eases the image back within its limits
 * when a finger lifts. addTouch gives a touch its own capture rectangle, whose listener feeds
 * trackerEvent; on an image prepared for pinching, one tracker pans, two pan and scale, and an end
 * or cancel runs a release routine before the tracker is dropped. The slide callback runs in the
 * middle of these steps, so the move and release code checks afterwards that the object still
 * exists.
 */
#include "controls/ZoomableImage.h"
#include "core/Globals.h"
#include "platform/display/Stage.h"

#include <algorithm>
#include <cmath>

using platform::TouchEvent;
namespace transition = platform::transition;

namespace {

ZoomableImage::SlideCallback& slideCallback() {
    static ZoomableImage::SlideCallback cb;
    return cb;
}

} // namespace

void ZoomableImage::setOnSlide(SlideCallback callback) {
    slideCallback() = std::move(callback);
}

// Rest values are taken from the image as it stands now, so create the state before the image is
// moved or scaled, or set the rest fields afterwards.
ZoomableImage::ZoomableImage(platform::DisplayObject* image) : QObject(image), image_(image) {
    setObjectName("zoomable");
    oX = image->x();
    oY = image->y();
    oXS = image->xScale();
    oYS = image->yScale();
}

// The capture objects were made without a parent, so they are released here. deleteLater is used
// because the slide callback may destroy the image while a capture's listener is still running.
ZoomableImage::~ZoomableImage() {
    for (Tracker& t : trackers_) {
        t.capture->removeAllListeners();
        platform::stage().setFocus(nullptr, t.id);
        t.capture->deleteLater();
    }
    for (auto h : animations_)
        transition::cancel(h);
}

ZoomableImage* ZoomableImage::of(platform::DisplayObject* image) {
    if (!image)
        return nullptr;
    if (auto* z = image->findChild<ZoomableImage*>("zoomable", Qt::FindDirectChildrenOnly))
        return z;
    return new ZoomableImage(image);
}

ZoomableImage* ZoomableImage::makePinchZoom(platform::DisplayObject* image) {
    ZoomableImage* z = of(image);
    if (z)
        z->pinchZoom_ = true;
    return z;
}

// Positions shift when an earlier tracker goes: with ids 7 and 9 held, 9 is at 2, and at 1 once 7
// has ended. Across events keep the touch id, not the index.
int ZoomableImage::indexOf(int touchId) const {
    for (size_t i = 0; i < trackers_.size(); ++i)
        if (trackers_[i].id == touchId)
            return int(i) + 1;
    return 0;
}

const ZoomableImage::Tracker* ZoomableImage::tracker(int index) const {
    if (index < 1 || index > int(trackers_.size()))
        return nullptr;
    return &trackers_[size_t(index - 1)];
}

int ZoomableImage::addTouch(platform::DisplayObject* image, const TouchEvent& e) {
    ZoomableImage* z = of(image);
    if (!z || e.phase != TouchEvent::Began)
        return 0;
    // A touch id that the image still tracks began again: its old tracker is over.
    if (int old = z->indexOf(e.id)) {
        // The old tracker is closed through the ordinary cancel path, which also releases its
        // capture object; left in place, it would be found first by indexOf and take the new
        // touch's moves.
        TouchEvent gone = e;
        gone.phase = TouchEvent::Cancelled;
        z->trackerEvent(z->trackers_[size_t(old - 1)].id, gone);
    }
    Tracker t;
    t.id = e.id;
    t.xStart = t.x = t.xPrev = e.x;
    t.yStart = t.y = t.yPrev = e.y;
    auto* capture = new platform::Rect(nullptr, 1, 1);
    capture->setAlpha(0);
    capture->name = "tracker";
    capture->setPosition(e.x, e.y);
    // The listener keeps the id and a guarded pointer, not a Tracker reference, because the vector
    // relocates its elements as it grows and shrinks.
    QPointer<ZoomableImage> self(z);
    const int id = e.id;
    capture->addTouchListener([self, id](const TouchEvent& ev) {
        if (!self || ev.id != id)
            return false;
        return self->trackerEvent(id, ev);
    });
    t.capture = capture;
    z->trackers_.push_back(t);
    platform::stage().setFocus(capture, e.id);

    const int index = int(z->trackers_.size());
    if (index == 1)
        z->slide(e, 1);
    else if (index == 2)
        z->wasTwoTouches = true;
    return index;
}

void ZoomableImage::slide(const TouchEvent& e, int count) {
    if (auto cb = slideCallback())
        cb(e, count);
}

bool ZoomableImage::trackerEvent(int touchId, const TouchEvent& e) {
    const int index = indexOf(touchId);
    if (!index || !image_)
        return false;
    QPointer<ZoomableImage> self(this);
    switch (e.phase) {
    case TouchEvent::Began:
        return true;
    case TouchEvent::Moved: {
        if (!pinchZoom_)
            return true;
        Tracker& t = trackers_[size_t(index - 1)];
        t.xPrev = t.x;
        t.yPrev = t.y;
        t.x = e.x;
        t.y = e.y;
        touchMoved(t, e);
        return true;
    }
    case TouchEvent::Ended:
    case TouchEvent::Cancelled: {
        const bool only = trackers_.size() == 1;
        if (pinchZoom_) {
            if (notInSlider)
                endBoundedImage();
            else
                endPagerImage(only, e);
        }
        if (!self)
            return true;
        // Looked up afresh, since the slide callback may have changed the tracker list during the
        // release routine.
        const int at = indexOf(touchId);
        if (!at)
            return true;
        platform::DisplayObject* capture = trackers_[size_t(at - 1)].capture;
        trackers_.erase(trackers_.begin() + (at - 1));
        capture->removeAllListeners();
        if (platform::stage().focus(touchId) == capture)
            platform::stage().setFocus(nullptr, touchId);
        // This can run inside the capture's own listener, so the object has to outlive the call.
        capture->deleteLater();
        if (trackers_.empty())
            wasTwoTouches = false;
        return true;
    }
    }
    return false;
}

platform::Bounds ZoomableImage::edges() const {
    return image_ ? image_->contentBounds() : platform::Bounds{};
}

// With three or more trackers the image holds still.
void ZoomableImage::touchMoved(Tracker& t, const TouchEvent& e) {
    if (trackers_.size() == 1) {
        doSingleMove(t, e);
    } else if (trackers_.size() == 2) {
        // Copies: the pair is read after the image moved.
        const Tracker a = trackers_[0], b = trackers_[1];
        doMove(a, b);
        doScale(a, b);
    }
}

void ZoomableImage::doSingleMove(Tracker& t, const TouchEvent& e) {
    const double dx = t.x - t.xPrev, dy = t.y - t.yPrev;
    const platform::Bounds b = edges();
    const double W = S().W, H = S().H;
    // Tested for the position after the step: at W 320, an image from -10 to 340 covers the width,
    // but a step of 15 would put its left edge at 5, so the move goes to the slide callback
    // instead.
    const bool coversWidth = !(b.xMax + dx < W || b.xMin + dx > 0);
    QPointer<ZoomableImage> self(this);
    if (!coversWidth)
        slide(e, 1);
    if (!self || !image_)
        return;
    if (notInSlider) {
        image_->setPosition(image_->x() + dx, image_->y() + dy);
        return;
    }
    if (coversWidth)
        image_->setX(image_->x() + dx);
    // The vertical step is refused only if it would leave the image wholly between 10% and 90% of
    // the height: at H 480, a result from 60 to 420 is refused, one from 40 to 420 is allowed.
    if (b.yMin + dy < 0.1 * H || b.yMax + dy > 0.9 * H)
        image_->setY(image_->y() + dy);
}

void ZoomableImage::doMove(const Tracker& a, const Tracker& b) {
    const double dx = ((a.x - a.xPrev) + (b.x - b.xPrev)) / 2;
    const double dy = ((a.y - a.yPrev) + (b.y - b.yPrev)) / 2;
    image_->setPosition(image_->x() + dx, image_->y() + dy);
}

// Applies half of the relative change in finger distance: from 100 to 120 the factor is 1.1, not
// 1.2. The scale limits are not enforced here but on release; a previous distance of 0 is skipped
// because it would divide by zero.
void ZoomableImage::doScale(const Tracker& a, const Tracker& b) {
    const double d0 = std::hypot(a.xPrev - b.xPrev, a.yPrev - b.yPrev);
    const double d1 = std::hypot(a.x - b.x, a.y - b.y);
    if (d0 == 0)
        return;
    const double factor = (1 + d1 / d0) / 2;
    image_->setScale(image_->xScale() * factor, image_->yScale() * factor);
}

void ZoomableImage::animate(platform::TweenParams p) {
    std::erase_if(animations_, [](auto h) { return h == 0; });
    p.time = kSnapMs;
    animations_.push_back(transition::to(image_, std::move(p)));
}

void ZoomableImage::stopOwnAnimations() {
    for (auto h : animations_)
        transition::cancel(h);
    animations_.clear();
}

void ZoomableImage::endPagerImage(bool onlyTracker, const TouchEvent& e) {
    const double W = S().W, H = S().H;
    platform::Bounds b = edges();
    const bool coversWidth = !(b.xMax < W || b.xMin > 0);
    platform::TweenParams p;
    // A gesture that never had a second finger gets no horizontal snap here; if the image leaves
    // part of the width open, the slide callback decides, and the bounds are read again because it
    // may have moved the image.
    if (onlyTracker && !wasTwoTouches) {
        if (!coversWidth) {
            QPointer<ZoomableImage> self(this);
            slide(e, 1);
            if (!self || !image_)
                return;
            b = edges();
        }
    } else if (b.xMax - b.xMin < W) {
        // Narrower than the screen: both edge snaps would fight; the image is centred.
        p.x = image_->x() + (W / 2 - (b.xMin + b.xMax) / 2);
    } else if (b.xMin > 0) {
        p.x = image_->x() - b.xMin;
    } else if (b.xMax < W) {
        p.x = image_->x() + (W - b.xMax);
    }
    // An image reaching past the top or bottom may leave a gap of at most 20% of the height: at H
    // 480, one from 120 to 500 moves up by 24, to 96. One that fits on screen is centred instead.
    if (b.yMin < 0 || b.yMax > H) {
        if (b.yMin > 0.2 * H)
            p.y = image_->y() - (b.yMin - 0.2 * H);
        else if (b.yMax < 0.8 * H)
            p.y = image_->y() + (0.8 * H - b.yMax);
    } else {
        p.y = image_->y() + (0.5 * H - (b.yMin + b.yMax) / 2);
    }
    const double scale = image_->xScale();
    if (scale < oXS) {
        // Earlier snaps are cancelled first, so that they do not pull against the return to rest,
        // which replaces the targets worked out above.
        stopOwnAnimations();
        p.x = oX;
        p.y = oY;
        p.xScale = oXS;
        p.yScale = oYS;
    } else if (scale > kMaxPagerScale) {
        p.xScale = p.yScale = kMaxPagerScale;
    }
    if (p.x || p.y || p.xScale)
        animate(std::move(p));
}

// A photo larger than the box moves just far enough to close a gap: with a box from 40 to 280 and
// its left edge at 55, x drops by 15.
void ZoomableImage::endBoundedImage() {
    const platform::Bounds b = edges();
    const double w = image_->width(), h = image_->height();
    platform::TweenParams p;
    if (xBoundR - xBoundL > w)
        p.x = image_->x() - b.xMin;
    else if (b.xMin > xBoundL)
        p.x = image_->x() - (b.xMin - xBoundL);
    else if (b.xMax < xBoundR)
        p.x = image_->x() + (xBoundR - b.xMax);
    if (yBoundB - yBoundT > h)
        p.y = image_->y() - b.yMin;
    else if (b.yMin > yBoundT)
        p.y = image_->y() - (b.yMin - yBoundT);
    else if (b.yMax < yBoundB)
        p.y = image_->y() + (yBoundB - b.yMax);
    const double scale = image_->xScale();
    if (scale < resetScale) {
        stopOwnAnimations();
        p.x = oX;
        p.y = oY;
        p.xScale = p.yScale = resetScale;
    } else if (scale > kMaxBoundedScale) {
        p.xScale = p.yScale = kMaxBoundedScale;
    }
    // The return to the box's centre line is the last word on each axis.
    if (b.xMax - b.xMin < xBoundR - xBoundL)
        p.x = oX;
    if (b.yMax - b.yMin < yBoundB - yBoundT)
        p.y = oY;
    if (p.x || p.y || p.xScale)
        animate(std::move(p));
}
