/*
 * Sets up the banner of the smart search entirely through the base constructor, with a translated
 * title and a back action that restores the normal screen.
 */
#include "shell/banners/TopBannerFilter.h"
#include "core/LocalizableStrings.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"

TopBannerFilter::TopBannerFilter()
    : TopBanner(keys::topBannerFilter, 40,
                TitleSpec::common(
                    LocalizableStrings::getTerm("smartSearch", platform::vars().get(keys::curLanguage).left(2))),
                BackSpec{[] {
                             // The search screen's state is undone here in full: bars, banner and
                             // scene all change together, whether the button or onBackButton
                             // triggers it.
                             shell::showTabBars();
                             shell::changeBanner(keys::topBanner);
                             platform::composer().gotoScene(scenes::SpeciesView, platform::SceneEffect::FromLeft,
                                                            300);
                         },
                         true}) {}
