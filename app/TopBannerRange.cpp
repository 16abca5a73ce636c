#include "app/TopBannerRange.h"
#include "app/SharedKeys.h"

TopBannerRange::TopBannerRange()
    : TopBanner("topBannerRange", 40, TitleSpec::common("Range"),
                BackSpec{[] {
                             shared::changeBanner("topBannerSpecies");
                             platform::composer().gotoScene("RangeView", platform::SceneEffect::FromLeft,
                                                            300);
                         },
                         true}) {}
