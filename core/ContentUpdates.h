#pragma once
// What the screens outside content delivery may ask of it: start the user's update, cancel
// it, and whether one runs. The content manager implements it; start-up stores it as the
// shared variable `contentManager`.
#include <memory>

class ContentUpdates {
public:
    virtual ~ContentUpdates() = default;
    // Starts an update run; does nothing while one runs.
    virtual void doUpdate() = 0;
    virtual void cancelUpdate() = 0;
    virtual bool isUpdating() const = 0;
};
