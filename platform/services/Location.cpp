/*
 * Keeps the listeners under increasing ids and passes each event of the concrete source on to them
 * in the order they were attached. The first and the last listener switch the source on and off.
 * The remembered position stays after listening stops.
 */
#include "platform/services/Location.h"
#include "platform/runtime/Runtime.h"

#include <vector>

namespace platform {

LocationService::~LocationService() = default;

int LocationService::addListener(Listener fn) {
    const bool first = listeners_.empty();
    const int id = nextId_++;
    listeners_[id] = std::move(fn);
    // The listener is stored before the source starts, so an event reported from within
    // startUpdates already reaches it.
    if (first)
        startUpdates();
    return id;
}

void LocationService::removeListener(int id) {
    if (listeners_.erase(id) && listeners_.empty())
        stopUpdates();
}

void LocationService::deliver(const LocationEvent& e) {
    if (e.hasPosition)
        last_ = e;
    // The ids are copied first, since a listener that detaches itself would break a loop over the
    // map. One detached meanwhile is skipped below, one attached meanwhile waits for the next
    // event.
    std::vector<int> ids;
    for (const auto& [id, fn] : listeners_)
        ids.push_back(id);
    for (int id : ids) {
        auto it = listeners_.find(id);
        if (it == listeners_.end())
            continue;
        Listener fn = it->second; // the listener may detach itself while it runs
        Runtime::guarded("location event", [&] { fn(e); });
    }
}

} // namespace platform
