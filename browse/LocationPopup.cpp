/*
 * Builds the region chooser once in the stage's overlay and then shows or hides it, with a
 * scrolling list and a map taking turns in the same box. A tap on a list row goes through tapRow,
 * a tap on the map through the callback passed to MapView, and both end in choose, which stores
 * the region before it tells the owner. rows_ keeps the display objects of each list row so that
 * opening a description can move the rows below it, and closing can move them back by the same
 * shift_. The map is made anew each time it is opened, while the list is kept and hidden.
 */
#include "browse/LocationPopup.h"
#include "browse/MapView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/LocalizableStrings.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "data/Data.h"
#include "platform/controls/Button.h"
#include "platform/controls/ScrollView.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Clock.h"

#include <algorithm>

using platform::Color;
using platform::vars;

namespace {

platform::Button* textButton(platform::Group* parent, const QString& label, double height,
                             std::function<void()> onRelease) {
    platform::ButtonOptions o;
    o.label = label;
    o.fontSize = 13;
    o.labelDefault = editionColor();
    o.labelOver = editionOverColor();
    // The wrapper drops the event, so callers can pass a plain function without arguments.
    o.onRelease = [fn = std::move(onRelease)](const platform::ButtonEvent&) { fn(); };
    // At least 30 wide, and as wide as its label so that all of it takes the touch.
    auto* measure = new platform::Text(nullptr, label, o.font, o.fontSize);
    o.width = std::max(30.0, measure->width());
    measure->removeSelf();
    o.height = height;
    return new platform::Button(parent, o);
}

} // namespace

LocationPopup::LocationPopup(double x, double y, std::function<void()> onSelect)
    : onSelect_(std::move(onSelect)) {
    build(x, y);
}

LocationPopup::~LocationPopup() {
    // The map was built inside group_, so it goes before its parent. group_ is a QPointer and
    // reads null if the group has already been deleted elsewhere.
    map_.reset();
    if (group_)
        group_->removeSelf();
}

