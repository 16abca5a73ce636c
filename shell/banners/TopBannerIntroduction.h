#pragma once
// The introduction page's banner; back returns to the settings list.
#include "shell/banners/TopBanner.h"

class TopBannerIntroduction : public TopBanner {
public:
    TopBannerIntroduction();
};
