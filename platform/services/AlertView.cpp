/*
 * Builds a modal alert and reports its outcome through one of two callbacks. The constructor picks
 * a layout by platform; each layout measures its texts and buttons, sizes the panel around them,
 * then positions everything inside the device's content area. Button presses arrive in pressed()
 * and the back key in backPressed(). Both ignore input once the alert is closing, and both close
 * it before the callback runs.
 */
#include "platform/services/AlertView.h"
#include "platform/runtime/Device.h"

#include <algorithm>

namespace platform {

using namespace surface;

AlertView* AlertView::show(const QString& title, const QString& message, const QStringList& buttons,
                           std::function<void(int)> onButton, std::function<void()> onCancel) {
    auto* alert = new AlertView(title, message, buttons);
    // The layouts have already run by now, which is fine: the button lambdas reach onButton_
    // through pressed(), so it is first read when a button is pressed.
    alert->onButton_ = std::move(onButton);
    alert->onCancel_ = std::move(onCancel);
    return alert;
}

AlertView::AlertView(const QString& title, const QString& message, const QStringList& buttons)
    : SystemSurface(device().isIOS() ? 0.25 : 0.32) {
    name = "alert";
    if (device().isIOS())
        layOutIOS(title, message, buttons);
    else
        layOutAndroid(title, message, buttons);
    // Touches between the buttons stay on the alert.
    takeTouches(panel_);
}

QList<Button*> AlertView::buttons() const {
    QList<Button*> out;
    // The entries are QPointers, so a destroyed button yields null here and the others keep their
    // indexes.
    for (const auto& b : buttons_)
        out << b.data();
    return out;
}

void AlertView::pressed(int index) {
    if (isClosing())
        return;
    close();
    // The callback is moved to a local before it runs, and no member is touched afterwards, so it
    // may destroy this alert or show another one.
    if (auto fn = std::move(onButton_))
        fn(index);
}

void AlertView::backPressed() {
    if (isClosing())
        return;
    close();
    if (auto fn = std::move(onCancel_))
        fn();
}

// Call it once the texts exist, with the frame already measured; it changes only the stacking
// order, not their positions.
void AlertView::placePanel(const QRectF& frame, double radius, const Color& fill) {
    panel_ = new Rect(this, frame.width(), frame.height(), radius);
    panel_->setAnchor(0, 0);
    panel_->setPosition(frame.left(), frame.top());
    panel_->setFillColor(fill);
    // Under the texts and buttons, over nothing but the backdrop.
    panel_->toBack();
    // The order of the two calls matters: whatever is sent back last lies lowest, so the panel
    // stays above the backdrop.
    backdrop()->toBack();
}

void AlertView::layOutAndroid(const QString& title, const QString& message, const QStringList& labels) {
    const double u = unit();
    const auto& c = device().content();
    const double pad = 24 * u, gap = 8 * u, stackGap = 4 * u;
    // Leaves 24 units on each side, within 280 to 560, but the last limit wins on a narrow screen.
    // With u = 1, a content width of 360 gives 312, while 280 is first raised to 280 and then cut
    // to 264.
    const double width = std::min(std::clamp(c.width - 48 * u, 280 * u, 560 * u), c.width - 16 * u);
    const double inner = width - 2 * pad;

    // The buttons are made before the texts because their widths decide between row and stack, and
    // that height limits the message. They get positions only at the end.
    for (int i = 0; i < labels.size(); ++i) {
        Button* b = androidTextButton(this, labels[i], [this, i] { pressed(i); });
        b->name = "alert.button" + QString::number(i);
        buttons_ << b;
    }
    double row = 0;
    for (Button* b : buttons())
        row += b->width();
    // With no buttons the count of gaps would be -1, hence the lower bound. Widths 100, 80 and 60
    // with two gaps of 8 make 256, which fits an inner width of 264 and stays in one row.
    row += gap * std::max<qsizetype>(0, labels.size() - 1);
    const bool stacked = row > inner;
    const double buttonHeight = 40 * u;
    // The stack has no gap after its last button: three of them take 3 * 44 - 4 = 128 units.
    const double buttonsHeight = labels.isEmpty() ? 0
                                 : stacked        ? labels.size() * (buttonHeight + stackGap) - stackGap
                                                  : buttonHeight;

    title_ = textBlock(this, title, "HelveticaNeue", 24 * u, inner, TextAlign::Left, kAndroidTitle);
    const double titleHeight = title_ ? title_->height() : 0;
    const double between = title_ && !message.isEmpty() ? 16 * u : 0;
    // Everything but the message: the three pads lie above the title, between texts and buttons,
    // and below the buttons. The message gets what is left of the screen, but at least the height
    // of its font size.
    const double fixed = pad + titleHeight + between + pad + buttonsHeight + pad;
    // A message longer than the screen is cut at the screen's margins.
    message_ = textBlock(this, message, "Helvetica", 14 * u, inner, TextAlign::Left, kAndroidText,
                         std::max(14 * u, c.height - 48 * u - fixed));
    const double height = fixed + (message_ ? message_->height() : 0);
    const double left = (c.width - width) / 2, top = (c.height - height) / 2;

    placePanel(QRectF(left, top, width, height), 28 * u, kAndroidDialog);
    double y = top + pad;
    if (title_) {
        title_->setPosition(left + pad, y);
        y += titleHeight + between;
    }
    if (message_) {
        message_->setPosition(left + pad, y);
        y += message_->height();
    }
    y += pad;
    // The first button is the rightmost, as the dialog's positive button; stacked, it is on top.
    double right = left + width - pad;
    // Buttons are positioned by their centre, texts by their top left corner. In a row, right
    // moves left past each button: from 312, an 80 wide button is centred at 272 and the next one
    // ends at 224. In a stack right stays put, so the right edges line up.
    for (Button* b : buttons()) {
        b->setPosition(right - b->width() / 2, y + buttonHeight / 2);
        if (stacked)
            y += buttonHeight + stackGap;
        else
            right -= b->width() + gap;
    }
}

void AlertView::layOutIOS(const QString& title, const QString& message, const QStringList& labels) {
    const double u = unit();
    const auto& c = device().content();
    const double width = 270 * u, pad = 16 * u, buttonHeight = 44 * u, fontSize = 17 * u;
    const double inner = width - 2 * pad;

    // One button alone is the bold one; two sit side by side unless a label needs more than
    // half the width; three and more are stacked.
    const bool bold = labels.size() == 1;
    bool sideBySide = labels.size() == 2;
    // With u = 1 a label may take 270 / 2 - 16 = 119 units; one wider label is enough to stack
    // both buttons.
    for (const QString& l : labels)
        if (sideBySide && textWidth(l, bold ? "HelveticaBold" : "Helvetica", fontSize) > width / 2 - 16 * u)
            sideBySide = false;
    const double buttonsHeight = labels.isEmpty() ? 0
                                 : sideBySide     ? buttonHeight
                                                  : labels.size() * buttonHeight;

    title_ = textBlock(this, title, "HelveticaBold", fontSize, inner, TextAlign::Center, Color::black());
    const double titleHeight = title_ ? title_->height() : 0;
    const double between = title_ && !message.isEmpty() ? 2 * u : 0;
    // As on Android, all the height except the message, so that the message can be limited to the
    // rest.
    const double fixed = 20 * u + titleHeight + between + 20 * u + buttonsHeight;
    message_ = textBlock(this, message, "Helvetica", 13 * u, inner, TextAlign::Center, Color::black(),
                         std::max(13 * u, c.height - 40 * u - fixed));
    const double height = fixed + (message_ ? message_->height() : 0);
    const double left = (c.width - width) / 2, top = (c.height - height) / 2;

    placePanel(QRectF(left, top, width, height), 14 * u, kIOSMaterial);
    double y = top + 20 * u;
    if (title_) {
        title_->setPosition(left + pad, y);
        y += titleHeight + between;
    }
    if (message_) {
        message_->setPosition(left + pad, y);
        y += message_->height();
    }
    y += 20 * u;

    const double buttonWidth = sideBySide ? width / 2 : width;
    // Two buttons share one row at left and left + 135 (u = 1); stacked ones start at y, y + 44, y
    // + 88 and so on.
    for (int i = 0; i < labels.size(); ++i) {
        const double x = sideBySide ? left + i * buttonWidth : left;
        const double rowTop = sideBySide ? y : y + i * buttonHeight;
        iosHairline(this, x, rowTop, buttonWidth, false);
        // The upright divider belongs to the second button's left edge, so a row of two gets just
        // one.
        if (sideBySide && i == 1)
            iosHairline(this, x, rowTop, buttonHeight, true);
        Button* b =
            iosButton(this, labels[i], buttonWidth, buttonHeight, fontSize, bold, [this, i] { pressed(i); });
        b->name = "alert.button" + QString::number(i);
        b->setPosition(x + buttonWidth / 2, rowTop + buttonHeight / 2);
        buttons_ << b;
    }
}

} // namespace platform
