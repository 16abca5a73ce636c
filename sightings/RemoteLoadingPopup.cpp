/*
 * Covers the screen with a veil, a box and a spinner from construction until an outcome arrives.
 * onSuccess() and onFailure() both go through settle(), which swaps the spinner for an image and
 * starts a timer; the timer runs the caller's continuation and then removes the display objects.
 * Two clock handles, frame_ and timer_, are zero when nothing is registered, and alive_ tells the
 * timer whether the popup still exists.
 */
#include "sightings/RemoteLoadingPopup.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "platform/display/Stage.h"

using platform::Color;

namespace {

constexpr int kFrames = 30;
constexpr int kLoopMs = 500;
constexpr int kOutcomeMs = 500;

std::shared_ptr<const platform::ImageSheet> loadingSheet() {
    static std::shared_ptr<const platform::ImageSheet> sheet = [] {
        auto s = std::make_shared<platform::ImageSheet>();
        s->path = "essentialImages/loadingFrames.png";
        // The sheet is a grid of 200 by 200 cells, five to a row: frame 7 starts at x 400, y 200.
        for (int i = 0; i < kFrames; ++i)
            s->frames.append({(i % 5) * 200, (i / 5) * 200, 200, 200});
        return s;
    }();
    return sheet;
}

} // namespace

RemoteLoadingPopup::RemoteLoadingPopup(double width, double height, double x, double y,
                                       const QString& message) {
    group_ = new platform::Group(&platform::stage().overlay());
    group_->name = "remoteLoadingPopup";
    veil_ = DisplayFunctions::createRect(
        {.width = S().W, .height = S().H, .fill = Color::white(), .parent = group_});
    veil_->setAlpha(0.5);
    veil_->addTouchListener([](const platform::TouchEvent&) { return true; });
    veil_->addTapListener([](const platform::TapEvent&) { return true; });
    box_ = new platform::Rect(group_, width, height, 10);
    DisplayFunctions::setObjPos(box_, 0.5, 0.5, x, y);
    box_->setFillColor(Color::black());
    box_->setAlpha(0.85);
    boxBottom_ = y + height / 2;
    message_ = DisplayFunctions::createDisplayText({.text = message,
                                                    .font = "Helevetica-Bold",
                                                    .size = 16,
                                                    .fill = Color::white(),
                                                    .anchorX = 0.5,
                                                    .anchorY = 1,
                                                    .x = S().W / 2,
                                                    .y = boxBottom_ - 10,
                                                    .parent = group_});
    // 40 percent of the way down the box: with y 200 and height 100, the top is 150 and the
    // spinner's centre 190.
    spinnerY_ = y - height / 2 + 0.4 * height;
    spinner_ = new platform::Sprite(group_, loadingSheet(), 0, 200, 200);
    spinner_->setScale(0.75, 0.75);
    spinner_->setPosition(S().W / 2, spinnerY_);
    const qint64 start = platform::clock().now();
    QPointer<platform::Sprite> sprite = spinner_;
    frame_ = platform::clock().onFrame([sprite, start] {
        // Frames follow elapsed time, not the number of callbacks, so a slow display skips frames
        // but keeps the pace. At 750 ms the remainder is 250, which gives frame 15; the result
        // stays within 0 to 29.
        if (sprite)
            sprite->setFrame(int((platform::clock().now() - start) % kLoopMs * kFrames / kLoopMs));
    });
    group_->toFront();
}

RemoteLoadingPopup::~RemoteLoadingPopup() {
    *alive_ = false;
    // A popup deleted before its timer fires drops the continuation too. When the continuation
    // itself deletes the popup, timer_ is already 0 and the cleared alive_ flag stops the timer's
    // code from touching it again.
    if (timer_)
        platform::clock().cancel(timer_);
    destroy();
}

void RemoteLoadingPopup::onSuccess(std::function<void()> continuation) {
    settle("essentialImages/checkmark.png", "Success!", std::move(continuation));
}

void RemoteLoadingPopup::onFailure(std::function<void()> continuation) {
    settle("essentialImages/x.png", "Failure", std::move(continuation));
}

void RemoteLoadingPopup::settle(const QString& image, const QString& text,
                                std::function<void()> continuation) {
    if (settled_ || !group_)
        return;
    // Set before anything else, so a second outcome cannot start another timer.
    settled_ = true;
    if (frame_) {
        platform::clock().removeFrame(frame_);
        frame_ = 0;
    }
    if (spinner_)
        spinner_->setVisible(false);
    outcome_ = DisplayFunctions::createDisplayImg(image, 50, 50, 0.5, 0.5, S().W / 2, spinnerY_, group_);
    if (message_)
        DisplayFunctions::updateText(message_, text);
    std::weak_ptr<bool> alive = alive_;
    timer_ = platform::clock().after(kOutcomeMs, [this, alive, continuation = std::move(continuation)] {
        // Cleared before the continuation, so that a destructor run from inside it does not cancel
        // the timer being served.
        timer_ = 0;
        // The continuation may open an alert, or even drop this popup, before it goes.
        if (continuation)
            continuation();
        if (auto a = alive.lock(); a && *a)
            destroy();
    });
}

void RemoteLoadingPopup::destroy() {
    if (frame_) {
        platform::clock().removeFrame(frame_);
        frame_ = 0;
    }
    // An outcome arriving after this is ignored and its continuation does not run. A timer already
    // started is left alone, so that continuation still comes; the destructor is what cancels it.
    settled_ = true;
    if (group_)
        group_->removeSelf();
}

QString RemoteLoadingPopup::message() const {
    return message_ ? message_->text() : QString();
}
