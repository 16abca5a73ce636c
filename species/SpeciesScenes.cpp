/*
 * Ties ten scene names to factories in the platform's composer, which can then build each
 * species-account scene by name. Registration creates no scene, since each factory is a lambda
 * that makes a new one only when called.
 */
#include "species/SpeciesScenes.h"
#include "core/SceneNames.h"
#include "species/DescriptionView.h"
#include "species/GlossaryView.h"
#include "species/IllustrationsView.h"
#include "species/ImagesView.h"
#include "species/IntroductionView.h"
#include "species/RangeView.h"
#include "species/SingleIllustrationView.h"
#include "species/SoundsView.h"
#include "species/TutorialView.h"

// Other code that navigates to one of these names relies on this having run first, because a name
// gets its factory here.
void registerSpeciesScenes() {
    auto& c = platform::composer();
    c.registerScene(scenes::DescriptionView, [] { return std::make_unique<DescriptionView>(); });
    c.registerScene(scenes::GlossaryView, [] { return std::make_unique<GlossaryView>(); });
    c.registerScene(scenes::IllustrationsView, [] { return std::make_unique<IllustrationsView>(); });
    c.registerScene(scenes::ImagesView, [] { return std::make_unique<ImagesView>(); });
    c.registerScene(scenes::SingleIllustrationView, [] { return std::make_unique<SingleIllustrationView>(); });
    c.registerScene(scenes::SoundsView, [] { return std::make_unique<SoundsView>(); });
    c.registerScene(scenes::RangeView, [] { return std::make_unique<RangeView>(); });
    // SingleRangeView has no header of its own in the includes above; one of the included headers
    // declares it.
    c.registerScene(scenes::SingleRangeView, [] { return std::make_unique<SingleRangeView>(); });
    c.registerScene(scenes::IntroductionView, [] { return std::make_unique<IntroductionView>(); });
    c.registerScene(scenes::TutorialView, [] { return std::make_unique<TutorialView>(); });
}
