/*
 * Paints map markers and finds the topmost one under a tap. Adding or removing a marker changes
 * the entry list, marks the point index stale and empties the picture cache; the index, a quadtree
 * over world coordinates, is rebuilt by the next paint or hit test that needs it. Painting goes
 * through the cache, which asks for the markers of one rectangle at a time, while taps query the
 * same index around the tapped point. A rising sequence number, given as markers are added,
 * decides which marker lies above, both when painting and when tapping.
 */
#include "platform/controls/MapViewMarkers.h"

#include <QGraphicsItem>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform::mapmarkers {

namespace {

// 30 levels: at the deepest zoom a cell is far below a device pixel.
constexpr int kDepth = 30;
// A node with this many points or fewer stays a leaf, and a query tests its points one by one.
constexpr int kLeafPoints = 8;
constexpr double kDotRadius = 6;
constexpr double kDotStroke = 1.5;

// Moves bit i of v to bit 2i, leaving a zero between neighbours for the other coordinate. Each
// step halves the size of the groups still standing together: 5 (binary 101) becomes 17 (binary
// 10001).
quint64 spreadBits(quint32 v) {
    quint64 x = v;
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFULL;
    x = (x | (x << 8)) & 0x00FF00FF00FF00FFULL;
    x = (x | (x << 4)) & 0x0F0F0F0F0F0F0F0FULL;
    x = (x | (x << 2)) & 0x3333333333333333ULL;
    x = (x | (x << 1)) & 0x5555555555555555ULL;
    return x;
}

// Interleaves the cell numbers of x (even bits) and y (odd bits), so the code's top two bits name
// the quarter of the unit square: x = 0.75, y = 0.25 gives quarter 1. Values outside the square
// are clamped to the border cells. Both must be numbers, as a NaN passes through the clamp and has
// no defined integer value.
quint64 zOrder(double x, double y) {
    constexpr double cells = double(1 << kDepth);
    const auto q = [&](double v) { return quint32(std::clamp(v * cells, 0.0, cells - 1)); };
    return spreadBits(q(x)) | (spreadBits(q(y)) << 1);
}

// The layer's graphics item: it paints through the layer.
class LayerItem : public QGraphicsItem {
public:
    explicit LayerItem(MarkerLayer* layer) : layer_(layer) {}
    QRectF boundingRect() const override { return rect_; }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override { layer_->paint(p); }
    void setRect(const QRectF& r) {
        if (r == rect_)
            return;
        // Qt needs this call before boundingRect() starts to return something else, or the scene
        // keeps looking for the item at its old place.
        prepareGeometryChange();
        rect_ = r;
    }

private:
    // Not owned; each paint of the item goes through this pointer.
    MarkerLayer* layer_;
    QRectF rect_;
};

} // namespace

// ---- MarkerIndex ----

void MarkerIndex::build(std::vector<IndexPoint> points) {
    // Drops points at NaN or infinity, which have no cell on the curve and would upset the bounds
    // of the nodes.
    std::erase_if(points, [](const IndexPoint& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); });
    std::vector<std::pair<quint64, int>> order(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        order[i] = {zOrder(points[i].x, points[i].y), int(i)};
    // Pairs sort by code, then by position in the input, so points that share a cell keep their
    // input order.
    std::sort(order.begin(), order.end());
    points_.clear();
    codes_.clear();
    nodes_.clear();
    points_.reserve(points.size());
    codes_.reserve(points.size());
    for (const auto& [code, i] : order) {
        points_.push_back(points[size_t(i)]);
        codes_.push_back(code);
    }
    // Without points there is no root node, and visit() then returns at once.
    if (!points_.empty()) {
        nodes_.resize(1);
        buildNode(0, 0, int(points_.size()), 0);
    }
}

