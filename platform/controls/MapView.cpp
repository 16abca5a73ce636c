/*
 * Keeps a camera, a centre on the Mercator unit square plus a zoom, and draws a map from it.
 * Drags, pinches, wheel turns, region changes, animation steps and resizes end in setCamera, which
 * limits the camera, moves markers and user dot at once and schedules a repaint of the base layer.
 * Tile requests wait for refresh at the end of the frame, which hands the tile store its wanted
 * list, nearest first. A tile that arrives invalidates its square of the cached base picture and
 * asks for another repaint. Event positions go from content points to view points, measured from
 * the view's top-left corner, and from there to world positions.
 */
#include "platform/controls/MapView.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/controls/MapTiles.h"
#include "platform/controls/MapViewCache.h"
#include "platform/controls/MapViewMarkers.h"
#include "platform/display/Stage.h"

#include <QFile>
#include <QGraphicsItem>
#include <QPainter>
#include <QPolygonF>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>

namespace platform {

namespace mercator {

// Linear and without a limit: 190 degrees gives about 1.028, so callers that need a position in
// 0..1 wrap the result themselves.
double xFromLongitude(double longitude) { return (longitude + 180.0) / 360.0; }

double yFromLatitude(double latitude) {
    // Without the clamp the tangent and 1/cos would grow without bound towards the poles. At the
    // limit the logarithm is plus or minus pi, so the result ends at 0 or 1; the equator gives
    // 0.5.
    const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude) * std::numbers::pi / 180.0;
    return (1.0 - std::log(std::tan(lat) + 1.0 / std::cos(lat)) / std::numbers::pi) / 2.0;
}

double longitudeFromX(double x) { return x * 360.0 - 180.0; }

double latitudeFromY(double y) {
    // The inverse of yFromLatitude inside the unit square: y = 0.5 gives 0 degrees and y = 0 gives
    // about 85.05.
    return std::atan(std::sinh(std::numbers::pi * (1.0 - 2.0 * y))) * 180.0 / std::numbers::pi;
}

} // namespace mercator

namespace {

constexpr const char* kDefaultTileUrl = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
constexpr const char* kDefaultAttribution = "\u00a9 OpenStreetMap contributors";
constexpr int kAnimationMs = 300;
constexpr double kWheelZoomPerNotch = 0.5;
constexpr double kMaxZoom = MapView::kMaxTileZoom;
// The list is cut after sorting by distance, so a very large view loses its outermost tiles first.
// The number equals the store's default memoryTiles, which the map leaves unchanged.
constexpr int kMaxWantedTiles = 64;

const QColor kSea(233, 240, 244);
const QColor kCoast(118, 132, 120);
const QColor kGraticule(180, 190, 200, 150);

// The shipped land outlines, projected once onto the unit square.
struct Coastlines {
    // A run of count entries in points, beginning at start; the bounds let painting skip the run
    // without visiting its points.
    struct Segment {
        int start = 0, count = 0;
        QRectF bounds; // in unit-square coordinates
    };
    std::vector<QPointF> points;
    std::vector<Segment> segments;

    // The format is written by tools/make_coastlines.py.
    static std::shared_ptr<const Coastlines> load(const QString& file) {
        // Failures return this object with no segments rather than null, so a missing or unknown
        // file just means a map without outlines.
        auto c = std::make_shared<Coastlines>();
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return c;
        const QByteArray data = f.readAll();
        const auto* p = reinterpret_cast<const uchar*>(data.constData());
        const qsizetype size = data.size();
        // The header is 16 bytes: four magic bytes, a 16-bit version at offset 4 and the 32-bit
        // segment count at offset 8, all little-endian.
        if (size < 16 || data.left(4) != "QFCL" || qFromLittleEndian<quint16>(p + 4) != 1)
            return c;
        const quint32 segments = qFromLittleEndian<quint32>(p + 8);
        qsizetype pos = 16;
        // The count in the header is only an upper limit. A file that ends early keeps the
        // segments read whole before the cut.
        for (quint32 s = 0; s < segments && pos + 4 <= size; ++s) {
            const int n = qFromLittleEndian<quint16>(p + pos + 2);
            pos += 4;
            // A point takes four bytes, two 16-bit numbers, so the whole segment is checked once
            // here and the point loop reads without further tests.
            if (pos + qsizetype(n) * 4 > size)
                break;
            Segment seg;
            seg.start = int(c->points.size());
            seg.count = n;
            // The box starts inside out, so the first point sets all four sides.
            double x0 = 1, y0 = 1, x1 = 0, y1 = 0;
            for (int i = 0; i < n; ++i, pos += 4) {
                // The 16-bit range is spread over the globe: 0 is 180 degrees west and 65535 is
                // 180 degrees east, in steps of about 0.0055 degrees.
                const double lon = qFromLittleEndian<quint16>(p + pos) / 65535.0 * 360.0 - 180.0;
                const double lat = qFromLittleEndian<quint16>(p + pos + 2) / 65535.0 * 180.0 - 90.0;
                const QPointF w(mercator::xFromLongitude(lon), mercator::yFromLatitude(lat));
                c->points.push_back(w);
                x0 = std::min(x0, w.x());
                x1 = std::max(x1, w.x());
                y0 = std::min(y0, w.y());
                y1 = std::max(y1, w.y());
            }
            seg.bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1));
            c->segments.push_back(seg);
        }
        return c;
    }

    static std::shared_ptr<const Coastlines> shipped() {
        // One copy for the run, per resource folder (tests switch folders).
        static QString loadedFrom;
        static std::shared_ptr<const Coastlines> cached;
        const QString file = device().resourceDir() + "/coastlines/coastlines.bin";
        // An empty result is cached too, so a failed load is not tried again for the same path.
        // Maps share ownership, so one made before a folder switch keeps its own outlines.
        if (!cached || loadedFrom != file) {
            cached = load(file);
            loadedFrom = file;
        }
        return cached;
    }
};

