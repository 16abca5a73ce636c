#include "sightings/SightingsScenes.h"
#include "app/StandInScene.h"

void registerSightingsScenes() {
    for (const char* name : {"SubmitView", "LoginView", "SettingsView", "ManageAccountView"})
        registerStandInScene(name);
}
