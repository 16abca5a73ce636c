#include "species/SpeciesScenes.h"
#include "app/StandInScene.h"
#include "species/DescriptionView.h"
#include "species/GlossaryView.h"

void registerSpeciesScenes() {
    platform::composer().registerScene("DescriptionView", [] { return std::make_unique<DescriptionView>(); });
    platform::composer().registerScene("GlossaryView", [] { return std::make_unique<GlossaryView>(); });
    for (const char* name :
         {"TutorialView", "IllustrationsView", "ImagesView", "RangeView", "SoundsView", "IntroductionView"})
        registerStandInScene(name);
}