// The tiles of a zoom with n tiles a side that cover [from, to) of the unit square; an
// edge within rounding of a tile border does not pull in the neighbour.
int firstTile(double from, int n) { return int(std::floor(from * n + 1e-9)); }
// With n = 4, an end of 0.5 gives ceil(2 - 1e-9) - 1 = 1, so tile 2, which only touches the
// border, stays out; an end of 0.51 gives 2.
int lastTile(double to, int n) { return int(std::ceil(to * n - 1e-9)) - 1; }

// The graticule step in degrees: the finest that keeps lines at least minSpacing apart.
double graticuleStep(double pointsPerDegree, double minSpacing) {
    // The order must stay ascending, as the first step that is wide enough wins. A world 2048
    // points wide has 5.69 points per degree: 5 degrees make 28 points, 10 make 57, so a spacing
    // of 48 picks 10.
    static const double steps[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5,
                                   1,     2,     5,     10,   15,   30};
    for (double s : steps)
        if (s * pointsPerDegree >= minSpacing)
            return s;
    // On a very small world even 30 degrees fall short of the spacing, and the lines then lie
    // closer than asked: at 512 points they are about 43 apart.
    return 30;
}

// The base layer: sea, outlines, graticule and tiles, painted by the map.
class BaseItem : public QGraphicsItem {
public:
    explicit BaseItem(std::function<void(QPainter*)> paint) : paint_(std::move(paint)) {}
    QRectF boundingRect() const override { return QRectF(0, 0, w_, h_); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override { paint_(p); }
    void setSize(double w, double h) {
        // Qt must hear of the change while boundingRect still returns the old size, or the scene
        // would keep stale geometry for the item.
        prepareGeometryChange();
        w_ = w;
        h_ = h;
    }

private:
    std::function<void(QPainter*)> paint_;
    double w_ = 0, h_ = 0;
};

// Puts the painted item into the display tree. Its anchor is the top-left corner, so the painter's
// coordinates are the map's view points.
class BaseLayer : public DisplayObject {
public:
    BaseLayer(Group* parent, std::function<void(QPainter*)> paint) {
        setAnchor(0, 0);
        baseItem_ = new BaseItem(std::move(paint));
        attachItem(baseItem_);
        parent->insert(this);
    }
    double width() const override { return w_; }
    double height() const override { return h_; }
    void setSize(double w, double h) {
        w_ = w;
        h_ = h;
        baseItem_->setSize(w, h);
    }
    // Only schedules a repaint, so several calls before the next paint cost one.
    void redraw() { baseItem_->update(); }

private:
    BaseItem* baseItem_;
    double w_ = 0, h_ = 0;
};

} // namespace

// The map's layers, gesture state and drawing. The camera itself stays in MapView and is read
// through q; those members are declared after d and are not yet initialised when this constructor
// runs, so it must do no more than store q.
struct MapView::Private {
    Private(MapView* view, double width, double height) : q(view), w(width), h(height) {}
    MapView* q;
    double w, h;
    Group* content = nullptr; // origin at the view's top-left corner
    BaseLayer* base = nullptr;
    mapmarkers::MarkerLayer* markers = nullptr;
    Circle* userDot = nullptr;
    Rect* attributionBack = nullptr;
    Text* attribution = nullptr;
    std::shared_ptr<const Coastlines> coast;
    std::unique_ptr<maptiles::TileStore> tiles;
    mapcache::LayerCache baseCache{true};
    Clock::Handle frameHandle = 0; // only while an animation runs
    int layoutHandle = 0;
    // Set while a frame-end callback is waiting, so that a frame with many camera changes queues
    // one refresh.
    bool refreshPending = false;
    int wheelHandle = 0;
    // The camera has changed since tiles were last asked for. Starts true so that the first
    // refresh of a visible map asks.
    bool tilesDirty = true;
    // Whether the map showed at the last refresh; comparing it with the present state finds the
    // moments of appearing and hiding.
    bool wasShown = false;