void LocationPopup::build(double x, double y) {
    language_ = vars().get(keys::curLanguageDevice).left(2);
    group_ = new platform::Group(&platform::stage().overlay());
    group_->name = "LocationPopup";
    auto* backdrop = DisplayFunctions::createRect(
        {.width = S().W, .height = 1.5 * S().H, .fill = Color::black(), .parent = group_});
    backdrop->setAlpha(0.6);
    // Returning true marks the touch or tap as handled, so that it does not pass through the
    // backdrop to the scene below.
    backdrop->addTouchListener([](const platform::TouchEvent&) { return true; });
    backdrop->addTapListener([](const platform::TapEvent&) { return true; });

    boxWidth_ = 0.9 * S().W;
    boxHeight_ = 0.85 * S().H;
    centerX_ = x;
    centerY_ = y;
    boxLeft_ = x - boxWidth_ / 2;
    boxTop_ = y - boxHeight_ / 2;
    auto* box = new platform::Rect(group_, boxWidth_, boxHeight_, 5);
    box->setPosition(x, y);
    box->setFillColor(Color::white());
    auto* title =
        DisplayFunctions::createDisplayText({.text = LocalizableStrings::getTerm("selectRegion", language_),
                                             .size = 15,
                                             .anchorX = 0.5,
                                             .anchorY = 0.5,
                                             .x = S().W / 2,
                                             .y = boxTop_ + 20,
                                             .parent = group_});

    // Cancel leaves curLocation alone and does not run onSelect_. It also leaves mapMode_ as it
    // was; show puts the popup back on the list next time.
    cancel_ = textButton(group_, LocalizableStrings::getTerm("cancel", language_), title->height(), [this] {
        removeMap();
        hide();
    });
    cancel_->name = "LocationPopup.cancel";
    // A button sits on its centre.
    auto halfWidth = [](platform::Button* b) { return b->width() / 2; };
    cancel_->setPosition(boxLeft_ + 12 + halfWidth(cancel_), title->y());
    toggle_ = textButton(group_, LocalizableStrings::getTerm("map", language_), title->height(),
                         [this] { toggleMode(); });
    toggle_->name = "LocationPopup.toggle";
    toggle_->setPosition(boxLeft_ + boxWidth_ - 12 - halfWidth(toggle_), title->y());

    platform::ScrollViewOptions so;
    so.left = boxLeft_;
    so.top = boxTop_ + 40;
    so.width = boxWidth_;
    // The list starts 40 below the top of the box and ends 10 above its bottom: a box from 100 to
    // 700 holds a list from 140 to 690.
    so.height = boxHeight_ - 50;
    so.backgroundColor = Color::white();
    list_ = new platform::ScrollView(group_, so);
    list_->name = "LocationPopup.list";

    // The two fixed choices come first and are not regions, so they get no arrow and no
    // description. labels must grow in step with rows_, because the loop below pairs them by
    // position.
    rows_ = {{"noloc", {}, false, {}, {}}, {"nearby", {}, false, {}, {}}};
    QStringList labels = {"Show all Species", LocalizableStrings::getTerm("nearbySpecies", language_)};
    if (auto data = vars().get(keys::data)) {
        const QList<LocationRecord>& records = data->getLocationsData();
        for (const QString& name : data->getLocations()) {
            Row r{name, {}, true, {}, {}};
            for (const LocationRecord& rec : records)
                if (rec.name == name) {
                    r.description = rec.description;
                    break;
                }
            rows_ << r;
            labels << name;
        }
    }
    for (int i = 1; i <= rows_.size(); ++i) {
        Row& row = rows_[i - 1];
        // Rows are 40 apart: row 1 is at 20, row 2 at 60, row 3 at 100. openDescriptionOf repeats
        // this formula to place the text.
        const double rowY = 40 * i - 20;
        auto* target = DisplayFunctions::createRect(
            {.width = list_->viewWidth() - 30, .height = 40, .x = 20, .y = rowY - 10});
        // Almost transparent, as the rectangle is there to take the taps for the whole row and not
        // to be seen.
        target->setAlpha(0.01);
        target->name = "LocationPopup.row." + row.location;
        // The listener keeps the row number, not a reference to the Row, and tapRow checks that
        // number against rows_ again.
        target->addTapListener([this, i](const platform::TapEvent& e) {
            tapRow(i, e.x);
            return true;
        });
        list_->insert(target);
        auto* globe = DisplayFunctions::createDisplayImg("essentialImages/globe.png", 20, 20, 0, 0, 40, rowY);
        globe->setFillColor(editionColor()); // the artwork is a white glyph, as on the main banner
        list_->insert(globe);
        auto* label = DisplayFunctions::createDisplayText({.text = labels[i - 1], .x = 70, .y = rowY});
        list_->insert(label);
        // The target must stay first, since rowTarget returns the first item. Whatever belongs to
        // the row has to be in this list, or it would stay behind when the row is shifted.
        row.items = {target, globe, label};
        if (row.isRegion) {
            // The vertical anchor of 0.5 lets the arrow flip about its own middle, so
            // setYScale(-1) turns it over in place.
            row.arrow = DisplayFunctions::createDisplayImg("essentialImages/arrowDown.png", 15, 10, 0, 0.5,
                                                           boxWidth_ - 50, rowY + 10);
            row.arrow->setFillColor(Color::black());
            row.arrow->setAlpha(row.description.isEmpty() ? 0 : 1);
            list_->insert(row.arrow);
            row.items << QPointer<platform::DisplayObject>(row.arrow.data());
        }
    }
}

platform::DisplayObject* LocationPopup::rowTarget(int row) const {
    if (row < 1 || row > rows_.size() || rows_[row - 1].items.isEmpty())
        return nullptr;
    return rows_[row - 1].items.first();
}

// The screen splits at 0.8 of its width: at a width of 400, a tap at 319 chooses the row and one
// at 320 works the description. On the two fixed rows the right part does nothing.
void LocationPopup::tapRow(int row, double x) {
    if (row < 1 || row > rows_.size())
        return;
    if (x < 0.8 * S().W) {
        choose(rows_[row - 1].location);
        return;
    }
    if (!rows_[row - 1].isRegion)
        return;
    if (openRow_ == row) {
        closeDescription();
        return;
    }
    // The old description has to close first: there is one shift_ for the whole list, and the new
    // text is placed from the unshifted position of its row.
    closeDescription();
    openDescriptionOf(row);
}

