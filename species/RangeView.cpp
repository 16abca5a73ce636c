/*
 * Shows a species' range map in a pager and its sightings on a live map, both inside one content
 * group. The pager is rebuilt only when the species changes, the live map on every show. Sightings
 * arrive by callback and become markers; a tapped marker fills the panel, whose button opens
 * directions. A tap on the range map hands its file, position and scale to the second scene
 * through the scene parameters, so that the picture opens where it was.
 */
#include "species/RangeView.h"
#include "controls/ZoomableImage.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "data/Data.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Device.h"
#include "platform/services/Location.h"
#include "platform/services/Native.h"
#include "species/PageTouch.h"
#include "species/SightingsMap.h"

using platform::Color;
using platform::TouchEvent;
using platform::vars;

namespace {

// The page's touches: a horizontal drag moves the pager, a tap on the map opens it full screen.
class RangePageTouch : public QObject {
public:
    // The target owns this handler, which therefore goes when the target does. An empty mapFile
    // marks a page without a map, where a tap opens nothing.
    RangePageTouch(platform::DisplayObject* target, QString mapFile)
        : QObject(target), target_(target), mapFile_(std::move(mapFile)) {}

    bool touch(const TouchEvent& e) {
        if (e.phase == TouchEvent::Began)
            platform::stage().setFocus(target_, e.id);
        // The pager is found through the display tree: the target's parent is the page and the
        // page's parent the pager. Outside a pager the cast gives null and the drag moves nothing.
        auto* page = target_ ? target_->parent() : nullptr;
        auto* pager = page ? qobject_cast<Slideshow*>(page->parent()) : nullptr;
        // Moving the pager can remove this page, and with it the target and this handler. The
        // local pointer is tested first below, so no member is read after that.
        QPointer<platform::DisplayObject> target = target_;
        // No lock function is given, as the page has nothing of its own to scroll.
        if (drag_.handle(e, {}) && pager)
            pager->touch(e);
        // The distance is the sum of both axes: a touch ending 6 across and 3 down has travelled 9
        // and is a tap, 6 and 4 make 10 and is not.
        if (target && !mapFile_.isEmpty() && e.phase == TouchEvent::Ended &&
            drag_.travel(e) < PageDrag::kTapDistance)
            openFullScreen();
        return true;
    }

private:
    void openFullScreen() {
        double cx = 0, cy = 0;
        // The picture's origin in screen coordinates. The full-screen scene sets its view's top to
        // TOP, so TOP is taken off y below: with TOP = 20, a y of 304 is passed as 284.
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
    // The flag is needed besides the comparison: on a first show with an empty curTaxon both names
    // are equal, and nothing would be built.
    if (!built_ || taxon != builtTaxon_) {
        built_ = true;
        // Clearing the view also drops the old pager, so the content group is made anew, even for
        // an edition without range maps, because the sightings map is placed in it too.
        view()->clear();
        content_ = new platform::Group(view());
        content_->setPosition(0, S().TOP);
        builtTaxon_ = taxon;
        // Set before the pager is created, since buildPage reads it.
        data_ = vars().get(keys::data);
        if (Specs::get().content.contains("maps")) {
            pager_ = SlideshowSpecies::create(
                [this](const QString& t, const QString&) { return buildPage(t); }, false, {}, -1, S().H / 2);
            content_->insert(pager_);
        }
    }
    if (Specs::get().content.contains("sightings"))
        showSightingsMap();
}

void RangeView::willHide() {
    // An id of 0 stands for no listener. Resetting it below lets the next show register again.
    if (locationListener_)
        platform::location().removeListener(locationListener_);
    locationListener_ = 0;
    // The answer of this visit's request finds no map and is dropped.
    if (map_)
        map_->removeSelf();
    if (panel_)
        panel_->removeSelf();
    if (auto bar = vars().get(keys::tabBarSpecies))
        bar->setSelected("Range");
}

void RangeView::showSightingsMap() {
    if (map_)
        map_->removeSelf();
    if (panel_)
        panel_->removeSelf();
    // The map ends at 40 + H - 150 = H - 110. The panel's white bar, 56 high with its foot at H -
    // 53, starts one point lower at H - 109.
    map_ = new platform::MapView(content_, S().W, S().H - 110 - 40);
    map_->setAnchor(0, 0);
    map_->setPosition(0, 40);
    map_->name = "sightingsMap";
    // Given to the map before the query is built, because the query reads the map's user location.
    const std::optional<platform::LocationEvent> fix = platform::location().lastKnownPosition();
    if (fix && fix->hasPosition)
        map_->setUserLocation(platform::GeoPoint{fix->latitude, fix->longitude});
    // The check keeps it to one listener when the scene is shown again without a hide. The
    // listener captures this scene, so willHide has to remove it.
    if (!locationListener_)
        locationListener_ = platform::location().addListener([this](const platform::LocationEvent& e) {
            if (map_ && e.hasPosition)
                map_->setUserLocation(platform::GeoPoint{e.latitude, e.longitude});
        });

    panel_ = new platform::Group(content_);
    panel_->name = "sightingsPanel";
    DisplayFunctions::createRect({.width = S().W,
                                  .height = 56,
                                  .fill = Color::white(),
                                  .anchorY = 1,
                                  .y = S().H - 53,
                                  .parent = panel_});
    panelTitle_ = DisplayFunctions::createDisplayText({.text = "No location specified",
                                                       .font = "Helvetica",
                                                       .size = 16,
                                                       .x = 5,
                                                       .y = S().H - 105,
                                                       .parent = panel_});
    panelSubtitle_ = DisplayFunctions::createDisplayText({.text = "Tap location",
                                                          .font = "Helvetica-Light",
                                                          .size = 14,
                                                          .fill = Color::rgb(0.5, 0.5, 0.5),
                                                          .x = 5,
                                                          .y = S().H - 80,
                                                          .parent = panel_});

    // The map's own fix first, then the device's last one; the fixed point only without either.
    SightingsQuery query;
    query.taxonid = vars().get(keys::curTaxon);
    query.latitude = kFallbackLatitude;
    query.longitude = kFallbackLongitude;
    if (auto where = map_->userLocation()) {
        query.latitude = where->latitude;
        query.longitude = where->longitude;
    }
    // Without data the map and the empty panel stay up, and no sightings are asked for.
    if (!data_)
        return;
    // The answer may come after a hide and another show. It is used only if the map it was
    // requested for still exists and is still the current one, so old sightings never land on a
    // newer map.
    QPointer<platform::MapView> visit = map_;
    data_->getSightings(query, [this, visit](const QList<Sighting>& sightings) {
        if (visit && visit == map_)
            placeMarkers(sightings);
    });
}

void RangeView::placeMarkers(const QList<Sighting>& sightings) {
    const QString image = QStringLiteral("essentialImages/circle_red_small.png");
    std::vector<platform::MapMarker> markers;
    markers.reserve(size_t(sightings.size()));
    int n = 0;
    for (const Sighting& s : sightings) {
        platform::MapMarker m;
        // The ids count from 1 in the order of the answer: sighting1, sighting2 and so on.
        m.id = QString("sighting%1").arg(++n);
        m.latitude = s.latitude;
        m.longitude = s.longitude;
        m.image = image;
        m.title = s.name;
        m.subtitle = sightingsmap::subtitle(s.datetime);
        markers.push_back(std::move(m));
    }
    // One change of the map for the whole answer.
    map_->addMarkers(std::move(markers), [this](const platform::MapMarker& tapped) { showMarker(tapped); });
    // A list of three or more values is read as latitude, longitude and one span for both
    // directions, and it wins over the sightings. So "-0.6", "-90.7", "4" centres the map there
    // with a span of 4 by 4. A shorter list counts as none, and the first sighting becomes the
    // centre.
    const QStringList range = Specs::get().list("mapRange");
    if (!sightings.isEmpty() && range.size() < 3) {
        const Sighting& first = sightings.first();
        map_->setRegion({first.latitude, first.longitude, 50, 50}, true);
    } else if (range.size() >= 3) {
        const double span = range[2].toDouble();
        map_->setRegion({range[0].toDouble(), range[1].toDouble(), span, span}, false);
    }
    // No map range and no sightings: the map keeps the region it opened with.
}

void RangeView::showMarker(const platform::MapMarker& marker) {
    if (!panel_)
        return;
    // The texts are replaced rather than changed, because their font size and width depend on the
    // new title. The panel and its white bar stay.
    if (panelTitle_)
        panelTitle_->removeSelf();
    if (panelSubtitle_)
        panelSubtitle_->removeSelf();
    if (directions_)
        directions_->removeSelf();
    // Names from the server are plain text in a text object, never markup.
    const bool long_ = sightingsmap::isLongTitle(marker.title);
    // A long title gets a smaller font and three quarters of the width to stay clear of the
    // button: on a 320-point screen it ends at 5 + 240 = 245, while the button covers 261 to 307.
    panelTitle_ = new platform::Text(panel_, marker.title, "Helvetica", long_ ? 14 : 18,
                                     long_ ? 0.75 * S().W : S().W, 60);
    DisplayFunctions::setObjPos(panelTitle_, 0, 0, 5, S().H - 105);
    panelTitle_->name = "markerTitle";
    panelSubtitle_ =
        new platform::Text(panel_, marker.subtitle, "Helvetica", 14, long_ ? 0.75 * S().W : S().W, 60);
    panelSubtitle_->setFillColor(Color::rgb(0.4, 0.4, 0.4));
    DisplayFunctions::setObjPos(panelSubtitle_, 0, 0, 5, S().H - 72);
    panelSubtitle_->name = "markerSubtitle";
    directions_ = DisplayFunctions::createDisplayImg("essentialImages/directionsIcon_white.png", 46, 46, 0.5,
                                                     0.5, S().W - 36, S().H - 74, panel_);
    directions_->setFillColor(editionColor());
    directions_->name = "directions";
    // Copied for the tap listener, which runs after this call, when the marker reference may no
    // longer be valid.
    const double lat = marker.latitude, lng = marker.longitude;
    directions_->addTapListener([this, lat, lng](const platform::TapEvent&) {
        openDirections(lat, lng);
        return true;
    });
}

void RangeView::openDirections(double latitude, double longitude) {
    // Stays empty when the map has no user location; the address is then built without a start
    // point.
    std::optional<sightingsmap::Point> start;
    if (map_)
        if (auto where = map_->userLocation())
            start = sightingsmap::Point{where->latitude, where->longitude};
    const auto& dev = platform::device();
    // Tells whether an app on the device answers the Google Maps scheme, which bears on the
    // address chosen.
    const bool googleApp = platform::native().canOpenURL(QUrl("comgooglemaps:"));
    const QUrl url = sightingsmap::directionsUrl(dev.platformName(), googleApp, start, {latitude, longitude},
                                                 dev.setting("googleMapsDirectionsURL"),
                                                 dev.setting("appleMapsDirectionsURL"));
    // An empty address opens nothing.
    if (!url.isEmpty())
        platform::native().openURL(url);
}

// Builds either the scaled picture or a line of text, then gives whichever it is the same touch
// handler, so that a page without a map can be dragged as well. The page is returned without a
// parent, for the pager to place.
platform::Group* RangeView::buildPage(const QString& taxonId) {
    auto* page = new platform::Group();
    page->name = "page:" + taxonId;
    // Two cases lead to the text: the data names no map for the species, or the named file is in
    // neither directory.
    const QString relative = data_ ? data_->getRangeMap(taxonId) : QString();
    const QString file = relative.isEmpty() ? QString() : findMediaFile(relative);
    platform::DisplayObject* target = nullptr;
    QString mapFile;
    if (!file.isEmpty()) {
        auto* img = DisplayFunctions::createDisplayImg(file, 0, 0, 0.5, 0.5, S().W / 2, S().H / 2, page);
        if (img->width() > 0) {
            // A picture 800 wide on a 320-point screen gets 0.9 * 320 / 800 = 0.36 and shows 288
            // wide.
            const double s = 0.9 * S().W / img->width();
            img->setScale(s, s);
        }
        img->name = "rangeMap";
        target = img;
        // The relative path is kept, not the file found, because the full-screen scene looks it up
        // again with findMediaFile.
        mapFile = relative;
    } else {
        auto* t = new platform::Text(page, "No range maps available \n for this species.", "Helvetica", 14,
                                     0.75 * S().W, 0, platform::TextAlign::Center);
        t->setFillColor(Color::rgb(0.5, 0.5, 0.5));
        t->setPosition(S().W / 2, S().H / 2);
        // The text is this page's only touch target, so it has to take part in hit tests for drags
        // to reach the pager.
        t->setHitTestable(true);
        t->name = "noRangeMap";
        target = t;
    }
    auto* handler = new RangePageTouch(target, mapFile);
    // The listener holds a guarded pointer and reports the touch as unhandled once the handler is
    // gone.
    QPointer<RangePageTouch> guard(handler);
    target->addTouchListener([guard](const TouchEvent& e) { return guard ? guard->touch(e) : false; });
    return page;
}

void SingleRangeView::create(const platform::SceneParams&) {
    // openFullScreen subtracts the same TOP from the y it passes; the two have to change together.
    setViewTop(S().TOP);
}

void SingleRangeView::willShow(const platform::SceneParams& params) {
    shell::hideTabBars();
    strip_ = DisplayFunctions::createRect(
        {.width = S().W, .height = 52, .fill = Color::white(), .y = S().H - 52, .parent = view()});
    strip_->addTouchListener([](const TouchEvent&) { return true; });
    background_ = DisplayFunctions::createRect(
        {.width = S().W, .height = S().H, .fill = Color::white(), .parent = view()});
    const QString file = findMediaFile(params.value("rangeMapFile").toString());
    const double x = params.value("rangeMapX").toDouble(), y = params.value("rangeMapY").toDouble();
    // A missing scale falls back to 1, the picture's own size, since 0 would make it vanish.
    const double xs = params.value("rangeMapXS", 1).toDouble(), ys = params.value("rangeMapYS", 1).toDouble();
    if (image_)
        image_->removeSelf();
    image_ = DisplayFunctions::createDisplayImg(file, 0, 0, 0.5, 0.5, x, y, view());
    image_->name = "fullRangeMap";
    image_->setScale(xs, ys);
    ZoomableImage* z = ZoomableImage::makePinchZoom(image_);
    // These repeat the position and scale the picture was just placed with, so a change to one set
    // must be made to the other.
    z->oX = x;
    z->oY = y;
    z->oXS = xs;
    z->oYS = ys;
    z->wasTwoTouches = false;
    QPointer<platform::Image> img = image_;
    // Registers the finger with the zoom code and returns false, leaving the touch unconsumed.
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

// Brings back the tab bars that both willShow and didShow hide, and removes what willShow built,
// so the next show starts from its own parameters.
void SingleRangeView::willHide() {
    shell::showTabBars();
    if (strip_)
        strip_->removeSelf();
    if (image_)
        image_->removeSelf();
    if (background_)
        background_->removeSelf();
}
