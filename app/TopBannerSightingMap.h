#pragma once
// The location picker's banner: back discards the place, Save keeps it.
#include "app/TopBanner.h"

class TopBannerSightingMap : public TopBanner {
public:
    TopBannerSightingMap();
    platform::Button* saveButton() const { return saveButton_; }

private:
    QPointer<platform::Button> saveButton_;
};
