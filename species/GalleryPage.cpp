/*
 * Supplies the gallery tabs with captions, touch handling and the decision whether a pager can be
 * kept. A subclass builds the page and fills the lists of its GalleryPage; a touch then goes to
 * the species pager if it is a horizontal drag, or opens the full-screen viewer with those lists
 * if it barely moved. GalleryScene compares the current taxon with that of the previous show to
 * choose between keeping and rebuilding.
 */
#include "species/GalleryPage.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SharedKeys.h"
#include "core/SceneNames.h"
#include "core/Shell.h"
#include "platform/runtime/Scene.h"
#include "species/Slideshow.h"

#include <cmath>

using platform::TouchEvent;
using platform::vars;

namespace {
constexpr double kCaptionTextSize = 14; // the platform's default text size
}

// A leading asterisk selects the oblique font, and asterisks anywhere are dropped: "*Abc*" becomes
// an oblique " - Abc". A title made up of asterisks alone counts as empty, so no dangling dash is
// drawn.
GalleryCaption GalleryCaption::of(const ImageItem& item) {
    GalleryCaption c;
    c.label = item.variantLabel;
    c.oblique = item.title.startsWith('*');
    QString title = item.title;
    title.remove('*');
    if (!title.isEmpty())
        c.title = " - " + title;
    return c;
}

double drawGalleryCaption(const GalleryCaption& c, double x, double bottomY, platform::Group* parent) {
    auto* label = DisplayFunctions::createDisplayText({.text = c.label,
                                                       .font = "Helvetica",
                                                       .size = kCaptionTextSize,
                                                       .anchorY = 1,
                                                       .x = x,
                                                       .y = bottomY,
                                                       .parent = parent});
    label->name = "captionLabel";
    double h = label->height();
    if (!c.title.isEmpty()) {
        // The label has to exist first, since its measured width gives the title's x.
        auto* title =
            DisplayFunctions::createDisplayText({.text = c.title,
                                                 .font = c.oblique ? "HelveticaOblique" : "Helvetica",
                                                 .size = kCaptionTextSize,
                                                 .anchorY = 1,
                                                 .x = x + label->width(),
                                                 .y = bottomY,
                                                 .parent = parent});
        title->name = "captionTitle";
        h = std::max(h, title->height());
    }
    return h;
}

GalleryPage::GalleryPage(platform::DisplayObject* page, QString backScene)
    : QObject(page), page_(page), backScene_(std::move(backScene)) {
    setObjectName("galleryPage");
}

// Finds the state by the object name set in the constructor, among direct children only, so the
// state of a page nested deeper is not returned.
GalleryPage* GalleryPage::of(platform::DisplayObject* page) {
    return page ? page->findChild<GalleryPage*>("galleryPage", Qt::FindDirectChildrenOnly) : nullptr;
}

void GalleryPage::touch(const TouchEvent& e) {
    // The pager could destroy this page while it handles the event; the guard keeps the tap test
    // below from reading members that are gone.
    QPointer<GalleryPage> self(this);
    if (drag_.handle(e, lockScrolling))
        if (auto* pager = page_ ? qobject_cast<Slideshow*>(page_->parent()) : nullptr)
            pager->touch(e);
    if (self && e.phase == TouchEvent::Ended && drag_.travel(e) < PageDrag::kTapDistance)
        openViewer();
}

bool GalleryPage::openViewer() {
    // tapIndex counts from 1. It starts at 1 even on a page without pictures, where 1 > 0 fails
    // the test and the viewer stays closed.
    if (tapIndex < 1 || tapIndex > images.size())
        return false;
    if (auto banner = shell::banner<IllustrationsBannerFace>(keys::topBannerIllustrations))
        banner->setBackScene(backScene_);
    shell::changeBanner(keys::topBannerIllustrations);
    platform::composer().gotoScene(scenes::SingleIllustrationView, platform::SceneEffect::FromRight, 350,
                                   {{"images", images}, {"titles", titles}, {"index", tapIndex},
                                    {"dirSet", dirs}});
    return true;
}

void GalleryScene::willShow(const platform::SceneParams&) {
    if (auto bar = vars().get(keys::tabBarSpecies))
        bar->setSelected(tabId_);
    shownTaxon_ = vars().get(keys::curTaxon);
    // After a visit with taxon 12, a return with 12 keeps the pager and its pages, while a return
    // with 15 builds new ones.
    if (!firstShow_ && shownTaxon_ == lastShownTaxon_ && pager_)
        return;
    firstShow_ = false;
    view()->clear();
    data_ = vars().get(keys::data);
    pager_ = SlideshowSpecies::create(
        [this](const QString& taxon, const QString&) { return buildPage(taxon); }, true, {}, 0.5 * S().H,
        0.5 * S().H);
    view()->insert(pager_);
}

void GalleryScene::willHide() {
    // The tab bar is left alone: a press on another tab has already marked that tab.
    lastShownTaxon_ = shownTaxon_;
}
