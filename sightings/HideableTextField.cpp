/*
 * Swaps between a drawn frame with text, used at rest, and a native text entry, used while
 * editing. A tap calls beginEditing, which hides the drawn pair and puts the entry over the frame;
 * the Ended event calls onDefocus, which copies the entry's text back and reverses the swap. The
 * entry holds the real text, and the drawn text is a copy refreshed by updateText and onDefocus.
 */
#include "sightings/HideableTextField.h"
#include "platform/runtime/Clock.h"

using platform::Color;

namespace {
const Color kPromptGrey = Color::rgb(0.75, 0.75, 0.75);
}

HideableTextField::HideableTextField(const Options& o)
    : prompt_(o.prompt), w_(o.width), h_(o.height), multiline_(o.multiline) {
    group_ = new platform::Group(o.parent);
    // Turns the anchor point into the top left corner: x 160 with width 200 and anchorX 0.5 puts
    // the group at 60.
    group_->setPosition(o.x - o.anchorX * o.width, o.y - o.anchorY * o.height);
    frame_ = new platform::Rect(group_, o.width, o.height);
    frame_->setAnchor(0, 0);
    frame_->setFillColor(Color::white());
    frame_->setStroke(Color::rgb(0.8, 0.8, 0.8), 1);
    frame_->addTapListener([this](const platform::TapEvent&) {
        beginEditing();
        return true;
    });
    frame_->addTouchListener([](const platform::TouchEvent&) { return true; });
    if (o.multiline) {
        text_ = new platform::Text(group_, o.prompt, "Helvetica", o.fontSize, o.width - 10, o.height);
        text_->setAnchor(0, 0);
        text_->setPosition(5, 5);
    } else {
        text_ = new platform::Text(group_, o.prompt, "Helvetica", o.fontSize);
        text_->setAnchor(0, 0.5);
        text_->setPosition(5, o.height / 2);
    }
    text_->setFillColor(kPromptGrey);
    entry_ = std::make_unique<platform::TextField>(
        QRectF(0, 0, o.multiline ? o.width : o.width - 4, o.height),
        o.multiline ? platform::TextField::Kind::MultiLine : platform::TextField::Kind::SingleLine);
    entry_->setFontSize(o.fontSize);
    entry_->setPlaceholder(o.prompt);
    entry_->setVisible(false);
    entry_->setListener([this, onBegan = o.onBegan, onEditing = o.onEditing,
                         onEnded = o.onEnded](const platform::TextFieldEvent& e) {
        switch (e.phase) {
        case platform::TextFieldEvent::Began:
            if (onBegan)
                onBegan(e);
            break;
        case platform::TextFieldEvent::Editing:
            if (onEditing)
                onEditing(e);
            break;
        case platform::TextFieldEvent::Ended:
            if (onEnded)
                onEnded(e);
            // Runs after the caller's onEnded, so text that the callback sets through updateText
            // is what the resting view shows.
            onDefocus();
            break;
        case platform::TextFieldEvent::Submitted:
            break;
        }
    });
    // The native entry follows the form's scrolling while it is up.
    placeFrame_ = platform::clock().onFrame([this] {
        if (editing_)
            placeEntry();
    });
}

HideableTextField::~HideableTextField() {
    // The frame callback and the reset timer both capture this, so they are cancelled before the
    // members go.
    platform::clock().removeFrame(placeFrame_);
    if (resetTimer_)
        platform::clock().cancel(resetTimer_);
    entry_.reset();
    if (group_)
        group_->removeSelf();
}

void HideableTextField::placeEntry() {
    // The frame is held by a QPointer and turns null if its parent group is destroyed first.
    if (!frame_)
        return;
    const platform::Bounds b = frame_->contentBounds();
    entry_->setRect(QRectF(b.xMin, b.yMin, multiline_ ? w_ : w_ - 4, h_));
}

void HideableTextField::beginEditing() {
    if (!visible_)
        return;
    editing_ = true;
    frame_->setVisible(false);
    text_->setVisible(false);
    // Placed before it is shown, so the entry does not appear at its earlier position when the
    // form has scrolled.
    placeEntry();
    entry_->setVisible(true);
    entry_->setFocus(true);
}

void HideableTextField::updateText(const QString& text) {
    entry_->setText(text);
    text_->setText(text);
    text_->setFillColor(text.isEmpty() ? kPromptGrey : Color::black());
}

QString HideableTextField::getText() const {
    return entry_->text();
}

void HideableTextField::onDefocus() {
    editing_ = false;
    entry_->setVisible(false);
    // onDefocus also runs from setVisible and reset, when the entry may still hold the focus.
    if (entry_->hasFocus())
        entry_->setFocus(false);
    frame_->setVisible(true);
    text_->setVisible(true);
    const QString t = entry_->text();
    text_->setText(t.isEmpty() ? prompt_ : t);
    text_->setFillColor(t.isEmpty() ? kPromptGrey : Color::black());
}

void HideableTextField::reset() {
    updateText({});
    // A second reset before the timer fires replaces the first, so one return to the resting view
    // is pending at most.
    if (resetTimer_)
        platform::clock().cancel(resetTimer_);
    resetTimer_ = platform::clock().after(1, [this] {
        // Cleared first, so neither a later reset nor the destructor cancels a timer that has
        // already fired.
        resetTimer_ = 0;
        onDefocus();
    });
}

void HideableTextField::setVisible(bool visible) {
    visible_ = visible;
    // The entry is not a child of group_, so hiding the group would leave it on the stage; ending
    // the edit hides it.
    if (!visible && editing_)
        onDefocus();
    group_->setVisible(visible);
}
