/*
 * Supplies a fixed title and a back action that opens the settings scene with update set to false,
 * then puts the settings banner in place of this one.
 */
#include "app/TopBannerManageAccount.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"

TopBannerManageAccount::TopBannerManageAccount()
    : TopBanner(keys::topBannerManageAccount, 40, TitleSpec::common("Manage Account"),
                BackSpec{[] {
                             platform::composer().gotoScene(scenes::SettingsView, platform::SceneEffect::FromLeft,
                                                            300, {{"update", false}});
                             shell::changeBanner(keys::topBannerSettings);
                         },
                         true}) {}
