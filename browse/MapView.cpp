#include "browse/MapView.h"
#include "app/Specs.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Display.h"

#include <algorithm>

struct MapView::Private {
    QPointer<platform::Container> box;
    QList<QPointer<platform::Circle>> markers;
    platform::Clock::Handle markerTimer = 0;
};

std::optional<MapView::Region> MapView::regionFor(const QStringList& mapRange,
                                                  const QList<LocationRecord>& locations) {
    if (mapRange.size() >= 3) {
        bool okLat = false, okLng = false, okSpan = false;
        const Region r{mapRange[0].toDouble(&okLat), mapRange[1].toDouble(&okLng),
                       mapRange[2].toDouble(&okSpan), mapRange[2].toDouble()};
        if (okLat && okLng && okSpan)
            return Region{r.latitude, r.longitude, std::max(r.latitudeSpan, kMinimumSpan),
                          std::max(r.longitudeSpan, kMinimumSpan)};
    }
    if (locations.isEmpty())
        return std::nullopt;
    double minLat = locations[0].latitude, maxLat = minLat;
    double minLng = locations[0].longitude, maxLng = minLng;
    for (const LocationRecord& l : locations) {
        minLat = std::min(minLat, l.latitude);
        maxLat = std::max(maxLat, l.latitude);
        minLng = std::min(minLng, l.longitude);
        maxLng = std::max(maxLng, l.longitude);
    }
    // The north-west corner in the middle: the whole box lies in the lower right quarter.
    return Region{maxLat, minLng, std::max(2 * (maxLat - minLat), kMinimumSpan),
                  std::max(2 * (maxLng - minLng), kMinimumSpan)};
}

MapView::MapView(platform::Group* parent, double x, double y, double width, double height,
                 const QList<LocationRecord>& locations, std::function<void(const QString&)> onSelect)
    : d(std::make_unique<Private>()), onSelect_(std::move(onSelect)) {
    region_ = regionFor(Specs::get().list("mapRange"), locations);
    d->box = new platform::Container(parent, width, height);
    d->box->setPosition(x, y);
    d->box->name = "MapView";
    auto* sea = new platform::Rect(d->box, width, height);
    sea->setFillColor(platform::Color::rgb(0.82, 0.89, 0.95));
    // Android's map view takes its markers only once it is up.
    if (platform::device().isAndroid())
        d->markerTimer = platform::clock().after(kAndroidMarkerDelayMs, [this, locations] {
            d->markerTimer = 0;
            addMarkers(locations);
        });
    else
        addMarkers(locations);
}

void MapView::addMarkers(const QList<LocationRecord>& locations) {
    if (!d->box)
        return;
    const double width = d->box->width(), height = d->box->height();
    const Region r = region_.value_or(Region{0, 0, 180, 360});
    for (const LocationRecord& l : locations) {
        auto* marker = new platform::Circle(d->box, 6);
        marker->setFillColor(platform::Color::rgb(0.85, 0.1, 0.1));
        marker->setPosition((l.longitude - r.longitude) / r.longitudeSpan * width,
                            (r.latitude - l.latitude) / r.latitudeSpan * height);
        marker->name = "MapView.marker." + l.name;
        const QString name = l.name;
        marker->addTapListener([this, name](const platform::TapEvent&) {
            tapMarker(name);
            return true;
        });
        d->markers << marker;
    }
}

MapView::~MapView() {
    if (d->markerTimer)
        platform::clock().cancel(d->markerTimer);
    if (d->box)
        d->box->removeSelf();
}

platform::DisplayObject* MapView::object() const {
    return d->box;
}

int MapView::markerCount() const {
    return int(d->markers.size());
}

void MapView::tapMarker(const QString& name) {
    if (onSelect_)
        onSelect_(name);
}
