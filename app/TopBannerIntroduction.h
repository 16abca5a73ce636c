#pragma once
// The introduction page's banner; back returns to the settings list.
#include "app/TopBanner.h"

class TopBannerIntroduction : public TopBanner {
public:
    TopBannerIntroduction();
};
