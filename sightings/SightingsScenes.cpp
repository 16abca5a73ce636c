#include "sightings/SightingsScenes.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"
#include "app/LocalizableStrings.h"
#include "app/SharedKeys.h"
#include "app/Specs.h"
#include "app/StandInScene.h"
#include "app/TabBar.h"
#include "app/TopBanner.h"
#include "platform/Button.h"

namespace {

using platform::vars;

void setBarsShown(bool shown) {
    for (const char* key : {"tabBarSpecies", "tabBar"})
        if (auto bar = vars().get<TabBarPtr>(key))
            shown ? bar->show() : bar->hide();
}

// The login screen's close action: back where the login was asked for.
void closeLogIn() {
    if (vars().text("sceneOnLogInExit") == "SettingsView") {
        if (auto b = vars().get<TopBannerPtr>("topBannerSettings"))
            b->show();
        if (auto bar = vars().get<TabBarPtr>("tabBar"))
            bar->show();
        platform::composer().gotoScene("SettingsView");
    } else {
        if (auto b = vars().get<TopBannerPtr>("topBanner"))
            b->show();
        platform::composer().gotoScene("SpeciesView");
    }
}

} // namespace

void registerSightingsScenes() {
    registerRoadStandIn("SubmitSightingView", {{}, [] { setBarsShown(false); }, {}});
    registerRoadStandIn("LogInView", {[](platform::Group* view) {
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
                                          vars().set<std::function<void()>>("onBackButton", closeLogIn);
                                          shared::changeBanner("none");
                                          setBarsShown(false);
                                      },
                                      {}});
    registerRoadStandIn("SettingsView", {{},
                                         [] {
                                             shared::changeBanner("topBannerSettings");
                                             if (auto b = vars().get<TopBannerPtr>("topBannerSettings")) {
                                                 b->setTitle(LocalizableStrings::getTerm(
                                                     "settings", vars().text("curLanguage").left(2)));
                                                 b->hideBackButton();
                                             }
                                             shared::changeTabBar("tabBar");
                                         },
                                         {}});
    registerRoadStandIn("ManageAccountView",
                        {{},
                         [] {
                             setBarsShown(false);
                             if (auto b = vars().get<TopBannerPtr>("topBannerSettings")) {
                                 b->show();
                                 b->showBackButton();
                                 b->setTitle(Specs::get().text("title"));
                             }
                             vars().set<QString>("sceneOnLogInExit", "ManageAccountView");
                         },
                         [] { setBarsShown(true); }});
    registerRoadStandIn("SubmissionsHelpView",
                        {{}, [] { shared::changeBanner("topBannerSubmissionsHelp"); }, {}});
    for (const char* name : {"SightingLocationView", "SimpleWebView", "ImageCropperView", "SetLanguageView",
                             "SetNameTypeView", "SetOrderView"})
        registerStandInScene(name);
}
