#pragma once
// A text entry of the sighting form: a drawn resting view (a framed text) in the form, and
// the native field or box over the stage only while the user edits, so that overlays drawn
// by the app can cover the form.
#include "platform/runtime/Clock.h"
#include "platform/display/Display.h"
#include "platform/controls/TextField.h"

#include <QPointer>
#include <functional>
#include <memory>

class HideableTextField {
public:
    using Callback = std::function<void(const platform::TextFieldEvent&)>;
    struct Options {
        bool multiline = false;
        double width = 0, height = 0;
        // The point of the frame (0..1 of its size) that sits at (x, y) in the parent.
        double anchorX = 0, anchorY = 0;
        double x = 0, y = 0;
        double fontSize = 10;
        QString prompt;
        Callback onBegan = nullptr, onEditing = nullptr, onEnded = nullptr;
        platform::Group* parent = nullptr;
    };
    explicit HideableTextField(const Options& options);
    ~HideableTextField();
    HideableTextField(const HideableTextField&) = delete;
    HideableTextField& operator=(const HideableTextField&) = delete;

    // Into the drawn text and the native entry; black when not empty, else grey (the drawn
    // text then shows nothing, not the prompt, until the next resting view).
    void updateText(const QString& text);
    QString getText() const;
    // Shows the resting view.
    void onDefocus();
    // Empties the entry, and one frame later shows the resting view with the prompt.
    void reset();
    // Starts editing, as a tap on the frame does.
    void beginEditing();
    // The resting view follows the form; the native entry shows only while editing.
    void setVisible(bool visible);

    platform::Group* group() const { return group_; }
    platform::Rect* frame() const { return frame_; }
    platform::Text* drawnText() const { return text_; }
    platform::TextField* entry() const { return entry_.get(); }
    bool isEditing() const { return editing_; }

private:
    void placeEntry();
    QPointer<platform::Group> group_;
    QPointer<platform::Rect> frame_;
    QPointer<platform::Text> text_;
    std::unique_ptr<platform::TextField> entry_;
    QString prompt_;
    double w_, h_;
    bool multiline_;
    bool editing_ = false;
    bool visible_ = true;
    platform::Clock::Handle resetTimer_ = 0;
    quint64 placeFrame_ = 0;
};
