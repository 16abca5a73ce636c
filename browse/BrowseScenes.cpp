#include "browse/BrowseScenes.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "app/StandInScene.h"
#include "browse/SpeciesView.h"

namespace {

using platform::vars;


} // namespace

void registerBrowseScenes() {
    registerRoadStandIn(scenes::ContentsView, {{}, [] { shell::changeBanner(keys::topBanner); }, {}});
    registerRoadStandIn(scenes::LifeListView,
                        {{},
                         [] {
                             if (auto main = shell::mainBanner()) {
                                 main->show();
                                 main->setCanTap(true);
                             }
                             if (auto settings = vars().get(keys::topBannerSettings))
                                 settings->hide();
                         },
                         {}});
    registerRoadStandIn(scenes::SmartSearchView, {{}, shell::hideTabBars, {}});
    platform::composer().registerScene(scenes::SpeciesView, [] { return std::make_unique<SpeciesView>(); });
}
