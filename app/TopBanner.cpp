/*
 * Draws a title bar on the overlay layer and keeps its visibility, title and back action. It
 * starts hidden; show() reveals it and publishes the back action in the shared onBackButton
 * variable, so the banner shown last with an action decides what back does.
 */
#include "app/TopBanner.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"
#include "platform/Scene.h"
#include "platform/Stage.h"

TopBanner::TopBanner(const QString& key, const QString& title) : key_(key) {
    group_ = new platform::Group(&platform::Stage::instance().overlay());
    group_->name = key;
    DisplayFunctions::createRect(S().W, 40, 0, 0, S().LEFT, S().TOP, platform::Color::white(), group_);
    // Centred at 20 points, the middle of the 40-point bar.
    titleText_ = DisplayFunctions::createDisplayText(title, "HelveticaBold", 17, 0.5, 0.5, S().CENTERX,
                                                     S().TOP + 20, group_);
    group_->setVisible(false);
}

TopBanner::~TopBanner() {
    if (group_)
        group_->removeSelf();
}

void TopBanner::show() {
    if (!group_)
        return;
    group_->setVisible(true);
    // A banner without an action leaves the previous banner's action stored, and hide() does not
    // clear it either.
    if (backAction)
        platform::vars().set<std::function<void()>>("onBackButton", backAction);
}

void TopBanner::hide() {
    if (group_)
        group_->setVisible(false);
}

void TopBanner::toFront() {
    if (group_)
        group_->toFront();
}

bool TopBanner::isShown() const { return group_ && group_->isVisible(); }

void TopBanner::setTitle(const QString& title) {
    if (titleText_)
        DisplayFunctions::updateText(titleText_, title);
}

QString TopBanner::title() const { return titleText_ ? titleText_->text() : QString(); }
