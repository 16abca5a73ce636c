/*
 * Hands the composer a factory for the update progress screen under its scene name.
 */
#include "content/ContentScenes.h"
#include "core/SceneNames.h"
#include "content/UpdateContentView.h"

void registerContentScenes() {
    platform::composer().registerScene(scenes::UpdateContentView,
                                       [] { return std::make_unique<UpdateContentView>(); });
}
