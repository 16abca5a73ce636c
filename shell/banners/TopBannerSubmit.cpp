/*
 * Switches the sighting form's banner between two states: at rest it shows Submit, help and back,
 * and during text editing it shows Done alone. The form supplies the Submit and Done actions
 * through setters, and each is looked up at the press, so an unset one is skipped.
 */
#include "shell/banners/TopBannerSubmit.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "platform/controls/TextField.h"

TopBannerSubmit::TopBannerSubmit()
    : TopBanner(keys::topBannerSubmit, 40, TitleSpec::common("Sighting"),
                BackSpec{[] {
                             platform::composer().gotoScene(scenes::SpeciesView, platform::SceneEffect::FromLeft,
                                                            300, platform::backParams());
                             // The location scene belongs to the sighting being left, so it is
                             // removed and not kept for the next one.
                             platform::composer().removeScene(scenes::SightingLocationView);
                             shell::changeBanner(keys::topBanner);
                         },
                         true}) {
    submitButton_ = makeTextButton("Submit", S().W - 35, [this] {
        if (submit_)
            submit_();
    });
    submitButton_->name = "topBannerSubmit.submit";
    helpButton_ =
        makeIconButton("essentialImages/info.png", "essentialImages/infoOver.png", 20, S().W - 80, [] {
            platform::composer().gotoScene(scenes::SubmissionsHelpView, platform::SceneEffect::FromRight, 300,
                                           {{"taxon", platform::vars().get(keys::curTaxon)}});
        });
    helpButton_->name = "topBannerSubmit.help";
    doneButton_ = makeTextButton("Done", S().W - 30, [this] {
        // Returns to the resting state first, so done_ runs with the normal buttons back and the
        // text focus cleared.
        onTextEditEnd();
        if (done_)
            done_();
    });
    doneButton_->name = "topBannerSubmit.done";
    // Starts in the resting state; onTextEditStart reveals this button.
    doneButton_->setVisible(false);
}

void TopBannerSubmit::onTextEditStart() {
    doneButton_->setVisible(true);
    helpButton_->setVisible(false);
    submitButton_->setVisible(false);
    hideBackButton();
}

void TopBannerSubmit::onTextEditEnd() {
    doneButton_->setVisible(false);
    helpButton_->setVisible(true);
    submitButton_->setVisible(true);
    showBackButton();
    platform::TextField::clearFocus();
}
