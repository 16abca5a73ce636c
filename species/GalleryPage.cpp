#include "species/GalleryPage.h"
#include "app/DisplayFunctions.h"
#include "app/SharedKeys.h"
#include "app/SceneNames.h"
#include "app/Shell.h"
#include "platform/Scene.h"
#include "species/Slideshow.h"

#include <cmath>

using platform::TouchEvent;
using platform::vars;

namespace {
constexpr double kCaptionTextSize = 14; // the platform's default text size
}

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
    auto* label = DisplayFunctions::createDisplayText(c.label, "Helvetica", kCaptionTextSize, 0, 1, x, bottomY,
                                                      parent);
    label->name = "captionLabel";
    double h = label->height();
    if (!c.title.isEmpty()) {
        auto* title = DisplayFunctions::createDisplayText(c.title, c.oblique ? "HelveticaOblique" : "Helvetica",
                                                          kCaptionTextSize, 0, 1, x + label->width(), bottomY,
                                                          parent);
        title->name = "captionTitle";
        h = std::max(h, title->height());
    }
    return h;
}

GalleryPage::GalleryPage(platform::DisplayObject* page, QString backScene)
    : QObject(page), page_(page), backScene_(std::move(backScene)) {
    setObjectName("galleryPage");
}

GalleryPage* GalleryPage::of(platform::DisplayObject* page) {
    return page ? page->findChild<GalleryPage*>("galleryPage", Qt::FindDirectChildrenOnly) : nullptr;
}

void GalleryPage::touch(const TouchEvent& e) {
    QPointer<GalleryPage> self(this);
    auto toPager = [&] {
        if (auto* pager = page_ ? qobject_cast<Slideshow*>(page_->parent()) : nullptr)
            pager->touch(e);
    };
    switch (e.phase) {
    case TouchEvent::Began:
        xStart_ = e.x;
        yStart_ = e.y;
        decided_ = vertical_ = false;
        toPager();
        break;
    case TouchEvent::Moved: {
        // Drags are classed by absolute distances, whichever way they go.
        const double dx = std::abs(e.x - xStart_), dy = std::abs(e.y - yStart_);
        if (!decided_ && (dx > kDecideDistance || dy > kDecideDistance)) {
            decided_ = true;
            vertical_ = dx < dy;
            if (!vertical_ && lockScrolling)
                lockScrolling(true);
            return;
        }
        if (!vertical_)
            toPager();
        break;
    }
    case TouchEvent::Ended:
    case TouchEvent::Cancelled: {
        decided_ = vertical_ = false;
        if (lockScrolling)
            lockScrolling(false);
        toPager();
        if (!self)
            return;
        const double travel = std::abs(e.x - xStart_) + std::abs(e.y - yStart_);
        if (e.phase == TouchEvent::Ended && travel < kTapDistance)
            openViewer();
        break;
    }
    }
}

bool GalleryPage::openViewer() {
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
