#include "content/ContentManager.h"

ContentManager::ContentManager(std::function<void()> onContentReady) : onContentReady_(std::move(onContentReady)) {}

void ContentManager::retrieveContent() {
    if (onContentReady_)
        onContentReady_();
}
