/*
 * Shows locations on a native map and reports which one was tapped. The constructor settles the
 * camera region first, then creates the map, and adds the markers last: at once on most platforms,
 * from a timer on Android. A tap travels from the map's callback through tapMarker to the caller's
 * function, with the location's name as the only key.
 */
#include "browse/MapView.h"
#include "core/Specs.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/display/Display.h"
#include "platform/controls/MapView.h"

#include <algorithm>

// The pointer turns null by itself if the display tree deletes the map first, so later uses test
// it. A markerTimer of 0 means that no timer is pending.
struct MapView::Private {
    QPointer<platform::MapView> map;
    platform::Clock::Handle markerTimer = 0;
};

// The third text serves as both spans. If one of the three is not a number, as in "45", "-120",
// "wide", the whole range is dropped and the locations decide.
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
    // Latitudes 40 to 44 and longitudes -100 to -94 give the centre (44, -100) with spans 8 and
    // 12.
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
    d->map = new platform::MapView(parent, width, height);
    d->map->setPosition(x, y);
    d->map->name = "MapView";
    if (region_)
        d->map->setRegion({region_->latitude, region_->longitude, region_->latitudeSpan, region_->longitudeSpan});
    // Android's map view takes its markers only once it is up.
    if (platform::device().isAndroid())
        d->markerTimer = platform::clock().after(kAndroidMarkerDelayMs, [this, locations] {
            // Cleared first, so the destructor does not cancel a timer that has already fired.
            d->markerTimer = 0;
            addMarkers(locations);
        });
    else
        addMarkers(locations);
}

void MapView::addMarkers(const QList<LocationRecord>& locations) {
    if (!d->map)
        return;
    std::vector<platform::MapMarker> markers;
    markers.reserve(size_t(locations.size()));
    for (const LocationRecord& l : locations) {
        platform::MapMarker marker;
        // The id is what comes back on a tap, so onSelect receives the location's name.
        marker.id = l.name;
        marker.latitude = l.latitude;
        marker.longitude = l.longitude;
        marker.title = l.name;
        markers.push_back(std::move(marker));
    }
    d->map->addMarkers(std::move(markers), [this](const platform::MapMarker& m) { tapMarker(m.id); });
}

// The timer's callback holds this object, so a pending one has to be cancelled before the object
// goes.
MapView::~MapView() {
    if (d->markerTimer)
        platform::clock().cancel(d->markerTimer);
    if (d->map)
        d->map->removeSelf();
}

platform::DisplayObject* MapView::object() const {
    return d->map;
}

int MapView::markerCount() const {
    return d->map ? d->map->markerCount() : 0;
}

void MapView::tapMarker(const QString& name) {
    if (onSelect_)
        onSelect_(name);
}
