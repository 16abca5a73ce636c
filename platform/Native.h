#pragma once
// Native services: alerts, the mail form, external URLs, permission requests and the
// switches a phone has (status bar, idle timer, audio mix, multitouch).
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>

namespace platform::native {

using AlertHandle = int;
// An asynchronous alert; the callback gets the 0-based index of the button pressed.
AlertHandle showAlert(const QString& title, const QString& message, const QStringList& buttons,
                      std::function<void(int)> onButton = {});
void cancelAlert(AlertHandle h);

struct AlertRecord {
    AlertHandle handle;
    QString title, message;
    QStringList buttons;
};
// Alerts on show, oldest first.
QList<AlertRecord> pendingAlerts();
// Presses button `index` of the alert (tests; the dialog does the same).
bool answerAlert(AlertHandle h, int index);
// Tests: alerts are only recorded, no dialog is opened.
void setHeadless(bool headless);

// Opens an address with the desktop; every address opened is recorded for tests.
bool openURL(const QUrl& url);
// Whether an address can be opened: another app's scheme only when that app is there.
bool canOpenURL(const QUrl& url);
// The same for an address as written: a scheme's capitals count on some phones, and QUrl
// would lower them.
bool canOpenAddress(const QString& address);

// The store page of another app, as the phone's store-page popup shows it.
struct StorePage {
    QString iosAppId;
    QString androidPackage;
    QStringList androidStores; // "google", "amazon"
    QUrl webPage;              // what a desktop opens in their place
};
void showStorePage(const StorePage& page);

// What the device knows of other apps. The desktop's own opens web and mail addresses only
// and shows a store page as its web page; a fake (AppLinks_fake.h) says what a test needs.
class AppLinks {
public:
    virtual ~AppLinks() = default;
    virtual bool canOpenAddress(const QString& address) = 0;
    virtual void showStorePage(const StorePage& page) = 0;
};
void installAppLinks(std::unique_ptr<AppLinks> links);
QList<QUrl> openedURLs();
void clearOpenedURLs();

// The mail form: a percent-encoded mailto address.
void showMailForm(const QString& to, const QString& subject, const QString& body);
QUrl mailtoUrl(const QString& to, const QString& subject, const QString& body);

struct PermissionRequest {
    QString permission, urgency, rationaleTitle, rationaleText, settingsTitle, settingsText;
};
// Shows the request (an alert on the desktop); its outcome is not awaited.
void requestPermission(const PermissionRequest& r);
QList<PermissionRequest> permissionRequests();

void setStatusBarHidden(bool hidden);
void setIdleTimer(bool enabled);
bool idleTimerEnabled();
void setAudioMixMode(const QString& mode);
void setMultitouch(bool on);

void resetForTest();

} // namespace platform::native
