/*
 * Builds a banner with no initial title whose back action reads backScene_ at press time, so
 * setBackScene() works at any moment before the press.
 */
#include "app/TopBannerIllustrations.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"

TopBannerIllustrations::TopBannerIllustrations()
    : TopBanner(keys::topBannerIllustrations, 40, TitleSpec::common(QString()),
                BackSpec{[this] {
                             shell::changeBanner(keys::topBannerSpecies);
                             platform::composer().gotoScene(backScene_, platform::SceneEffect::FromLeft, 300);
                         },
                         true}) {}