void LocationPopup::openDescriptionOf(int row) {
    Row& r = rows_[row - 1];
    const double rowY = 40 * row - 20;
    if (r.arrow)
        r.arrow->setYScale(-1);
    description_ = new platform::Text(list_->content(), r.description, platform::Text::systemFont(), 12, 200);
    DisplayFunctions::setObjPos(description_, 0, 0, 70, rowY + 30);
    description_->name = "LocationPopup.description";
    const double h = description_->height();
    // For a text 60 high the scroll height grows by 110 and the rows below move down by 70.
    // closeDescription takes off shift_ + 40, the same 110, so the two sums must be changed
    // together.
    list_->setScrollHeight(list_->scrollHeight() + h + 50);
    shift_ = h + 10;
    for (int i = row + 1; i <= rows_.size(); ++i)
        for (const auto& item : rows_[i - 1].items)
            if (item)
                item->setY(item->y() + shift_);
    openRow_ = row;
}

// Does nothing when no description is open, so hide can call it freely. openRow_ and shift_ are
// cleared last because the steps before still need them.
void LocationPopup::closeDescription() {
    if (!openRow_)
        return;
    Row& r = rows_[openRow_ - 1];
    if (r.arrow)
        r.arrow->setYScale(1);
    for (int i = openRow_ + 1; i <= rows_.size(); ++i)
        for (const auto& item : rows_[i - 1].items)
            if (item)
                item->setY(item->y() - shift_);
    list_->setScrollHeight(list_->scrollHeight() - (shift_ + 40));
    if (description_)
        description_->removeSelf();
    openRow_ = 0;
    shift_ = 0;
}

void LocationPopup::toggleMode() {
    if (mapMode_) {
        removeMap();
        showList();
        return;
    }
    const DataPtr data = vars().get(keys::data);
    // Moved down by 20 and 50 shorter than the box, which leaves the title and buttons uncovered.
    // Without data the map gets an empty list of regions.
    map_ = std::make_unique<MapView>(group_, centerX_, centerY_ + 20, boxWidth_, boxHeight_ - 50,
                                     data ? data->getMapData() : QList<LocationRecord>(),
                                     [this](const QString& name) { choose(name); });
    if (list_)
        list_->setVisible(false);
    if (toggle_)
        toggle_->setLabel(LocalizableStrings::getTerm("list", language_));
    mapMode_ = true;
}

// Leaves mapMode_ and the hidden list untouched; a caller that keeps the popup open has to call
// showList as well.
void LocationPopup::removeMap() {
    if (!map_)
        return;
    // A marker tap removes the map from inside the map's own callback: hide it now and
    // let it go on the next turn of the clock.
    std::shared_ptr<MapView> dying(map_.release());
    if (dying->object())
        dying->object()->setVisible(false);
    // The empty lambda holds the last reference, so the map is destroyed along with it. map_ is
    // already null by now, and a second removeMap returns at once.
    platform::clock().after(0, [dying] {});
}

void LocationPopup::showList() {
    if (list_)
        list_->setVisible(true);
    if (toggle_)
        toggle_->setLabel(LocalizableStrings::getTerm("map", language_));
    mapMode_ = false;
}

void LocationPopup::show() {
    if (!group_)
        return;
    // mapMode_ can still be true with the map already gone, after a cancel in map mode; removeMap
    // then does nothing and showList restores the list and the button label.
    if (mapMode_) {
        removeMap();
        showList();
    }
    group_->setVisible(true);
    group_->toFront();
}

void LocationPopup::hide() {
    // Closing first puts the rows back in place, so the list has no open description when it is
    // shown again.
    closeDescription();
    if (group_)
        group_->setVisible(false);
}

bool LocationPopup::isShown() const {
    return group_ && group_->isVisible();
}

void LocationPopup::choose(const QString& location) {
    // Stored before the callback runs, so that a refresh which queries by region, as ContentsView
    // does, reads the new choice.
    vars().set(keys::curLocation, location);
    // A region's title is its own name; the two fixed choices are codes and need a readable text
    // instead.
    QString title = location;
    if (location == "noloc")
        title = Specs::get().text("title");
    else if (location == "nearby")
        title = LocalizableStrings::getTerm("nearbySpecies", language_);
    if (auto banner = vars().get(keys::topBanner))
        banner->setTitle(title);
    removeMap();
    if (mapMode_)
        showList();
    // The callback may replace itself; keep this one alive while it runs.
    if (auto fn = onSelect_)
        fn();
    // Runs on this object after the callback has returned, so the callback must not destroy the
    // popup.
    hide();
}
