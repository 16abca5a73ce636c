#include "sightings/SightingsScenes.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"
#include "app/LocalizableStrings.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "app/Specs.h"
#include "app/StandInScene.h"
#include "platform/Button.h"

namespace {

using platform::vars;

// The login screen's close action: back where the login was asked for.
void closeLogIn() {
    if (vars().get(keys::sceneOnLogInExit) == scenes::SettingsView) {
        if (auto b = vars().get(keys::topBannerSettings))
            b->show();
        if (auto bar = vars().get(keys::tabBar))
            bar->show();
        platform::composer().gotoScene(scenes::SettingsView);
    } else {
        if (auto b = vars().get(keys::topBanner))
            b->show();
        platform::composer().gotoScene(scenes::SpeciesView);
    }
}

} // namespace

void registerSightingsScenes() {
    registerRoadStandIn(scenes::SubmitSightingView, {{}, [] { shell::hideTabBars(); }, {}});
    registerRoadStandIn(scenes::LogInView, {[](platform::Group* view) {
                                          platform::ButtonOptions o;
                                          o.width = 60;
                                          o.height = 30;
                                          o.label = "Close";
                                          o.onRelease = [](const platform::ButtonEvent&) { closeLogIn(); };
                                          auto* close = new platform::Button(view, o);
                                          close->name = "LogInView.close";
                                          close->setPosition(S().LEFT + 35, S().TOP + 20);
                                      },
                                      [] {
                                          vars().set(keys::onBackButton, closeLogIn);
                                          shell::changeBanner(shell::noBanner);
                                          shell::hideTabBars();
                                      },
                                      {}});
    registerRoadStandIn(scenes::SettingsView, {{},
                                         [] {
                                             shell::changeBanner(keys::topBannerSettings);
                                             if (auto b = vars().get(keys::topBannerSettings)) {
                                                 b->setTitle(LocalizableStrings::getTerm(
                                                     "settings", vars().get(keys::curLanguage).left(2)));
                                                 b->hideBackButton();
                                             }
                                             shell::changeTabBar(keys::tabBar);
                                         },
                                         {}});
    registerRoadStandIn(scenes::ManageAccountView,
                        {{},
                         [] {
                             shell::hideTabBars();
                             if (auto b = vars().get(keys::topBannerSettings)) {
                                 b->show();
                                 b->showBackButton();
                                 b->setTitle(Specs::get().text("title"));
                             }
                             vars().set(keys::sceneOnLogInExit, scenes::ManageAccountView);
                         },
                         shell::showTabBars});
    registerRoadStandIn(scenes::SubmissionsHelpView,
                        {{}, [] { shell::changeBanner(keys::topBannerSubmissionsHelp); }, {}});
    for (const char* name : {scenes::SightingLocationView, scenes::SimpleWebView, scenes::ImageCropperView,
                             scenes::SetLanguageView, scenes::SetNameTypeView, scenes::SetOrderView})
        registerStandInScene(name);
}
