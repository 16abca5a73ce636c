#include "content/ContentScenes.h"
#include "app/StandInScene.h"

void registerContentScenes() { registerStandInScene("UpdateContentView"); }
