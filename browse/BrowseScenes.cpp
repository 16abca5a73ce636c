#include "browse/BrowseScenes.h"
#include "app/SharedKeys.h"
#include "app/StandInScene.h"
#include "app/TabBar.h"
#include "app/TopBannerMain.h"
#include "browse/SpeciesView.h"

namespace {

using platform::vars;

void hideBothBars() {
    for (const char* key : {"tabBar", "tabBarSpecies"})
        if (auto bar = vars().get<TabBarPtr>(key))
            bar->hide();
}

} // namespace

void registerBrowseScenes() {
    registerRoadStandIn("ContentsView", {{}, [] { shared::changeBanner("topBanner"); }, {}});
    registerRoadStandIn("LifeListView",
                        {{},
                         [] {
                             if (auto main = bannerAs<TopBannerMain>("topBanner")) {
                                 main->show();
                                 main->setCanTap(true);
                             }
                             if (auto settings = vars().get<TopBannerPtr>("topBannerSettings"))
                                 settings->hide();
                         },
                         {}});
    registerRoadStandIn("SmartSearchView", {{}, hideBothBars, {}});
    platform::composer().registerScene("SpeciesView", [] { return std::make_unique<SpeciesView>(); });
}
