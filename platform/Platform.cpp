#include "platform/Platform.h"
#include "platform/AppEvents.h"
#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/CredentialStore.h"
#include "platform/Device.h"
#include "platform/Geocoder.h"
#include "platform/Http.h"
#include "platform/Location.h"
#include "platform/Native.h"
#include "platform/PhotoSource.h"
#include "platform/PlatformState.h"
#include "platform/Scene.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Worker.h"
#include "platform/Zip.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

Platform* g_current = nullptr;

// Destroys the object while the member still points at it: what its destructor sets off
// (display objects leaving the stage, handles cancelling their requests) still finds it.
template <typename T> void endInPlace(std::unique_ptr<T>& p) {
    delete p.get();
    (void)p.release();
}

} // namespace

Services::Services() = default;
Services::Services(Services&&) noexcept = default;
Services& Services::operator=(Services&&) noexcept = default;
Services::~Services() = default;

RuntimeState::~RuntimeState() {
    delete view;
    delete scene;
    delete systemScene;
}

Platform& Platform::install(Services services) {
    uninstall();
    g_current = new Platform;
    g_current->build(std::move(services));
    return *g_current;
}

void Platform::uninstall() {
    if (!g_current)
        return;
    g_current->tearDown();
    delete g_current;
    g_current = nullptr;
}

bool Platform::isInstalled() {
    return g_current != nullptr;
}

Platform& Platform::current() {
    if (!g_current) {
        fprintf(stderr, "platform used before it was installed\n");
        abort();
    }
    return *g_current;
}

void Platform::build(Services services) {
    services_ = std::move(services);
    runtime_ = std::make_unique<RuntimeState>();
    device_ = std::make_unique<Device>();
    clock_ = std::make_unique<Clock>();
    appEvents_ = std::make_unique<AppEvents>();
    transitions_ = std::make_unique<TransitionRegistry>();
    stage_ = std::make_unique<Stage>();
    vars_ = std::make_unique<SceneVariables>();
    scenes_ = std::make_unique<SceneManager>();
}

// Scenes first, then what they showed and held, then the services their handles cancel,
// and the clock last.
void Platform::tearDown() {
    endInPlace(scenes_);
    transition::reset();
    if (runtime_->view) {
        delete runtime_->view;
        runtime_->view = nullptr;
    }
    if (runtime_->scene && stage_->root().graphicsItem()->scene() == runtime_->scene)
        runtime_->scene->removeItem(stage_->root().graphicsItem());
    if (QGraphicsItem* system = stage_->systemLayer().graphicsItem();
        runtime_->systemScene && system->scene() == runtime_->systemScene)
        runtime_->systemScene->removeItem(system);
    // The display tree goes before the shared variables, whose objects (banners) may still
    // speak to the stage as they go.
    stage_->reset();
    endInPlace(vars_);
    endInPlace(stage_);
    endInPlace(transitions_);
    endInPlace(services_.worker);
    endInPlace(services_.geocoder);
    endInPlace(services_.photoSource);
    endInPlace(services_.location);
    endInPlace(services_.credentialStore);
    endInPlace(services_.audio);
    endInPlace(services_.zip);
    endInPlace(services_.native);
    endInPlace(services_.http);
    endInPlace(appEvents_);
    endInPlace(clock_);
    endInPlace(device_);
    endInPlace(runtime_);
}

Platform::~Platform() = default;

} // namespace platform
