#pragma once
// The species banner of the species account screens: back to the list (or the smart
// search), the add and seen buttons, and the outside sightings app button where the edition
// has one.
#include "core/SceneNames.h"
#include "shell/banners/TopBanner.h"
#include "data/Data.h"

class TopBannerSpecies : public TopBanner, public SpeciesBannerFace {
public:
    TopBannerSpecies();

    // Shows the seen button when the common name of curTaxon is marked seen, else the add button.
    void updateSeenImage() override;
    // The scene the back button opens: scenes::SpeciesView or scenes::SmartSearchView.
    void changeBackDestination(const QString& scene) override { backDestination_ = scene; }
    QString backDestination() const { return backDestination_; }

    platform::Button* addButton() const { return addButton_; }
    platform::Button* seenButton() const { return seenButton_; }
    platform::Button* sightingsAppButton() const { return sightingsAppButton_; }

private:
    void goBack();
    void onAddOrSeen(bool pressedSeen);
    void openSightingsApp();

    QString backDestination_ = scenes::SpeciesView;
    DataPtr data_;
    QPointer<platform::Button> addButton_;
    QPointer<platform::Button> seenButton_;
    QPointer<platform::Button> sightingsAppButton_;
};
