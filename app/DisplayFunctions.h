#pragma once
// One-call creators: make a display object, set its anchor and position, put it in a group.
#include "platform/Button.h"
#include "platform/Display.h"

namespace DisplayFunctions {

using platform::Color;
using platform::Group;

platform::Image* createDisplayImg(const QString& file, double width, double height, double anchorX,
                                  double anchorY, double x, double y, Group* parent = nullptr);
platform::Text* createDisplayText(const QString& text, const QString& font, double size, double anchorX,
                                  double anchorY, double x, double y, Group* parent = nullptr,
                                  bool embossed = false, const Color& fill = Color::black(),
                                  const Color* highlight = nullptr, const Color* shadow = nullptr);
// Replaces the text and keeps the anchor point where it was.
void updateText(platform::Text* text, const QString& newText);
platform::Rect* createRect(double width, double height, double anchorX, double anchorY, double x, double y,
                           const Color& fill, Group* parent = nullptr);
void setObjPos(platform::DisplayObject* obj, double anchorX, double anchorY, double x, double y);

} // namespace DisplayFunctions

// The edition colours `colorScheme` and `overColorScheme`.
platform::Color editionColor();
platform::Color editionOverColor();
// A filled button in the edition colours with a white label; the caller adds its action.
platform::ButtonOptions editionButtonOptions(const QString& label, double width, double height, const QString& font,
                                             double fontSize);
