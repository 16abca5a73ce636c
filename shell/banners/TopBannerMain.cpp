/*
 * Builds the edition title, the globe image and two icon buttons, and turns touches on the left
 * part of the banner into opening the region chooser. The search button runs whatever search_
 * holds when pressed, so changeSearch works at any time. Touches come from a stage-wide listener
 * added in the constructor, so onUntakenTouch has to check phase, position, canTap_ and banner
 * stacking itself before it shows the popup.
 */
#include "shell/banners/TopBannerMain.h"
#include "shell/Banners.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "browse/LocationPopup.h"
#include "platform/services/Native.h"
#include "platform/display/Stage.h"

namespace {

TitleSpec mainTitle() {
    TitleSpec t;
    t.text = Specs::get().text("title");
    t.size = 20;
    // With anchorX 0 the text starts at this x and grows to the right, which leaves room for the
    // globe image.
    t.x = S().LEFT + 40;
    t.anchorX = 0;
    t.color = editionColor();
    return t;
}

} // namespace

TopBannerMain::TopBannerMain(std::function<void()> searchAction, std::function<void()> onSelectLocation)
    : TopBanner(keys::topBanner, 40, mainTitle(), std::nullopt), search_(std::move(searchAction)),
      onSelect_(std::move(onSelectLocation)) {
    auto* globe =
        DisplayFunctions::createDisplayImg("essentialImages/globe.png", 18, 18, 0.5, 0.5, 20, 20, group_);
    globe->setFillColor(editionColor());
    searchButton_ = makeIconButton("essentialImages/search.png", "essentialImages/searchOver.png", 16,
                                   S().W - 50, [this] {
                                       // The region zone goes off before the search starts and
                                       // stays off until setCanTap(true) is called.
                                       setCanTap(false);
                                       if (search_)
                                           search_();
                                   });
    searchButton_->name = "topBanner.search";
    smartSearchButton_ = makeIconButton("essentialImages/filter.png", "essentialImages/filterOver.png", 16,
                                        S().W - 20, [this] { onSmartSearch(); });
    smartSearchButton_->name = "topBanner.smartSearch";

    // Passes the member, because the constructor parameter was already moved from in the
    // initializer list.
    popup_ = std::make_unique<LocationPopup>(S().CENTERX, S().CENTERY, onSelect_);
    popup_->hide();
    touchListener_ = platform::stage().addRuntimeTouchListener(
        [this](const platform::TouchEvent& e) { return onUntakenTouch(e); });
}

TopBannerMain::~TopBannerMain() {
    // The listener captures this, so it must not outlive the banner.
    platform::stage().removeRuntimeTouchListener(touchListener_);
}

void TopBannerMain::changeOnSelectLocation(std::function<void()> fn) {
    // Copies before the move below; in the other order onSelect_ would be set from a moved-from
    // function.
    onSelect_ = fn;
    if (popup_)
        popup_->changeOnSelectLocation(std::move(fn));
}

void TopBannerMain::hide(bool keepTopLine) {
    TopBanner::hide();
    if (keepTopLine)
        showTopLine();
}

bool TopBannerMain::isBannerOnShow() const {
    if (!isShown())
        return false;
    const platform::Group& overlay = platform::stage().overlay();
    const int mine = overlay.indexOf(group_);
    for (const BannerKey& k : keys::bannerKeys) {
        if (key_ == k.name)
            continue;
        // A key with no banner behind it gives null here and is skipped. A shown banner counts as
        // covering this one when its overlay index is higher, so index 5 covers index 3.
        auto other = std::dynamic_pointer_cast<TopBanner>(platform::vars().get(k));
        if (other && other->isShown() && overlay.indexOf(other->group()) > mine)
            return false;
    }
    return true;
}

bool TopBannerMain::onUntakenTouch(const platform::TouchEvent& e) {
    if (e.phase != platform::TouchEvent::Ended)
        return false;
    // Takes the left three quarters of the banner strip: with a width of 320, x 239 passes and x
    // 240 is refused, which keeps the buttons at the right out of the zone.
    if (e.y >= S().TOP + 40 || e.x >= S().W * 0.75)
        return false;
    // Only the banner on show opens the chooser: one left visible under another banner
    // must not open it over that screen.
    if (!canTap_ || !isBannerOnShow() || !popup_)
        return false;
    popup_->show();
    return true;
}

void TopBannerMain::onSmartSearch() {
    // The value noloc means that no region is chosen, and smart search then gives way to the
    // alert.
    if (platform::vars().get(keys::curLocation) != "noloc") {
        shell::changeBanner(keys::topBannerFilter);
        platform::composer().gotoScene(scenes::SmartSearchView);
        return;
    }
    platform::native().showAlert(
        "Select a Region",
        "To use Smart Search - to filter species by color, size or habitat - please select "
        "your region by tapping the globe menu icon above.",
        {"Dismiss"});
}
