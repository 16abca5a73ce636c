#include "species/SpeciesScenes.h"
#include "app/SceneNames.h"
#include "app/StandInScene.h"
#include "species/DescriptionView.h"
#include "species/GlossaryView.h"
#include "species/IllustrationsView.h"
#include "species/ImagesView.h"
#include "species/RangeView.h"
#include "species/SingleIllustrationView.h"
#include "species/SoundsView.h"

void registerSpeciesScenes() {
    auto& c = platform::composer();
    c.registerScene(scenes::DescriptionView, [] { return std::make_unique<DescriptionView>(); });
    c.registerScene(scenes::GlossaryView, [] { return std::make_unique<GlossaryView>(); });
    c.registerScene(scenes::IllustrationsView, [] { return std::make_unique<IllustrationsView>(); });
    c.registerScene(scenes::ImagesView, [] { return std::make_unique<ImagesView>(); });
    c.registerScene(scenes::SingleIllustrationView, [] { return std::make_unique<SingleIllustrationView>(); });
    c.registerScene(scenes::SoundsView, [] { return std::make_unique<SoundsView>(); });
    c.registerScene(scenes::RangeView, [] { return std::make_unique<RangeView>(); });
    c.registerScene(scenes::SingleRangeView, [] { return std::make_unique<SingleRangeView>(); });
    for (const char* name : {scenes::TutorialView, scenes::IntroductionView})
        registerStandInScene(name);
}
