#pragma once
// Native services on the desktop: alerts are drawn in the phone window as the profile's
// phone draws them, addresses open with the desktop's handlers; the phone's switches have
// nothing to do here.
#include "platform/Native.h"

#include <QPointer>
#include <map>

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

protected:
    bool launch(const QUrl& url) override;

private:
    void press(AlertHandle h, int index);
    struct Alert {
        std::function<void(int)> callback;
        QPointer<AlertView> view;
    };
    std::map<AlertHandle, Alert> alerts_;
    AlertHandle next_ = 1;
};

} // namespace platform