// Fills node n, whose slot must exist already, from the sorted points [begin, end). It records
// their bounds, the point with the highest seq and their common style, then splits the run among
// four children in consecutive slots.
void MarkerIndex::buildNode(int n, int begin, int end, int depth) {
    Node node;
    node.begin = begin;
    node.end = end;
    if (begin < end) {
        node.minX = node.maxX = points_[size_t(begin)].x;
        node.minY = node.maxY = points_[size_t(begin)].y;
        node.top = begin;
        node.style = points_[size_t(begin)].style;
        for (int i = begin; i < end; ++i) {
            const IndexPoint& p = points_[size_t(i)];
            node.minX = std::min(node.minX, p.x);
            node.maxX = std::max(node.maxX, p.x);
            node.minY = std::min(node.minY, p.y);
            node.maxY = std::max(node.maxY, p.y);
            if (p.seq > points_[size_t(node.top)].seq)
                node.top = i;
            // -1 marks a run of mixed styles, which visitNode() will not replace with a single
            // point.
            if (p.style != node.style)
                node.style = -1;
        }
    }
    // Points on one spot cannot be separated by splitting, so a pile of them stays one leaf
    // whatever its size.
    const bool onePoint = node.minX == node.maxX && node.minY == node.maxY;
    const bool split = end - begin > kLeafPoints && depth < kDepth && !onePoint;
    if (split) {
        node.children = int(nodes_.size());
        nodes_.resize(nodes_.size() + 4);
    }
    // The node is built in a local variable and stored by position because growing nodes_, here or
    // in the recursion, can move the whole array and leave a reference dangling.
    nodes_[size_t(n)] = node;
    if (!split)
        return;
    // Sorted along the Z-order curve, the four quarters of a node are consecutive runs.
    const int shift = 2 * (kDepth - depth - 1);
    // Points of one node share the bits above shift, so the two bits at shift rise from 0 to 3
    // along the run and a binary search finds where each quarter ends. At depth 0 the shift is 58,
    // at depth 29 it is 0. A quarter may be empty; its node then has begin equal to end and is
    // skipped by queries.
    int from = begin;
    for (int q = 0; q < 4; ++q) {
        const auto it = std::partition_point(codes_.begin() + from, codes_.begin() + end,
                                             [&](quint64 c) { return int((c >> shift) & 3) <= q; });
        const int to = int(it - codes_.begin());
        buildNode(node.children + q, from, to, depth + 1);
        from = to;
    }
}

// Reports the points inside rect, edges included, in world units. With collapse above 0, a cluster
// no larger than that on either axis may be reported as one point; with 0 each point is reported
// for itself. They arrive in tree order, not in drawing order.
void MarkerIndex::visit(const QRectF& rect, double collapse,
                        const std::function<void(const IndexPoint&)>& fn) const {
    if (!nodes_.empty())
        visitNode(0, rect, collapse, fn);
}

void MarkerIndex::visitNode(int n, const QRectF& rect, double collapse,
                            const std::function<void(const IndexPoint&)>& fn) const {
    const Node& node = nodes_[size_t(n)];
    if (node.begin == node.end || node.maxX < rect.left() || node.minX > rect.right() ||
        node.maxY < rect.top() || node.minY > rect.bottom())
        return;
    // The highest point stands in for a cluster of one style, since the others would be drawn
    // within collapse of it with the same picture. The bounds only have to touch rect, so the
    // reported point itself can lie slightly outside.
    if (collapse > 0 && node.style >= 0 && node.maxX - node.minX <= collapse && node.maxY - node.minY <= collapse) {
        fn(points_[size_t(node.top)]);
        return;
    }
    if (node.children < 0) {
        for (int i = node.begin; i < node.end; ++i) {
            const IndexPoint& p = points_[size_t(i)];
            if (p.x >= rect.left() && p.x <= rect.right() && p.y >= rect.top() && p.y <= rect.bottom())
                fn(p);
        }
        return;
    }
    for (int q = 0; q < 4; ++q)
        visitNode(node.children + q, rect, collapse, fn);
}

// ---- MarkerLayer ----

struct MarkerLayer::Style {
    QString image; // empty: the red dot
    // Points: the size that takes taps (the dot: inside its circle), and how far the picture
    // reaches beyond it on each side.
    double width = 2 * kDotRadius, height = 2 * kDotRadius;
    double margin = 0;
    // Taps are tested against a circle of diameter width instead of the width by height box.
    bool round = false;
    std::unique_ptr<DisplayObject> source; // paints the picture

    // The picture in device pixels at the scale it was last drawn at, the point of the
    // marker inside it, and where it has ink and where it hides what lies below.
    double scaleX = 0, scaleY = 0;
    QImage sprite;
    QPointF origin;
    int w = 0, h = 0; // the sprite's size
    // Summed tables of (w + 1) × (h + 1) entries. The first row and column stay 0, so sums that
    // start at the picture's edge need no special case.
    std::vector<int> ink, solid;
    bool hasSolid = false;

