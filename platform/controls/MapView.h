#pragma once
// The map view: a clipping group of the display tree (it slides, fades and clips like any
// group) that shows a Web Mercator map.
//
// What it draws, bottom up: a light sea colour; the land outlines shipped in
// resources/coastlines (so the map shows where things are with no network); a light
// graticule; raster tiles fetched from the setting `mapTileURL` ({z}/{x}/{y} template,
// default the OpenStreetMap tile server) as they arrive; the user's position dot; the
// markers; the tile source's attribution (setting `mapTileAttribution`) in the bottom
// right corner.
//
// Tiles go through the platform's web requests with the user agent given at creation, at
// most kMaxParallelFetches at a time, nearest to the centre first. Fetches for tiles that
// left the view, or of a map that was hidden or removed, are cancelled; no callback reaches
// a removed map. Fetched tiles are kept in a bounded disk cache under the temporary folder
// and shared by every map of the run.
//
// Markers are values in a spatial index, drawn by one layer: a batch of them costs one
// rebuild of the index, and a frame draws only the markers in view, at most one per device
// pixel, each only where no marker above hides it.
//
// Touches: one finger pans, two fingers pinch-zoom around their midpoint, the mouse wheel
// zooms around the pointer (the simulator). A touch that ends where it began (a tap) on a
// marker calls that marker's listener; elsewhere it calls the map's tap listener with the
// tapped coordinate. Taps that end a pinch are ignored.
#include "platform/display/Display.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

struct GeoPoint {
    double latitude = 0, longitude = 0;
};

// A camera: the centre and the latitude and longitude spans that must fit in the view.
struct MapRegion {
    double latitude = 0, longitude = 0;
    double latitudeSpan = 0, longitudeSpan = 0;
};

struct MapMarker {
    QString id;
    double latitude = 0, longitude = 0;
    // Drawn centred on the point, at its natural size. Empty or missing: a red dot.
    QString image;
    QString title, subtitle;
};

// What the marker layer has done, for tests and benchmarks.
struct MapMarkerStats {
    int indexBuilds = 0; // rebuilds of the index, one per batch of changes
    int placed = 0;      // markers given a view position at the last paint
    int drawn = 0;       // marker pictures drawn at the last paint
};

// Web Mercator on the unit square: x from 0 at 180° W to 1 at 180° E, y from 0 at the
// northern limit (85.0511°) to 1 at the southern one. Latitudes beyond the limits clamp.
namespace mercator {
constexpr double kMaxLatitude = 85.0511287798066;
double xFromLongitude(double longitude);
double yFromLatitude(double latitude);
double longitudeFromX(double x);
double latitudeFromY(double y);
} // namespace mercator

class MapView : public Container {
    Q_OBJECT
public:
    static constexpr double kTileSize = 256;         // points per tile at an integer zoom
    static constexpr double kMinimumSpan = 0.005;    // degrees; smaller or zero spans grow to it
    static constexpr int kMaxTileZoom = 19;
    static constexpr int kMaxParallelFetches = 4;
    static constexpr qint64 kDiskCacheBytes = 64LL * 1024 * 1024;

    // width × height points, centred on its anchor like every container. userAgent goes
    // on every tile request (the app passes its own; empty: the app name and version).
    MapView(Group* parent, double width, double height, const QString& userAgent = {});
    ~MapView() override;

    // Shows at least the region (spans clamped to kMinimumSpan..the world); the view's
    // other axis shows more. Animated: over 300 ms on the clock.
    void setRegion(const MapRegion& region, bool animated = false);
    // What the view shows now: its centre and its full spans.
    MapRegion region() const;
    // The camera's zoom: the world is kTileSize × 2^zoom points wide.
    double zoom() const { return zoom_; }

    // A marker whose id is already on the map replaces it; the newest marker lies on top.
    void addMarker(const MapMarker& marker, std::function<void(const MapMarker&)> onTap = {});
    // Many markers with one tap listener, in one change.
    void addMarkers(std::vector<MapMarker> markers, std::function<void(const MapMarker&)> onTap = {});
    void removeMarker(const QString& id);
    void removeAllMarkers();
    int markerCount() const;
    const MapMarkerStats& markerStats() const;

    // The user's position, as the app last had it from the location service; none hides it.
    void setUserLocation(std::optional<GeoPoint> where);
    std::optional<GeoPoint> userLocation() const { return user_; }

    // A tap on the map outside the markers, with the tapped coordinate.
    void setOnTap(std::function<void(const GeoPoint&)> fn) { onTap_ = std::move(fn); }

    // Conversions between a content (stage) point and a coordinate, for this camera.
    GeoPoint coordinateAt(double contentX, double contentY) const;
    void contentPointOf(const GeoPoint& where, double* contentX, double* contentY) const;

    void setSize(double w, double h);

protected:
    void anchorChanged() override;

private:
    struct Private;
    friend struct Private;
    bool onTouch(const TouchEvent& e);
    bool onMapTap(const TapEvent& e);
    void onWheel(double contentX, double contentY, double steps);
    void setCamera(double x, double y, double zoom);
    void layout();
    void animate();
    void stopAnimation();
    void refresh();
    void viewPointOf(double worldX, double worldY, double* vx, double* vy) const;

    std::unique_ptr<Private> d;
    double centerX_ = 0.5, centerY_ = 0.5; // mercator unit square
    double zoom_ = 1;
    std::optional<GeoPoint> user_;
    std::function<void(const GeoPoint&)> onTap_;
};

} // namespace platform
