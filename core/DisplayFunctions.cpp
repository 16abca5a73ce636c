/*
 * Builds images, texts and rectangles in one call each and supplies the edition's colours and
 * button style. The creators construct the object inside its parent group, then place it through
 * setObjPos, so the position refers to the chosen anchor point. The colours are looked up in Specs
 * on each call rather than kept here.
 */
#include "core/DisplayFunctions.h"
#include "core/Specs.h"

namespace DisplayFunctions {

void setObjPos(platform::DisplayObject* obj, double anchorX, double anchorY, double x, double y) {
    obj->setAnchor(anchorX, anchorY);
    obj->setPosition(x, y);
}

platform::Image* createDisplayImg(const QString& file, double width, double height, double anchorX,
                                  double anchorY, double x, double y, Group* parent) {
    auto* img = new platform::Image(parent, file, width, height);
    setObjPos(img, anchorX, anchorY, x, y);
    return img;
}

platform::Text* createDisplayText(const TextOptions& o) {
    auto* t = new platform::Text(o.parent, o.text, o.font, o.size);
    setObjPos(t, o.anchorX, o.anchorY, o.x, o.y);
    t->setFillColor(o.fill);
    if (o.emboss)
        t->setEmbossed(true, o.emboss->highlight, o.emboss->shadow);
    return t;
}

void updateText(platform::Text* text, const QString& newText) {
    // Anchor and position are read before the text changes and applied again after it, so the text
    // grows or shrinks around the same point whatever setText does to them.
    const double ax = text->anchorX(), ay = text->anchorY(), x = text->x(), y = text->y();
    text->setText(newText);
    setObjPos(text, ax, ay, x, y);
}

platform::Rect* createRect(const RectOptions& o) {
    auto* r = new platform::Rect(o.parent, o.width, o.height);
    setObjPos(r, o.anchorX, o.anchorY, o.x, o.y);
    r->setFillColor(o.fill);
    return r;
}

} // namespace DisplayFunctions

platform::Color editionColor() {
    return platform::Color::fromList(Specs::get().list("colorScheme"));
}

platform::Color editionOverColor() {
    return platform::Color::fromList(Specs::get().list("overColorScheme"));
}

platform::ButtonOptions editionButtonOptions(const QString& label, double width, double height, const QString& font,
                                             double fontSize) {
    platform::ButtonOptions o;
    o.width = width;
    o.height = height;
    o.shape = true;
    o.fillDefault = editionColor();
    o.fillOver = editionOverColor();
    o.label = label;
    o.font = font;
    o.fontSize = fontSize;
    // The label stays white while pressed; only the fill changes.
    o.labelDefault = o.labelOver = platform::Color::white();
    return o;
}
