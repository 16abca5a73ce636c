#pragma once
// The account screen's banner; back returns to the settings list.
#include "shell/banners/TopBanner.h"

class TopBannerManageAccount : public TopBanner {
public:
    TopBannerManageAccount();
};
