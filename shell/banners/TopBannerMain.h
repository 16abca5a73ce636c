#pragma once
// The main banner of the species lists: the edition title, the region tap zone that opens
// the region chooser, and the search and smart-search buttons.
#include "shell/banners/TopBanner.h"

#include <memory>

class LocationPopup;

class TopBannerMain : public TopBanner, public MainBannerFace {
public:
    explicit TopBannerMain(std::function<void()> searchAction = {},
                           std::function<void()> onSelectLocation = {});
    ~TopBannerMain() override;

    // The search button's action.
    void changeSearch(std::function<void()> fn) override { search_ = std::move(fn); }
    // Run after a region is picked in the region chooser.
    void changeOnSelectLocation(std::function<void()> fn) override;
    // Enables or disables the region tap zone.
    void setCanTap(bool canTap) override { canTap_ = canTap; }
    bool canTap() const override { return canTap_; }

    void hide() override { TopBanner::hide(); }
    // The base hide, then the top line shown again when keepTopLine is set.
    void hide(bool keepTopLine) override;
    void oldHide() { TopBanner::hide(); }

    LocationPopup* regionPopup() const { return popup_.get(); }
    platform::Button* searchButton() const { return searchButton_; }
    platform::Button* smartSearchButton() const { return smartSearchButton_; }

    // Visible, with no other shown banner above it.
    bool isBannerOnShow() const;

private:
    bool onUntakenTouch(const platform::TouchEvent& e);
    void onSmartSearch();

    std::function<void()> search_;
    std::function<void()> onSelect_;
    bool canTap_ = true;
    std::unique_ptr<LocationPopup> popup_;
    QPointer<platform::Button> searchButton_;
    QPointer<platform::Button> smartSearchButton_;
    int touchListener_ = 0;
};
