#include "app/TopBannerSelectSpecies.h"
#include "app/Globals.h"
#include "app/SharedKeys.h"

TopBannerSelectSpecies::TopBannerSelectSpecies()
    : TopBanner("topBannerSelectSpecies", 40, TitleSpec::common("Select Species"),
                BackSpec{[] {
                             shared::changeBanner("topBannerSubmit");
                             platform::composer().gotoScene("SubmitSightingView",
                                                            platform::SceneEffect::FromLeft, 300,
                                                            {{"update", false}, {"updateSpecies", false}});
                         },
                         true}) {
    doneButton_ = makeTextButton("Done", S().W - 30, [] {
        shared::changeBanner("topBannerSubmit");
        platform::composer().gotoScene(
            "SubmitSightingView", platform::SceneEffect::None, 0,
            {{"update", false}, {"updateSpecies", true}, {"taxon", platform::vars().text("selectedTaxon")}});
    });
    doneButton_->name = "topBannerSelectSpecies.done";
}
