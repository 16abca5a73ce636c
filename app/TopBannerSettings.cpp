/*
 * Sets up a banner titled with the translated term "settings", looked up by the first two letters
 * of curLanguage ("en-US" gives "en"). The lookup happens once, in the constructor, so a later
 * language change needs setTitle.
 */
#include "app/TopBannerSettings.h"
#include "app/LocalizableStrings.h"

TopBannerSettings::TopBannerSettings()
    : TopBanner("topBannerSettings", 40,
                TitleSpec::common(
                    LocalizableStrings::getTerm("settings", platform::vars().text("curLanguage").left(2))),
                BackSpec{[] {
                             platform::composer().gotoScene("SettingsView", platform::SceneEffect::FromLeft,
                                                            300, platform::backParams());
                         },
                         false}) {}