    // The start and end cameras of a moving setRegion. x1 may lie outside 0..1 when the way
    // crosses the date line; setCamera wraps the steps.
    struct Animation {
        bool running = false;
        qint64 start = 0;
        double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    } animation;

    // Touches in view points, by id; the gesture restarts whenever the set changes.
    std::map<int, QPointF> touches;
    // The values below are a snapshot taken when the set of fingers changes. Moves are computed
    // from it rather than from the previous move.
    QPointF panStart;
    double startX = 0, startY = 0, startZoom = 0;
    double pinchDistance = 0;
    QPointF pinchWorld; // the unit-square point under the fingers' midpoint
    // Set by a second finger and kept until a touch begins with no other finger down, so lifting
    // the fingers of a pinch one by one triggers no tap.
    bool suppressTap = false;

    double worldSize() const { return kTileSize * std::pow(2.0, q->zoom_); }
    // The zoom at which the world is exactly as tall as the view: 1 for a height of 512. The lower
    // limit of one point keeps the logarithm finite for an empty view.
    double minZoom() const { return std::log2(std::max(h, 1.0) / kTileSize); }

    // The content group's origin is the view's top-left corner wherever the anchor is.
    void placeContent() { content->setPosition(-q->anchorX() * w, -q->anchorY() * h); }

    QPointF viewPointFromContent(double cx, double cy) const {
        double lx, ly;
        content->contentToLocal(cx, cy, &lx, &ly);
        return {lx, ly};
    }

    // Takes the camera as arguments so that a gesture can ask about its starting camera. With a
    // view 400 wide, zoom 1 and centre 0.5, view x 328 gives 0.5 + 128 / 512 = 0.75. The result is
    // not wrapped or clamped.
    QPointF worldAt(const QPointF& view, double zoom, double cx, double cy) const {
        const double ws = kTileSize * std::pow(2.0, zoom);
        return {cx + (view.x() - w / 2) / ws, cy + (view.y() - h / 2) / ws};
    }

    // Runs whenever a finger comes or goes and takes the present camera as the new base, so the
    // map does not jump when a pinch turns into a pan or back. With no finger left it only stops
    // an animation.
    void startGesture() {
        q->stopAnimation();
        startX = q->centerX_;
        startY = q->centerY_;
        startZoom = q->zoom_;
        if (touches.size() == 1) {
            panStart = touches.begin()->second;
        } else if (touches.size() >= 2) {
            suppressTap = true;
            // The map is ordered by touch id, so with three or more fingers the two lowest ids
            // steer.
            const QPointF a = touches.begin()->second, b = std::next(touches.begin())->second;
            pinchDistance = std::hypot(a.x() - b.x(), a.y() - b.y());
            pinchWorld = worldAt((a + b) / 2, startZoom, startX, startY);
        }
    }

    // Works from the starting camera each time, so rounding does not add up, and a finger dragged
    // past the map's edge and back finds the map where it was.
    void moveGesture() {
        if (touches.size() == 1) {
            const QPointF p = touches.begin()->second;
            const double ws = kTileSize * std::pow(2.0, startZoom);
            q->setCamera(startX - (p.x() - panStart.x()) / ws, startY - (p.y() - panStart.y()) / ws, startZoom);
        } else if (touches.size() >= 2) {
            const QPointF a = touches.begin()->second, b = std::next(touches.begin())->second;
            const double d = std::hypot(a.x() - b.x(), a.y() - b.y());
            double zoom = startZoom;
            // Doubling the finger distance adds one zoom level. Distances of a point or less leave
            // the zoom alone, as the logarithm of their ratio could be huge or infinite. The
            // limits must match setCamera's: a zoom cut only there would leave the centre computed
            // for another scale.
            if (pinchDistance > 1 && d > 1)
                zoom = std::clamp(startZoom + std::log2(d / pinchDistance), minZoom(), kMaxZoom);
            const QPointF mid = (a + b) / 2;
            const double ws = kTileSize * std::pow(2.0, zoom);
            // worldAt solved for the centre: it puts pinchWorld back under the present midpoint,
            // so moving both fingers together also pans.
            q->setCamera(pinchWorld.x() - (mid.x() - w / 2) / ws, pinchWorld.y() - (mid.y() - h / 2) / ws, zoom);
        }
    }

