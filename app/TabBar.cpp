/*
 * Draws a bottom bar on the overlay layer and keeps its visibility and selected tab. The
 * constructor leaves the bar hidden, so show() must follow before it is seen. The methods test
 * group_ first, because the QPointer turns null if the display side destroys the group.
 */
#include "app/TabBar.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"
#include "platform/Stage.h"

TabBar::TabBar(const QString& key, const QStringList& tabs) : key_(key), tabs_(tabs) {
    group_ = new platform::Group(&platform::Stage::instance().overlay());
    group_->name = key;
    // Anchor y is 1 at the bottom edge, so the strip reaches 50 points upwards from there.
    DisplayFunctions::createRect(S().W, 50, 0, 1, S().LEFT, S().BOTTOM, platform::Color::rgb(0.97, 0.97, 0.97),
                                 group_);
    group_->setVisible(false);
}

TabBar::~TabBar() {
    if (group_)
        group_->removeSelf();
}

void TabBar::show() {
    if (group_)
        group_->setVisible(true);
}

void TabBar::hide() {
    if (group_)
        group_->setVisible(false);
}

void TabBar::toFront() {
    if (group_)
        group_->toFront();
}

bool TabBar::isShown() const { return group_ && group_->isVisible(); }

void TabBar::setSelected(const QString& tabId) {
    if (tabs_.contains(tabId))
        selected_ = tabId;
}
