#pragma once
// One-call creators: make a display object, set its anchor and position, put it in a group.
#include "platform/controls/Button.h"
#include "platform/display/Display.h"

#include <optional>

namespace DisplayFunctions {

using platform::Color;
using platform::Group;

platform::Image* createDisplayImg(const QString& file, double width, double height, double anchorX,
                                  double anchorY, double x, double y, Group* parent = nullptr);

struct Emboss {
    Color highlight, shadow;
};

// A text in one line. Designated initialisers name each value, in this order:
// createDisplayText({.text = "Notes:", .font = "Helvetica", .size = 10, .x = 10, .y = y, .parent = form}).
struct TextOptions {
    QString text;
    QString font = "Helvetica";
    double size = 14;
    Color fill = Color::black();
    std::optional<Emboss> emboss = std::nullopt;
    // The point of the text (0..1 of its size) that sits at (x, y) in the parent.
    double anchorX = 0, anchorY = 0;
    double x = 0, y = 0;
    Group* parent = nullptr;
};
platform::Text* createDisplayText(const TextOptions& options);
// Replaces the text and keeps the anchor point where it was.
void updateText(platform::Text* text, const QString& newText);

// A filled rectangle, named the same way:
// createRect({.width = W, .height = 1, .fill = grey, .y = y, .parent = form}).
struct RectOptions {
    double width = 0, height = 0;
    Color fill = Color::white();
    // The point of the rectangle (0..1 of its size) that sits at (x, y) in the parent.
    double anchorX = 0, anchorY = 0;
    double x = 0, y = 0;
    Group* parent = nullptr;
};
platform::Rect* createRect(const RectOptions& options);
void setObjPos(platform::DisplayObject* obj, double anchorX, double anchorY, double x, double y);

} // namespace DisplayFunctions

// The edition colours `colorScheme` and `overColorScheme`.
platform::Color editionColor();
platform::Color editionOverColor();
// A filled button in the edition colours with a white label; the caller adds its action.
platform::ButtonOptions editionButtonOptions(const QString& label, double width, double height, const QString& font,
                                             double fontSize);
