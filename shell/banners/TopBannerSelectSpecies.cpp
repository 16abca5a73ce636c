/*
 * Builds the banner for choosing a species, with two ways back to the sighting form. Both switch
 * to the form's banner first and pass update as false; updateSpecies tells the form whether to
 * take a new species.
 */
#include "shell/banners/TopBannerSelectSpecies.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"

TopBannerSelectSpecies::TopBannerSelectSpecies()
    : TopBanner(keys::topBannerSelectSpecies, 40, TitleSpec::common("Select Species"),
                BackSpec{[] {
                             shell::changeBanner(keys::topBannerSubmit);
                             platform::composer().gotoScene(scenes::SubmitSightingView,
                                                            platform::SceneEffect::FromLeft, 300,
                                                            {{"update", false}, {"updateSpecies", false}});
                         },
                         true}) {
    doneButton_ = makeTextButton("Done", S().W - 30, [] {
        shell::changeBanner(keys::topBannerSubmit);
        // selectedTaxon is read at the press, so the form gets the latest choice; back sends no
        // taxon at all.
        platform::composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::None, 0,
            {{"update", false}, {"updateSpecies", true}, {"taxon", platform::vars().get(keys::selectedTaxon)}});
    });
    doneButton_->name = "topBannerSelectSpecies.done";
}
