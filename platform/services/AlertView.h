#pragma once
// A native alert as the profile's phone draws it, inside the phone window: on Android a
// dialog with its title, message and text buttons aligned right (the first button
// rightmost, stacked when they do not fit in one row); on iOS a centred alert with title,
// message and buttons side by side (two) or stacked (one, or three and more). The app
// behind is dimmed and takes no touches. The Android back key cancels it.
#include "platform/controls/Button.h"
#include "platform/services/SystemSurface.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QStringList>
#include <functional>

namespace platform {

class AlertView : public SystemSurface {
    Q_OBJECT
public:
    // onButton gets the 0-based index of the button pressed, onCancel runs on the back key;
    // either way the alert then closes.
    static AlertView* show(const QString& title, const QString& message, const QStringList& buttons,
                           std::function<void(int)> onButton, std::function<void()> onCancel = {});

    Rect* panel() const { return panel_; }
    Text* titleText() const { return title_; }
    Text* messageText() const { return message_; }
    QList<Button*> buttons() const;

protected:
    void backPressed() override;

private:
    AlertView(const QString& title, const QString& message, const QStringList& buttons);
    void placePanel(const QRectF& frame, double radius, const Color& fill);
    void layOutAndroid(const QString& title, const QString& message, const QStringList& labels);
    void layOutIOS(const QString& title, const QString& message, const QStringList& labels);
    void pressed(int index);

    std::function<void(int)> onButton_;
    std::function<void()> onCancel_;
    QPointer<Rect> panel_;
    QPointer<Text> title_, message_;
    QList<QPointer<Button>> buttons_;
};

} // namespace platform
