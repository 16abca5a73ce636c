#pragma once
// The content manager: the start-up content decision and the content updates.
#include <functional>
#include <memory>

class ContentManager {
public:
    explicit ContentManager(std::function<void()> onContentReady);
    // Runs the continuation once, synchronously, then checks for newer content.
    void retrieveContent();

private:
    std::function<void()> onContentReady_;
};

using ContentManagerPtr = std::shared_ptr<ContentManager>;
