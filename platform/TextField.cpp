/*
 * Lays a native QLineEdit over the stage view and reports focus, typing and submission to one
 * listener. Changes of rectangle, font size or letterbox end in place(), and changes of alpha or
 * visibility end in applyAlpha(). At most one field is recorded as focused, in a pointer shared by
 * all fields. Calls from code and the widget's own focus events both go through setFocus(), which
 * updates that record before it touches the widget, so one change is not reported twice.
 */
#include "platform/TextField.h"
#include "platform/Clock.h"
#include "platform/Runtime.h"
#include "platform/StageView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <algorithm>

namespace platform {

namespace {

// A weak pointer, so it reads null once the field is destroyed.
QPointer<TextField>& focusedField() {
    static QPointer<TextField> f;
    return f;
}

// Raw pointers: the constructor adds each field and the destructor removes it.
QList<TextField*>& registry() {
    static QList<TextField*> list;
    return list;
}

// Tracks the widget's own focus changes (a click into it, a click on the stage).
class FocusWatcher : public QObject {
public:
    FocusWatcher(QObject* parent, std::function<void(bool)> fn) : QObject(parent), fn_(std::move(fn)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::FocusIn)
            fn_(true);
        else if (e->type() == QEvent::FocusOut)
            fn_(false);
        // False lets the event go on to the line edit, which still needs it for its cursor and
        // selection.
        return false;
    }

private:
    std::function<void(bool)> fn_;
};

} // namespace

TextField::TextField(const QRectF& contentRect) : rect_(contentRect) {
    registry().append(this);
    StageView* view = Runtime::view();
    // The viewport, as parent, may delete the widget before this object goes, so methods test
    // edit_ before using it.
    edit_ = new QLineEdit(view ? view->viewport() : nullptr);
    edit_->setFrame(true);
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // setFocus() has already changed the record when it moves the widget's focus, so the resulting
    // events fail these tests and are dropped.
    edit_->installEventFilter(new FocusWatcher(this, [this](bool in) {
        if (in && focusedField() != this)
            setFocus(true);
        else if (!in && focusedField() == this)
            setFocus(false);
    }));
    // textEdited fires for typing but not for QLineEdit::setText(), so setText() reports no
    // Editing.
    QObject::connect(edit_, &QLineEdit::textEdited, this, [this] {
        if (!hasFocus())
            setFocus(true);
        emitEvent(TextFieldEvent::Editing);
    });
    QObject::connect(edit_, &QLineEdit::returnPressed, this,
                     [this] { emitEvent(TextFieldEvent::Submitted); });
    if (view)
        letterbox_ = QObject::connect(view, &StageView::letterboxChanged, this, [this] { place(); });
    place();
    applyAlpha();
}

TextField::~TextField() {
    registry().removeAll(this);
    if (fadeFrame_)
        clock().removeFrame(fadeFrame_);
    // Cleared before the widget is deleted: a FocusOut during deletion then finds this field
    // unrecorded and emits no Ended from a half-destroyed object.
    if (focusedField() == this)
        focusedField() = nullptr;
    QObject::disconnect(letterbox_);
    delete edit_.data();
}

// Returns a copy of the list, so creating or deleting fields does not disturb a caller's loop,
// though pointers to deleted fields stay in that copy.
QList<TextField*> TextField::all() {
    return registry();
}

void TextField::setRect(const QRectF& contentRect) {
    rect_ = contentRect;
    place();
}

void TextField::place() {
    if (!edit_)
        return;
    StageView* view = Runtime::view();
    double pxPerPoint = 1;
    if (view && edit_->parentWidget()) {
        const QRect r = view->contentToWidget(rect_);
        edit_->setGeometry(r);
        // A field 30 points high mapped to 45 pixels gives 1.5, so a font size of 14 becomes 21
        // pixels. A zero height keeps the scale at 1.
        if (rect_.height() > 0)
            pxPerPoint = r.height() / rect_.height();
    } else {
        edit_->setGeometry(rect_.toRect());
    }
    QFont f(QStringLiteral("Liberation Sans"));
    // Adding 0.5 rounds to the nearest pixel, and the floor of 1 is there because Qt rejects pixel
    // sizes of zero or less.
    f.setPixelSize(std::max(1, int(fontSize_ * pxPerPoint + 0.5)));
    edit_->setFont(f);
}

