#pragma once
// What the sighting form's photo squares show on screen, for the form and cropper tests.
#include "app/Globals.h"
#include "platform/Device.h"
#include "platform/ScrollView.h"
#include "sightings/SubmitSightingView.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <algorithm>
#include <cstdlib>

namespace formsquares {

// The square as shown, the form scrolled so that it is in view (and back to the top after).
inline QImage shown(SubmitSightingView* form, int slot) {
    platform::Group* square = form->photoSquare(slot);
    platform::Bounds b = square->contentBounds();
    const double below = b.yMax + 5 - (S().TOP + S().H);
    if (below > 0) {
        form->scroller()->scrollToY(-below);
        b = square->contentBounds();
    }
    const QImage image = testsupport::shownOnStage(b);
    form->scroller()->scrollToY(0);
    return image;
}

// JPEG keeps colours only roughly.
inline bool near(const QColor& c, const QColor& want) {
    return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40 &&
           std::abs(c.blue() - want.blue()) < 40;
}

// The colour at a point of the square given in fractions of its side.
inline QColor at(const QImage& image, double fx, double fy) {
    return image.pixelColor(std::min(int(fx * image.width()), image.width() - 1),
                            std::min(int(fy * image.height()), image.height() - 1));
}

// A picture of one colour covers the whole square: its middle and near each corner.
inline bool showsColour(SubmitSightingView* form, int slot, const QColor& colour) {
    const QImage image = shown(form, slot);
    for (const QPointF& p : {QPointF(0.5, 0.5), QPointF(0.02, 0.02), QPointF(0.98, 0.02), QPointF(0.02, 0.98),
                             QPointF(0.98, 0.98)})
        if (!near(at(image, p.x(), p.y()), colour))
            return false;
    return true;
}

// The placeholder fills the square: its plus in the middle, its ground near the corners.
inline bool showsPlaceholder(SubmitSightingView* form, int slot) {
    const QImage image = shown(form, slot);
    const QImage file(platform::device().resourceDir() + "/essentialImages/submitImage.png");
    auto same = [&](double fx, double fy) { return near(at(image, fx, fy), at(file, fx, fy)); };
    return !file.isNull() && same(0.5, 0.5) && same(0.15, 0.15) && same(0.85, 0.8);
}

} // namespace formsquares