    // Redraws the sprite and its tables only when the scale differs from the last one, so calling
    // it for each square of a frame costs little.
    void render(double sx, double sy) {
        if (sx == scaleX && sy == scaleY && !sprite.isNull())
            return;
        scaleX = sx;
        scaleY = sy;
        // Rounded up so that a fraction of a pixel is not cut off, and at least 1 because a QImage
        // of zero size is null. The dot at scale 2 takes (12 + 2 × 1.25) × 2 = 29 pixels, with its
        // origin at 14.5.
        const int w = std::max(1, int(std::ceil((width + 2 * margin) * sx)));
        const int h = std::max(1, int(std::ceil((height + 2 * margin) * sy)));
        this->w = w;
        this->h = h;
        sprite = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        sprite.fill(Qt::transparent);
        origin = QPointF((margin + width / 2) * sx, (margin + height / 2) * sy);
        {
            // The painter ends with this block, before the sprite's pixels are read below.
            QPainter q(&sprite);
            q.setRenderHint(QPainter::Antialiasing, true);
            q.setRenderHint(QPainter::SmoothPixmapTransform, true);
            q.translate(origin);
            q.scale(sx, sy);
            if (auto* img = qobject_cast<Image*>(source.get()))
                img->paint(&q);
            else if (auto* dot = qobject_cast<Circle*>(source.get()))
                dot->paint(&q);
        }
        // Counts of pixels with any ink and of fully opaque ones, summed from the top-left.
        ink.assign(size_t(w + 1) * size_t(h + 1), 0);
        solid = ink;
        const size_t stride = size_t(w + 1);
        for (int y = 0; y < h; ++y) {
            int inkRow = 0, solidRow = 0;
            for (int x = 0; x < w; ++x) {
                const int a = qAlpha(sprite.pixel(x, y));
                inkRow += a > 0 ? 1 : 0;
                solidRow += a == 255 ? 1 : 0;
                const size_t at = size_t(y + 1) * stride + size_t(x + 1), above = size_t(y) * stride + size_t(x + 1);
                // Everything above this row up to column x, plus this row's count so far.
                ink[at] = ink[above] + inkRow;
                solid[at] = solid[above] + solidRow;
            }
        }
        hasSolid = solid.back() > 0;
    }

    // The sum over [x0, x1) × [y0, y1) from four table entries: the strips above and to the left
    // are taken away, and their shared corner, taken away twice, is added back once.
    static int sum(const std::vector<int>& table, int stride, int x0, int y0, int x1, int y1) {
        const auto at = [&](int x, int y) { return table[size_t(y) * size_t(stride) + size_t(x)]; };
        return at(x1, y1) - at(x1, y0) - at(x0, y1) + at(x0, y0);
    }

    // Whether the picture has a pixel with any ink in [x0, x1) × [y0, y1) (clipped to it).
    bool inkIn(int x0, int y0, int x1, int y1) const {
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w), y1 = std::min(y1, h);
        return x0 < x1 && y0 < y1 && sum(ink, w + 1, x0, y0, x1, y1) > 0;
    }
    // Whether every pixel of [x0, x1) × [y0, y1) lies on the picture and is fully opaque.
    bool solidIn(int x0, int y0, int x1, int y1) const {
        // Unlike inkIn(), this does not clip: a cell that reaches past the picture's edge is not
        // fully hidden by it, so the answer must be no.
        if (x0 < 0 || y0 < 0 || x1 > w || y1 > h || x0 >= x1 || y0 >= y1)
            return false;
        return sum(solid, w + 1, x0, y0, x1, y1) == (x1 - x0) * (y1 - y0);
    }
};

