/*
 * Builds the banner of the sighting help page, whose back action returns to the sighting form from
 * the left with the platform's back parameters and then puts the form's banner up again.
 */
#include "shell/banners/TopBannerSubmissionsHelp.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"

TopBannerSubmissionsHelp::TopBannerSubmissionsHelp()
    : TopBanner(keys::topBannerSubmissionsHelp, 40, TitleSpec::common("Submissions"),
                BackSpec{[] {
                             platform::composer().gotoScene(scenes::SubmitSightingView,
                                                            platform::SceneEffect::FromLeft, 300,
                                                            platform::backParams());
                             shell::changeBanner(keys::topBannerSubmit);
                         },
                         true}) {}
