/*
 * Draws a white page with the scene's title in grey at its centre, and offers a variant that also
 * runs the callbacks of a Road. The register functions give the composer a factory under a name,
 * and that name doubles as the title.
 */
#include "core/StandInScene.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"

void StandInScene::create(const platform::SceneParams&) {
    DisplayFunctions::createRect({.width = S().W,
                                  .height = S().H,
                                  .fill = platform::Color::white(),
                                  .x = S().LEFT,
                                  .y = S().TOP,
                                  .parent = view()});
    DisplayFunctions::createDisplayText({.text = title_,
                                         .size = 16,
                                         .fill = platform::Color::rgb(0.5, 0.5, 0.5),
                                         .anchorX = 0.5,
                                         .anchorY = 0.5,
                                         .x = S().CENTERX,
                                         .y = S().CENTERY,
                                         .parent = view()});
}

void registerStandInScene(const QString& name) {
    platform::composer().registerScene(name, [name] { return std::make_unique<StandInScene>(name); });
}

void RoadStandIn::create(const platform::SceneParams& params) {
    // The page is drawn first, so onCreate finds the background and title already in view().
    StandInScene::create(params);
    // Calling an empty std::function throws, so a Road may leave out callbacks only because each
    // is tested.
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
    // The factory keeps its own copies of name and road, as it can run after this call has
    // returned.
    platform::composer().registerScene(name,
                                       [name, road] { return std::make_unique<RoadStandIn>(name, road); });
}