    void wantTiles() {
        if (!tiles)
            return;
        // Uses the nearest whole zoom, so tiles are scaled by at most about 1.41 either way: zoom
        // 3.6 takes level 4 and draws its tiles about 194 points wide. Small views can have a
        // negative zoom, which takes level 0.
        const int tz = std::clamp(int(std::lround(q->zoom_)), 0, kMaxTileZoom);
        const int n = 1 << tz;
        const double ws = worldSize();
        const double x0 = q->centerX_ - w / 2 / ws, x1 = q->centerX_ + w / 2 / ws;
        const double y0 = q->centerY_ - h / 2 / ws, y1 = q->centerY_ + h / 2 / ws;
        struct Want {
            maptiles::TileKey key;
            double distance;
        };
        std::vector<Want> wants;
        // Rows stop at the world's top and bottom. Columns are left unlimited, because the world
        // repeats sideways.
        const int iy0 = std::max(0, firstTile(y0, n)), iy1 = std::min(n - 1, lastTile(y1, n));
        const int ix0 = firstTile(x0, n), ix1 = lastTile(x1, n);
        for (int iy = iy0; iy <= iy1; ++iy) {
            for (int ix = ix0; ix <= ix1; ++ix) {
                // The remainder of a negative number is negative in C++, hence the second step:
                // with n = 4, column -1 becomes 3.
                const maptiles::TileKey k{tz, ((ix % n) + n) % n, iy};
                const double dx = (ix + 0.5) / n - q->centerX_, dy = (iy + 0.5) / n - q->centerY_;
                const double dist = dx * dx + dy * dy;
                // A view wider than the world shows a tile in several copies. It is requested
                // once, ranked by the copy nearest the centre.
                auto same = std::find_if(wants.begin(), wants.end(), [&](const Want& o) { return o.key == k; });
                if (same == wants.end())
                    wants.push_back({k, dist});
                else
                    same->distance = std::min(same->distance, dist);
            }
        }
        std::sort(wants.begin(), wants.end(), [](const Want& a, const Want& b) { return a.distance < b.distance; });
        QList<maptiles::TileKey> keys;
        for (const Want& wnt : wants)
            if (keys.size() < kMaxWantedTiles)
                keys << wnt.key;
        // Replaces the earlier request: tiles missing from this list are dropped by the store, so
        // it must hold everything the view needs.
        tiles->want(keys);
    }

    mapcache::Camera camera() const { return {q->centerX_, q->centerY_, worldSize(), w, h}; }

    // While the camera pans, the picture comes from the cache; tiles that arrive repaint only
    // the squares under them.
    void paintBase(QPainter* p) {
        baseCache.paint(p, camera(), [this](QPainter* sp, const QRectF& rect) {
            paint(sp, rect);
            return true;
        });
    }

    // The part of the base inside a rectangle of view points.
    void paint(QPainter* p, const QRectF& rect) {
        // Outlines and tiles reach beyond the rectangle being painted; the clip keeps them off its
        // neighbours.
        p->setClipRect(rect);
        p->fillRect(rect, kSea);
        const double ws = worldSize();
        const QRectF visible(q->centerX_ + (rect.left() - w / 2) / ws, q->centerY_ + (rect.top() - h / 2) / ws,
                             rect.width() / ws, rect.height() / ws);
        // The copies of the world that the rectangle touches. A view from -0.1 to 0.3 needs copy
        // -1 for its left part and copy 0 for the rest.
        const int k0 = int(std::floor(visible.left())), k1 = int(std::floor(visible.right()));
        auto toView = [&](const QPointF& world, int copy) {
            return QPointF((world.x() + copy - q->centerX_) * ws + w / 2, (world.y() - q->centerY_) * ws + h / 2);
        };

        p->setRenderHint(QPainter::Antialiasing, true);
        paintCoastlines(p, visible, k0, k1, toView);
        paintGraticule(p, rect, visible, ws);
        paintTiles(p, visible, ws);
    }

    template <typename ToView>
    void paintCoastlines(QPainter* p, const QRectF& visible, int k0, int k1, const ToView& toView) {
        if (!coast)
            return;
        QPen pen(kCoast, 1.0);
        pen.setCosmetic(true);
        p->setPen(pen);
        QPolygonF line;
        for (int copy = k0; copy <= k1; ++copy) {
            // Moves the rectangle into the copy's own 0..1 range instead of moving each outline:
            // for copy -1, -0.1..0.3 becomes 0.9..1.3, which compares directly with the stored
            // bounds.
            const QRectF shifted = visible.translated(-copy, 0);
            for (const auto& seg : coast->segments) {
                // QRectF::intersects is false for a rectangle without width or height, so an
                // exactly straight vertical or horizontal outline is tested by its corner.
                if (!seg.bounds.intersects(shifted) && !shifted.contains(seg.bounds.topLeft()))
                    continue;
                line.clear();
                QPointF last;
                for (int i = 0; i < seg.count; ++i) {
                    const QPointF v = toView(coast->points[size_t(seg.start + i)], copy);
                    // Points closer than a pixel add nothing at this zoom.
                    if (i > 0 && i < seg.count - 1 && std::abs(v.x() - last.x()) + std::abs(v.y() - last.y()) < 0.75)
                        continue;
                    line << v;
                    // Distance is measured from the last point kept, not the last one read, so a
                    // run of tiny steps still draws once it adds up. The first and last points are
                    // always kept, so outlines keep their ends.
                    last = v;
                }
                p->drawPolyline(line);
            }
        }
    }

