#include "browse/LocationPopup.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"
#include "app/LocalizableStrings.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "app/Specs.h"
#include "data/Data.h"
#include "platform/Button.h"
#include "platform/Stage.h"

using platform::Color;
using platform::vars;

LocationPopup::LocationPopup(double x, double y, std::function<void()> onSelect)
    : onSelect_(std::move(onSelect)) {
    build(x, y);
}

LocationPopup::~LocationPopup() {
    if (group_)
        group_->removeSelf();
}

void LocationPopup::build(double x, double y) {
    const QString lang = vars().get(keys::curLanguageDevice).left(2);
    group_ = new platform::Group(&platform::stage().overlay());
    group_->name = "LocationPopup";
    auto* backdrop = DisplayFunctions::createRect(S().W, 1.5 * S().H, 0, 0, 0, 0, Color::black(), group_);
    backdrop->setAlpha(0.6);
    backdrop->addTouchListener([](const platform::TouchEvent&) { return true; });

    const double boxW = 0.9 * S().W, boxH = 0.85 * S().H;
    const double left = x - boxW / 2, top = y - boxH / 2;
    auto* box = new platform::Rect(group_, boxW, boxH, 5);
    box->setPosition(x, y);
    box->setFillColor(Color::white());
    box->addTouchListener([](const platform::TouchEvent&) { return true; });
    auto* title = DisplayFunctions::createDisplayText(LocalizableStrings::getTerm("selectRegion", lang),
                                                      "Helvetica", 15, 0.5, 0.5, S().W / 2, top + 20, group_);

    platform::ButtonOptions o;
    o.label = LocalizableStrings::getTerm("cancel", lang);
    o.fontSize = 13;
    o.labelDefault = editionColor();
    o.labelOver = editionOverColor();
    o.onRelease = [this](const platform::ButtonEvent&) { hide(); };
    auto* cancel = new platform::Button(group_, o);
    cancel->name = "LocationPopup.cancel";
    cancel->setPosition(left + 12 + cancel->labelText()->width() / 2, title->y());

    QList<QPair<QString, QString>> rows = {{"Show all Species", "noloc"},
                                           {LocalizableStrings::getTerm("nearbySpecies", lang), "nearby"}};
    if (auto data = vars().get(keys::data))
        for (const QString& name : data->getLocations())
            rows.append({name, name});
    for (int i = 1; i <= rows.size(); ++i) {
        const double rowY = top + 40 + 40 * i - 20;
        if (rowY + 30 > top + boxH)
            break; // the full chooser scrolls; this first form shows what fits
        const QString location = rows[i - 1].second;
        auto* target =
            DisplayFunctions::createRect(boxW - 30, 40, 0, 0, left + 20, rowY - 10, Color::white(), group_);
        target->setAlpha(0.01);
        target->name = "LocationPopup.row." + location;
        target->addTouchListener([this, location](const platform::TouchEvent& e) {
            if (e.phase == platform::TouchEvent::Ended && e.x < 0.8 * S().W)
                choose(location);
            return true;
        });
        DisplayFunctions::createDisplayImg("essentialImages/globe.png", 20, 20, 0, 0, left + 40, rowY,
                                           group_);
        DisplayFunctions::createDisplayText(rows[i - 1].first, "Helvetica", 14, 0, 0, left + 70, rowY,
                                            group_);
    }
}

void LocationPopup::show() {
    if (!group_)
        return;
    group_->setVisible(true);
    group_->toFront();
}

void LocationPopup::hide() {
    if (group_)
        group_->setVisible(false);
}

bool LocationPopup::isShown() const {
    return group_ && group_->isVisible();
}

void LocationPopup::choose(const QString& location) {
    vars().set(keys::curLocation, location);
    QString title = location;
    if (location == "noloc")
        title = Specs::get().text("title");
    else if (location == "nearby")
        title = LocalizableStrings::getTerm("nearbySpecies", vars().get(keys::curLanguageDevice).left(2));
    if (auto banner = vars().get(keys::topBanner))
        banner->setTitle(title);
    if (auto fn = onSelect_)
        fn();
    hide();
}
