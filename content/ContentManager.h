#pragma once
// The content manager: the one object through which the app reaches content delivery.
// Start-up creates it with its build continuation and asks it to retrieve content; the
// settings and the update progress screen start and cancel an update through it.
#include "core/ContentUpdates.h"
#include "content/ContentPacks.h"
#include "content/ContentUpdater.h"

#include <functional>
#include <memory>

class ContentManager : public ContentUpdates {
public:
    // Builds the pack table from the edition specification and the content server's
    // address (the setting "contentServer"); sends nothing yet.
    explicit ContentManager(std::function<void()> onContentReady);
    // Runs the continuation once, synchronously, then checks for newer content unless an
    // update is already known to be available.
    void retrieveContent();
    void doUpdate() override;
    void cancelUpdate() override;
    bool isUpdating() const override { return updater_->isRunning(); }

    ContentUpdater& updater() { return *updater_; }

private:
    std::function<void()> onContentReady_;
    ContentPackTable packs_;
    std::unique_ptr<ContentUpdater> updater_;
};

using ContentManagerPtr = std::shared_ptr<ContentManager>;
