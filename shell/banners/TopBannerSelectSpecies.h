#pragma once
// The banner of the species list in selection mode: back returns to the sighting form
// without a species, Done returns with selectedTaxon.
#include "shell/banners/TopBanner.h"

class TopBannerSelectSpecies : public TopBanner {
public:
    TopBannerSelectSpecies();
    platform::Button* doneButton() const { return doneButton_; }

private:
    QPointer<platform::Button> doneButton_;
};