    void paintGraticule(QPainter* p, const QRectF& rect, const QRectF& visible, double ws) {
        QPen pen(kGraticule, 1.0);
        pen.setCosmetic(true);
        p->setPen(pen);
        const double step = graticuleStep(ws / 360.0, 48);
        const double lon0 = mercator::longitudeFromX(visible.left()), lon1 = mercator::longitudeFromX(visible.right());
        // Starts at a multiple of the step, so lines stay on fixed longitudes while the map pans
        // and squares painted separately agree. West of the date line lon0 is below -180, and the
        // linear projection still places the line correctly.
        for (double lon = std::ceil(lon0 / step) * step; lon <= lon1; lon += step) {
            const double x = (mercator::xFromLongitude(lon) - q->centerX_) * ws + w / 2;
            p->drawLine(QPointF(x, rect.top()), QPointF(x, rect.bottom()));
        }
        // y grows southwards, so the bottom edge gives the lower latitude. Both edges are held to
        // the unit square.
        const double lat0 = mercator::latitudeFromY(std::min(1.0, visible.bottom()));
        const double lat1 = mercator::latitudeFromY(std::max(0.0, visible.top()));
        for (double lat = std::ceil(lat0 / step) * step; lat <= lat1; lat += step) {
            const double y = (mercator::yFromLatitude(lat) - q->centerY_) * ws + h / 2;
            p->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        }
    }

    // Picks level, rows and columns by the same rounding as wantTiles, so what is looked up here
    // is what was requested; only the area is the painted rectangle instead of the view.
    void paintTiles(QPainter* p, const QRectF& visible, double ws) {
        if (!tiles)
            return;
        p->setRenderHint(QPainter::SmoothPixmapTransform, true);
        p->setRenderHint(QPainter::Antialiasing, false);
        const int tz = std::clamp(int(std::lround(q->zoom_)), 0, kMaxTileZoom);
        const int n = 1 << tz;
        const int iy0 = std::max(0, firstTile(visible.top(), n));
        const int iy1 = std::min(n - 1, lastTile(visible.bottom(), n));
        const int ix0 = firstTile(visible.left(), n), ix1 = lastTile(visible.right(), n);
        const double tileView = ws / n;
        for (int iy = iy0; iy <= iy1; ++iy) {
            for (int ix = ix0; ix <= ix1; ++ix) {
                const int wx = ((ix % n) + n) % n;
                // Whole pixels, so neighbouring tiles leave no seam.
                const double left = std::floor((double(ix) / n - q->centerX_) * ws + w / 2);
                const double top = std::floor((double(iy) / n - q->centerY_) * ws + h / 2);
                // The corner was rounded down by up to a point, so one extra point makes the
                // picture reach its true right and bottom edges. Neighbours overlap slightly
                // instead of leaving gaps.
                const QRectF target(left, top, std::ceil(tileView) + 1, std::ceil(tileView) + 1);
                // The tile, else a coarser one already in memory, scaled up.
                for (int up = 0; up <= std::min(tz, 4); ++up) {
                    const QImage* img = tiles->image({tz - up, wx >> up, iy >> up});
                    if (!img)
                        continue;
                    // Each level up halves the share of the image that is used. For tile 5/13/6
                    // with up = 2 the image is 3/3/1; of its 256 pixels a 64-pixel square is
                    // taken, at column 13 & 3 = 1 and row 6 & 3 = 2, so from (64, 128).
                    const double part = double(img->width()) / (1 << up);
                    const double partH = double(img->height()) / (1 << up);
                    const QRectF source((wx & ((1 << up) - 1)) * part, (iy & ((1 << up) - 1)) * partH, part, partH);
                    p->drawImage(target, *img, source);
                    // The search goes from fine to coarse, so the first hit is the sharpest. With
                    // no hit the outlines below stay visible.
                    break;
                }
            }
        }
    }
};

