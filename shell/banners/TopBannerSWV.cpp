/*
 * Builds an untitled banner whose back action reads the scene and banner stored by the setters
 * when it is pressed, not at construction, so an opener may set them on an existing banner.
 */
#include "shell/banners/TopBannerSWV.h"
#include "core/Shell.h"

TopBannerSWV::TopBannerSWV()
    : TopBanner(keys::topBannerSWV, 40, TitleSpec::common(QString()),
                BackSpec{[this] {
                             // Every opener sets both; without them there is nowhere to return to.
                             if (prevScene_.isEmpty())
                                 return;
                             platform::composer().gotoScene(prevScene_, platform::SceneEffect::FromLeft, 300,
                                                            platform::backParams());
                             shell::changeBanner(prevTopBanner_);
                         },
                         true}) {}