namespace {

// Premultiplied source-over of a part of src onto dst at `to`, with Qt's rounding; both
// images are ARGB32_Premultiplied and the part lies inside both.
void blend(QImage& dst, QPoint to, const QImage& src, const QRect& part) {
    for (int y = 0; y < part.height(); ++y) {
        const auto* s = reinterpret_cast<const quint32*>(src.constScanLine(part.top() + y)) + part.left();
        auto* d = reinterpret_cast<quint32*>(dst.scanLine(to.y() + y)) + to.x();
        for (int x = 0; x < part.width(); ++x) {
            const quint32 p = s[x];
            const quint32 a = p >> 24;
            if (a == 255) {
                d[x] = p;
            } else if (a) {
                const quint32 k = 255 - a, q = d[x];
                // Two channels are scaled at once, red with blue and alpha with green, each in a
                // 16-bit lane wide enough for 255 × 255.
                quint32 rb = (q & 0xff00ff) * k, ag = ((q >> 8) & 0xff00ff) * k;
                // Divides each lane by 255 with rounding, using shifts. For a channel of 200 and k
                // = 127: 25400 + 99 + 128 = 25627, and shifted by 8 that is 100, the rounded value
                // of 99.6.
                rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
                ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
                // The sum cannot carry into the next channel: in premultiplied pixels p's channels
                // are at most a, and the scaled ones at most 255 - a.
                d[x] = p + (rb | ag);
            }
        }
    }
}

} // namespace

MarkerLayer::MarkerLayer(Group* parent) {
    setAnchor(0, 0);
    auto* item = new LayerItem(this);
    item_ = item;
    attachItem(item);
    // Style 0: the red dot, for markers without a picture of their own.
    auto dot = std::make_unique<Style>();
    dot->round = true;
    dot->margin = kDotStroke / 2 + 0.5;
    auto* circle = new Circle(nullptr, kDotRadius);
    circle->setFillColor(Color::rgb(0.86, 0.16, 0.12));
    circle->setStroke(Color::white(), kDotStroke);
    dot->source.reset(circle);
    // The farthest any style reaches from its marker's point, 7.25 for the dot alone. Queries are
    // widened by it, so it must grow with each larger style.
    maxHalfExtent_ = kDotRadius + dot->margin;
    styles_.push_back(std::move(dot));
    addTapListener([this](const TapEvent& e) { return tapped(e); });
    if (parent)
        parent->insert(this);
}

// Deleting a Style needs its full definition, which stands above in this file.
MarkerLayer::~MarkerLayer() = default;

// Returns the position in styles_ for an image, loading it on first use. Styles are not removed or
// reordered, so a position stays valid in entries and in the index.
int MarkerLayer::styleFor(const QString& image) {
    if (image.isEmpty())
        return 0;
    if (auto it = styleByImage_.constFind(image); it != styleByImage_.constEnd())
        return *it;
    int style = 0;
    auto img = std::make_unique<Image>(nullptr, image);
    if (img->isLoaded()) {
        auto s = std::make_unique<Style>();
        s->image = image;
        s->width = img->width();
        s->height = img->height();
        s->source = std::move(img);
        maxHalfExtent_ = std::max(maxHalfExtent_, std::max(s->width, s->height) / 2);
        style = int(styles_.size());
        styles_.push_back(std::move(s));
    }
    // A failed load is remembered as style 0 too, so the same image is not tried again for each
    // marker.
    styleByImage_.insert(image, style);
    return style;
}

void MarkerLayer::setCamera(const Camera& camera) {
    camera_ = camera;
    static_cast<LayerItem*>(item_)->setRect(QRectF(0, 0, camera.width, camera.height));
    // A pan leaves the item's rectangle as it was, so the repaint has to be asked for separately.
    // The cache is left alone here and compares the camera itself when painting.
    item_->update();
}

// Must follow every change to entries_: the index holds positions in that list, and the cached
// squares show the old markers.
void MarkerLayer::changed() {
    indexDirty_ = true;
    cache_.clear();
    item_->update();
}

// A marker whose id is already present replaces the old one and takes a new, higher seq, so it
// moves to the top. Within one batch the last marker with an id wins. The whole batch shares one
// tap handler, null when none was given.
void MarkerLayer::add(std::vector<MapMarker> markers, TapFn onTap) {
    auto fn = onTap ? std::make_shared<const TapFn>(std::move(onTap)) : nullptr;
    entries_.reserve(entries_.size() + markers.size());
    for (MapMarker& m : markers) {
        if (auto old = byId_.constFind(m.id); old != byId_.constEnd())
            entries_[size_t(*old)].alive = false;
        Entry e;
        e.x = mercator::xFromLongitude(m.longitude);
        e.y = mercator::yFromLatitude(m.latitude);
        e.seq = nextSeq_++;
        e.style = styleFor(m.image);
        e.onTap = fn;
        // Moved only after its position and image were read; from here the id is taken from the
        // entry.
        e.marker = std::move(m);
        byId_.insert(e.marker.id, int(entries_.size()));
        entries_.push_back(std::move(e));
    }
    compact();
    changed();
}

