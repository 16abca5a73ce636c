/*
 * Builds the help page's banner, which adds no button of its own besides back.
 */
#include "app/TopBannerSubmissionsHelp.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"

TopBannerSubmissionsHelp::TopBannerSubmissionsHelp()
    : TopBanner(keys::topBannerSubmissionsHelp, 40, TitleSpec::common("Submissions"),
                BackSpec{[] {
                             platform::composer().gotoScene(scenes::SubmitSightingView,
                                                            platform::SceneEffect::FromLeft, 300,
                                                            platform::backParams());
                             // The scene and the banner are switched by separate calls, so both
                             // are needed to return to the form under topBannerSubmit.
                             shell::changeBanner(keys::topBannerSubmit);
                         },
                         true}) {}
