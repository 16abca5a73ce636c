#include "platform/Native_qt.h"
#include "platform/AddressSheet.h"
#include "platform/AlertView.h"
#include "platform/Runtime.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

QtNative::~QtNative() {
    // An xdg-open still running says nothing more; the program it started stays open.
    for (QObject* o : launches_->children())
        if (auto* p = qobject_cast<QProcess*>(o)) {
            p->disconnect();
            p->kill();
            p->waitForFinished(1000);
        }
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
    // A sandboxed app opens addresses through the desktop portal, which Qt speaks.
    const bool sandboxed = QFile::exists("/.flatpak-info") || qEnvironmentVariableIsSet("SNAP");
    const QString xdgOpen = sandboxed ? QString() : QStandardPaths::findExecutable("xdg-open");
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(url);
    // Qt would only start xdg-open detached, and xdg-open fails later where no program
    // takes the address (no mail client or browser): its exit code says so.
    auto* p = new QProcess(launches_.get());
    QObject::connect(p, &QProcess::finished, p, [p, url](int code, QProcess::ExitStatus status) {
        p->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            AddressSheet::show(url);
    });
    QObject::connect(p, &QProcess::errorOccurred, p, [p, url](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        p->deleteLater();
        AddressSheet::show(url);
    });
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(xdgOpen, {url.toString(QUrl::FullyEncoded)});
    return true;
}

int QtNative::launchesRunning() const {
    int n = 0;
    for (QObject* o : launches_->children())
        if (auto* p = qobject_cast<QProcess*>(o); p && p->state() != QProcess::NotRunning)
            ++n;
    return n;
}

bool QtNative::canOpenAddress(const QString& address) {
    // The text before the first colon, in lower case: "MAILTO:a" gives "mailto".
    const QString scheme = address.section(':', 0, 0).toLower();
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}

void QtNative::showStorePage(const StorePage& page) {
    if (page.webPage.isValid())
        openURL(page.webPage);
}

void QtNative::requestPermission(const PermissionRequest& r) {
    // press skips an empty callback, so OK leads to no further call.
    showAlert(r.rationaleTitle, r.rationaleText, {"OK"}, {});
}

} // namespace platform
