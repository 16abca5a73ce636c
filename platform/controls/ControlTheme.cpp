/*
 * Builds the two control themes, each once on first use, and keeps a pointer to the one the
 * platform's own controls read. That pointer starts at the iOS 7 theme and can be switched at run
 * time.
 */
#include "platform/controls/ControlTheme.h"

namespace platform {

namespace {

// Three 20 × 12 pixel frames side by side (tools/make_control_themes.py), shown at 10 × 6.
std::shared_ptr<const ImageSheet> scrollBarSheet(const QString& file) {
    auto s = std::make_shared<ImageSheet>();
    s->path = "Talvane/" + file;
    s->frames = {{0, 0, 20, 12}, {20, 0, 20, 12}, {40, 0, 20, 12}};
    return s;
}

ScrollBarThemeEntry scrollBarEntry(const QString& file) {
    ScrollBarThemeEntry e;
    e.sheet = scrollBarSheet(file);
    e.topFrame = "scrollBarTop";
    e.middleFrame = "scrollBarMiddle";
    e.bottomFrame = "scrollBarBottom";
    // Numbers count from 1 in the order of the sheet's rectangles: scrollBarMiddle is 2, the frame
    // starting at x = 20.
    e.frameIndex = {{"scrollBarTop", 1}, {"scrollBarMiddle", 2}, {"scrollBarBottom", 3}};
    e.frameHeight = 6;
    return e;
}

ControlTheme makeIos7() {
    ControlTheme t;
    t.name = "widget_theme_ios7";
    t.list.backgroundColor = Color::white();
    t.list.rowColorDefault = Color::white();
    t.list.rowColorOver = Color::rgb(0.85, 0.85, 0.85);
    t.list.lineColor = Color::rgb(0.78, 0.78, 0.8);
    t.list.categoryColorDefault = Color::rgb(0.97, 0.97, 0.97);
    t.list.categoryColorOver = Color::rgb(0.97, 0.97, 0.97);
    t.list.lineInsetLeft = 15;
    t.list.lineInsetRight = 0;
    t.button.font = "HelveticaNeue";
    t.button.fontSize = 17;
    t.button.labelDefault = Color::rgb(0, 0.48, 1);
    t.button.labelOver = Color::rgb(0, 0.48, 1, 0.4);
    t.scrollBar = scrollBarEntry("scrollBar_ios7.png");
    return t;
}

ControlTheme makeHoloLight() {
    ControlTheme t;
    t.name = "widget_theme_android_holo_light";
    t.list.backgroundColor = Color::rgb(0.95, 0.95, 0.95);
    t.list.rowColorDefault = Color::rgb(0.95, 0.95, 0.95);
    t.list.rowColorOver = Color::rgb(0.2, 0.71, 0.9, 0.4);
    t.list.lineColor = Color::rgb(0.87, 0.87, 0.87);
    t.list.categoryColorDefault = Color::rgb(0.9, 0.9, 0.9);
    t.list.categoryColorOver = Color::rgb(0.9, 0.9, 0.9);
    t.list.lineInsetLeft = 8;
    t.list.lineInsetRight = 8;
    t.button.font = "native.systemFont";
    t.button.fontSize = 14;
    t.button.labelDefault = Color::black();
    t.button.labelOver = Color::rgb(0.2, 0.71, 0.9);
    t.scrollBar = scrollBarEntry("scrollBar_holoLight.png");
    return t;
}

// Returns the pointer itself by reference, so setPlatformTheme() can assign through it. It is set
// to the iOS 7 theme on the first call.
const ControlTheme*& platformThemeSlot() {
    static const ControlTheme* slot = &ios7Theme();
    return slot;
}

} // namespace

// The static object keeps one address for the rest of the run, which the theme slot relies on.
const ControlTheme& ios7Theme() {
    static const ControlTheme t = makeIos7();
    return t;
}

const ControlTheme& holoLightTheme() {
    static const ControlTheme t = makeHoloLight();
    return t;
}

const ControlTheme& platformTheme() {
    return *platformThemeSlot();
}

// Stores the address, not a copy: the theme must outlive its use here, so a temporary must not be
// passed. Nothing is notified, so values already read from the former theme stay as they are.
void setPlatformTheme(const ControlTheme& theme) {
    platformThemeSlot() = &theme;
}

} // namespace platform
