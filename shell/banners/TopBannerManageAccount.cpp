/*
 * Builds the Manage Account banner, whose back action first starts the move to the settings scene
 * with update set to false and then puts the settings banner in place of this one.
 */
#include "shell/banners/TopBannerManageAccount.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"

TopBannerManageAccount::TopBannerManageAccount()
    : TopBanner(keys::topBannerManageAccount, 40, TitleSpec::common("Manage Account"),
                BackSpec{[] {
                             platform::composer().gotoScene(scenes::SettingsView, platform::SceneEffect::FromLeft,
                                                            300, {{"update", false}});
                             shell::changeBanner(keys::topBannerSettings);
                         },
                         true}) {}
