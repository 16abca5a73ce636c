#pragma once
// A short message over the app that goes by itself, as an Android toast: a dark rounded
// box near the bottom of the screen. It takes no touches. One shows at a time; a new one
// replaces it.
#include "platform/Display.h"

namespace platform {

class Toast : public Group {
    Q_OBJECT
public:
    static constexpr int kShownMs = 3500;
    static Toast* show(const QString& text);
    // The toast on screen now, if any.
    static Toast* current();
    Text* text() const { return text_; }

private:
    explicit Toast(const QString& text);
    Text* text_ = nullptr;
};

} // namespace platform
