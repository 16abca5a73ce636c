#pragma once
// What the screens may ask of the banners and tab bars. The shell (app/Banners) owns them,
// stores each under its key in app/SharedKeys.h and implements these faces; a screen never
// includes a banner or tab-bar class.
#include "app/SharedKeys.h"

#include <QString>
#include <functional>
#include <memory>

// Every top banner.
class BannerFace {
public:
    virtual ~BannerFace() = default;
    // Shows the banner; a banner with a back button stores its back action in onBackButton.
    virtual void show() = 0;
    // Hides the banner and its top line; onBackButton stays as it was.
    virtual void hide() = 0;
    virtual void toFront() = 0;
    virtual bool isShown() const = 0;
    virtual void setTitle(const QString& title) = 0;
    virtual QString title() const = 0;
    virtual void showBackButton() = 0;
    virtual void hideBackButton() = 0;
};

// The main banner of the species lists.
class MainBannerFace : public virtual BannerFace {
public:
    using BannerFace::hide;
    // The search button's action.
    virtual void changeSearch(std::function<void()> fn) = 0;
    // Run after a region is picked in the region chooser.
    virtual void changeOnSelectLocation(std::function<void()> fn) = 0;
    // Enables or disables the region tap zone.
    virtual void setCanTap(bool canTap) = 0;
    virtual bool canTap() const = 0;
    // The plain hide, then the top line shown again when keepTopLine is set.
    virtual void hide(bool keepTopLine) = 0;
};

// The species banner of the species account screens.
class SpeciesBannerFace : public virtual BannerFace {
public:
    // Shows the seen button when curTaxon is marked seen, else the add button.
    virtual void updateSeenImage() = 0;
    // The scene the back button opens.
    virtual void changeBackDestination(const QString& scene) = 0;
};

// The glossary's banner, whose back button runs what the glossary set last.
class GlossaryBannerFace : public virtual BannerFace {
public:
    virtual void setBackButtonFunc(std::function<void()> fn) = 0;
};

// The full-screen viewer's banner, whose back button returns to the gallery that opened it.
class IllustrationsBannerFace : public virtual BannerFace {
public:
    virtual void setBackScene(const QString& scene) = 0;
};

// The in-app web page's banner: its back button opens the scene and shows the banner that
// its opener set.
class WebPageBannerFace : public virtual BannerFace {
public:
    virtual void setPrevScene(const QString& scene) = 0;
    // A banner key, or shell::noBanner.
    virtual void setPrevTopBanner(const BannerKey& key) = 0;
};

// The sighting form's banner: Submit, help and Done buttons that follow the form's editing.
class SubmitBannerFace : public virtual BannerFace {
public:
    virtual void setSubmitButtonFunc(std::function<void()> fn) = 0;
    virtual void setDoneButtonFunc(std::function<void()> fn) = 0;
    // Editing: Done shows; help, Submit and back hide.
    virtual void onTextEditStart() = 0;
    // Not editing: the reverse, and the keyboard closes.
    virtual void onTextEditEnd() = 0;
};

// The location picker's banner. Its Save may be held: the gate receives the save and runs
// it when the place is ready to be saved (its address looked up).
class SightingMapBannerFace : public virtual BannerFace {
public:
    virtual void setSaveGate(std::function<void(std::function<void()> save)> gate) = 0;
};

// A bottom tab bar.
class TabBarFace {
public:
    virtual ~TabBarFace() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void toFront() = 0;
    virtual bool isShown() const = 0;
    // Marks the tab without running its press action; an unknown id changes nothing.
    virtual void setSelected(const QString& tabId) = 0;
    virtual QString selected() const = 0;
};

namespace shell {

// The key that shows no banner or no tab bar.
inline constexpr BannerKey noBanner{"none"};
inline constexpr TabBarKey noTabBar{"none"};

// Hides every banner, then shows and raises the one under key (none for noBanner). Goes
// through the switch stored in changeBanner; nothing happens before the shell stored it.
void changeBanner(const BannerKey& key);
// Hides both tab bars, then shows and raises the one under key (none for noTabBar).
void changeTabBar(const TabBarKey& key);
// Hides both tab bars, as changeTabBar(noTabBar) does, without going through the switch.
void hideTabBars();
// Shows both tab bars, leaving their stacking as it is.
void showTabBars();

// The banner or bar under key as the face a screen needs; null when absent or of another kind.
template <typename Face = BannerFace> std::shared_ptr<Face> banner(const BannerKey& key) {
    return std::dynamic_pointer_cast<Face>(platform::vars().get(key));
}
inline TabBarFacePtr tabBar(const TabBarKey& key) {
    return platform::vars().get(key);
}
inline std::shared_ptr<MainBannerFace> mainBanner() {
    return banner<MainBannerFace>(keys::topBanner);
}

} // namespace shell
