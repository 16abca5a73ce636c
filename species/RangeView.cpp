#include "species/RangeView.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "app/Specs.h"
#include "data/Data.h"
#include "platform/Device.h"
#include "platform/Stage.h"
#include "species/PageTouch.h"
#include "species/ZoomableImage.h"


using platform::Color;
using platform::TouchEvent;
using platform::vars;

namespace {

// The page's touches: a horizontal drag moves the pager, a tap on the map opens it full screen.
class RangePageTouch : public QObject {
public:
    RangePageTouch(platform::DisplayObject* target, QString mapFile)
        : QObject(target), target_(target), mapFile_(std::move(mapFile)) {}

    bool touch(const TouchEvent& e) {
        if (e.phase == TouchEvent::Began)
            platform::stage().setFocus(target_, e.id);
        auto* page = target_ ? target_->parent() : nullptr;
        auto* pager = page ? qobject_cast<Slideshow*>(page->parent()) : nullptr;
        QPointer<platform::DisplayObject> target = target_;
        if (drag_.handle(e, {}) && pager)
            pager->touch(e);
        if (target && !mapFile_.isEmpty() && e.phase == TouchEvent::Ended &&
            drag_.travel(e) < PageDrag::kTapDistance)
            openFullScreen();
        return true;
    }

private:
    void openFullScreen() {
        double cx = 0, cy = 0;
        target_->localToContent(0, 0, &cx, &cy);
        shell::changeBanner(keys::topBannerRange);
        platform::composer().gotoScene(scenes::SingleRangeView, platform::SceneEffect::FromRight, 350,
                                       {{"rangeMapFile", mapFile_},
                                        {"rangeMapX", cx},
                                        {"rangeMapY", cy - S().TOP},
                                        {"rangeMapXS", target_->xScale()},
                                        {"rangeMapYS", target_->yScale()}});
    }

    QPointer<platform::DisplayObject> target_;
    QString mapFile_;
    PageDrag drag_;
};

} // namespace

void RangeView::willShow(const platform::SceneParams&) {
    if (auto bar = vars().get(keys::tabBarSpecies))
        bar->setSelected("Range");
    const QString taxon = vars().get(keys::curTaxon);
    if (built_ && taxon == builtTaxon_)
        return;
    built_ = true;
    view()->clear();
    auto* content = new platform::Group(view());
    content->setPosition(0, S().TOP);
    builtTaxon_ = taxon;
    data_ = vars().get(keys::data);
    if (!Specs::get().content.contains("maps"))
        return;
    pager_ = SlideshowSpecies::create([this](const QString& t, const QString&) { return buildPage(t); }, false,
                                      {}, -1, S().H / 2);
    content->insert(pager_);
}

platform::Group* RangeView::buildPage(const QString& taxonId) {
    auto* page = new platform::Group();
    page->name = "page:" + taxonId;
    const QString relative = data_ ? data_->getRangeMap(taxonId) : QString();
    const QString file = relative.isEmpty() ? QString() : findMediaFile(relative);
    platform::DisplayObject* target = nullptr;
    QString mapFile;
    if (!file.isEmpty()) {
        auto* img = DisplayFunctions::createDisplayImg(file, 0, 0, 0.5, 0.5, S().W / 2, S().H / 2, page);
        if (img->width() > 0) {
            const double s = 0.9 * S().W / img->width();
            img->setScale(s, s);
        }
        img->name = "rangeMap";
        target = img;
        mapFile = relative;
    } else {
        auto* t = new platform::Text(page, "No range maps available \n for this species.", "Helvetica", 14,
                                     0.75 * S().W, 0, platform::TextAlign::Center);
        t->setFillColor(Color::rgb(0.5, 0.5, 0.5));
        t->setPosition(S().W / 2, S().H / 2);
        t->setHitTestable(true);
        t->name = "noRangeMap";
        target = t;
    }
    auto* handler = new RangePageTouch(target, mapFile);
    QPointer<RangePageTouch> guard(handler);
    target->addTouchListener([guard](const TouchEvent& e) { return guard ? guard->touch(e) : false; });
    return page;
}

void SingleRangeView::create(const platform::SceneParams&) {
    view()->setY(S().TOP);
}

void SingleRangeView::willShow(const platform::SceneParams& params) {
    shell::hideTabBars();
    strip_ = DisplayFunctions::createRect(S().W, 52, 0, 0, 0, S().H - 52, Color::white(), view());
    strip_->addTouchListener([](const TouchEvent&) { return true; });
    background_ = DisplayFunctions::createRect(S().W, S().H, 0, 0, 0, 0, Color::white(), view());
    const QString file = findMediaFile(params.value("rangeMapFile").toString());
    const double x = params.value("rangeMapX").toDouble(), y = params.value("rangeMapY").toDouble();
    const double xs = params.value("rangeMapXS", 1).toDouble(), ys = params.value("rangeMapYS", 1).toDouble();
    if (image_)
        image_->removeSelf();
    image_ = DisplayFunctions::createDisplayImg(file, 0, 0, 0.5, 0.5, x, y, view());
    image_->name = "fullRangeMap";
    image_->setScale(xs, ys);
    ZoomableImage* z = ZoomableImage::makePinchZoom(image_);
    z->oX = x;
    z->oY = y;
    z->oXS = xs;
    z->oYS = ys;
    z->wasTwoTouches = false;
    QPointer<platform::Image> img = image_;
    image_->addTouchListener([img](const TouchEvent& e) {
        if (img && e.phase == TouchEvent::Began)
            ZoomableImage::addTouch(img, e);
        return false;
    });
    // No pager lies behind the full-screen map.
    ZoomableImage::setOnSlide([](const TouchEvent&, int) {});
}

void SingleRangeView::didShow(const platform::SceneParams&) {
    shell::hideTabBars();
}

void SingleRangeView::willHide() {
    shell::showTabBars();
    if (strip_)
        strip_->removeSelf();
    if (image_)
        image_->removeSelf();
    if (background_)
        background_->removeSelf();
}
