/*
 * Passes content requests on to one ContentUpdater; retrieveContent runs the start-up continuation
 * itself when an update is already flagged, and otherwise leaves that to checkUpdate, so it runs
 * once either way.
 */
#include "content/ContentManager.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Scene.h"

#include <QDir>

// The updater is built from copies of the other two members, so both must stay declared before
// updater_.
ContentManager::ContentManager(std::function<void()> onContentReady)
    : onContentReady_(std::move(onContentReady)),
      packs_(ContentPackConfig::fromSpecs(Specs::get(), platform::device().setting("contentServer"))),
      updater_(std::make_unique<ContentUpdater>(onContentReady_, packs_)) {}

void ContentManager::retrieveContent() {
    QDir().mkpath(platform::device().documentsDir() + "/descriptions");
    if (platform::vars().get(keys::updateAvailable)) {
        if (onContentReady_)
            onContentReady_();
        return;
    }
    updater_->checkUpdate();
}

void ContentManager::doUpdate() {
    updater_->doUpdate();
}

void ContentManager::cancelUpdate() {
    updater_->cancelUpdate();
}
