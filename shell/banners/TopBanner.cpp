/*
 * Draws a title bar on the overlay layer, with a title, two grey lines and an optional back
 * button, and gives derived banners helpers for their own buttons. Most parts are children of
 * group_ and follow its visibility, but the top line sits directly on the overlay and is handled
 * separately. The back action has two routes: the button calls backAction directly, while show()
 * publishes it under onBackButton.
 */
#include "shell/banners/TopBanner.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/Specs.h"
#include "platform/display/Stage.h"

#include <algorithm>

using platform::Color;

namespace {
const Color kLineGrey = Color::rgb(0.8, 0.8, 0.8);
} // namespace


// Half the width together with the default anchorX of 0.5 centres the text. The screen size and
// edition colour are read at the time of the call.
TitleSpec TitleSpec::common(const QString& text) {
    TitleSpec t;
    t.text = text;
    t.x = S().W * 0.5;
    t.color = editionColor();
    return t;
}

TopBanner::TopBanner(const BannerKey& key, double height, const TitleSpec& title, std::optional<BackSpec> back)
    : key_(key.name), height_(height), titleSpec_(title) {
    auto& overlay = platform::stage().overlay();
    group_ = new platform::Group(&overlay);
    group_->name = key_;
    group_->setPosition(0, S().TOP);
    DisplayFunctions::createRect(
        {.width = S().W, .height = height, .fill = Color::white(), .parent = group_});
    // Parented to the overlay, so its y is a stage position and includes S().TOP; children of
    // group_ count from the banner's own top.
    topLine_ = DisplayFunctions::createRect(
        {.width = S().W, .height = 1, .fill = kLineGrey, .y = S().TOP + 1, .parent = &overlay});
    topLine_->name = key_ + ".topLine";
    // The last row inside the banner: y is 39 for a height of 40.
    DisplayFunctions::createRect(
        {.width = S().W, .height = 1, .fill = kLineGrey, .y = height - 1, .parent = group_});
    titleText_ = DisplayFunctions::createDisplayText({.text = title.text,
                                                      .font = title.font,
                                                      .size = title.size,
                                                      .fill = title.color,
                                                      .anchorX = title.anchorX,
                                                      .anchorY = title.anchorY,
                                                      .x = title.x,
                                                      .y = title.y,
                                                      .parent = group_});
    // Without a back spec, backAction stays empty and backButton_ null, so show() leaves
    // onBackButton alone.
    if (back) {
        backAction = back->action;
        platform::ButtonOptions o;
        o.width = 42;
        o.height = 22;
        o.defaultFile = "essentialImages/backButtonOver.png";
        o.overFile = "essentialImages/backButton.png";
        // Reads the member at press time, so a backAction assigned later works on the button at
        // once. The onBackButton entry is written only by show().
        o.onRelease = [this](const platform::ButtonEvent&) {
            if (backAction)
                backAction();
        };
        backButton_ = new platform::Button(group_, o);
        backButton_->name = key_ + ".back";
        backButton_->setPosition(30, 20);
        backButton_->setAlpha(0.13);
        backButton_->setVisible(back->visible);
    }
}

TopBanner::~TopBanner() {
    // Not a child of group_, so removing the group would leave this line on the stage.
    if (topLine_)
        topLine_->removeSelf();
    if (group_)
        group_->removeSelf();
}

void TopBanner::show() {
    if (!group_)
        return;
    group_->setVisible(true);
    if (backButton_ && backAction)
        platform::vars().set(keys::onBackButton, backAction);
    // Showing the banner turns the line on again, so a caller that wants it hidden must call
    // hideTopLine() after show().
    showTopLine();
}

void TopBanner::hide() {
    if (group_)
        group_->setVisible(false);
    hideTopLine();
}

void TopBanner::toFront() {
    if (group_)
        group_->toFront();
}

bool TopBanner::isShown() const {
    return group_ && group_->isVisible();
}

// Counts UTF-8 bytes, not characters, so an accented letter such as "é" counts as two. With a spec
// size of 16, 20 bytes give 16, 21 give 15, 22 give 14, and 23 or more give 13.
double TopBanner::titleSize(const QString& text, double specSize) {
    const qsizetype bytes = text.toUtf8().size();
    if (bytes <= 20)
        return specSize;
    return std::max(36.0 - double(bytes), 13.0);
}

void TopBanner::setTitle(const QString& title) {
    if (!titleText_)
        return;
    titleText_->setFont(titleSpec_.font, titleSize(title, titleSpec_.size));
    DisplayFunctions::updateText(titleText_, title);
    // Sets the spec's x again after the text update, so the title keeps its place whatever its new
    // length.
    titleText_->setX(titleSpec_.x);
}

QString TopBanner::title() const {
    return titleText_ ? titleText_->text() : QString();
}

void TopBanner::hideBackButton() {
    if (backButton_)
        backButton_->setVisible(false);
}

void TopBanner::showBackButton() {
    if (backButton_)
        backButton_->setVisible(true);
}

bool TopBanner::isBackButtonShown() const {
    return backButton_ && backButton_->isVisible();
}

void TopBanner::showTopLine() {
    if (topLine_)
        topLine_->setVisible(true);
}

void TopBanner::hideTopLine() {
    if (topLine_)
        topLine_->setVisible(false);
}

bool TopBanner::isTopLineShown() const {
    return topLine_ && topLine_->isVisible();
}

// An inserted object takes positions relative to the banner and is shown, hidden and removed with
// it.
void TopBanner::insert(platform::DisplayObject* obj) {
    if (group_)
        group_->insert(obj);
}

platform::Button* TopBanner::makeTextButton(const QString& label, double x, std::function<void()> onRelease) {
    platform::ButtonOptions o;
    o.width = 50;
    o.height = 20;
    o.shape = true;
    o.cornerRadius = 3;
    o.fillDefault = Color::rgb(0.9, 0.9, 0.9);
    o.fillOver = Color::rgb(0.7, 0.7, 0.7);
    o.label = label;
    o.font = "Helvetica";
    o.fontSize = 14;
    o.labelDefault = editionColor();
    o.labelOver = editionOverColor();
    // The button owns the callback through the move; an empty function makes the press do nothing.
    o.onRelease = [fn = std::move(onRelease)](const platform::ButtonEvent&) {
        if (fn)
            fn();
    };
    auto* b = new platform::Button(group_, o);
    b->setPosition(x, 20);
    return b;
}

platform::Button* TopBanner::makeIconButton(const QString& idle, const QString& pressed, double size,
                                            double x, std::function<void()> onRelease) {
    platform::ButtonOptions o;
    o.width = size;
    o.height = size;
    o.defaultFile = idle;
    o.overFile = pressed;
    o.onRelease = [fn = std::move(onRelease)](const platform::ButtonEvent&) {
        if (fn)
            fn();
    };
    auto* b = new platform::Button(group_, o);
    b->setPosition(x, 20);
    // The tint takes the edition colour once, when the button is made.
    b->setImageTint(editionColor());
    return b;
}
