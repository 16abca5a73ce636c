#pragma once
// The smart search's banner; back returns to the species list with the main banner and tab bars.
#include "shell/banners/TopBanner.h"

class TopBannerFilter : public TopBanner {
public:
    TopBannerFilter();
};
