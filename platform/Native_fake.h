#pragma once
// Native services for tests: alerts are only recorded and answered by the test, addresses
// and permission requests are recorded, switches are remembered.
#include "platform/Native.h"

#include <QList>
#include <map>

namespace platform {

class FakeNative final : public Native {
public:
    struct AlertRecord {
        AlertHandle handle;
        QString title, message;
        QStringList buttons;
    };

    AlertHandle showAlert(const QString& title, const QString& message, const QStringList& buttons,
                          std::function<void(int)> onButton) override;
    void cancelAlert(AlertHandle h) override;
    bool canOpenAddress(const QString& address) override;
    void showStorePage(const StorePage& page) override { storePages << page; }
    void requestPermission(const PermissionRequest& r) override;
    void copyToClipboard(const QString& text) override { clipboard = text; }
    void setStatusBarHidden(bool hidden) override { statusBarHidden_ = hidden; }
    void setIdleTimer(bool enabled) override { idleTimer_ = enabled; }
    void setAudioMixMode(const QString& mode) override { audioMixMode_ = mode; }
    void setMultitouch(bool on) override { multitouch_ = on; }

    // Alerts on show, oldest first.
    QList<AlertRecord> pendingAlerts() const;
    // Presses button `index` of the alert, as the user would; false when it is not up.
    bool answerAlert(AlertHandle h, int index);
    QList<QUrl> openedURLs() const { return opened_; }
    void clearOpenedURLs() { opened_.clear(); }
    QList<PermissionRequest> permissionRequests() const { return permissions_; }
    bool idleTimerEnabled() const { return idleTimer_; }
    bool statusBarHidden() const { return statusBarHidden_; }
    QString audioMixMode() const { return audioMixMode_; }
    bool multitouch() const { return multitouch_; }

    // Nothing opens an address, as on a desktop without a mail client or browser: the
    // address sheet shows (addresses are still recorded as opened).
    bool launchFails = false;
    // Addresses that start with one of these (as written, capitals count) can be opened.
    QStringList openable{"http:", "https:", "mailto:"};
    QStringList asked; // every address asked about, in order
    QList<StorePage> storePages;
    QString clipboard; // the text copied last

protected:
    bool launch(const QUrl& url) override;

private:
    struct Alert {
        AlertRecord record;
        std::function<void(int)> callback;
    };
    std::map<AlertHandle, Alert> alerts_;
    AlertHandle next_ = 1;
    QList<QUrl> opened_;
    QList<PermissionRequest> permissions_;
    bool idleTimer_ = true;
    bool statusBarHidden_ = false;
    bool multitouch_ = false;
    QString audioMixMode_;
};

} // namespace platform
