/*
 * Supplies a translated title and a back action to TopBanner, which does the rest. The title is
 * looked up once, at construction, from the first two letters of the current language, so a later
 * language change does not retitle the banner.
 */
#include "app/TopBannerFilter.h"
#include "app/LocalizableStrings.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"

TopBannerFilter::TopBannerFilter()
    : TopBanner(keys::topBannerFilter, 40,
                TitleSpec::common(
                    LocalizableStrings::getTerm("smartSearch", platform::vars().get(keys::curLanguage).left(2))),
                BackSpec{[] {
                             shell::showTabBars();
                             shell::changeBanner(keys::topBanner);
                             platform::composer().gotoScene(scenes::SpeciesView, platform::SceneEffect::FromLeft,
                                                            300);
                         },
                         true}) {}
