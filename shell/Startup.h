#pragma once
// The entry module: globals, gates and handlers, the splash, the hand-over to the content
// manager and the build continuation that opens the first scene.
#include <QString>

class ContentUpdater;

namespace Startup {

// Runs the start-up steps (the platform's Runtime is started already). Throws SpecsError
// when the shipped edition sheet is unusable.
void main();
void startApp();
void loadContent();
// The moves after a completed content update: the main banner and the species list.
void followContentUpdates(ContentUpdater& updater);
void onContentReady();
void showFirstScene();

// The device's interface language as the app keeps it.
QString interfaceLanguage(const QString& preference);
// Whether "updateAvailable.txt" says "true".
bool readUpdateAvailable();

void onUnhandledError(const QString& message, const QString& stackTrace);
void registerScenes();

} // namespace Startup