// Builds the map without a parent and inserts it last, so it joins the tree with its layers,
// camera and listeners in place.
MapView::MapView(Group* parent, double width, double height, const QString& userAgent)
    : Container(nullptr, width, height), d(new Private(this, width, height)) {
    d->content = new Group(this);
    d->base = new BaseLayer(d->content, [this](QPainter* p) { d->paintBase(p); });
    d->base->setSize(width, height);
    d->userDot = new Circle(d->content, 6);
    d->userDot->setFillColor(Color::rgb(0.13, 0.45, 0.95));
    d->userDot->setStroke(Color::white(), 2);
    d->userDot->setVisible(false);
    d->markers = new mapmarkers::MarkerLayer(d->content);
    // Passed as a function because the flag changes from gesture to gesture and the layer must see
    // its present value.
    d->markers->setTapsSuppressed([this] { return d->suppressTap; });

    QString attribution = device().setting("mapTileAttribution");
    if (attribution.isEmpty())
        attribution = QString::fromUtf8(kDefaultAttribution);
    d->attribution = new Text(d->content, attribution, "Helvetica", 9);
    d->attribution->setFillColor(Color::rgb(0.2, 0.2, 0.2));
    d->attribution->setAnchor(1, 1);
    d->attributionBack = new Rect(d->content, d->attribution->width() + 6, d->attribution->height() + 2);
    d->attributionBack->setFillColor(Color::rgb(1, 1, 1, 0.75));
    d->attributionBack->setAnchor(1, 1);
    // The text is made before its background because the background takes its size from it; this
    // lifts it above again.
    d->attribution->toFront();

    d->coast = Coastlines::shipped();

    QString tileUrl = device().setting("mapTileURL");
    if (tileUrl.isEmpty())
        tileUrl = kDefaultTileUrl;
    maptiles::TileStore::Options o;
    o.urlTemplate = tileUrl;
    o.userAgent = userAgent.isEmpty()
                      ? QString("%1/%2").arg(device().setting("appName").isEmpty() ? QString("Quillfern")
                                                                                  : device().setting("appName"),
                                             device().appVersion())
                      : userAgent;
    // An empty temporary folder must not be joined with the name, which would give a path at the
    // root of the disk.
    o.cacheDir = device().temporaryDir().isEmpty() ? QString() : device().temporaryDir() + "/mapTiles";
    o.maxParallel = kMaxParallelFetches;
    o.maxCacheBytes = kDiskCacheBytes;
    QPointer<MapView> self(this);
    d->tiles = std::make_unique<maptiles::TileStore>(o, [self](const maptiles::TileKey& key) {
        if (!self)
            return;
        // A level has 2^z tiles a side, so tile 2/1/3 covers the square at (0.25, 0.75) with sides
        // of 0.25. Without the invalidation the cached picture would be shown again without the
        // new tile.
        const double n = 1 << key.z;
        self->d->baseCache.invalidate(QRectF(key.x / n, key.y / n, 1 / n, 1 / n));
        self->d->base->redraw();
    });

    addTouchListener([this](const TouchEvent& e) { return onTouch(e); });
    addTapListener([this](const TapEvent& e) { return onMapTap(e); });
    // Registered on the stage, not on the map, so the listener has to check for itself that the
    // map shows and the pointer is over it.
    d->wheelHandle = stage().addWheelListener([this](double x, double y, double notches) {
        if (!isShownOnStage() || !contentBounds().contains(x, y))
            return false;
        onWheel(x, y, notches);
        return true;
    });
    // Tiles follow the camera and whether the map shows, checked at the end of a frame in
    // which either changed: a map at rest takes no frames.
    d->layoutHandle = stage().addLayoutListener([this] { refresh(); });

    d->placeContent();
    // The whole width of the world and 60 degrees either side of the equator. A view of 320 by 480
    // would need zoom 0.32 for that, which setCamera raises to 0.91 to fill the height, so the
    // sides are cut.
    setRegion({0, 0, 120, 360});
    layout();
    if (parent)
        parent->insert(this);
}

MapView::~MapView() {
    // These callbacks hold a bare this, so they must be gone before the object is.
    clock().removeFrame(d->frameHandle);
    stage().removeLayoutListener(d->layoutHandle);
    stage().removeWheelListener(d->wheelHandle);
    // The store's callback uses the base layer and its cache. Its QPointer does not help here, as
    // QObject clears it only after this destructor has run, so the store goes before the layer.
    d->tiles.reset();
    // The base layer paints from d: it goes before d does.
    d->base->removeSelf();
}

void MapView::setSize(double w, double h) {
    Container::setSize(w, h);
    d->w = w;
    d->h = h;
    d->placeContent();
    d->base->setSize(w, h);
    // Set again although unchanged, because the lowest zoom and the range of the centre depend on
    // the height: growing from 256 to 512 raises the lowest zoom from 0 to 1.
    setCamera(centerX_, centerY_, zoom_);
}

// The one place where the camera is written, so the limits hold for gestures, animation and
// regions alike. It does not stop a running animation, since animate calls it; callers that take
// over the camera stop it first.
void MapView::setCamera(double x, double y, double zoom) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(zoom))
        return;
    // Must come before the centre is limited, because worldSize reads zoom_.
    zoom_ = std::clamp(zoom, d->minZoom(), kMaxZoom);
    // Wraps into 0..1, so -0.25 becomes 0.75.
    centerX_ = x - std::floor(x);
    // Keep the world filling the view from top to bottom.
    const double half = d->h / 2 / d->worldSize();
    // Half the view's height as a share of the world. At height 512 and zoom 2 it is 0.25, so the
    // centre stays within 0.25..0.75. At 0.5 or more there is no room to move, and the bounds
    // could cross, which std::clamp does not allow.
    centerY_ = half >= 0.5 ? 0.5 : std::clamp(y, half, 1 - half);
    d->tilesDirty = true;
    if (!d->refreshPending) {
        d->refreshPending = true;
        // The callback is not cancelled in the destructor, so it has to notice by itself that the
        // map is gone.
        QPointer<MapView> self(this);
        clock().atFrameEnd([self] {
            if (self)
                self->refresh();
        });
    }
    layout();
    d->base->redraw();
}

