#pragma once
// A scene that is still to be built: its name on an empty page.
#include "platform/runtime/Scene.h"

#include <functional>

class StandInScene : public platform::Scene {
public:
    explicit StandInScene(const QString& title) : title_(title) {}
    void create(const platform::SceneParams&) override;

private:
    QString title_;
};

void registerStandInScene(const QString& name);

// A stand-in that already makes the banner and tab-bar moves of its screen, so that the
// roads into it and out of it work.
struct Road {
    std::function<void(platform::Group* view)> onCreate;
    std::function<void()> onWillShow;
    std::function<void()> onWillHide;
};

class RoadStandIn : public StandInScene {
public:
    RoadStandIn(const QString& title, Road road) : StandInScene(title), road_(std::move(road)) {}
    void create(const platform::SceneParams& params) override;
    void willShow(const platform::SceneParams&) override;
    void willHide() override;

private:
    Road road_;
};

void registerRoadStandIn(const QString& name, Road road);
