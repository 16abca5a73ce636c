/*
 * Shows the scene for a running content update: five icons in an arch, a progress bar, a status
 * line and a Cancel button. create builds the views once, and willShow resets them and starts two
 * timers, one moving the mark along the icons and one polling a shared variable. That variable is
 * the scene's only source of progress: a map carries byte counts, and the string "complete" ends
 * the polling. Both timers call into this object, so they are stopped on hiding, on cancelling and
 * on destruction.
 */
#include "content/UpdateContentView.h"
#include "core/ContentUpdates.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"

#include <cmath>

using platform::Color;

namespace {

constexpr double kIconSize = 20;
constexpr double kBarHeight = 20;
// The tint of the one icon that is marked at the moment; the others show without effect.
const Color kMarked = Color::rgb(0.5, 0.5, 0.5);
const Color kTrack = Color::rgb(0.82, 0.82, 0.82);
const Color kFill = Color::rgb(0.42, 0.42, 0.42);

} // namespace

UpdateContentView::~UpdateContentView() {
    stopTimers();
}

// Gives at most two decimals and no trailing zeros: 1,234,567 bytes are 123 hundredths and read
// "1.23", 1,500,000 read "1.5" and 5,000,000 read "5".
QString UpdateContentView::megabytes(qint64 bytes) {
    // Hundredths of a megabyte are 10,000 bytes; halves round up.
    const qint64 hundredths = (bytes + 5000) / 10000;
    QString text = QString::number(hundredths / 100);
    const qint64 rest = hundredths % 100;
    if (rest == 0)
        return text;
    // Padded to two digits, as 1,050,000 bytes leave a rest of 5 that must read "1.05" and not
    // "1.5".
    QString decimals = QString("%1").arg(rest, 2, 10, QChar('0'));
    // One cut is enough, since a rest of zero has already returned.
    if (decimals.endsWith('0'))
        decimals.chop(1);
    return text + "." + decimals;
}

// For 1,500,000 of 12,000,000 bytes this reads "Updating content (1.5/12) MB".
QString UpdateContentView::progressText(qint64 downloaded, qint64 total) {
    return "Updating content (" + megabytes(downloaded) + "/" + megabytes(total) + ") MB";
}

void UpdateContentView::create(const platform::SceneParams&) {
    const Specs& specs = Specs::get();
    auto* ground = DisplayFunctions::createRect(
        {.width = S().W, .height = S().H, .x = S().LEFT, .y = S().TOP, .parent = view()});
    ground->addTouchListener([](const platform::TouchEvent&) { return true; });

    auto* title = DisplayFunctions::createDisplayText({.text = specs.text("title"),
                                                       .font = "HelveticaBold",
                                                       .size = 30,
                                                       .anchorX = 0.5,
                                                       .x = S().CENTERX,
                                                       .y = S().TOP + 0.06 * S().H,
                                                       .parent = view()});
    auto* icon = DisplayFunctions::createDisplayImg("Icon-1024.png", 150, 150, 0.5, 0, S().CENTERX,
                                                    title->y() + title->height() + 20, view());

    const double barWidth = 0.75 * S().W;
    const double barLeft = S().CENTERX - barWidth / 2;
    // The bar's middle lies 90 below the icon's lower edge. The highest arch icon is centred 58
    // above the bar and reaches 10 further, which leaves a gap of 22.
    const double barY = icon->y() + 150 + 90;
    // The arch: the ends low, the quarter points higher, the middle highest.
    const double xs[5] = {barLeft, S().CENTERX - barWidth / 4, S().CENTERX, S().CENTERX + barWidth / 4,
                          barLeft + barWidth};
    const double ys[5] = {barY - 28, barY - 50, barY - 58, barY - 50, barY - 28};
    for (int i = 0; i < 5; ++i)
        icons_[size_t(i)] = DisplayFunctions::createDisplayImg("essentialImages/loadingBird.png", kIconSize,
                                                               kIconSize, 0.5, 0.5, xs[i], ys[i], view());

    track_ = DisplayFunctions::createRect({.width = barWidth,
                                           .height = kBarHeight,
                                           .fill = kTrack,
                                           .anchorY = 0.5,
                                           .x = barLeft,
                                           .y = barY,
                                           .parent = view()});
    // Made at full width over the track, but resetLook hides it at the end of create, and poll
    // sets its size before showing it.
    fill_ = DisplayFunctions::createRect({.width = barWidth,
                                          .height = kBarHeight,
                                          .fill = kFill,
                                          .anchorY = 0.5,
                                          .x = barLeft,
                                          .y = barY,
                                          .parent = view()});
    status_ = DisplayFunctions::createDisplayText({.text = "Preparing to update",
                                                   .size = 16,
                                                   .anchorX = 0.5,
                                                   .x = S().CENTERX,
                                                   .y = barY + kBarHeight / 2 + 14,
                                                   .parent = view()});

    platform::ButtonOptions o;
    o.width = 120;
    o.height = 40;
    o.shape = true;
    o.cornerRadius = 6;
    o.fillDefault = Color::fromList(specs.list("colorScheme"));
    o.fillOver = Color::fromList(specs.list("overColorScheme"));
    o.label = "Cancel";
    o.font = "HelveticaBold";
    o.fontSize = 18;
    o.labelDefault = Color::white();
    o.labelOver = Color::white();
    o.onRelease = [this](const platform::ButtonEvent&) { onCancel(); };
    cancel_ = new platform::Button(view(), o);
    cancel_->setPosition(S().CENTERX, S().BOTTOM - 60);

    resetLook();
}

