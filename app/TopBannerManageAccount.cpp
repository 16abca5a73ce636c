#include "app/TopBannerManageAccount.h"
#include "app/SharedKeys.h"

TopBannerManageAccount::TopBannerManageAccount()
    : TopBanner("topBannerManageAccount", 40, TitleSpec::common("Manage Account"),
                BackSpec{[] {
                             platform::composer().gotoScene("SettingsView", platform::SceneEffect::FromLeft,
                                                            300, {{"update", false}});
                             shared::changeBanner("topBannerSettings");
                         },
                         true}) {}
