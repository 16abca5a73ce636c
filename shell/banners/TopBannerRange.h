#pragma once
// The full-screen range map's banner; back returns to the range tab under the species banner.
#include "shell/banners/TopBanner.h"

class TopBannerRange : public TopBanner {
public:
    TopBannerRange();
};
