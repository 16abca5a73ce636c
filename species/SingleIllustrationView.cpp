/*
 * Shows a set of pictures full screen, with the tab bars hidden until the scene goes away.
 * willShow reads the scene parameters and builds the pager, whose change callback writes the
 * captions to the banner; willHide and didHide then take things down in two steps.
 */
#include "species/SingleIllustrationView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/Shell.h"

using platform::Color;
using platform::vars;

namespace {

void showTabBars(bool shown) {
    shown ? shell::showTabBars() : shell::hideTabBars();
}

} // namespace

void SingleIllustrationView::willShow(const platform::SceneParams& params) {
    showTabBars(false);
    // Whatever an earlier show left behind is removed first, so a repeated show does not stack two
    // viewers.
    if (pager_)
        pager_->removeSelf();
    if (strip_)
        strip_->removeSelf();
    if (background_)
        background_->removeSelf();
    strip_ = DisplayFunctions::createRect(
        {.width = S().W, .height = 52, .fill = Color::white(), .y = S().H - 52, .parent = view()});
    strip_->name = "bottomStrip";
    strip_->addTouchListener([](const platform::TouchEvent&) { return true; });
    background_ = DisplayFunctions::createRect(
        {.width = S().W, .height = S().H, .fill = Color::white(), .parent = view()});
    background_->name = "background";

    const QStringList images = params.value("images").toStringList();
    titles_ = params.value("titles").toStringList();
    pager_ = new Slideshow(
        images,
        [this](int n) {
            // n is 1-based and the list 0-based; value gives an empty caption when there are fewer
            // titles than pictures.
            if (auto banner = shell::banner(keys::topBannerIllustrations))
                banner->setTitle(titles_.value(n - 1));
        },
        params.value("dirSet").toStringList(), true, 0.5 * S().H, 0.5 * S().H);
    pager_->name = "viewer";
    view()->insert(pager_);
    // The galleries open the viewer only on a picture of the page; anything else shows the first.
    const int index = params.value("index").toInt();
    // The pager's constructor does not call the change callback; this jump does, and so sets the
    // first caption.
    pager_->jumpToImage(index >= 1 && index <= images.size() ? index : 1);
}

void SingleIllustrationView::didShow(const platform::SceneParams&) {
    showTabBars(false);
}

void SingleIllustrationView::willHide() {
    showTabBars(true);
    if (strip_)
        strip_->removeSelf();
}

// The pictures and their background go only now, so they are still in place between willHide and
// didHide.
void SingleIllustrationView::didHide() {
    if (pager_) {
        pager_->cleanUp();
        pager_->removeSelf();
    }
    if (background_)
        background_->removeSelf();
}
