#pragma once
// Control themes: the colours and insets of the list control, the defaults of the button,
// and the scroll bar's image sheet. Two themes ship, drawn by our own generator
// (tools/make_control_themes.py writes resources/Talvane/).
#include "platform/display/Display.h"

#include <QMap>
#include <QString>
#include <memory>

namespace platform {

struct ListThemeEntry {
    Color backgroundColor;
    Color rowColorDefault, rowColorOver;
    Color lineColor;
    Color categoryColorDefault, categoryColorOver;
    double lineInsetLeft = 0, lineInsetRight = 0;
};

struct ButtonThemeEntry {
    QString font;
    double fontSize = 14;
    Color labelDefault, labelOver;
};

struct ScrollBarThemeEntry {
    std::shared_ptr<const ImageSheet> sheet;
    // Frame names of the three roles, turned into 1-based frame numbers by frameIndex.
    QString topFrame, middleFrame, bottomFrame;
    QMap<QString, int> frameIndex;
    double frameHeight = 0;
    int frameNumber(const QString& name) const { return frameIndex.value(name, 1); }
};

struct ControlTheme {
    QString name; // "widget_theme_ios7" or "widget_theme_android_holo_light"
    ListThemeEntry list;
    ButtonThemeEntry button;
    ScrollBarThemeEntry scrollBar;
};

const ControlTheme& ios7Theme();
const ControlTheme& holoLightTheme();

// The theme of the platform's own controls. The tab bars pick the iOS-style one on every
// platform; the scroll bar takes its defaults from here, not from the list's theme.
const ControlTheme& platformTheme();
void setPlatformTheme(const ControlTheme& theme);

} // namespace platform
