/*
 * Shows one address in two forms: the full encoded one is kept for the clipboard, a decoded and
 * shortened one is only displayed. The constructor picks a layout by platform, and either layout
 * has to create the text and both buttons, because the constructor names the buttons straight
 * afterwards. Each layout creates its text blocks first, since the height of the sheet follows
 * from theirs, and then places everything against the bottom of the screen. Both buttons end in
 * closing the sheet; Copy writes the clipboard first.
 */
#include "platform/AddressSheet.h"
#include "platform/Device.h"
#include "platform/Native.h"

namespace platform {

using namespace surface;

namespace {

const char* const kHeading = "No app can open this address";
// A mail form's address carries its whole body; the sheet shows its start.
constexpr int kShownCharacters = 300;
// The longest run of characters shown without a place to break the line.
constexpr int kLongestRun = 20;
const QChar kBreak(0x200B); // a zero-width space: a line may break there

// The address as a person reads it (escapes decoded, line breaks as spaces, shortened when
// long), with places to break the line after its separators and inside long runs: an
// address has no spaces, and the sheet's text wraps at word boundaries only.
QString readable(const QUrl& address) {
    // Decoding starts from the fully encoded form, so an escape such as %0A turns into a real line
    // break here, which the loop below replaces by a space.
    QString text = QUrl::fromPercentEncoding(address.toString(QUrl::FullyEncoded).toUtf8());
    // Cut before the break marks go in, so the limit counts characters of the address and not the
    // marks.
    if (text.size() > kShownCharacters)
        text = text.left(kShownCharacters) + QChar(0x2026);
    QString out;
    int run = 0;
    for (QChar ch : std::as_const(text)) {
        if (ch.category() == QChar::Other_Control)
            ch = ' ';
        out += ch;
        if (ch.isSpace()) {
            // A separator is followed by a break at once and the count starts again. Other
            // characters are counted: a run of 45 letters gets breaks after the 20th and the 40th.
            run = 0;
        } else if (QStringLiteral("/?&=.@:#-_").contains(ch) || ++run >= kLongestRun) {
            out += kBreak;
            run = 0;
        }
    }
    return out;
}

} // namespace

AddressSheet* AddressSheet::show(const QUrl& address) {
    return new AddressSheet(address);
}

AddressSheet::AddressSheet(const QUrl& address)
    : SystemSurface(device().isIOS() ? 0.25 : 0.32), address_(address.toString(QUrl::FullyEncoded)) {
    name = "addressSheet";
    const QString shown = readable(address);
    if (device().isIOS())
        layOutIOS(shown);
    else
        layOutAndroid(shown);
    // The buttons exist only after a layout has run, so this has to stay below both calls.
    copy_->name = "addressSheet.copy";
    cancel_->name = "addressSheet.cancel";
}

void AddressSheet::copy() {
    // A second tap while the sheet is closing must not write the clipboard again.
    if (isClosing())
        return;
    // The encoded address is copied, not the text on show, which may be cut and holds zero-width
    // spaces.
    native().copyToClipboard(address_);
    close();
}

void AddressSheet::layOutAndroid(const QString& shown) {
    const double u = unit();
    const auto& c = device().content();
    const double pad = 24 * u, inner = c.width - 2 * pad;

    // The height stays 0 until the texts have been measured; the real size is set further down.
    auto* panel = new Rect(this, c.width, 0, 28 * u);
    // Square below: only the top corners are round.
    auto* foot = new Rect(this, c.width, 0);
    auto* handle = new Rect(this, 32 * u, 4 * u, 2 * u);
    handle->setFillColor(Color::rgb(0.475, 0.455, 0.494, 0.4));
    Text* heading =
        textBlock(this, kHeading, "HelveticaNeue-Medium", 18 * u, inner, TextAlign::Left, kAndroidTitle);
    shown_ = textBlock(this, shown, "Helvetica", 14 * u, inner, TextAlign::Left, kAndroidText, 8 * 20 * u);
    cancel_ = androidTextButton(this, "Cancel", [this] { close(); });
    copy_ = androidTextButton(this, "Copy", [this] { copy(); });

    // From top to bottom: space for the handle, heading, gap, address, gap, a button row of 40
    // units and the lower padding. With a heading of 22 units and an address of 40 that makes 36 +
    // 22 + 12 + 40 + 24 + 40 + 24 = 198 units.
    const double height = 36 * u + heading->height() + 12 * u + shown_->height() + 24 * u + 40 * u + pad;
    const double top = c.height - height;
    for (Rect* r : {panel, foot}) {
        r->setAnchor(0, 0);
        r->setFillColor(kAndroidSheet);
        takeTouches(r);
    }
    panel->setSize(c.width, height);
    panel->setPosition(0, top);
    // The square foot covers the lower half of the panel and with it the round lower corners. It
    // needs the same colour as the panel, or the seam would show.
    foot->setSize(c.width, height / 2);
    foot->setPosition(0, top + height / 2);
    handle->setPosition(c.width / 2, top + 18 * u);
    heading->setPosition(pad, top + 36 * u);
    shown_->setPosition(pad, heading->y() + heading->height() + 12 * u);
    // The y of the buttons is their centre, hence the extra 20 units, half of the button row.
    const double buttonsY = shown_->y() + shown_->height() + 24 * u + 20 * u;
    copy_->setPosition(c.width - pad - copy_->width() / 2, buttonsY);
    // Placed from the Copy button's position and width, so Copy has to be positioned first; 8
    // units stay free between the two.
    cancel_->setPosition(copy_->x() - copy_->width() / 2 - 8 * u - cancel_->width() / 2, buttonsY);
}

void AddressSheet::layOutIOS(const QString& shown) {
    const double u = unit();
    const auto& c = device().content();
    const double margin = 8 * u, width = c.width - 2 * margin, inner = width - 32 * u;
    const double buttonHeight = 57 * u, fontSize = 20 * u;
    // The sheet ends above the unsafe strip at the bottom of the screen, not at the screen's edge.
    const double bottom = c.safeY + c.safeHeight - margin;

    auto* panel = new Rect(this, width, 0, 14 * u);
    Text* heading = textBlock(this, kHeading, "HelveticaBold", 13 * u, inner, TextAlign::Center, kIOSGrey);
    shown_ = textBlock(this, shown, "Helvetica", 13 * u, inner, TextAlign::Center, kIOSGrey, 8 * 16 * u);
    const double textHeight = 14 * u + heading->height() + 4 * u + shown_->height() + 14 * u;
    // The upper panel holds the texts and the Copy button; Cancel has a panel of its own below.
    const double height = textHeight + buttonHeight;
    // Worked upwards from the bottom: with a unit of 1 and the bottom at 800, Cancel starts at 743
    // and the upper panel ends at 735, one margin higher.
    const double cancelTop = bottom - buttonHeight, top = cancelTop - margin - height;
    auto* cancelPanel = new Rect(this, width, buttonHeight, 14 * u);
    for (Rect* r : {panel, cancelPanel}) {
        r->setAnchor(0, 0);
        takeTouches(r);
    }
    panel->setFillColor(kIOSMaterial);
    panel->setSize(width, height);
    panel->setPosition(margin, top);
    cancelPanel->setFillColor(Color::white());
    cancelPanel->setPosition(margin, cancelTop);
    heading->setPosition(margin + 16 * u, top + 14 * u);
    shown_->setPosition(margin + 16 * u, heading->y() + heading->height() + 4 * u);
    iosHairline(this, margin, top + textHeight, width, false);
    copy_ = iosButton(this, "Copy", width, buttonHeight, fontSize, false, [this] { copy(); });
    copy_->setPosition(c.width / 2, top + textHeight + buttonHeight / 2);
    cancel_ = iosButton(this, "Cancel", width, buttonHeight, fontSize, true, [this] { close(); });
    cancel_->setPosition(c.width / 2, cancelTop + buttonHeight / 2);
}

} // namespace platform
