#pragma once
// Registers the scenes of sighting reports, the partner account and the settings.
void registerSightingsScenes();
