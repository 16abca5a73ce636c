#include "app/TopBannerSubmissionsHelp.h"
#include "app/SharedKeys.h"

TopBannerSubmissionsHelp::TopBannerSubmissionsHelp()
    : TopBanner("topBannerSubmissionsHelp", 40, TitleSpec::common("Submissions"),
                BackSpec{[] {
                             platform::composer().gotoScene("SubmitSightingView",
                                                            platform::SceneEffect::FromLeft, 300,
                                                            platform::backParams());
                             shared::changeBanner("topBannerSubmit");
                         },
                         true}) {}
