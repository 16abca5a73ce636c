#include "platform/Native_qt.h"
#include "platform/AlertView.h"
#include "platform/Runtime.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace platform {

QtNative::~QtNative() {
    for (auto& [h, a] : alerts_)
        if (a.view)
            a.view->close();
}

Native::AlertHandle QtNative::showAlert(const QString& title, const QString& message,
                                        const QStringList& buttons, std::function<void(int)> onButton) {
    const AlertHandle h = next_++;
    // The back key cancels: the alert goes without a button's callback.
    AlertView* view = AlertView::show(
        title, message, buttons, [this, h](int i) { press(h, i); }, [this, h] { alerts_.erase(h); });
    alerts_.emplace(h, Alert{std::move(onButton), view});
    return h;
}

void QtNative::press(AlertHandle h, int index) {
    auto it = alerts_.find(h);
    if (it == alerts_.end())
        return;
    auto cb = std::move(it->second.callback);
    QPointer<AlertView> view = it->second.view;
    alerts_.erase(it);
    if (view)
        view->close();
    // The button's callback must not let an exception out: it goes to the unhandled-error event.
    if (cb)
        Runtime::guarded("alert", [&] { cb(index); });
}

void QtNative::cancelAlert(AlertHandle h) {
    auto it = alerts_.find(h);
    if (it == alerts_.end())
        return;
    if (it->second.view)
        it->second.view->close();
    alerts_.erase(it);
}

void QtNative::copyToClipboard(const QString& text) {
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(text);
}

bool QtNative::launch(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

bool QtNative::canOpenAddress(const QString& address) {
    const QString scheme = address.section(':', 0, 0).toLower();
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

void QtNative::showStorePage(const StorePage& page) {
    if (page.webPage.isValid())
        openURL(page.webPage);
}

void QtNative::requestPermission(const PermissionRequest& r) {
    showAlert(r.rationaleTitle, r.rationaleText, {"OK"}, {});
}

} // namespace platform
