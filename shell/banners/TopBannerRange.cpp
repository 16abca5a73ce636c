/*
 * Builds the Range banner, whose back action first brings the species banner back and then moves
 * to the range scene from the left, so that scene appears under its usual banner.
 */
#include "shell/banners/TopBannerRange.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"

TopBannerRange::TopBannerRange()
    : TopBanner(keys::topBannerRange, 40, TitleSpec::common("Range"),
                BackSpec{[] {
                             shell::changeBanner(keys::topBannerSpecies);
                             platform::composer().gotoScene(scenes::RangeView, platform::SceneEffect::FromLeft,
                                                            300);
                         },
                         true}) {}