// Brings back the start look: first icon marked, first status text, bar hidden. The checks let it
// run while views are absent.
void UpdateContentView::resetLook() {
    for (auto& icon : icons_)
        if (icon)
            icon->clearEffect();
    // Counts from 1 to 5, so the matching index in icons_ is one less.
    marked_ = 1;
    if (icons_[0])
        icons_[0]->setFillColor(kMarked);
    if (status_)
        DisplayFunctions::updateText(status_, "Preparing to update");
    if (fill_)
        fill_->setVisible(false);
}

void UpdateContentView::willShow(const platform::SceneParams&) {
    shell::changeBanner(shell::noBanner);
    shell::changeTabBar(shell::noTabBar);
    // Every run starts from the start look, also after one that completed.
    resetLook();
    // Starting over the old handles would lose them and leave the earlier timers running, so those
    // are cancelled first.
    stopTimers();
    // One step a second takes the mark through all five icons in five seconds.
    animation_ = platform::clock().every(1000, [this] { animate(); });
    polling_ = platform::clock().every(200, [this] { poll(); });
}

void UpdateContentView::didHide() {
    stopTimers();
}

// May be called repeatedly, as onCancel and didHide can both do; zeroing the handles keeps a later
// call from cancelling by an old one.
void UpdateContentView::stopTimers() {
    platform::clock().cancel(animation_);
    platform::clock().cancel(polling_);
    animation_ = polling_ = 0;
}

void UpdateContentView::animate() {
    for (auto& icon : icons_)
        if (icon)
            icon->clearEffect();
    // Steps 1 to 2 and so on, and 5 back to 1, since 5 % 5 + 1 is 1.
    marked_ = marked_ % 5 + 1;
    if (auto& icon = icons_[size_t(marked_ - 1)])
        icon->setFillColor(kMarked);
}

void UpdateContentView::poll() {
    const QVariant progress = platform::vars().get(keys::updateProgress);
    if (progress.typeId() == QMetaType::QString && progress.toString() == "complete") {
        // Filled to the end whatever the last byte counts were, as the final map may never have
        // been polled.
        fill_->setSize(track_->width(), kBarHeight);
        fill_->setVisible(true);
        DisplayFunctions::updateText(status_, "Update Complete ... Preparing App");
        // Only the polling ends; the icons keep moving until the scene is hidden.
        platform::clock().cancel(polling_);
        polling_ = 0;
        return;
    }
    // Until a map is there, the status line stays at its start text.
    if (progress.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap m = progress.toMap();
    const qint64 downloaded = m.value("downloaded").toLongLong();
    const qint64 total = m.value("totalDownload").toLongLong();
    // A total of zero, or one missing from the map, is divided as 1, so 0 of 0 gives 0 and not an
    // undefined fraction.
    const double fraction = double(downloaded) / double(std::max<qint64>(total, 1));
    // Up to a thousandth the start look stays: of 50,000,000 bytes, the first 50,000 do not show
    // the bar yet.
    if (fraction <= 0.001)
        return;
    // Capped at the track's width in case more bytes arrive than were expected; the text below
    // still gives the uncapped numbers.
    fill_->setSize(track_->width() * std::min(fraction, 1.0), kBarHeight);
    // Set on the track's left edge again after the resize, so the bar grows to the right from
    // there.
    DisplayFunctions::setObjPos(fill_, 0, 0.5, track_->x(), track_->y());
    fill_->setVisible(true);
    DisplayFunctions::updateText(status_, progressText(downloaded, total));
}

// Stops the timers itself instead of waiting for didHide, so no poll can draw over the reset look
// while the scene changes. The update is cancelled last, and without a content manager only the
// scene changes.
void UpdateContentView::onCancel() {
    resetLook();
    stopTimers();
    shell::changeBanner(keys::topBanner);
    platform::composer().gotoScene(scenes::SettingsView);
    if (auto manager = platform::vars().get(keys::contentManager))
        manager->cancelUpdate();
}
