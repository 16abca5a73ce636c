/*
 * Shows one timed message on the stage's system layer. show() removes the toast that current()
 * finds, then builds a new one, whose constructor inserts it into the layer. A timer fades it out
 * after kShownMs and then removes it.
 */
#include "platform/Toast.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Stage.h"
#include "platform/SystemSurface.h"
#include "platform/Transition.h"

namespace platform {

Toast* Toast::current() {
    const Group& layer = stage().systemLayer();
    for (int i = layer.numChildren() - 1; i >= 0; --i)
        if (auto* t = qobject_cast<Toast*>(layer.child(i)))
            return t;
    return nullptr;
}

Toast* Toast::show(const QString& text) {
    if (Toast* old = current())
        old->removeSelf();
    auto* toast = new Toast(text);
    // A newer toast may replace this one before the timer or the fade ends; both then find null
    // and do nothing.
    QPointer<Toast> self(toast);
    clock().after(kShownMs, [self] {
        if (!self)
            return;
        TweenParams p;
        p.alpha = 0;
        p.time = 300;
        p.onComplete = [self] {
            if (self)
                self->removeSelf();
        };
        transition::to(self, p);
    });
    return toast;
}

Toast::Toast(const QString& text) : Group(nullptr) {
    name = "toast";
    const double u = SystemSurface::unit();
    const auto& c = device().content();
    text_ = new Text(this, text, "Helvetica", 14 * u, 0);
    const double maxWidth = c.width - 64 * u;
    if (text_->width() > maxWidth) {
        text_->removeSelf();
        // Measured on one line first and rebuilt wrapped only if too wide: with c.width 360 and u
        // = 1 the limit is 296.
        text_ = new Text(this, text, "Helvetica", 14 * u, maxWidth, 0, TextAlign::Center);
    }
    text_->setFillColor(Color::white());
    auto* box =
        new Rect(this, text_->width() + 32 * u, text_->height() + 24 * u, (text_->height() + 24 * u) / 2);
    box->setFillColor(Color::rgb(0.2, 0.2, 0.2, 0.92));
    // Created after the text, the box would otherwise cover it.
    box->toBack();
    const double y = c.safeY + c.safeHeight - 64 * u - box->height() / 2;
    box->setPosition(c.width / 2, y);
    text_->setPosition(c.width / 2, y);
    stage().systemLayer().insert(this);
}

} // namespace platform
