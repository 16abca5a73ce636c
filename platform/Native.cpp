#include "platform/Native.h"
#include "platform/Runtime.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>
#include <map>

namespace platform::native {

namespace {

struct Alert {
    AlertRecord record;
    std::function<void(int)> callback;
    QPointer<QMessageBox> box;
};

struct NativeState {
    std::map<AlertHandle, Alert> alerts;
    AlertHandle next = 1;
    bool headless = true;
    QList<QUrl> opened;
    QList<PermissionRequest> permissions;
    bool idleTimer = true;
};

NativeState& st() {
    static NativeState s;
    return s;
}

} // namespace

void setHeadless(bool headless) { st().headless = headless; }

AlertHandle showAlert(const QString& title, const QString& message, const QStringList& buttons,
                      std::function<void(int)> onButton) {
    AlertHandle h = st().next++;
    Alert a{{h, title, message, buttons}, std::move(onButton), nullptr};
    if (!st().headless) {
        auto* box = new QMessageBox(QMessageBox::NoIcon, title, message);
        box->setAttribute(Qt::WA_DeleteOnClose);
        for (int i = 0; i < buttons.size(); ++i) {
            QPushButton* b = box->addButton(buttons[i], QMessageBox::AcceptRole);
            QObject::connect(b, &QPushButton::clicked, [h, i] { answerAlert(h, i); });
        }
        a.box = box;
        box->open();
    }
    st().alerts.emplace(h, std::move(a));
    return h;
}

void cancelAlert(AlertHandle h) {
    auto it = st().alerts.find(h);
    if (it == st().alerts.end())
        return;
    if (it->second.box)
        it->second.box->close();
    st().alerts.erase(it);
}

QList<AlertRecord> pendingAlerts() {
    QList<AlertRecord> out;
    for (auto& [h, a] : st().alerts)
        out << a.record;
    return out;
}

bool answerAlert(AlertHandle h, int index) {
    auto it = st().alerts.find(h);
    if (it == st().alerts.end())
        return false;
    auto cb = std::move(it->second.callback);
    QPointer<QMessageBox> box = it->second.box;
    st().alerts.erase(it);
    if (box)
        box->close();
    // The button's slot must not let an exception out: it goes to the unhandled-error event.
    if (cb)
        Runtime::guarded("alert", [&] { cb(index); });
    return true;
}

bool openURL(const QUrl& url) {
    st().opened << url;
    if (st().headless)
        return true;
    return QDesktopServices::openUrl(url);
}

namespace {

class DesktopAppLinks : public AppLinks {
public:
    bool canOpenAddress(const QString& address) override {
        const QString scheme = address.section(':', 0, 0).toLower();
        return scheme == "http" || scheme == "https" || scheme == "mailto";
    }
    void showStorePage(const StorePage& page) override {
        if (page.webPage.isValid())
            openURL(page.webPage);
    }
};

std::unique_ptr<AppLinks>& appLinks() {
    static std::unique_ptr<AppLinks> links = std::make_unique<DesktopAppLinks>();
    return links;
}

} // namespace

void installAppLinks(std::unique_ptr<AppLinks> links) {
    appLinks() = links ? std::move(links) : std::make_unique<DesktopAppLinks>();
}

bool canOpenURL(const QUrl& url) { return appLinks()->canOpenAddress(url.toString()); }

bool canOpenAddress(const QString& address) { return appLinks()->canOpenAddress(address); }

void showStorePage(const StorePage& page) { appLinks()->showStorePage(page); }

QList<QUrl> openedURLs() { return st().opened; }
void clearOpenedURLs() { st().opened.clear(); }

QUrl mailtoUrl(const QString& to, const QString& subject, const QString& body) {
    QUrl url;
    url.setScheme("mailto");
    url.setPath(to);
    QUrlQuery q;
    q.addQueryItem("subject", QString::fromUtf8(QUrl::toPercentEncoding(subject)));
    q.addQueryItem("body", QString::fromUtf8(QUrl::toPercentEncoding(body)));
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

void showMailForm(const QString& to, const QString& subject, const QString& body) {
    openURL(mailtoUrl(to, subject, body));
}

void requestPermission(const PermissionRequest& r) {
    st().permissions << r;
    showAlert(r.rationaleTitle, r.rationaleText, {"OK"});
}

QList<PermissionRequest> permissionRequests() { return st().permissions; }

void setStatusBarHidden(bool) {}
void setIdleTimer(bool enabled) { st().idleTimer = enabled; }
bool idleTimerEnabled() { return st().idleTimer; }
void setAudioMixMode(const QString&) {}
void setMultitouch(bool) {}

void resetForTest() {
    for (auto& [h, a] : st().alerts)
        if (a.box)
            a.box->close();
    st().alerts.clear();
    st().opened.clear();
    st().permissions.clear();
    st().idleTimer = true;
    installAppLinks(nullptr);
}

} // namespace platform::native
