#include "platform/display/AppEvents.h"
#include "platform/runtime/Runtime.h"

#include <QGuiApplication>
#include <algorithm>

namespace platform {

int AppEvents::addListener(std::function<void(AppEvent)> fn) {
    watchApplicationState();
    const int id = nextId_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

void AppEvents::removeListener(int id) {
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

void AppEvents::dispatch(AppEvent e) {
    auto listeners = listeners_;
    for (auto& entry : listeners) {
        // A listener may remove others; skip the ones that are gone.
        const int id = entry.first;
        if (std::none_of(listeners_.begin(), listeners_.end(), [id](auto& p) { return p.first == id; }))
            continue;
        Runtime::guarded("system", [&] { entry.second(e); });
    }
}

void AppEvents::watchApplicationState() {
    if (watching_ || !qGuiApp)
        return;
    watching_ = true;
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, [this](Qt::ApplicationState s) {
        // Desktop windows go inactive and active all the time; only a real background
        // stay counts.
        if ((s == Qt::ApplicationSuspended || s == Qt::ApplicationHidden) && !suspended_) {
            suspended_ = true;
            dispatch(AppEvent::Suspend);
        } else if (s == Qt::ApplicationActive && suspended_) {
            suspended_ = false;
            dispatch(AppEvent::Resume);
        }
    });
}

} // namespace platform
