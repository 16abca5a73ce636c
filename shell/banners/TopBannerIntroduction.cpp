/*
 * Builds the Introduction banner, whose back action moves to the settings scene from the left and
 * makes no banner change of its own.
 */
#include "shell/banners/TopBannerIntroduction.h"
#include "core/SceneNames.h"

TopBannerIntroduction::TopBannerIntroduction()
    : TopBanner(keys::topBannerIntroduction, 40, TitleSpec::common("Introduction"),
                BackSpec{[] {
                             platform::composer().gotoScene(scenes::SettingsView, platform::SceneEffect::FromLeft,
                                                            300);
                         },
                         true}) {}
