#pragma once
// The share sheet a phone shows for a text, a web address and an image: a sheet of ours on
// the system layer with the items, the targets a desktop can serve (copy the text and address
// to the clipboard, a mail form holding them) and Cancel. A touch outside the sheet and the
// Android back key cancel it. The outcome is not reported: the sheet simply closes.
#include "platform/Button.h"
#include "platform/SystemSurface.h"

#include <QPointer>

namespace platform {

struct ShareItems {
    QString text;
    QString url;
    QString imagePath; // relative to the resource directory, or absolute
};

class ShareSheet : public SystemSurface {
    Q_OBJECT
public:
    // Opens a new sheet above everything on the stage. Every open sheet is closed by its own
    // targets; close() closes it from outside.
    static ShareSheet* show(const ShareItems& items);

    const ShareItems& items() const { return items_; }
    Button* copyButton() const { return copy_; }
    Button* mailButton() const { return mail_; }
    Button* cancelButton() const { return cancel_; }
    Image* image() const { return image_; }
    // The text the copy target puts on the clipboard and the mail target into the body.
    QString sharedText() const;

protected:
    void backdropTouched() override { close(); }
    void backPressed() override { close(); }

private:
    explicit ShareSheet(const ShareItems& items);
    ShareItems items_;
    QPointer<Button> copy_, mail_, cancel_;
    QPointer<Image> image_;
};

} // namespace platform
