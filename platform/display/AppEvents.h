#pragma once
// The app's system events: going to the background and coming back. The window's
// application state feeds them; tests dispatch them by hand.
#include "platform/runtime/Platform.h"

#include <functional>
#include <utility>
#include <vector>

namespace platform {

enum class AppEvent { Suspend, Resume };

class AppEvents {
public:
    int addListener(std::function<void(AppEvent)> fn);
    void removeListener(int id);
    void dispatch(AppEvent e);
    int listenerCount() const { return int(listeners_.size()); }

private:
    void watchApplicationState();
    std::vector<std::pair<int, std::function<void(AppEvent)>>> listeners_;
    int nextId_ = 1;
    bool watching_ = false;
    bool suspended_ = false;
};

} // namespace platform
