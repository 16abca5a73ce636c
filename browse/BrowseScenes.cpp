/*
 * Ties four scene names to factory lambdas, so registering builds no scene: a new view object is
 * made each time a factory is called, and the gotoScene call to SpeciesView in ContentsView relies
 * on its entry here.
 */
#include "browse/BrowseScenes.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "browse/ContentsView.h"
#include "browse/LifeListView.h"
#include "browse/SmartSearchView.h"
#include "browse/SpeciesView.h"

void registerBrowseScenes() {
    platform::composer().registerScene(scenes::ContentsView, [] { return std::make_unique<ContentsView>(); });
    platform::composer().registerScene(scenes::LifeListView, [] { return std::make_unique<LifeListView>(); });
    platform::composer().registerScene(scenes::SmartSearchView,
                                       [] { return std::make_unique<SmartSearchView>(); });
    platform::composer().registerScene(scenes::SpeciesView, [] { return std::make_unique<SpeciesView>(); });
}
