#include "controls/Talvane/widgetX.h"
#include "platform/runtime/Device.h"

namespace widgetX {

namespace {
const platform::ControlTheme* chosenTheme = nullptr;
} // namespace

const platform::ControlTheme& themeForPlatform(const QString& platformName) {
    // Case-sensitive on purpose: only the platform's own name picks the Android theme.
    return platformName == QLatin1String("android") ? platform::holoLightTheme() : platform::ios7Theme();
}

const platform::ControlTheme& theme() {
    if (!chosenTheme)
        chosenTheme = &themeForPlatform(platform::device().platformName());
    return *chosenTheme;
}

void resetForTest() {
    chosenTheme = nullptr;
}

// The platform builds every object centre-anchored, which is the anchor the controls get;
// inside them every piece sets its own anchor, so nothing depends on a changed default.
TableView* newTableView(platform::Group* parent, TableViewOptions options) {
    return new TableView(parent, std::move(options), theme().list);
}

platform::ButtonOptions buttonDefaults() {
    platform::ButtonOptions o;
    const platform::ButtonThemeEntry& b = theme().button;
    o.font = b.font;
    o.fontSize = b.fontSize;
    o.labelDefault = b.labelDefault;
    o.labelOver = b.labelOver;
    return o;
}

platform::Button* newButton(platform::Group* parent, platform::ButtonOptions options) {
    auto* button = new platform::Button(parent, std::move(options));
    button->setControl(true);
    button->setAnchor(0.5, 0.5);
    return button;
}

} // namespace widgetX
