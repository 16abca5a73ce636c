#include "species/SpeciesScenes.h"
#include "app/SceneNames.h"
#include "app/StandInScene.h"
#include "species/DescriptionView.h"
#include "species/GlossaryView.h"

void registerSpeciesScenes() {
    platform::composer().registerScene(scenes::DescriptionView, [] { return std::make_unique<DescriptionView>(); });
    platform::composer().registerScene(scenes::GlossaryView, [] { return std::make_unique<GlossaryView>(); });
    for (const char* name : {scenes::TutorialView, scenes::IllustrationsView, scenes::ImagesView, scenes::RangeView,
                             scenes::SoundsView, scenes::IntroductionView})
        registerStandInScene(name);
}
