#pragma once
// The platform's ready-made button: an image pair (idle and pressed), a filled rectangle
// or rounded rectangle with a label, or a label alone. A touch that begins on it belongs to
// it until it ends; a release inside its bounds runs onRelease.
#include "platform/display/Display.h"

#include <QPointer>
#include <functional>

namespace platform {

class Button;

struct ButtonEvent {
    enum Phase { Began, Moved, Ended, Cancelled };
    Phase phase = Began;
    double x = 0, y = 0;
    bool inside = true; // the touch point lies on the button
    Button* target = nullptr;
};

struct ButtonOptions {
    double width = 0, height = 0; // 0: the idle image's natural size (image buttons)
    // Image button: both images are drawn at width × height.
    QString defaultFile, overFile;
    // Shape button: a rectangle, rounded when cornerRadius > 0.
    bool shape = false;
    double cornerRadius = 0;
    Color fillDefault = Color::white(), fillOver = Color::rgb(0.8, 0.8, 0.8);
    // Label, centred on the button; empty for none.
    QString label;
    QString font = "native.systemFont";
    double fontSize = 14;
    Color labelDefault = Color::black(), labelOver = Color::rgb(0.5, 0.5, 0.5);
    // Callbacks. The button takes every touch that begins on it.
    std::function<void(const ButtonEvent&)> onPress;
    std::function<void(const ButtonEvent&)> onRelease;
    std::function<void(const ButtonEvent&)> onEvent;
};

class Button : public Group {
    Q_OBJECT
public:
    Button(Group* parent, ButtonOptions options);
    ~Button() override;

    double width() const override { return w_; }
    double height() const override { return h_; }

    void setLabel(const QString& text);
    QString label() const;
    Text* labelText() const { return label_; }
    // A disabled button ignores touches (they pass to what lies below).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isPressed() const { return pressed_; }
    void setOnRelease(std::function<void(const ButtonEvent&)> fn) { options_.onRelease = std::move(fn); }

    // Images tinted by the colour (multiplied), as the icon buttons of the screens are.
    void setImageTint(const Color& c);

private:
    bool onTouch(const TouchEvent& e);
    void setPressedLook(bool pressed);
    bool isInside(double x, double y) const;

    ButtonOptions options_;
    double w_ = 0, h_ = 0;
    QPointer<Rect> hit_;
    QPointer<Rect> fill_;
    QPointer<Image> idle_, over_;
    QPointer<Text> label_;
    bool enabled_ = true;
    bool pressed_ = false;
    int touchId_ = -1;
};

} // namespace platform
