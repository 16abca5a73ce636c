#pragma once
// The first scene: the edition's splash image, or the credits page when it has none.
#include "platform/runtime/Scene.h"

class SplashScreen : public platform::Scene {
public:
    void create(const platform::SceneParams&) override;
    void willShow(const platform::SceneParams&) override;

    // An iPhone X-class device: its splash image sits 4 points higher.
    static bool isIPhoneXClass();
};
