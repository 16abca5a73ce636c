#pragma once
// Native services on the desktop: alerts are drawn in the phone window as the profile's
// phone draws them, addresses open with the desktop's handlers; the phone's switches have
// nothing to do here.
#include "platform/Native.h"

#include <QObject>
#include <QPointer>
#include <map>
#include <memory>

namespace platform {

class AlertView;

class QtNative final : public Native {
public:
    ~QtNative() override;
    AlertHandle showAlert(const QString& title, const QString& message, const QStringList& buttons,
                          std::function<void(int)> onButton) override;
    void cancelAlert(AlertHandle h) override;
    // A desktop opens web and mail addresses only and shows a store page as its web page.
    bool canOpenAddress(const QString& address) override;
    void showStorePage(const StorePage& page) override;
    void requestPermission(const PermissionRequest& r) override;
    void copyToClipboard(const QString& text) override;
    void setStatusBarHidden(bool) override {}
    void setIdleTimer(bool) override {}
    void setAudioMixMode(const QString&) override {}
    void setMultitouch(bool) override {}

    // How many addresses were handed to xdg-open that has not finished yet.
    int launchesRunning() const;

protected:
    // With xdg-open on the machine the address goes to it, and when it fails (no program
    // for the address) the address sheet shows once it has ended; otherwise Qt's own
    // launcher, which only says whether it found a program to start.
    bool launch(const QUrl& url) override;

private:
    void press(AlertHandle h, int index);
    struct Alert {
        std::function<void(int)> callback;
        QPointer<AlertView> view;
    };
    std::map<AlertHandle, Alert> alerts_;
    AlertHandle next_ = 1;
    // The parent of the running xdg-open processes.
    std::unique_ptr<QObject> launches_ = std::make_unique<QObject>();
};

} // namespace platform
