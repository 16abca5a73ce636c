/*
 * Sets up a banner with the fixed title "Introduction" whose back action slides to SettingsView
 * from the left, passing no scene parameters.
 */
#include "app/TopBannerIntroduction.h"

TopBannerIntroduction::TopBannerIntroduction()
    : TopBanner("topBannerIntroduction", 40, TitleSpec::common("Introduction"),
                BackSpec{[] {
                             platform::composer().gotoScene("SettingsView", platform::SceneEffect::FromLeft,
                                                            300);
                         },
                         true}) {}