void MarkerLayer::remove(const QString& id) {
    auto it = byId_.find(id);
    if (it == byId_.end())
        return;
    entries_[size_t(*it)].alive = false;
    byId_.erase(it);
    compact();
    changed();
}

void MarkerLayer::compact() {
    // Replaced and removed markers go once they are the larger part, so changes one by one
    // stay cheap.
    if (entries_.size() <= 2 * size_t(byId_.size()) + 64)
        return;
    // Keeps the order of the living entries but shifts their positions, so byId_ is filled anew.
    // With 100 living markers this happens once the list holds more than 264 entries.
    std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
    byId_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        byId_.insert(entries_[i].marker.id, int(i));
}

void MarkerLayer::clear() {
    entries_.clear();
    byId_.clear();
    changed();
}

// Builds the index from the living entries if anything changed since the last build, so many
// changes between two frames cost one build. Call it before any query of index_.
void MarkerLayer::ensureIndex() const {
    if (!indexDirty_)
        return;
    indexDirty_ = false;
    std::vector<IndexPoint> points;
    points.reserve(byId_.size());
    for (size_t i = 0; i < entries_.size(); ++i)
        if (const Entry& e = entries_[i]; e.alive)
            points.push_back({e.x, e.y, e.seq, int(i), e.style});
    index_.build(std::move(points));
    ++stats_.indexBuilds;
}

// Maps a world position on the given copy of the world to view points. With the centre at 0.9, a
// world of 1000 and a view 400 wide, x = 0.1 lands at -600 on copy 0 and at 400, the right edge,
// on copy 1.
QPointF MarkerLayer::viewPoint(double x, double y, int copy) const {
    const Camera& c = camera_;
    return {(x + copy - c.centerX) * c.worldSize + c.width / 2, (y - c.centerY) * c.worldSize + c.height / 2};
}

void MarkerLayer::visitView(const QRectF& view, double collapse,
                            const std::function<void(const IndexPoint&, int copy)>& fn) const {
    const Camera& c = camera_;
    if (c.worldSize <= 0)
        return;
    const double ws = c.worldSize;
    const double x0 = c.centerX + (view.left() - c.width / 2) / ws, x1 = c.centerX + (view.right() - c.width / 2) / ws;
    const double y0 = c.centerY + (view.top() - c.height / 2) / ws, y1 = c.centerY + (view.bottom() - c.height / 2) / ws;
    // Markers show on every copy of the world in view, as the outlines do.
    for (int copy = int(std::floor(x0)); copy <= int(std::floor(x1)); ++copy) {
        // The part of this copy in view, in its own 0 to 1 range. A view from 0.75 to 1.15 asks
        // for 0.75 to 1 on copy 0 and for 0 to 0.15 on copy 1.
        const double a = std::max(x0 - copy, 0.0), b = std::min(x1 - copy, 1.0);
        if (a <= b)
            index_.visit(QRectF(QPointF(a, y0), QPointF(b, y1)), collapse,
                         [&](const IndexPoint& p) { fn(p, copy); });
    }
}

// Returns the entry position of the topmost marker whose tap area holds the view point, or -1. The
// query reaches as far as the largest picture, then each candidate is tested against its own size.
// Collapse is 0 because a marker standing in for its neighbours would lose their exact places.
int MarkerLayer::markerAt(double vx, double vy) const {
    ensureIndex();
    const double reach = maxHalfExtent_ + 1;
    int best = -1;
    quint64 bestSeq = 0;
    visitView(QRectF(vx - reach, vy - reach, 2 * reach, 2 * reach), 0, [&](const IndexPoint& p, int copy) {
        const Style& s = *styles_[size_t(p.style)];
        const QPointF at = viewPoint(p.x, p.y, copy);
        const double dx = vx - at.x(), dy = vy - at.y();
        const bool hit = s.round ? dx * dx + dy * dy <= s.width * s.width / 4
                                 : std::abs(dx) <= s.width / 2 && std::abs(dy) <= s.height / 2;
        if (hit && p.seq > bestSeq) {
            best = p.entry;
            bestSeq = p.seq;
        }
    });
    return best;
}

