/*
 * Finds media files on the device and sorts a touch into a horizontal or vertical drag. PageDrag
 * keeps the state of one touch from Began to its end, so its events must arrive in order.
 */
#include "species/PageTouch.h"
#include "platform/runtime/Device.h"

#include <QFileInfo>
#include <cmath>

using platform::TouchEvent;

QString findMediaFile(const QString& relative) {
    if (relative.isEmpty())
        return {};
    const auto& dev = platform::device();
    const QString documents = dev.documentsDir() + "/" + relative;
    if (QFileInfo::exists(documents))
        return documents;
    const QString resource = dev.resourceDir() + "/" + relative;
    return QFileInfo::exists(resource) ? resource : QString();
}

bool PageDrag::handle(const TouchEvent& e, const std::function<void(bool)>& lock) {
    switch (e.phase) {
    case TouchEvent::Began:
        xStart_ = e.x;
        yStart_ = e.y;
        decided_ = vertical_ = false;
        return true;
    case TouchEvent::Moved: {
        const double dx = std::abs(e.x - xStart_), dy = std::abs(e.y - yStart_);
        // A move of 3 across and 1 down is horizontal and locks the page; equal distances count as
        // horizontal too.
        if (!decided_ && (dx > kDecideDistance || dy > kDecideDistance)) {
            decided_ = true;
            vertical_ = dx < dy;
            if (!vertical_ && lock)
                lock(true);
            return false;
        }
        return decided_ ? !vertical_ : passUndecided_;
    }
    case TouchEvent::Ended:
    case TouchEvent::Cancelled:
        // The start point is kept, so travel() still works after the end has been handled. The end
        // is passed on even after a vertical drag.
        decided_ = vertical_ = false;
        if (lock)
            lock(false);
        return true;
    }
    return false;
}

double PageDrag::travel(const TouchEvent& e) const {
    return std::abs(e.x - xStart_) + std::abs(e.y - yStart_);
}
