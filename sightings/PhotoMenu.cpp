#include "sightings/PhotoMenu.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"
#include "platform/Button.h"
#include "platform/Stage.h"
#include "platform/Transition.h"

using platform::Color;

namespace {

platform::Button* sheetButton(platform::Group* parent, const QString& label, double y,
                              std::function<void()> fn) {
    platform::ButtonOptions o = editionButtonOptions(label, 0.95 * S().W, 40, "HelveticaLight", 16);
    o.onRelease = [fn = std::move(fn)](const platform::ButtonEvent&) { fn(); };
    auto* b = new platform::Button(parent, o);
    b->name = "photoMenu." + label;
    b->setPosition(S().W * 0.5, y);
    return b;
}

} // namespace

PhotoMenu::PhotoMenu(std::function<void(const QString&)> onComplete, bool animate, const QString& photoFile,
                     std::function<void()> onDelete, bool firstPhoto)
    : onComplete_(std::move(onComplete)), onDelete_(std::move(onDelete)), photoFile_(photoFile),
      firstPhoto_(firstPhoto), hasDelete_(bool(onDelete_)) {
    auto& overlay = platform::stage().overlay();
    backdrop_ = DisplayFunctions::createRect(S().W, S().H, 0, 0, 0, 0, Color::rgb(0, 0, 0, 1), &overlay);
    backdrop_->setAlpha(0.6);
    backdrop_->name = "photoMenu.backdrop";
    backdrop_->addTouchListener([this](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchEvent::Ended)
            cancel();
        return true;
    });
    sheet_ = new platform::Group(&overlay);
    sheet_->name = "photoMenu";
    DisplayFunctions::createDisplayText("PhotoMenu", "Helvetica", 14, 0.5, 0.5, S().W * 0.5,
                                        S().H - (hasDelete_ ? 200 : 160), sheet_, false, Color::white());
    if (hasDelete_) {
        sheetButton(sheet_, "Delete Photo", S().H - 80, [this] {
            if (onDelete_)
                onDelete_();
            hide();
        });
    }
    sheetButton(sheet_, "Cancel", S().H - 30, [this] { cancel(); });
    show(animate);
}

PhotoMenu::~PhotoMenu() {
    if (sheet_)
        sheet_->removeSelf();
    if (backdrop_)
        backdrop_->removeSelf();
}

void PhotoMenu::setDeleteFunction(std::function<void()> fn) {
    if (hasDelete_)
        onDelete_ = std::move(fn);
}

void PhotoMenu::hide() {
    if (sheet_)
        sheet_->setVisible(false);
    if (backdrop_)
        backdrop_->setVisible(false);
}

void PhotoMenu::show(bool animate) {
    if (!sheet_ || !backdrop_)
        return;
    backdrop_->setVisible(true);
    backdrop_->toFront();
    sheet_->toFront();
    sheet_->setVisible(true);
    platform::transition::cancelAll(sheet_);
    if (animate) {
        sheet_->setY(0.3 * S().H);
        platform::TweenParams p;
        p.y = 0;
        p.time = 300;
        platform::transition::to(sheet_, p);
    } else {
        sheet_->setY(0);
    }
}

bool PhotoMenu::isShown() const {
    return sheet_ && sheet_->isVisible();
}

void PhotoMenu::cancel() {
    hide();
    if (auto fn = onComplete_)
        fn(QString());
}

void PhotoMenu::deliverPhoto() {
    if (auto fn = onComplete_)
        fn(photoFile_);
}
