/*
 * Alerts wait in a map keyed by handle until answerAlert or cancelAlert removes them, while opened
 * addresses and permission requests are appended to lists for the test to read.
 */
#include "platform/Native_fake.h"
#include "platform/Runtime.h"

namespace platform {

Native::AlertHandle FakeNative::showAlert(const QString& title, const QString& message,
                                          const QStringList& buttons, std::function<void(int)> onButton) {
    // Handles rise from 1, so the map's order is the order of showing.
    const AlertHandle h = next_++;
    alerts_.emplace(h, Alert{{h, title, message, buttons}, std::move(onButton)});
    return h;
}

void FakeNative::cancelAlert(AlertHandle h) {
    alerts_.erase(h);
}

QList<FakeNative::AlertRecord> FakeNative::pendingAlerts() const {
    QList<AlertRecord> out;
    for (auto& [h, a] : alerts_)
        out << a.record;
    return out;
}

bool FakeNative::answerAlert(AlertHandle h, int index) {
    auto it = alerts_.find(h);
    if (it == alerts_.end())
        return false;
    // The callback is moved out and the alert erased first, so a callback may show or answer other
    // alerts but cannot answer this one again.
    auto cb = std::move(it->second.callback);
    alerts_.erase(it);
    if (cb)
        Runtime::guarded("alert", [&] { cb(index); });
    return true;
}

bool FakeNative::launch(const QUrl& url) {
    opened_ << url;
    return !launchFails;
}

bool FakeNative::canOpenAddress(const QString& address) {
    asked << address;
    for (const QString& start : std::as_const(openable))
        if (address.startsWith(start))
            return true;
    return false;
}

void FakeNative::requestPermission(const PermissionRequest& r) {
    permissions_ << r;
    // No callback: answering this alert merely removes it.
    showAlert(r.rationaleTitle, r.rationaleText, {"OK"}, {});
}

} // namespace platform
