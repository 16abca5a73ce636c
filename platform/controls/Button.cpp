/*
 * Assembles a button from optional images, a filled shape and a label, and turns raw touches into
 * press and release callbacks. A beginning touch takes the stage focus for its id, moves switch
 * the pressed look as the point enters or leaves the bounds, and the end or cancellation gives the
 * focus back. Callbacks run after the button's own state is updated.
 */
#include "platform/controls/Button.h"
#include "platform/display/Stage.h"

namespace platform {

// The group's origin is the button's centre; every part is centred on it.
Button::Button(Group* parent, ButtonOptions options) : Group(parent), options_(std::move(options)) {
    w_ = options_.width;
    h_ = options_.height;
    if (!options_.defaultFile.isEmpty()) {
        idle_ = new Image(this, options_.defaultFile, w_, h_);
        // If either size is missing, both come from the idle image. This must precede the other
        // parts, which are built with w_ and h_.
        if (w_ <= 0 || h_ <= 0) {
            w_ = idle_->width();
            h_ = idle_->height();
        }
        idle_->setPosition(0, 0);
        over_ =
            new Image(this, options_.overFile.isEmpty() ? options_.defaultFile : options_.overFile, w_, h_);
        over_->setPosition(0, 0);
        over_->setVisible(false);
    }
    if (options_.shape) {
        fill_ = new Rect(this, w_, h_, options_.cornerRadius);
        fill_->setPosition(0, 0);
        fill_->setFillColor(options_.fillDefault);
    }
    // Takes touches over the whole button, also where its art is transparent.
    hit_ = new Rect(this, w_, h_);
    hit_->setPosition(0, 0);
    hit_->setAlpha(0);
    hit_->setHitTestable(true);
    hit_->toBack();
    if (!options_.label.isEmpty()) {
        label_ = new Text(this, options_.label, options_.font, options_.fontSize);
        label_->setPosition(0, 0);
        label_->setFillColor(options_.labelDefault);
    }
    addTouchListener([this](const TouchEvent& e) { return onTouch(e); });
}

Button::~Button() {
    // A button destroyed during a touch gives up the stage focus, but only if it still holds it.
    if (touchId_ >= 0 && stage().focus(touchId_) == this)
        stage().setFocus(nullptr, touchId_);
}

void Button::setLabel(const QString& text) {
    if (!label_) {
        label_ = new Text(this, text, options_.font, options_.fontSize);
        label_->setPosition(0, 0);
        // A label first set during a press takes the pressed colour at once.
        label_->setFillColor(pressed_ ? options_.labelOver : options_.labelDefault);
        return;
    }
    label_->setText(text);
    label_->setPosition(0, 0);
}

QString Button::label() const {
    return label_ ? label_->text() : QString();
}

void Button::setImageTint(const Color& c) {
    if (idle_)
        idle_->setFillColor(c);
    if (over_)
        over_->setFillColor(c);
}

bool Button::isInside(double x, double y) const {
    double lx = 0, ly = 0;
    contentToLocal(x, y, &lx, &ly);
    // Local coordinates start at the centre: a 100 × 40 button accepts x from -50 to 50 and y from
    // -20 to 20, edges included.
    return lx >= -w_ / 2 && lx <= w_ / 2 && ly >= -h_ / 2 && ly <= h_ / 2;
}

void Button::setPressedLook(bool pressed) {
    pressed_ = pressed;
    if (idle_ && over_) {
        idle_->setVisible(!pressed);
        over_->setVisible(pressed);
    }
    if (fill_)
        fill_->setFillColor(pressed ? options_.fillOver : options_.fillDefault);
    if (label_)
        label_->setFillColor(pressed ? options_.labelOver : options_.labelDefault);
}

bool Button::onTouch(const TouchEvent& e) {
    // Disabling refuses new touches only; one already begun runs to its end, so its focus and
    // pressed look are reset.
    if (!enabled_ && e.phase == TouchEvent::Began)
        return false;
    // A callback may destroy the button, so self is tested before options_ is read again.
    QPointer<Button> self(this);
    ButtonEvent be;
    be.x = e.x;
    be.y = e.y;
    be.inside = isInside(e.x, e.y);
    be.target = this;
    switch (e.phase) {
    case TouchEvent::Began:
        touchId_ = e.id;
        stage().setFocus(this, e.id);
        setPressedLook(true);
        be.phase = ButtonEvent::Began;
        if (options_.onEvent)
            options_.onEvent(be);
        if (self && options_.onPress)
            options_.onPress(be);
        return true;
    case TouchEvent::Moved:
        if (e.id != touchId_)
            return true;
        setPressedLook(be.inside);
        be.phase = ButtonEvent::Moved;
        if (options_.onEvent)
            options_.onEvent(be);
        return true;
    case TouchEvent::Ended:
    case TouchEvent::Cancelled: {
        if (e.id != touchId_)
            return true;
        // Reset before the callbacks, so a button destroyed by one has no touch left to release in
        // its destructor.
        touchId_ = -1;
        stage().setFocus(nullptr, e.id);
        setPressedLook(false);
        // Sliding off and lifting, or a cancelled touch, still reaches onEvent but not onRelease.
        const bool released = e.phase == TouchEvent::Ended && be.inside;
        be.phase = e.phase == TouchEvent::Ended ? ButtonEvent::Ended : ButtonEvent::Cancelled;
        if (options_.onEvent)
            options_.onEvent(be);
        if (self && released && options_.onRelease)
            options_.onRelease(be);
        return true;
    }
    }
    return true;
}

} // namespace platform