bool MarkerLayer::hitsPoint(double cx, double cy) const {
    if (byId_.isEmpty())
        return false;
    double lx, ly;
    contentToLocal(cx, cy, &lx, &ly);
    return markerAt(lx, ly) >= 0;
}

bool MarkerLayer::tapped(const TapEvent& e) {
    // While suppressed, the tap returns true without any marker being looked up.
    if (suppressed_ && suppressed_())
        return true;
    double lx, ly;
    contentToLocal(e.x, e.y, &lx, &ly);
    const int i = markerAt(lx, ly);
    if (i < 0)
        return false;
    // The listener may remove the map, and this layer with it: nothing of it is used after.
    const MapMarker marker = entries_[size_t(i)].marker;
    // Sharing ownership keeps the handler alive through its own call, even if that call removes
    // the marker that held it.
    const std::shared_ptr<const TapFn> fn = entries_[size_t(i)].onTap;
    if (fn && *fn)
        (*fn)(marker);
    // Reached for a marker without a handler as well; only a miss returns false.
    return true;
}

void MarkerLayer::paint(QPainter* p) {
    ensureIndex();
    // Reset here and not in paintMarkers(), which may run once per square within a single paint
    // and adds to the counts.
    stats_.placed = stats_.drawn = 0;
    if (index_.size() == 0) {
        cache_.follow(p, camera_);
        return;
    }
    cache_.paint(p, camera_, [this](QPainter* sp, const QRectF& rect) { return paintMarkers(sp, rect); });
}

