#pragma once
// The markers of a map view: every marker kept as a value, a spatial index over them that is
// rebuilt once for whatever changed since the last paint or tap, and one display object that
// draws the markers the camera shows and takes their taps.
//
// The index is a quadtree over the markers' Mercator points (sorted along a Z-order curve),
// each node knowing its tight bounds and its topmost marker. Drawing walks only the nodes in
// view and stops at nodes smaller than a device pixel, where only the topmost marker of that
// pixel can show; a marker is drawn only in the parts of the view not hidden under the
// opaque middle of markers above it. A frame's cost so follows what can be seen, not how many markers there are; and
// while the camera only pans, the layer's picture comes from its cache (MapViewCache.h).
#include "platform/display/Display.h"
#include "platform/controls/MapView.h"
#include "platform/controls/MapViewCache.h"

#include <QHash>
#include <QRectF>
#include <functional>
#include <memory>
#include <vector>

namespace platform::mapmarkers {

// A point of the index: where (unit square), which marker (an entry of the layer), its
// stacking order and its look.
struct IndexPoint {
    double x = 0, y = 0;
    quint64 seq = 0;
    int entry = 0;
    int style = 0;
};

class MarkerIndex {
public:
    // Rebuilds over these points; points with a non-finite coordinate are left out.
    void build(std::vector<IndexPoint> points);
    int size() const { return int(points_.size()); }
    // Calls fn for the points inside rect. With collapse > 0, a part of the index whose points
    // lie within collapse of each other (in both directions) and share a style gives only its
    // topmost point, once that part touches rect.
    void visit(const QRectF& rect, double collapse, const std::function<void(const IndexPoint&)>& fn) const;

private:
    struct Node {
        int begin = 0, end = 0;
        int children = -1; // four consecutive nodes, or none for a leaf
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        int top = 0;   // the point with the highest seq
        int style = 0; // -1: more than one
    };
    void buildNode(int n, int begin, int end, int depth);
    void visitNode(int n, const QRectF& rect, double collapse,
                   const std::function<void(const IndexPoint&)>& fn) const;
    std::vector<IndexPoint> points_;
    std::vector<quint64> codes_;
    std::vector<Node> nodes_;
};

using mapcache::Camera;
using Stats = MapMarkerStats;

using TapFn = std::function<void(const MapMarker&)>;

class MarkerLayer : public DisplayObject {
    Q_OBJECT
public:
    explicit MarkerLayer(Group* parent);
    ~MarkerLayer() override;

    void setCamera(const Camera& camera);
    // Markers whose id is already on the layer replace those; the batch goes on top.
    void add(std::vector<MapMarker> markers, TapFn onTap);
    void remove(const QString& id);
    void clear();
    int count() const { return int(byId_.size()); }
    const Stats& stats() const { return stats_; }

    // A tap that reaches the layer goes to the topmost marker under it; while this returns
    // true the tap is taken without calling anyone (a tap that ends a pinch).
    void setTapsSuppressed(std::function<bool()> suppressed) { suppressed_ = std::move(suppressed); }

    double width() const override { return camera_.width; }
    double height() const override { return camera_.height; }
    bool hitsPoint(double cx, double cy) const override;
    void paint(QPainter* p);

private:
    struct Entry {
        MapMarker marker;
        std::shared_ptr<const TapFn> onTap;
        double x = 0, y = 0; // unit square
        quint64 seq = 0;
        int style = 0;
        bool alive = true;
    };
    struct Style;
    int styleFor(const QString& image);
    void changed();
    void compact();
    bool tapped(const TapEvent& e);
    void ensureIndex() const;
    // The view point of a unit-square point on a copy of the world (0: the one the centre is on).
    QPointF viewPoint(double x, double y, int copy) const;
    // Calls fn with the index points whose marker may show in the view rectangle, and the copy
    // of the world they show on.
    void visitView(const QRectF& view, double collapse,
                   const std::function<void(const IndexPoint&, int copy)>& fn) const;
    int markerAt(double viewX, double viewY) const;
    bool paintMarkers(QPainter* p, const QRectF& viewRect);

    Camera camera_;
    std::vector<Entry> entries_;
    QHash<QString, int> byId_;
    std::vector<std::unique_ptr<Style>> styles_;
    QHash<QString, int> styleByImage_;
    quint64 nextSeq_ = 1;
    double maxHalfExtent_ = 0; // points: the largest half size of any style
    mutable MarkerIndex index_;
    mutable bool indexDirty_ = false;
    mutable Stats stats_;
    std::function<bool()> suppressed_;
    mapcache::LayerCache cache_{false};
    QGraphicsItem* item_ = nullptr;
};

} // namespace platform::mapmarkers
