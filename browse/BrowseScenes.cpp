#include "browse/BrowseScenes.h"
#include "app/StandInScene.h"

void registerBrowseScenes() {
    for (const char* name : {"SpeciesView", "ContentsView", "LifeListView", "SmartSearchView"})
        registerStandInScene(name);
}
