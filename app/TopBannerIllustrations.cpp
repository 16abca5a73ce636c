#include "app/TopBannerIllustrations.h"
#include "app/SharedKeys.h"

TopBannerIllustrations::TopBannerIllustrations()
    : TopBanner("topBannerIllustrations", 40, TitleSpec::common(QString()),
                BackSpec{[this] {
                             shared::changeBanner("topBannerSpecies");
                             platform::composer().gotoScene(backScene_, platform::SceneEffect::FromLeft, 300);
                         },
                         true}) {}
