/*
 * Turns alerts into non-blocking message boxes and hands addresses and copied text to the desktop.
 * An alert's entry ties its handle to its callback and box; a button click goes to press, which
 * removes the entry before it runs the callback, so a handle is answered at most once. The box
 * pointer is guarded, since Qt can delete a box before its entry goes.
 */
#include "platform/Native_qt.h"
#include "platform/Runtime.h"
#include "platform/StageView.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {

QtNative::~QtNative() {
    for (auto& [h, a] : alerts_)
        if (a.box)
            a.box->close();
}

Native::AlertHandle QtNative::showAlert(const QString& title, const QString& message,
                                        const QStringList& buttons, std::function<void(int)> onButton) {
    const AlertHandle h = next_++;
    // Over the phone window, as a phone shows its alerts, not wherever the desktop puts a loose dialog.
    auto* box = new QMessageBox(QMessageBox::NoIcon, title, message, QMessageBox::NoButton, Runtime::view());
    box->setAttribute(Qt::WA_DeleteOnClose);
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton* b = box->addButton(buttons[i], QMessageBox::AcceptRole);
        // The slot copies the handle and i, the button's place in the caller's list, which is what
        // the callback receives.
        QObject::connect(b, &QPushButton::clicked, [this, h, i] { press(h, i); });
    }
    alerts_.emplace(h, Alert{std::move(onButton), box});
    box->open();
    return h;
}

void QtNative::press(AlertHandle h, int index) {
    auto it = alerts_.find(h);
    if (it == alerts_.end())
        return;
    // Moved out first, because the callback may show or cancel alerts and so change the map.
    auto cb = std::move(it->second.callback);
    QPointer<QMessageBox> box = it->second.box;
    alerts_.erase(it);
    if (box)
        box->close();
    // The button's slot must not let an exception out: it goes to the unhandled-error event.
    if (cb)
        Runtime::guarded("alert", [&] { cb(index); });
}

void QtNative::cancelAlert(AlertHandle h) {
    auto it = alerts_.find(h);
    if (it == alerts_.end())
        return;
    if (it->second.box)
        it->second.box->close();
    alerts_.erase(it);
}

void QtNative::copyToClipboard(const QString& text) {
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(text);
}

bool QtNative::openURL(const QUrl& url) {
    return QDesktopServices::openUrl(url);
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
