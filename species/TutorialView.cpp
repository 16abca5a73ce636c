/*
 * Shows a row of tutorial pictures one at a time and leaves for another scene when the user
 * finishes, skips or asks for more. The scene builds its fixed parts once in create, while
 * showSlide replaces the picture and recolours the dots for each step. Touches come through a
 * stage-wide listener that lives from willShow to willHide, so it must be removed whenever the
 * scene goes away. Both ways out return to slide 1 and bring back the main bars before they change
 * scene.
 */
#include "species/TutorialView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "data/Data.h"
#include "platform/display/Stage.h"

#include <cmath>

using platform::vars;

namespace {

const platform::Color kBarGrey = platform::Color::rgb(0.8, 0.8, 0.8);

// A bar that acts when a touch on it ends; it keeps its touches from the slide listener.
platform::Rect* bar(platform::Group* parent, double top, double height, const QString& label, double size,
                    std::function<void()> action) {
    auto* r = DisplayFunctions::createRect(
        {.width = S().W, .height = height, .fill = kBarGrey, .y = top, .parent = parent});
    r->setHitTestable(true);
    // Returning true for each phase, not just for Ended, keeps the start of the touch from the
    // slide listener too.
    r->addTouchListener([action = std::move(action)](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchEvent::Ended)
            action();
        return true;
    });
    auto* t = DisplayFunctions::createDisplayText({.text = label,
                                                   .font = "Helvetica-Light",
                                                   .size = size,
                                                   .anchorX = 0.5,
                                                   .anchorY = 0.5,
                                                   .x = S().W / 2,
                                                   .y = top + height / 2,
                                                   .parent = parent});
    t->setFillColor(platform::Color::white());
    return r;
}

} // namespace

void TutorialView::create(const platform::SceneParams&) {
    const Specs& specs = Specs::get();
    const double W = S().W, H = S().H;
    // Without a data store the slide list stays empty: no dots are made and the first tap ends the
    // tutorial.
    if (auto data = vars().get(keys::data))
        slides_ = data->getTutorialImages();
    hasText_ = specs.flag("hasTutorialText");

    group_ = new platform::Group(view());
    group_->setPosition(S().LEFT, S().TOP);
    if (hasText_) {
        DisplayFunctions::createRect(
            {.width = W, .height = H, .fill = platform::Color::white(), .parent = group_});
        line_ = DisplayFunctions::createRect(
            {.width = W, .height = 1, .fill = platform::Color::black(), .y = 0.74 * H, .parent = group_});
    }
    const int n = slideCount();
    for (int i = 1; i <= n; ++i) {
        auto* dot = new platform::Circle(group_, 4);
        // Dots stand 15 apart; dividing by 2.0 keeps the half step for an odd count. With 4 slides
        // they lie at W/2 - 15, W/2, W/2 + 15 and W/2 + 30.
        dot->setPosition(W / 2 - 15 * (n / 2.0) + 15 * i, 0.84 * H);
        dot->setFillColor(platform::Color::black());
        dots_ << dot;
    }
    moreBar_ = bar(group_, H - 70, 40, "More Information", 24, [this] { moreInformation(); });
    skipBar_ = bar(group_, H - 20, 20, "Skip Tutorial", 14, [this] { exit(); });
    showSlide(1);
}

// The number i counts from 1, as the dots do for the eye, while slides_ counts from 0. A number
// past the end gives an empty file name.
void TutorialView::showSlide(int i) {
    if (image_)
        image_->removeSelf();
    slide_ = i;
    const QString file = slides_.value(i - 1);
    image_ = new platform::Image(group_, file);
    image_->setAnchor(0, 0);
    image_->setPosition(0, 0);
    // A picture without a width would make the scale a division by zero, so it keeps its own size.
    if (image_->width() > 0)
        image_->setScale(S().W / image_->width(), S().W / image_->width());
    // The slide lies under the bars and dots.
    if (group_ && group_->numChildren() > 0)
        group_->insertAt(hasText_ ? 1 : 0, image_);
    if (hasText_) {
        const double bottom = image_->contentHeight();
        // The line and the caption follow the picture's scaled height, so this has to come after
        // the scaling above.
        line_->setY(bottom);
        // This edition has no caption texts: the caption stays empty.
        if (!caption_) {
            caption_ = new platform::Text(group_, QString(), "Helvetica", 20, 0.75 * S().W, 0.2 * S().H,
                                          platform::TextAlign::Center);
            caption_->setAnchor(0.5, 0);
            caption_->setPosition(S().W / 2, bottom + 30);
            caption_->setFillColor(editionColor());
        } else {
            caption_->setText(QString());
        }
    }
    for (int d = 0; d < dots_.size(); ++d)
        if (dots_[d])
            dots_[d]->setFillColor(d + 1 == i ? kBarGrey : platform::Color::black());
}

// The comparison also covers an empty list, where slide 1 is already past a count of 0.
void TutorialView::next() {
    if (slide_ >= slideCount())
        exit();
    else
        showSlide(slide_ + 1);
}

void TutorialView::previous() {
    if (slide_ > 1)
        showSlide(slide_ - 1);
}

void TutorialView::showMainBars() {
    if (auto banner = shell::banner(keys::topBanner))
        banner->show();
    if (auto bar = shell::tabBar(keys::tabBar))
        bar->show();
}

// Going back to slide 1 happens here because willShow does not reset the slide.
void TutorialView::exit() {
    showSlide(1);
    showMainBars();
    if (vars().get(keys::isFirstRun)) {
        vars().set(keys::isFirstRun, false);
        platform::composer().gotoScene(scenes::SpeciesView);
    } else {
        platform::composer().gotoScene(scenes::SettingsView);
    }
}

void TutorialView::moreInformation() {
    showSlide(1);
    showMainBars();
    if (vars().get(keys::isFirstRun))
        vars().set(keys::isFirstRun, false);
    platform::composer().gotoScene(scenes::IntroductionView, platform::SceneEffect::FromRight, 300);
}

bool TutorialView::onScreenTouch(const platform::TouchEvent& e) {
    // Tested before the phase, so a swipe that ends in this strip does not turn the slide either.
    if (e.y >= S().TOP + S().H - 20)
        return false; // the skip bar's strip
    if (e.phase == platform::TouchEvent::Began) {
        // A second finger takes over the tracking, and the end of the first one is then ignored.
        touchId_ = e.id;
        startX_ = e.x;
        return true;
    }
    if (e.id != touchId_ || e.phase != platform::TouchEvent::Ended)
        return false;
    touchId_ = -1;
    const double d = e.x - startX_;
    // A movement of less than 5 counts as a tap and goes forward, as does a swipe to the left: d =
    // 3 and d = -40 both call next, d = 40 calls previous.
    if (d < -5 || std::abs(d) < 5)
        next();
    else if (d > 5 && slide_ > 1)
        previous();
    return true;
}

void TutorialView::willShow(const platform::SceneParams&) {
    // Dropping an earlier listener first keeps two shows in a row from turning two slides per tap.
    removeListener();
    listener_ = platform::stage().addRuntimeTouchListener(
        [this](const platform::TouchEvent& e) { return onScreenTouch(e); });
    shell::changeBanner(shell::noBanner);
    shell::hideTabBars();
}

void TutorialView::willHide() {
    removeListener();
}

void TutorialView::destroy() {
    removeListener();
}

// Zero means no listener, so willHide and destroy can both call this in either order.
void TutorialView::removeListener() {
    if (listener_)
        platform::stage().removeRuntimeTouchListener(listener_);
    listener_ = 0;
}
