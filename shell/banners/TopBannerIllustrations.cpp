/*
 * Sets up a banner with an empty title whose back action restores the species banner and opens the
 * scene held in backScene_.
 */
#include "shell/banners/TopBannerIllustrations.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"

TopBannerIllustrations::TopBannerIllustrations()
    : TopBanner(keys::topBannerIllustrations, 40, TitleSpec::common(QString()),
                BackSpec{[this] {
                             shell::changeBanner(keys::topBannerSpecies);
                             // backScene_ is read when the action runs, not at construction.
                             platform::composer().gotoScene(backScene_, platform::SceneEffect::FromLeft, 300);
                         },
                         true}) {}
