/*
 * Supplies a fixed title and a back action that restores the species banner before opening the
 * same scene as the species bar's Range tab.
 */
#include "app/TopBannerRange.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"

TopBannerRange::TopBannerRange()
    : TopBanner(keys::topBannerRange, 40, TitleSpec::common("Range"),
                BackSpec{[] {
                             shell::changeBanner(keys::topBannerSpecies);
                             platform::composer().gotoScene(scenes::RangeView, platform::SceneEffect::FromLeft,
                                                            300);
                         },
                         true}) {}
