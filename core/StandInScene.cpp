#include "core/StandInScene.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"

void StandInScene::create(const platform::SceneParams&) {
    DisplayFunctions::createRect(S().W, S().H, 0, 0, S().LEFT, S().TOP, platform::Color::white(), view());
    DisplayFunctions::createDisplayText(title_, "Helvetica", 16, 0.5, 0.5, S().CENTERX, S().CENTERY, view(),
                                        false, platform::Color::rgb(0.5, 0.5, 0.5));
}

void registerStandInScene(const QString& name) {
    platform::composer().registerScene(name, [name] { return std::make_unique<StandInScene>(name); });
}

void RoadStandIn::create(const platform::SceneParams& params) {
    StandInScene::create(params);
    if (road_.onCreate)
        road_.onCreate(view());
}

void RoadStandIn::willShow(const platform::SceneParams&) {
    if (road_.onWillShow)
        road_.onWillShow();
}

void RoadStandIn::willHide() {
    if (road_.onWillHide)
        road_.onWillHide();
}

void registerRoadStandIn(const QString& name, Road road) {
    platform::composer().registerScene(name,
                                       [name, road] { return std::make_unique<RoadStandIn>(name, road); });
}
