#include "species/SpeciesScenes.h"
#include "app/StandInScene.h"

void registerSpeciesScenes() {
    for (const char* name : {"TutorialView", "DescriptionView", "GlossaryView", "IllustrationsView", "PhotosView",
                             "RangeView", "SoundsView", "IntroductionView"})
        registerStandInScene(name);
}
