/*
 * Builds the settings banner with a title looked up once, at construction, by the first two
 * letters of the current language, so a value such as en-US looks up the term under en.
 */
#include "shell/banners/TopBannerSettings.h"
#include "core/LocalizableStrings.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"

TopBannerSettings::TopBannerSettings()
    : TopBanner(keys::topBannerSettings, 40,
                TitleSpec::common(
                    LocalizableStrings::getTerm("settings", platform::vars().get(keys::curLanguage).left(2))),
                BackSpec{[] {
                             platform::composer().gotoScene(scenes::SettingsView, platform::SceneEffect::FromLeft,
                                                            300, platform::backParams());
                         },
                         false}) {}
