#include "sightings/SightingsScenes.h"
#include "app/LocalizableStrings.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "app/StandInScene.h"
#include "sightings/LogInView.h"
#include "sightings/ManageAccountView.h"
#include "sightings/SimpleWebView.h"
#include "sightings/SubmitSightingView.h"

using platform::vars;

void registerSightingsScenes() {
    auto& c = platform::composer();
    c.registerScene(scenes::SubmitSightingView, [] { return std::make_unique<SubmitSightingView>(); });
    c.registerScene(scenes::LogInView, [] { return std::make_unique<LogInView>(); });
    c.registerScene(scenes::ManageAccountView, [] { return std::make_unique<ManageAccountView>(); });
    c.registerScene(scenes::SimpleWebView, [] { return std::make_unique<SimpleWebView>(); });
    c.registerScene(scenes::SubmissionsHelpView, [] { return std::make_unique<SubmissionsHelpView>(); });
    registerRoadStandIn(
        scenes::SettingsView,
        {{},
         [] {
             shell::changeBanner(keys::topBannerSettings);
             if (auto b = vars().get(keys::topBannerSettings)) {
                 b->setTitle(LocalizableStrings::getTerm("settings", vars().get(keys::curLanguage).left(2)));
                 b->hideBackButton();
             }
             shell::changeTabBar(keys::tabBar);
         },
         {}});
    for (const char* name : {scenes::SightingLocationView, scenes::ImageCropperView, scenes::SetLanguageView,
                             scenes::SetNameTypeView, scenes::SetOrderView})
        registerStandInScene(name);
}
