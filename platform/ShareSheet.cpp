/*
 * Builds the sheet once, in its constructor, from the content size and a copy of the items,
 * measuring upwards from the bottom edge. The base class adds the dimmed backdrop and the key
 * listener before any part here is made, so the panel, texts and buttons lie above the backdrop.
 * Each button ends in close(), which puts off the removal, so a callback may still use the sheet
 * while it runs.
 */
#include "platform/ShareSheet.h"
#include "platform/Device.h"
#include "platform/Native.h"

namespace platform {

namespace {
constexpr double kMargin = 8;
constexpr double kPanelHeight = 150;
constexpr double kCancelHeight = 44;
const Color kLabelBlue = Color::rgb(0, 0.48, 1);

Button* targetButton(Group* parent, const QString& label, double x, double y, std::function<void()> action) {
    ButtonOptions o;
    o.shape = true;
    o.width = 80;
    o.height = 36;
    o.cornerRadius = 8;
    o.fillDefault = Color::rgb(0.93, 0.93, 0.95);
    o.fillOver = Color::rgb(0.8, 0.8, 0.85);
    o.label = label;
    o.fontSize = 15;
    o.labelDefault = kLabelBlue;
    o.labelOver = Color::rgb(0, 0.48, 1, 0.4);
    o.onRelease = [action = std::move(action)](const ButtonEvent&) { action(); };
    auto* b = new Button(parent, o);
    b->setPosition(x, y);
    return b;
}
} // namespace

// The constructor puts the sheet on the system layer, so the caller does not delete it; the
// pointer is good only until the sheet goes after close().
ShareSheet* ShareSheet::show(const ShareItems& items) {
    return new ShareSheet(items);
}

ShareSheet::ShareSheet(const ShareItems& items) : SystemSurface(0.4), items_(items) {
    name = "shareSheet";
    const double w = device().content().width;
    const double h = device().content().height;

    // Stacked from the bottom: margin, Cancel, margin, panel. With a content height of 480 the
    // panel runs from 270 to 420 and Cancel from 428 to 472.
    const double panelTop = h - kMargin - kCancelHeight - kMargin - kPanelHeight;
    auto* panel = new Rect(this, w - 2 * kMargin, kPanelHeight, 12);
    panel->setAnchor(0, 0);
    panel->setPosition(kMargin, panelTop);
    panel->setFillColor(Color::rgb(0.98, 0.98, 0.98));
    // Without this a touch between the buttons would fall through to the backdrop and close the
    // sheet.
    surface::takeTouches(panel);

    // The items: the picture, the text and the address.
    image_ = new Image(this, items_.imagePath, 56, 56);
    image_->setAnchor(0, 0);
    image_->setPosition(kMargin + 12, panelTop + 12);
    auto* title = new Text(this, items_.text, "HelveticaBold", 15, w - 2 * kMargin - 100);
    title->setAnchor(0, 0);
    title->setPosition(kMargin + 80, panelTop + 16);
    auto* address = new Text(this, items_.url, "Helvetica", 12, w - 2 * kMargin - 100);
    address->setAnchor(0, 0);
    address->setPosition(kMargin + 80, panelTop + 40);
    address->setFillColor(Color::rgb(0.45, 0.45, 0.45));
    auto* line = new Rect(this, w - 2 * kMargin, 1);
    line->setAnchor(0, 0);
    line->setPosition(kMargin, panelTop + 80);
    line->setFillColor(Color::rgb(0.85, 0.85, 0.85));

    // Halfway between the line and the panel's lower edge, at panelTop + 115, since a button is
    // placed by its centre.
    const double row = panelTop + 80 + (kPanelHeight - 80) / 2;
    copy_ = targetButton(this, "Copy", w / 2 - 50, row, [this] {
        native().copyToClipboard(sharedText());
        close();
    });
    mail_ = targetButton(this, "Mail", w / 2 + 50, row, [this] {
        native().showMailForm(QString(), items_.text, sharedText());
        close();
    });

    ButtonOptions c;
    c.shape = true;
    c.width = w - 2 * kMargin;
    c.height = kCancelHeight;
    c.cornerRadius = 12;
    c.fillDefault = Color::white();
    c.fillOver = Color::rgb(0.85, 0.85, 0.85);
    c.label = "Cancel";
    c.font = "HelveticaBold";
    c.fontSize = 17;
    c.labelDefault = kLabelBlue;
    c.labelOver = Color::rgb(0, 0.48, 1, 0.4);
    c.onRelease = [this](const ButtonEvent&) { close(); };
    cancel_ = new Button(this, c);
    cancel_->setPosition(w / 2, h - kMargin - kCancelHeight / 2);
}

QString ShareSheet::sharedText() const {
    // The line break is added only with an address, so a text alone is passed on unchanged.
    return items_.url.isEmpty() ? items_.text : items_.text + "\n" + items_.url;
}

} // namespace platform
