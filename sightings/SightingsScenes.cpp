#include "sightings/SightingsScenes.h"
#include "sightings/SetLanguageView.h"
#include "sightings/SetNameTypeView.h"
#include "sightings/SetOrderView.h"
#include "sightings/SettingsView.h"
#include "core/LocalizableStrings.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "sightings/ImageCropperView.h"
#include "sightings/LogInView.h"
#include "sightings/ManageAccountView.h"
#include "sightings/SightingLocationView.h"
#include "sightings/SimpleWebView.h"
#include "sightings/SubmitSightingView.h"

using platform::vars;

void registerSightingsScenes() {
    auto& c = platform::composer();
    c.registerScene(scenes::SubmitSightingView, [] { return std::make_unique<SubmitSightingView>(); });
    c.registerScene(scenes::LogInView, [] { return std::make_unique<LogInView>(); });
    c.registerScene(scenes::ManageAccountView, [] { return std::make_unique<ManageAccountView>(); });
    c.registerScene(scenes::SimpleWebView, [] { return std::make_unique<SimpleWebView>(); });
    // This class is declared in SimpleWebView.h together with the scene above, so it has no header
    // of its own in the include list.
    c.registerScene(scenes::SubmissionsHelpView, [] { return std::make_unique<SubmissionsHelpView>(); });
    c.registerScene(scenes::SettingsView, [] { return std::make_unique<SettingsView>(); });
    c.registerScene(scenes::SetOrderView, [] { return std::make_unique<SetOrderView>(); });
    c.registerScene(scenes::SetNameTypeView, [] { return std::make_unique<SetNameTypeView>(); });
    c.registerScene(scenes::SetLanguageView, [] { return std::make_unique<SetLanguageView>(); });
    c.registerScene(scenes::ImageCropperView, [] { return std::make_unique<ImageCropperView>(); });
    c.registerScene(scenes::SightingLocationView, [] { return std::make_unique<SightingLocationView>(); });
}
