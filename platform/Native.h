#pragma once
// Native services: alerts, the mail form, external URLs, permission requests and the
// switches a phone has (status bar, idle timer, audio mix, multitouch).
// The Qt implementation is Native_qt, the fake (alerts only recorded) Native_fake.
#include "platform/Platform.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace platform {

class Native {
public:
    using AlertHandle = int;

    // The store page of another app, as the phone's store-page popup shows it.
    struct StorePage {
        QString iosAppId;
        QString androidPackage;
        QStringList androidStores; // "google", "amazon"
        QUrl webPage;              // what a desktop opens in their place
    };

    struct PermissionRequest {
        QString permission, urgency, rationaleTitle, rationaleText, settingsTitle, settingsText;
    };

    virtual ~Native() = default;

    // An asynchronous alert; the callback gets the 0-based index of the button pressed.
    // The alert stays up until a button is pressed or it is cancelled.
    virtual AlertHandle showAlert(const QString& title, const QString& message, const QStringList& buttons,
                                  std::function<void(int)> onButton = {}) = 0;
    virtual void cancelAlert(AlertHandle h) = 0;

    // Opens an address with the system. Where nothing opens it (a desktop without a mail
    // client or browser), a sheet shows the address with a way to copy it; false then.
    bool openURL(const QUrl& url);
    // Whether an address can be opened: another app's scheme only when that app is there.
    bool canOpenURL(const QUrl& url) { return canOpenAddress(url.toString()); }
    // The same for an address as written: a scheme's capitals count on some phones, and QUrl
    // would lower them.
    virtual bool canOpenAddress(const QString& address) = 0;
    virtual void showStorePage(const StorePage& page) = 0;

    // The mail form: a percent-encoded mailto address.
    void showMailForm(const QString& to, const QString& subject, const QString& body);
    static QUrl mailtoUrl(const QString& to, const QString& subject, const QString& body);

    // Puts the text on the system clipboard.
    virtual void copyToClipboard(const QString& text) = 0;

    // Shows the request (an alert on the desktop); its outcome is not awaited.
    virtual void requestPermission(const PermissionRequest& r) = 0;

    virtual void setStatusBarHidden(bool hidden) = 0;
    virtual void setIdleTimer(bool enabled) = 0;
    virtual void setAudioMixMode(const QString& mode) = 0;
    virtual void setMultitouch(bool on) = 0;

protected:
    // Hands the address to whatever the system opens it with; false when nothing took it.
    virtual bool launch(const QUrl& url) = 0;
};

} // namespace platform
