#pragma once
// Registers the content-delivery scenes (the update progress screen).
void registerContentScenes();