// Draws the markers that touch rect, in view points, and returns whether it put anything down; the
// cache keeps a null image for a square where it did not.
bool MarkerLayer::paintMarkers(QPainter* p, const QRectF& rect) {
    const QTransform device = p->deviceTransform();
    // The stage only moves and scales a map; a turned one is drawn the plain way.
    const bool aligned = device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0;
    const double sx = aligned ? device.m11() : 1, sy = aligned ? device.m22() : 1;
    // One device pixel in world units, on the finer axis: a world of 1000 at scale 2 gives 0.0005.
    // Markers of one style closer than this may be drawn as one.
    const double pixel = 1 / (camera_.worldSize * std::max(sx, sy));
    const double reach = maxHalfExtent_ + 1;

    struct Placed {
        quint64 seq;
        int style;
        QPointF at; // view points
    };
    std::vector<Placed> placed;
    // Widened so that markers centred outside rect still draw the part of their picture that
    // reaches in. Without this, pictures would be cut at the borders of squares.
    visitView(rect.adjusted(-reach, -reach, reach, reach), pixel,
              [&](const IndexPoint& ip, int copy) {
                  placed.push_back({ip.seq, ip.style, viewPoint(ip.x, ip.y, copy)});
              });
    // The index reports points in tree order; stacking needs them from the lowest to the highest.
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.seq < b.seq; });
    stats_.placed += int(placed.size());

    if (!aligned) {
        for (const Placed& m : placed) {
            Style& s = *styles_[size_t(m.style)];
            // At scale 1 the sprite and its origin are in view points, and the painter's own
            // transform turns and scales them.
            s.render(1, 1);
            p->drawImage(QRectF(m.at - s.origin, QSizeF(s.sprite.size())), s.sprite);
        }
        stats_.drawn += int(placed.size());
        return !placed.empty();
    }

    // In device pixels from here: pictures at whole pixels, drawn without scaling.
    const QRect view = device.mapRect(rect).toAlignedRect();
    // Cells of about an eighth of the smallest picture that hides anything.
    int cell = 0;
    // Every style is rendered first, because the cell size and the loops below read sprite sizes
    // and tables for this scale.
    for (auto& s : styles_) {
        s->render(sx, sy);
        if (s->hasSolid)
            cell = cell ? std::min(cell, std::min(s->w, s->h)) : std::min(s->w, s->h);
    }
    // A smallest solid sprite of 29 pixels gives cells of 3. With no solid style the value is 0
    // and is raised to 2.
    cell = std::clamp(cell / 8, 2, 64);
    // Leaves room for a partial cell at the end: 256 pixels in cells of 3 need indexes 0 to 85,
    // and cols is 87.
    const int cols = view.width() / cell + 2, rows = view.height() / cell + 2;
    // Cells of the view wholly hidden under a marker drawn above. Going from the top marker
    // down, each marker is drawn only in the runs of cells where it has ink and nothing above
    // hides it: where markers pile up, most of each picture needs no drawing.
    std::vector<char> covered(size_t(cols) * size_t(rows), 0);
    struct Piece {
        int style;
        QPoint to; // device pixels
        QRect part; // of the sprite
    };
    std::vector<Piece> pieces;
    QRect inked; // what the pieces cover
    for (size_t i = placed.size(); i-- > 0;) {
        const Style& s = *styles_[size_t(placed[i].style)];
        const QPointF d = device.map(placed[i].at);
        const QPoint tl(int(std::lround(d.x() - s.origin.x())), int(std::lround(d.y() - s.origin.y())));
        // The intersection keeps the cell indexes below from going negative or past the grid.
        const QRect onView = QRect(tl, QSize(s.w, s.h)) & view;
        if (onView.isEmpty())
            continue;
        const int c0 = (onView.left() - view.left()) / cell, c1 = (onView.right() - view.left()) / cell;
        const int r0 = (onView.top() - view.top()) / cell, r1 = (onView.bottom() - view.top()) / cell;
        // A cell's pixels, in the picture's own coordinates.
        auto cellRect = [&](int c0, int c1, int r) {
            return QRect(view.left() + c0 * cell - tl.x(), view.top() + r * cell - tl.y(), (c1 - c0 + 1) * cell,
                         cell);
        };
        const size_t before = pieces.size();
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1;) {
                auto open = [&](int c) {
                    // QRect's right() and bottom() are the last pixels inside, so 1 is added for
                    // the half-open ranges of inkIn() and solidIn().
                    const QRect q = cellRect(c, c, r);
                    return !covered[size_t(r) * size_t(cols) + size_t(c)] &&
                           s.inkIn(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
                };
                if (!open(c)) {
                    ++c;
                    continue;
                }
                const int start = c;
                // Neighbouring open cells in a row join into one piece, which saves a blend per
                // cell.
                while (c <= c1 && open(c))
                    ++c;
                // Cells may reach past the sprite or the view; blend() does not clip, so the piece
                // is cut to both here.
                const QRect part = cellRect(start, c - 1, r) & QRect(0, 0, s.w, s.h) & onView.translated(-tl);
                if (!part.isEmpty()) {
                    pieces.push_back({placed[i].style, tl + part.topLeft(), part});
                    inked |= QRect(tl + part.topLeft(), part.size());
                }
            }
        }
        // With no piece drawn, each cell it has ink in was covered already, so it has nothing to
        // add to the cover.
        if (pieces.size() == before)
            continue;
        ++stats_.drawn;
        if (!s.hasSolid)
            continue;
        // Marked only after the marker's own pieces are collected, or it would hide itself. A cell
        // counts only when the picture is opaque over all of it, so whatever shows through a soft
        // edge is still drawn.
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const QRect q = cellRect(c, c, r);
                if (s.solidIn(q.left(), q.top(), q.right() + 1, q.bottom() + 1))
                    covered[size_t(r) * size_t(cols) + size_t(c)] = 1;
            }
    }
    if (pieces.empty())
        return false;
    // The pieces go onto a picture of their own, from the bottom up, which goes down once.
    QImage layer(inked.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the pieces can leave gaps inside their bounding
    // rectangle.
    layer.fill(Qt::transparent);
    // The pieces were collected from the top marker down, so walking them backwards blends each
    // one over those below it.
    for (size_t i = pieces.size(); i-- > 0;) {
        const Piece& piece = pieces[i];
        blend(layer, piece.to - inked.topLeft(), styles_[size_t(piece.style)]->sprite, piece.part);
    }
    p->save();
    // A world transform under which drawing coordinates are device pixels.
    p->setWorldTransform(device.inverted() * p->worldTransform());
    p->drawImage(inked.topLeft(), layer);
    p->restore();
    return true;
}

} // namespace platform::mapmarkers
