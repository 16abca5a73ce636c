/*
 * Draws a white page with the scene's own name in grey at its centre, and registers such a page
 * with the composer under that name.
 */
#include "app/StandInScene.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"

void StandInScene::create(const platform::SceneParams&) {
    DisplayFunctions::createRect(S().W, S().H, 0, 0, S().LEFT, S().TOP, platform::Color::white(), view());
    DisplayFunctions::createDisplayText(title_, "Helvetica", 16, 0.5, 0.5, S().CENTERX, S().CENTERY, view(),
                                        false, platform::Color::rgb(0.5, 0.5, 0.5));
}

void registerStandInScene(const QString& name) {
    // The lambda keeps its own copy of the name, since the factory may run after the caller's
    // string is gone.
    platform::composer().registerScene(name, [name] { return std::make_unique<StandInScene>(name); });
}
