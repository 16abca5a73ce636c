#pragma once
// The settings banner: the term settings; its back button, built hidden, returns to the settings list.
#include "shell/banners/TopBanner.h"

class TopBannerSettings : public TopBanner {
public:
    TopBannerSettings();
};
