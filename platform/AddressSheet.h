#pragma once
// The sheet the simulator shows for an address nothing on the desktop opens (a mail form
// without a mail client, a web page or directions without a browser): the address and
// "Copy", which puts it on the clipboard, and "Cancel". The backdrop and the Android back
// key cancel too. A bottom sheet on Android, an action sheet on iOS.
#include "platform/Button.h"
#include "platform/SystemSurface.h"

#include <QPointer>
#include <QUrl>

namespace platform {

class AddressSheet : public SystemSurface {
    Q_OBJECT
public:
    static AddressSheet* show(const QUrl& address);

    // The address as it is copied, and as it is shown (decoded, shortened when long, with
    // places to break its lines: an address has no spaces).
    QString address() const { return address_; }
    Text* addressText() const { return shown_; }
    Button* copyButton() const { return copy_; }
    Button* cancelButton() const { return cancel_; }

protected:
    void backdropTouched() override { close(); }
    void backPressed() override { close(); }

private:
    explicit AddressSheet(const QUrl& address);
    void layOutAndroid(const QString& shown);
    void layOutIOS(const QString& shown);
    void copy();

    QString address_;
    QPointer<Text> shown_;
    QPointer<Button> copy_, cancel_;
};

} // namespace platform
