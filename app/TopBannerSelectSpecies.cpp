/*
 * Offers two ways back to the sighting form, both under the submit banner, which differ in the
 * parameters they pass. Back sends updateSpecies as false and no taxon; Done sends it as true with
 * the chosen taxon.
 */
#include "app/TopBannerSelectSpecies.h"
#include "app/Globals.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"

TopBannerSelectSpecies::TopBannerSelectSpecies()
    : TopBanner(keys::topBannerSelectSpecies, 40, TitleSpec::common("Select Species"),
                BackSpec{[] {
                             shell::changeBanner(keys::topBannerSubmit);
                             platform::composer().gotoScene(scenes::SubmitSightingView,
                                                            platform::SceneEffect::FromLeft, 300,
                                                            {{"update", false}, {"updateSpecies", false}});
                         },
                         true}) {
    // The taxon is read when Done is pressed, not when the banner is built, so it is the latest
    // selection.
    doneButton_ = makeTextButton("Done", S().W - 30, [] {
        shell::changeBanner(keys::topBannerSubmit);
        platform::composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::None, 0,
            {{"update", false}, {"updateSpecies", true}, {"taxon", platform::vars().get(keys::selectedTaxon)}});
    });
    doneButton_->name = "topBannerSelectSpecies.done";
}
