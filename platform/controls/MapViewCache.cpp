#include "platform/controls/MapViewCache.h"

#include <QPainter>
#include <cmath>

namespace platform::mapcache {

namespace {

quint64 squareKey(qint64 i, qint64 j) {
    return (quint64(quint32(qint32(i))) << 32) | quint32(qint32(j));
}

constexpr int kBand = 64;
constexpr int kAheadPerFrame = 2;

qint64 floorDiv(qint64 a, qint64 b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

void LayerCache::clear() {
    squares_.clear();
}

bool LayerCache::restart(const QTransform& device, const Camera& c) {
    const bool aligned = device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0;
    if (aligned && c.worldSize == worldSize_ && device.m11() == scaleX_ && device.m22() == scaleY_)
        return false;
    clear();
    laps_ = 0;
    lastCenterX_ = c.centerX;
    worldSize_ = aligned ? c.worldSize : 0;
    scaleX_ = device.m11();
    scaleY_ = device.m22();
    return true;
}

void LayerCache::follow(QPainter* p, const Camera& c) {
    zooming_ = restart(p->deviceTransform(), c);
    painted_ = -1;
}

void LayerCache::paint(QPainter* p, const Camera& c, const Draw& draw) {
    const QTransform device = p->deviceTransform();
    const QRectF view(0, 0, c.width, c.height);
    const bool changed = restart(device, c);
    // While the zoom changes frame after frame (a pinch, an animation) squares would be
    // wasted: the layer goes straight onto the device. One change alone (a region set, the
    // first paint) fills squares at once, so the next frame need not paint again.
    const bool direct = changed && (zooming_ || worldSize_ == 0);
    zooming_ = changed;
    if (direct) {
        painted_ = -1;
        draw(p, view);
        return;
    }
    const double sx = scaleX_, sy = scaleY_;
    // The camera's centre wraps round at the antimeridian; the squares' coordinates go on.
    if (std::abs(c.centerX + laps_ - lastCenterX_) > 0.5)
        laps_ += std::round(lastCenterX_ - (c.centerX + laps_));
    const double centerX = c.centerX + laps_;
    lastCenterX_ = centerX;
    // The world at this zoom in device pixels, and where the view's corner lies on it. Squares
    // go down at whole pixels.
    const double originX = (centerX * c.worldSize - c.width / 2) * sx;
    const double originY = (c.centerY * c.worldSize - c.height / 2) * sy;
    const QPointF corner = device.map(QPointF(0, 0));
    const qint64 offX = std::llround(originX - corner.x()), offY = std::llround(originY - corner.y());
    QRectF shown = device.mapRect(view);
    if (p->hasClipping())
        shown &= device.mapRect(p->clipBoundingRect());
    const QRect pixels = shown.toAlignedRect();
    painted_ = 0;
    if (pixels.isEmpty())
        return;
    const qint64 i0 = floorDiv(pixels.left() + offX, kSquare), i1 = floorDiv(pixels.right() + offX, kSquare);
    const qint64 j0 = floorDiv(pixels.top() + offY, kSquare), j1 = floorDiv(pixels.bottom() + offY, kSquare);

    // A view point lands on a square where it would on the device, less the square's place.
    auto render = [&](qint64 i, qint64 j) {
        QImage square(kSquare, kSquare, opaque_ ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        square.fill(Qt::transparent);
        bool used = false;
        {
            QPainter sp(&square);
            sp.setRenderHints(p->renderHints());
            sp.setTransform(QTransform(sx, 0, 0, sy, originX - double(i * kSquare), originY - double(j * kSquare)));
            const QRectF rect(QPointF((double(i * kSquare) - originX) / sx, (double(j * kSquare) - originY) / sy),
                              QSizeF(kSquare / sx, kSquare / sy));
            sp.setClipRect(rect);
            used = draw(&sp, rect);
        }
        return squares_.insert(squareKey(i, j), used ? std::move(square) : QImage());
    };

    p->save();
    // Drawing coordinates are device pixels from here.
    p->setWorldTransform(device.inverted() * p->worldTransform());
    for (qint64 j = j0; j <= j1; ++j) {
        for (qint64 i = i0; i <= i1; ++i) {
            auto it = squares_.find(squareKey(i, j));
            if (it == squares_.end()) {
                it = render(i, j);
                ++painted_;
            }
            if (it->isNull())
                continue;
            // In bands: Qt hands a draw of more lines than a band to its thread pool, whose
            // waking costs more than these copies.
            const int x = int(i * kSquare - offX), y = int(j * kSquare - offY);
            for (int band = 0; band < kSquare; band += kBand)
                if (y + band + kBand > pixels.top() && y + band <= pixels.bottom())
                    p->drawImage(QPoint(x, y + band), *it, QRect(0, band, kSquare, kBand));
        }
    }
    p->restore();
    // A frame that found every square ready paints a few of the ring around the view, so a
    // pan finds the next ones ready too.
    for (qint64 j = j0 - 1, budget = painted_ ? 0 : kAheadPerFrame; j <= j1 + 1 && budget > 0; ++j)
        for (qint64 i = i0 - 1; i <= i1 + 1 && budget > 0; ++i)
            if ((i < i0 || i > i1 || j < j0 || j > j1) && !squares_.contains(squareKey(i, j))) {
                render(i, j);
                --budget;
            }
    // Squares two or more beyond the view go; a pan back and forth keeps its near ones.
    if (squares_.size() > (i1 - i0 + 5) * (j1 - j0 + 5)) {
        for (auto it = squares_.begin(); it != squares_.end();) {
            const qint64 i = qint32(it.key() >> 32), j = qint32(it.key() & 0xffffffffu);
            if (i < i0 - 2 || i > i1 + 2 || j < j0 - 2 || j > j1 + 2)
                it = squares_.erase(it);
            else
                ++it;
        }
    }
}

void LayerCache::invalidate(const QRectF& unit) {
    if (worldSize_ <= 0)
        return;
    const double wx = worldSize_ * scaleX_, wy = worldSize_ * scaleY_;
    for (auto it = squares_.begin(); it != squares_.end();) {
        const double i = qint32(it.key() >> 32), j = qint32(it.key() & 0xffffffffu);
        QRectF square(i * kSquare / wx, j * kSquare / wy, kSquare / wx, kSquare / wy);
        square.translate(-std::floor(square.left()), 0); // onto the world's own copy
        const bool hit = square.intersects(unit) || square.intersects(unit.translated(-1, 0)) ||
                         square.intersects(unit.translated(1, 0));
        it = hit ? squares_.erase(it) : std::next(it);
    }
}

} // namespace platform::mapcache
