#pragma once
// A scene that is still to be built: its name on an empty page.
#include "platform/Scene.h"

class StandInScene : public platform::Scene {
public:
    explicit StandInScene(const QString& title) : title_(title) {}
    void create(const platform::SceneParams&) override;

private:
    QString title_;
};

void registerStandInScene(const QString& name);
