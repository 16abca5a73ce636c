#pragma once
// What the phone's own surfaces over the app have in common (alerts, sheets, the photo
// library): they lie on the stage's system layer above everything the app draws, dim the
// app behind with a backdrop that takes every touch, and hear the Android back key first
// while they are up. The keyboard focus leaves any text field behind, as a phone's keyboard
// closes under an alert.
#include "platform/Display.h"

#include <functional>

namespace platform {

class Button;

// The looks the phone's surfaces share.
namespace surface {

// Material colours: dialog and sheet surfaces, on-surface, on-surface variant, primary.
inline const Color kAndroidDialog = Color::rgb(0.925, 0.902, 0.941);
inline const Color kAndroidSheet = Color::rgb(0.969, 0.949, 0.980);
inline const Color kAndroidTitle = Color::rgb(0.114, 0.106, 0.125);
inline const Color kAndroidText = Color::rgb(0.286, 0.271, 0.310);
inline const Color kAndroidPrimary = Color::rgb(0.404, 0.314, 0.643);
// iOS: the light material of alerts and sheets, their hairlines, the system blue.
inline const Color kIOSMaterial = Color::rgb(0.96, 0.96, 0.96);
inline const Color kIOSLine = Color::rgb(0.24, 0.24, 0.26, 0.3);
inline const Color kIOSBlue = Color::rgb(0, 0.478, 1);
inline const Color kIOSGrey = Color::rgb(0.45, 0.45, 0.47);

// Makes obj take every touch and tap that reaches it, so none goes to what lies below.
void takeTouches(DisplayObject* obj);
// A text block whose top-left corner is its position; null for an empty text.
Text* textBlock(Group* parent, const QString& text, const QString& font, double size, double width,
                TextAlign align, const Color& color, double maxHeight = 0);
double textWidth(const QString& text, const QString& font, double size);
// A Material text button: the label in the primary colour, a tinted pill while pressed.
Button* androidTextButton(Group* parent, const QString& label, std::function<void()> onRelease);
// A button of an iOS alert or sheet: a blue label on a cell that greys while pressed.
Button* iosButton(Group* parent, const QString& label, double width, double height, double fontSize,
                  bool bold, std::function<void()> onRelease);
// A hairline of an iOS alert or sheet, across or down.
void iosHairline(Group* parent, double x, double y, double length, bool vertical);

} // namespace surface

class SystemSurface : public Group {
    Q_OBJECT
public:
    ~SystemSurface() override;

    // Ends the surface: it takes no more input and goes once the current touch is over (a
    // surface is often closed from one of its own buttons). Nothing is reported.
    void close();
    bool isClosing() const { return closing_; }
    Rect* backdrop() const { return backdrop_; }

    // The scale of the profile's own sizes: its points (Android's density-independent
    // pixels) in content points.
    static double unit();

protected:
    // dim: the backdrop's opacity over the app.
    explicit SystemSurface(double dim);
    // A touch that ended on the backdrop; the backdrop takes every touch either way.
    virtual void backdropTouched() {}
    // The Android back key was pressed and released while this was the newest surface.
    virtual void backPressed() {}

private:
    Rect* backdrop_ = nullptr;
    int keyListener_ = 0;
    bool backDown_ = false;
    bool closing_ = false;
    void stopListening();
};

} // namespace platform
