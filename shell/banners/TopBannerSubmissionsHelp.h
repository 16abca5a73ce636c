#pragma once
// The sighting help page's banner; back returns to the sighting form.
#include "shell/banners/TopBanner.h"

class TopBannerSubmissionsHelp : public TopBanner {
public:
    TopBannerSubmissionsHelp();
};
