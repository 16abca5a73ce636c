#include "app/TopBannerSightingMap.h"
#include "app/Globals.h"
#include "app/SharedKeys.h"

TopBannerSightingMap::TopBannerSightingMap()
    : TopBanner("topBannerSightingMap", 40, TitleSpec::common("Location"),
                BackSpec{[] {
                             platform::composer().gotoScene("SubmitSightingView",
                                                            platform::SceneEffect::FromLeft, 300,
                                                            {{"update", false}});
                             shared::changeBanner("topBannerSubmit");
                         },
                         true}) {
    saveButton_ = makeTextButton("Save", S().W - 30, [] {
        platform::vars().set<bool>("saveLocDetails", true);
        platform::composer().gotoScene("SubmitSightingView", platform::SceneEffect::FromLeft, 300,
                                       platform::backParams());
        shared::changeBanner("topBannerSubmit");
    });
    saveButton_->name = "topBannerSightingMap.save";
}
