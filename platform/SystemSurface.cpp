#include "platform/SystemSurface.h"
#include "platform/Button.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Runtime.h"
#include "platform/Stage.h"
#include "platform/StageView.h"

namespace platform {

namespace surface {

void takeTouches(DisplayObject* obj) {
    obj->setHitTestable(true);
    obj->addTouchListener([](const TouchEvent&) { return true; });
    obj->addTapListener([](const TapEvent&) { return true; });
}

Text* textBlock(Group* parent, const QString& text, const QString& font, double size, double width,
                TextAlign align, const Color& color, double maxHeight) {
    if (text.isEmpty())
        return nullptr;
    auto* t = new Text(parent, text, font, size, width, 0, align);
    if (maxHeight > 0 && t->height() > maxHeight) {
        // Cut at the height the surface has room for.
        t->removeSelf();
        t = new Text(parent, text, font, size, width, maxHeight, align);
    }
    t->setAnchor(0, 0);
    t->setFillColor(color);
    return t;
}

double textWidth(const QString& text, const QString& font, double size) {
    Text probe(nullptr, text, font, size);
    return probe.width();
}

Button* androidTextButton(Group* parent, const QString& label, std::function<void()> onRelease) {
    const double u = SystemSurface::unit();
    ButtonOptions o;
    o.shape = true;
    o.font = "HelveticaNeue-Medium";
    o.fontSize = 14 * u;
    o.width = textWidth(label, o.font, o.fontSize) + 24 * u;
    o.height = 40 * u;
    o.cornerRadius = o.height / 2;
    o.fillDefault = Color::rgb(0, 0, 0, 0);
    o.fillOver = Color::rgb(kAndroidPrimary.r, kAndroidPrimary.g, kAndroidPrimary.b, 0.12);
    o.label = label;
    o.labelDefault = o.labelOver = kAndroidPrimary;
    o.onRelease = [fn = std::move(onRelease)](const ButtonEvent&) { fn(); };
    return new Button(parent, o);
}

Button* iosButton(Group* parent, const QString& label, double width, double height, double fontSize,
                  bool bold, std::function<void()> onRelease) {
    ButtonOptions o;
    o.shape = true;
    o.width = width;
    o.height = height;
    o.fillDefault = Color::rgb(0, 0, 0, 0);
    o.fillOver = Color::rgb(0, 0, 0, 0.08);
    o.label = label;
    o.font = bold ? "HelveticaBold" : "Helvetica";
    o.fontSize = fontSize;
    o.labelDefault = o.labelOver = kIOSBlue;
    o.onRelease = [fn = std::move(onRelease)](const ButtonEvent&) { fn(); };
    return new Button(parent, o);
}

void iosHairline(Group* parent, double x, double y, double length, bool vertical) {
    // A device pixel would vanish in a window smaller than the phone's screen.
    const double thickness = 0.75;
    auto* r = vertical ? new Rect(parent, thickness, length) : new Rect(parent, length, thickness);
    r->setAnchor(0, 0);
    r->setPosition(x, y);
    r->setFillColor(kIOSLine);
}

} // namespace surface

double SystemSurface::unit() {
    // A phone of the profile is 360 (Android) or 375 (iOS) of its own points wide.
    return device().content().width / (device().isIOS() ? 375.0 : 360.0);
}

SystemSurface::SystemSurface(double dim) : Group(nullptr) {
    const auto& c = device().content();
    backdrop_ = new Rect(this, c.width, c.height);
    backdrop_->setAnchor(0, 0);
    backdrop_->setFillColor(Color::rgb(0, 0, 0, dim));
    backdrop_->setHitTestable(true);
    backdrop_->addTouchListener([this](const TouchEvent& e) {
        if (e.phase == TouchEvent::Ended && !closing_)
            backdropTouched();
        return true;
    });
    // Taps are dispatched apart from touches: they must not reach the app either.
    backdrop_->addTapListener([](const TapEvent&) { return true; });
    stage().systemLayer().insert(this);
    keyListener_ = Runtime::addModalKeyListener([this](const KeyEvent& e) {
        if (e.keyName != "back" || !device().isAndroid())
            return false;
        // Only a press that began while this surface was up releases into it.
        if (e.phase == "down")
            backDown_ = true;
        else if (e.phase == "up" && std::exchange(backDown_, false))
            backPressed();
        return true;
    });
    if (StageView* view = Runtime::view())
        view->setFocus();
}

SystemSurface::~SystemSurface() {
    stopListening();
}

void SystemSurface::stopListening() {
    if (keyListener_ && Platform::isInstalled())
        Runtime::removeKeyListener(keyListener_);
    keyListener_ = 0;
}

void SystemSurface::close() {
    if (closing_)
        return;
    closing_ = true;
    stopListening();
    // Still there for the rest of this touch: the tap that follows it must not reach the app.
    QPointer<SystemSurface> self(this);
    clock().after(0, [self] {
        if (self)
            self->removeSelf();
    });
}

} // namespace platform