void TextField::setText(const QString& text) {
    if (edit_)
        edit_->setText(text);
}

QString TextField::text() const {
    return edit_ ? edit_->text() : QString();
}

void TextField::setPlaceholder(const QString& text) {
    if (edit_)
        edit_->setPlaceholderText(text);
}

QString TextField::placeholder() const {
    return edit_ ? edit_->placeholderText() : QString();
}

void TextField::setFontSize(double size) {
    fontSize_ = size;
    place();
}

void TextField::setAutocorrection(bool on) {
    autocorrection_ = on;
    if (edit_)
        edit_->setInputMethodHints(on ? Qt::ImhNone : Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
}

void TextField::setSecure(bool on) {
    secure_ = on;
    if (edit_)
        edit_->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setAlpha(double alpha) {
    alpha_ = std::clamp(alpha, 0.0, 1.0);
    applyAlpha();
}

// Moves alpha in a straight line from its present value, replacing any fade under way. From 1 to 0
// over 300 ms, a frame at 75 ms has t = 0.25 and sets 0.75. A duration of zero or less sets the
// target at once.
void TextField::fadeTo(double alpha, int ms) {
    if (fadeFrame_) {
        clock().removeFrame(fadeFrame_);
        fadeFrame_ = 0;
    }
    if (ms <= 0) {
        setAlpha(alpha);
        return;
    }
    const double from = alpha_;
    const qint64 start = clock().now();
    QPointer<TextField> self(this);
    fadeFrame_ = clock().onFrame([self, from, alpha, start, ms] {
        if (!self)
            return;
        // Capped at 1, so a late frame lands exactly on the target.
        const double t = std::min(1.0, double(clock().now() - start) / ms);
        self->setAlpha(from + (alpha - from) * t);
        if (t >= 1.0) {
            clock().removeFrame(self->fadeFrame_);
            self->fadeFrame_ = 0;
        }
    });
}

void TextField::setVisible(bool visible) {
    visible_ = visible;
    applyAlpha();
}

void TextField::applyAlpha() {
    if (!edit_)
        return;
    if (alpha_ >= 1.0) {
        // Qt deletes the installed effect here, so a later partial alpha has to create a new one.
        edit_->setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(edit_->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(edit_);
            edit_->setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha_);
    }
    // Only a field laid over a window is shown; a headless one keeps its state alone.
    edit_->setVisible(visible_ && edit_->parentWidget() != nullptr);
}

bool TextField::hasFocus() const {
    return focusedField() == this;
}

TextField* TextField::focused() {
    return focusedField();
}

void TextField::setFocus(bool focus) {
    if (focus) {
        if (hasFocus())
            return;
        // The old field sends Ended before this one sends Began.
        if (TextField* old = focusedField())
            old->setFocus(false);
        focusedField() = this;
        // A hidden or headless field takes no keyboard focus but still counts as focused through
        // the record.
        if (edit_ && edit_->isVisible())
            edit_->setFocus(Qt::OtherFocusReason);
        emitEvent(TextFieldEvent::Began);
    } else {
        if (!hasFocus())
            return;
        focusedField() = nullptr;
        if (edit_ && edit_->hasFocus()) {
            // Keyboard focus goes to the stage view.
            if (StageView* view = Runtime::view())
                view->setFocus(Qt::OtherFocusReason);
            else
                edit_->clearFocus();
        }
        emitEvent(TextFieldEvent::Ended);
    }
}

void TextField::clearFocus() {
    if (TextField* f = focusedField())
        f->setFocus(false);
}

// Acts as if the user had typed: setText() on the widget raises no textEdited, so Editing is
// emitted by hand after the new text is in place.
void TextField::userEdit(const QString& text) {
    if (!hasFocus())
        setFocus(true);
    if (edit_)
        edit_->setText(text);
    emitEvent(TextFieldEvent::Editing);
}

void TextField::userSubmit() {
    emitEvent(TextFieldEvent::Submitted);
}

void TextField::emitEvent(TextFieldEvent::Phase phase) {
    if (!listener_)
        return;
    TextFieldEvent e;
    e.phase = phase;
    e.text = text();
    e.target = this;
    // A copy: the listener may remove this field.
    auto fn = listener_;
    Runtime::guarded("textField", [&] { fn(e); });
}

} // namespace platform
