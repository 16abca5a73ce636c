#pragma once
// What the account tabs share for the pages inside the species pager: the look-up of a
// media file (documents before resources) and the classing of a page's drags, so that a
// horizontal drag moves the pager while a vertical one scrolls the page.
#include "platform/display/Display.h"

#include <QString>
#include <functional>

// The documents copy of a media path, else the resource copy; empty when neither exists.
QString findMediaFile(const QString& relative);

class PageDrag {
public:
    // lock(true) when a drag is classed horizontal, lock(false) at its end. passUndecided:
    // moves too small to class the drag still go to the pager.
    explicit PageDrag(bool passUndecided = false) : passUndecided_(passUndecided) {}

    // Whether the event goes on to the pager. The first move of more than 0.5 points in x
    // or y classes the drag (by absolute distances) and is not passed on.
    bool handle(const platform::TouchEvent& e, const std::function<void(bool)>& lock);
    // The x distance plus the y distance of the event from the touch's start.
    double travel(const platform::TouchEvent& e) const;

    static constexpr double kDecideDistance = 0.5;
    static constexpr double kTapDistance = 10;

private:
    bool passUndecided_;
    double xStart_ = 0, yStart_ = 0;
    bool decided_ = false, vertical_ = false;
};
