/*
 * Renders a rectangle of the stage's scene into an image in memory, at the device's content scale,
 * and writes that image out as a JPEG on request. When there is nothing to render the capture
 * stays empty: its sizes are 0 and saving fails with a message.
 */
#include "platform/Capture.h"
#include "platform/Device.h"
#include "platform/Stage.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <cmath>

namespace platform {

struct ScreenCapture::Private {
    QImage image;
};

namespace {

constexpr int kJpegQuality = 90;

} // namespace

ScreenCapture ScreenCapture::ofRect(const Bounds& rect) {
    ScreenCapture c;
    const double scale = device().contentScale();
    // Rounded to whole pixels: a width of 100.4 at scale 2 gives 201.
    const int w = int(std::lround((rect.xMax - rect.xMin) * scale));
    const int h = int(std::lround((rect.yMax - rect.yMin) * scale));
    QGraphicsScene* scene = stage().root().graphicsItem()->scene();
    if (w <= 0 || h <= 0 || !scene)
        return c;
    auto p = std::make_shared<Private>();
    p->image = QImage(w, h, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; the fill shows wherever the scene paints nothing.
    p->image.fill(Qt::black);
    QPainter painter(&p->image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::TextAntialiasing);
    const QRectF source(rect.xMin, rect.yMin, rect.xMax - rect.xMin, rect.yMax - rect.yMin);
    // Rounding can change the proportions slightly; ignoring them fills the image to its edges
    // instead of leaving a thin black strip.
    scene->render(&painter, QRectF(0, 0, w, h), source, Qt::IgnoreAspectRatio);
    painter.end();
    c.d = std::move(p);
    return c;
}

int ScreenCapture::pixelWidth() const {
    return d ? d->image.width() : 0;
}

int ScreenCapture::pixelHeight() const {
    return d ? d->image.height() : 0;
}

bool ScreenCapture::saveJpeg(const QString& path, QString* error) const {
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!d)
        return fail("nothing was captured");
    // QSaveFile replaces the target only on commit, so a failed save leaves an earlier file at
    // this path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (!d->image.save(&file, "JPG", kJpegQuality)) {
        file.cancelWriting();
        return fail("the JPEG could not be encoded");
    }
    if (!file.commit())
        return fail(file.errorString());
    Image::fileWritten(path);
    return true;
}

} // namespace platform
