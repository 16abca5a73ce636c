/*
 * Lays a QLineEdit or a QPlainTextEdit over the stage's viewport and turns its signals and focus
 * changes into TextFieldEvents. Which field has the focus is decided by one static pointer shared
 * by the fields, not by Qt: setFocus moves the pointer first and then brings the widget in line,
 * while a FocusWatcher feeds the widget's own focus changes back into setFocus. Geometry and font
 * are applied in place(), opacity and visibility in applyAlpha(), so the setters of those values
 * store them and call one of the two. Without a stage view the widget has no parent and stays
 * hidden, but state and events work the same.
 */
#include "platform/controls/TextField.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Runtime.h"
#include "platform/display/StageView.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>

namespace platform {

namespace {

// A QPointer, so a field that has been destroyed reads as null here.
QPointer<TextField>& focusedField() {
    static QPointer<TextField> f;
    return f;
}

// Raw pointers in construction order; the destructor takes its own entry out, so none outlives its
// field.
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
        // False lets the widget go on to handle the focus event itself.
        return false;
    }

private:
    std::function<void(bool)> fn_;
};

} // namespace

TextField::TextField(const QRectF& contentRect, Kind kind)
    : multiLine_(kind == Kind::MultiLine), rect_(contentRect) {
    registry().append(this);
    StageView* view = Runtime::view();
    QWidget* parent = view ? view->viewport() : nullptr;
    if (kind == Kind::MultiLine) {
        box_ = new QPlainTextEdit(parent);
        widget_ = box_.data();
        // Unlike QLineEdit's textEdited, textChanged also fires for text set from code, which is
        // why setText raises settingText_ around its call.
        QObject::connect(box_, &QPlainTextEdit::textChanged, this, [this] {
            // Text set from code sends nothing, as on a phone.
            if (settingText_)
                return;
            if (!hasFocus())
                setFocus(true);
            emitEvent(TextFieldEvent::Editing);
        });
    } else {
        edit_ = new QLineEdit(parent);
        edit_->setFrame(true);
        widget_ = edit_.data();
        QObject::connect(edit_, &QLineEdit::textEdited, this, [this] {
            if (!hasFocus())
                setFocus(true);
            emitEvent(TextFieldEvent::Editing);
        });
        QObject::connect(edit_, &QLineEdit::returnPressed, this,
                         [this] { emitEvent(TextFieldEvent::Submitted); });
    }
    widget_->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The checks against focusedField() stop an echo: setFocus moves the pointer before it touches
    // the widget, so the focus event this causes finds the pointer already right and does nothing.
    widget_->installEventFilter(new FocusWatcher(this, [this](bool in) {
        if (in && focusedField() != this)
            setFocus(true);
        else if (!in && focusedField() == this)
            setFocus(false);
    }));
    if (view)
        letterbox_ = QObject::connect(view, &StageView::letterboxChanged, this, [this] { place(); });
    place();
    applyAlpha();
}

TextField::~TextField() {
    registry().removeAll(this);
    if (fadeFrame_)
        clock().removeFrame(fadeFrame_);
    // Must come before the widget is deleted: a focus-out during the deletion would otherwise
    // match this field and send Ended from a half-destroyed object.
    if (focusedField() == this)
        focusedField() = nullptr;
    QObject::disconnect(letterbox_);
    // The widget belongs to the viewport, not to this object. If the viewport has gone first, the
    // pointer is null and the delete does nothing.
    delete widget_.data();
}

QList<TextField*> TextField::all() {
    return registry();
}

void TextField::setRect(const QRectF& contentRect) {
    rect_ = contentRect;
    place();
}

void TextField::place() {
    if (!widget_)
        return;
    StageView* view = Runtime::view();
    double pxPerPoint = 1;
    if (view && widget_->parentWidget()) {
        const QRect r = view->contentToWidget(rect_);
        widget_->setGeometry(r);
        // A field 30 points high that covers 60 pixels has a scale of 2, so font size 12 becomes
        // 24 pixels. With no height the scale stays 1.
        if (rect_.height() > 0)
            pxPerPoint = r.height() / rect_.height();
    } else {
        widget_->setGeometry(rect_.toRect());
    }
    QFont f(QStringLiteral("Liberation Sans"));
    // Rounds to the nearest pixel and keeps at least 1, as Qt refuses a pixel size of zero or
    // less.
    f.setPixelSize(std::max(1, int(fontSize_ * pxPerPoint + 0.5)));
    widget_->setFont(f);
}

void TextField::setText(const QString& text) {
    if (edit_)
        edit_->setText(text);
    if (box_) {
        settingText_ = true;
        box_->setPlainText(text);
        settingText_ = false;
    }
}

QString TextField::text() const {
    if (box_)
        return box_->toPlainText();
    return edit_ ? edit_->text() : QString();
}

void TextField::setPlaceholder(const QString& text) {
    if (edit_)
        edit_->setPlaceholderText(text);
    if (box_)
        box_->setPlaceholderText(text);
}

QString TextField::placeholder() const {
    if (box_)
        return box_->placeholderText();
    return edit_ ? edit_->placeholderText() : QString();
}

void TextField::setFontSize(double size) {
    fontSize_ = size;
    // The pixel size depends on the window's scale, so place() works the font out again.
    place();
}

void TextField::setAutocorrection(bool on) {
    autocorrection_ = on;
    if (widget_)
        widget_->setInputMethodHints(on ? Qt::ImhNone : Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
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

void TextField::fadeTo(double alpha, int ms) {
    // A new fade replaces the running one and starts from the opacity reached so far.
    if (fadeFrame_) {
        clock().removeFrame(fadeFrame_);
        fadeFrame_ = 0;
    }
    // Applied at once, which also keeps the division by ms below from meeting zero.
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
        // Fading from 1 to 0 over 200 ms, a frame at 50 ms has t = 0.25 and sets 0.75. The cap
        // makes a late frame land exactly on the target.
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
    if (!widget_)
        return;
    if (alpha_ >= 1.0) {
        // Qt deletes the installed effect here, so an opaque field is drawn directly.
        widget_->setGraphicsEffect(nullptr);
    } else {
        // A fade comes through here on every frame, so an effect already installed is used again.
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget_->graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(widget_);
            widget_->setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha_);
    }
    // Only a field laid over a window is shown; a headless one keeps its state alone.
    widget_->setVisible(visible_ && widget_->parentWidget() != nullptr);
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
        // The old field lets go first, so its Ended arrives before this field's Began.
        if (TextField* old = focusedField())
            old->setFocus(false);
        focusedField() = this;
        if (widget_ && widget_->isVisible())
            widget_->setFocus(Qt::OtherFocusReason);
        emitEvent(TextFieldEvent::Began);
    } else {
        if (!hasFocus())
            return;
        focusedField() = nullptr;
        // If the keyboard focus has already moved to another widget, it is left there.
        if (widget_ && widget_->hasFocus()) {
            if (StageView* view = Runtime::view())
                view->setFocus(Qt::OtherFocusReason);
            else
                widget_->clearFocus();
        }
        emitEvent(TextFieldEvent::Ended);
    }
}

void TextField::clearFocus() {
    if (TextField* f = focusedField())
        f->setFocus(false);
}

void TextField::userEdit(const QString& text) {
    if (!hasFocus())
        setFocus(true);
    // Sends no event for either kind of field, so Editing is sent once, by hand, below.
    setText(text);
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