void MapView::setRegion(const MapRegion& r, bool animated) {
    if (!std::isfinite(r.latitude) || !std::isfinite(r.longitude) || !std::isfinite(r.latitudeSpan) ||
        !std::isfinite(r.longitudeSpan))
        return;
    // The sign of a span does not matter, and a span of zero grows to the minimum, which keeps the
    // division by it below finite.
    const double lonSpan = std::clamp(std::abs(r.longitudeSpan), kMinimumSpan, 360.0);
    const double latSpan = std::clamp(std::abs(r.latitudeSpan), kMinimumSpan, 2 * mercator::kMaxLatitude);
    const double cx = mercator::xFromLongitude(r.longitude);
    const double cy = mercator::yFromLatitude(r.latitude);
    const double top = mercator::yFromLatitude(r.latitude + latSpan / 2);
    const double bottom = mercator::yFromLatitude(r.latitude - latSpan / 2);
    // Mercator stretches towards the poles, so equal halves in degrees differ in height. At
    // latitude 60 with a span of 20 the northern half takes 0.067 and the southern 0.049; twice
    // the larger keeps both in view around the centre.
    const double height = 2 * std::max(cy - top, bottom - cy);
    // The world width at which the longitude span fills the view: 320 points for 90 degrees give
    // 1280, zoom 2.32. The smaller of this and the width from the latitudes fits both spans.
    double ws = d->w / (lonSpan / 360.0);
    if (height > 0)
        ws = std::min(ws, d->h / height);
    const double zoom = std::log2(ws / kTileSize);
    if (!animated) {
        stopAnimation();
        setCamera(cx, cy, zoom);
        return;
    }
    // The old frame callback has to go before its handle is overwritten below, or it could no
    // longer be removed.
    stopAnimation();
    auto& a = d->animation;
    // From x 0.9 to 0.1 the direct way is 0.8, so the target below becomes 1.1 and the map moves
    // 0.2 east across the date line.
    a = {true, clock().now(), centerX_, centerY_, zoom_, cx, cy, zoom};
    d->frameHandle = clock().onFrame([this] { animate(); });
    // The short way round the world.
    if (a.x1 - a.x0 > 0.5)
        a.x1 -= 1;
    else if (a.x0 - a.x1 > 0.5)
        a.x1 += 1;
}

// The latitude is that of the view's middle line, which away from the equator is not halfway
// between the top and bottom latitudes. Passing the result back to setRegion can therefore zoom
// out a little.
MapRegion MapView::region() const {
    const double ws = d->worldSize();
    const double top = std::max(0.0, centerY_ - d->h / 2 / ws), bottom = std::min(1.0, centerY_ + d->h / 2 / ws);
    MapRegion r;
    r.latitude = mercator::latitudeFromY(centerY_);
    r.longitude = mercator::longitudeFromX(centerX_);
    r.latitudeSpan = mercator::latitudeFromY(top) - mercator::latitudeFromY(bottom);
    r.longitudeSpan = std::min(360.0, d->w / ws * 360.0);
    return r;
}

// View points are measured from the content's corner, so moving the content is enough; the camera
// and layers stay as they are.
void MapView::anchorChanged() {
    if (d)
        d->placeContent();
}

void MapView::animate() {
    auto& a = d->animation;
    const double t = std::min(1.0, double(clock().now() - a.start) / kAnimationMs);
    // Starts fast and slows down: half the time covers 0.75 of the way. At t = 1 it is exactly 1,
    // so the last step, taken after the callback is removed, reaches the target.
    const double e = 1 - (1 - t) * (1 - t);
    if (t >= 1) {
        a.running = false;
        clock().removeFrame(d->frameHandle);
        d->frameHandle = 0;
    }
    setCamera(a.x0 + (a.x1 - a.x0) * e, a.y0 + (a.y1 - a.y0) * e, a.z0 + (a.z1 - a.z0) * e);
}

// Leaves the camera where the last step put it, so a finger or the wheel takes over from what is
// on screen.
void MapView::stopAnimation() {
    d->animation.running = false;
    if (d->frameHandle)
        clock().removeFrame(d->frameHandle);
    d->frameHandle = 0;
}

void MapView::refresh() {
    d->refreshPending = false;
    const bool shown = isShownOnStage();
    // A map that has just appeared asks again even if its camera stood still, since hiding it
    // cancelled its requests. While it is hidden, tilesDirty stays set and no tiles are asked for.
    if (shown && (d->tilesDirty || !d->wasShown)) {
        d->tilesDirty = false;
        d->wantTiles();
    } else if (!shown && d->wasShown) {
        d->tiles->cancelAll();
    }
    d->wasShown = shown;
}

