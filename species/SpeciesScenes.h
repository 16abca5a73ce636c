#pragma once
// Registers the species-account scenes with the scene manager.
void registerSpeciesScenes();
