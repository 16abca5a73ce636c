#pragma once
// A map layer's picture kept in squares of device pixels laid on the world at one zoom. While
// the camera only pans, a frame puts down the squares it already has and paints only those
// that came into view. A frame at another zoom or device scale than the last one starts
// again: with squares when the zoom had held still before, else (a pinch, an animation)
// painting the layer directly.
#include <QHash>
#include <QImage>
#include <QRectF>
#include <QTransform>
#include <functional>

class QPainter;

namespace platform::mapcache {

// What a map layer shows: the camera (unit-square centre, world size in points) and the
// view's size in points.
struct Camera {
    double centerX = 0.5, centerY = 0.5, worldSize = 256;
    double width = 0, height = 0;
};

class LayerCache {
public:
    static constexpr int kSquare = 256; // device pixels a side

    // Paints the part of the layer inside a rectangle of view points, through a painter that
    // maps view points onto the device; returns whether it painted anything.
    using Draw = std::function<bool(QPainter* p, const QRectF& viewRect)>;

    // opaque: the layer covers every pixel (squares without alpha are faster to put down).
    explicit LayerCache(bool opaque) : opaque_(opaque) {}

    // Draws the layer into p, whose transform maps view points onto the device. The layer's
    // picture must depend on nothing but the world position (and the zoom).
    void paint(QPainter* p, const Camera& camera, const Draw& draw);
    // What paint() does when the layer has nothing to show: keeps up with the zoom, so the
    // first paint after something came fills squares at once.
    void follow(QPainter* p, const Camera& camera);
    void clear();
    // Forgets the squares over a part of the unit square (and its copies east and west).
    void invalidate(const QRectF& unitRect);

    // Squares painted by the last paint (0 when all came from the cache, -1 when it painted
    // directly).
    int squaresPainted() const { return painted_; }

private:
    // Forgets every square when the zoom or the device scale changed; returns whether it did.
    bool restart(const QTransform& device, const Camera& camera);
    bool opaque_;
    double worldSize_ = 0, scaleX_ = 0, scaleY_ = 0;
    bool zooming_ = false; // the last paint was at another zoom than the one before
    double laps_ = 0, lastCenterX_ = 0; // whole turns round the world since the cache began
    // Squares with nothing painted on them hold a null image.
    QHash<quint64, QImage> squares_;
    int painted_ = 0;
};

} // namespace platform::mapcache