void MapView::viewPointOf(double worldX, double worldY, double* vx, double* vy) const {
    // With the centre at 0.95, a point at 0.05 is moved by round(0.9) = 1 to 1.05 and lands just
    // right of the centre instead of far to the left.
    const double ws = d->worldSize();
    // The copy of the world nearest the centre.
    const double x = worldX + std::round(centerX_ - worldX);
    *vx = (x - centerX_) * ws + d->w / 2;
    *vy = (worldY - centerY_) * ws + d->h / 2;
}

void MapView::layout() {
    d->markers->setCamera({centerX_, centerY_, d->worldSize(), d->w, d->h});
    if (user_) {
        double vx, vy;
        viewPointOf(mercator::xFromLongitude(user_->longitude), mercator::yFromLatitude(user_->latitude), &vx, &vy);
        d->userDot->setPosition(vx, vy);
    }
    // Both are placed by their bottom-right corners. The background is 6 wider and 2 taller than
    // the text, so offsets of 3 and 1 centre the text on it.
    d->attribution->setPosition(d->w - 3, d->h - 1);
    d->attributionBack->setPosition(d->w, d->h);
}

void MapView::addMarker(const MapMarker& marker, std::function<void(const MapMarker&)> onTap) {
    d->markers->add({marker}, std::move(onTap));
}

void MapView::addMarkers(std::vector<MapMarker> markers, std::function<void(const MapMarker&)> onTap) {
    d->markers->add(std::move(markers), std::move(onTap));
}

void MapView::removeMarker(const QString& id) { d->markers->remove(id); }

void MapView::removeAllMarkers() { d->markers->clear(); }

int MapView::markerCount() const { return d->markers->count(); }

const MapMarkerStats& MapView::markerStats() const { return d->markers->stats(); }

void MapView::setUserLocation(std::optional<GeoPoint> where) {
    user_ = where;
    d->userDot->setVisible(bool(where));
    layout();
}

GeoPoint MapView::coordinateAt(double contentX, double contentY) const {
    const QPointF world = d->worldAt(d->viewPointFromContent(contentX, contentY), zoom_, centerX_, centerY_);
    // A view across the date line gives positions outside 0..1, which wrap to a valid longitude; y
    // is clamped instead, since the world does not repeat upwards.
    const double x = world.x() - std::floor(world.x());
    return {mercator::latitudeFromY(std::clamp(world.y(), 0.0, 1.0)), mercator::longitudeFromX(x)};
}

// For a place outside the view the point lies outside it too; it belongs to the copy of the world
// nearest the centre.
void MapView::contentPointOf(const GeoPoint& where, double* contentX, double* contentY) const {
    double vx, vy;
    viewPointOf(mercator::xFromLongitude(where.longitude), mercator::yFromLatitude(where.latitude), &vx, &vy);
    d->content->localToContent(vx, vy, contentX, contentY);
}

bool MapView::onTouch(const TouchEvent& e) {
    const QPointF v = d->viewPointFromContent(e.x, e.y);
    switch (e.phase) {
    case TouchEvent::Began:
        if (d->touches.empty())
            d->suppressTap = false;
        stage().setFocus(this, e.id);
        d->touches[e.id] = v;
        d->startGesture();
        break;
    case TouchEvent::Moved:
        // A move of a finger that did not begin on this map, or has already ended, is consumed
        // without effect.
        if (!d->touches.count(e.id))
            return true;
        d->touches[e.id] = v;
        d->moveGesture();
        break;
    case TouchEvent::Ended:
    case TouchEvent::Cancelled:
        d->touches.erase(e.id);
        // The fingers still down start a new gesture from here, so after a pinch the remaining one
        // pans on smoothly.
        d->startGesture();
        break;
    }
    return true;
}

bool MapView::onMapTap(const TapEvent& e) {
    if (d->suppressTap || !onTap_)
        return true;
    // Calls a copy, because the listener may replace onTap_ while it runs, which would destroy the
    // function being executed. Nothing after the call touches the map.
    auto fn = onTap_;
    fn(coordinateAt(e.x, e.y));
    return true;
}

void MapView::onWheel(double contentX, double contentY, double notches) {
    stopAnimation();
    const QPointF v = d->viewPointFromContent(contentX, contentY);
    const QPointF world = d->worldAt(v, zoom_, centerX_, centerY_);
    // Two notches make one zoom level. The zoom is limited before the centre is computed, so at
    // either end of the range the point under the pointer does not drift.
    const double zoom = std::clamp(zoom_ + notches * kWheelZoomPerNotch, d->minZoom(), kMaxZoom);
    const double ws = kTileSize * std::pow(2.0, zoom);
    setCamera(world.x() - (v.x() - d->w / 2) / ws, world.y() - (v.y() - d->h / 2) / ws, zoom);
}

} // namespace platform
