#pragma once
// Registers the scenes of species browsing with the scene manager.
void registerBrowseScenes();
