/*
 * Offers two ways back to the sighting form, and both end by switching to the submit banner. Save
 * also raises saveLocDetails, and it can be held by a gate that runs it later.
 */
#include "app/TopBannerSightingMap.h"
#include "app/Globals.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"

TopBannerSightingMap::TopBannerSightingMap()
    : TopBanner(keys::topBannerSightingMap, 40, TitleSpec::common("Location"),
                BackSpec{[] {
                             // Leaves saveLocDetails untouched and passes update as false.
                             platform::composer().gotoScene(scenes::SubmitSightingView,
                                                            platform::SceneEffect::FromLeft, 300,
                                                            {{"update", false}});
                             shell::changeBanner(keys::topBannerSubmit);
                         },
                         true}) {
    saveButton_ = makeTextButton("Save", S().W - 30, [this] {
        // Captures nothing, so a gate may keep it and run it after this handler has returned.
        auto save = [] {
            // Set before the scene change, so the form can already read it while it opens.
            platform::vars().set(keys::saveLocDetails, true);
            platform::composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::FromLeft, 300,
                                           platform::backParams());
            shell::changeBanner(keys::topBannerSubmit);
        };
        // The local copy keeps the function alive while it runs, even if it calls setSaveGate and
        // replaces gate_.
        if (auto gate = gate_)
            gate(save);
        else
            save();
    });
    saveButton_->name = "topBannerSightingMap.save";
}
