#pragma once
// The region map of the region chooser: a map view with one marker per region; a marker
// tap calls onSelect with that region's name. Its camera is the edition's map range when
// the sheet sets one, else the regions' bounding box in the lower right quarter.
#include "data/Data.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

namespace platform {
class Group;
class DisplayObject;
} // namespace platform

class MapView {
public:
    struct Region {
        double latitude = 0, longitude = 0, latitudeSpan = 0, longitudeSpan = 0;
    };
    // The smallest span the camera gets, so one region (or regions on one point) still
    // shows a neighbourhood rather than a zero-sized box.
    static constexpr double kMinimumSpan = 0.5;
    static constexpr int kAndroidMarkerDelayMs = 500;

    // width × height centred at (x, y) in parent.
    MapView(platform::Group* parent, double x, double y, double width, double height,
            const QList<LocationRecord>& locations, std::function<void(const QString&)> onSelect);
    ~MapView();
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // mapRange: the sheet's three texts (latitude, longitude, span), or empty. Absent: the
    // platform's default region (no regions and no range).
    static std::optional<Region> regionFor(const QStringList& mapRange,
                                           const QList<LocationRecord>& locations);

    platform::DisplayObject* object() const;
    int markerCount() const;
    // A marker tap, as the map delivers it (tests and the map's own listener).
    void tapMarker(const QString& name);
    std::optional<Region> region() const { return region_; }

private:
    void addMarkers(const QList<LocationRecord>& locations);
    struct Private;
    std::unique_ptr<Private> d;
    std::optional<Region> region_;
    std::function<void(const QString&)> onSelect_;
};
