// The zoomable image and the image pager's zoomable mode, driven by platform touches (two
// fingers as two touch ids) on the stepped clock.
#include "app/Globals.h"
#include "controls/ZoomableImage.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Stage.h"
#include "platform/Transition.h"
#include "species/Slideshow.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QtTest>

using platform::TouchEvent;
using testsupport::advance;

namespace {

QString makeImageFile(const QString& dir, const QString& name, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const QString path = dir + "/" + name;
    img.save(path);
    return path;
}

void touch(TouchEvent::Phase phase, int id, double x, double y) {
    platform::stage().touch(phase, id, x, y);
}

struct SlideLog {
    QList<TouchEvent::Phase> phases;
    void install() {
        ZoomableImage::setOnSlide([this](const TouchEvent& e, int) { phases << e.phase; });
    }
};

} // namespace

class TestZoomable : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    platform::Group* layer = nullptr;

    // A pager image of w × h points centred on the screen, prepared as an owner does.
    platform::Image* pagerImage(int w, int h, double scale = 1) {
        auto* img = new platform::Image(layer, makeImageFile(scratch->documents(), "z.png", w, h));
        img->setPosition(S().W / 2, S().H / 2);
        img->setScale(scale, scale);
        ZoomableImage* z = ZoomableImage::makePinchZoom(img);
        z->oX = S().W / 2;
        z->oY = S().H / 2;
        z->oXS = z->oYS = 1;
        img->addTouchListener([img](const TouchEvent& e) {
            if (e.phase == TouchEvent::Began)
                ZoomableImage::addTouch(img, e);
            return false;
        });
        return img;
    }

private slots:
    void init() {
        scratch = testsupport::startPlatform();
        QDir().mkpath(scratch->documents());
        globals::setScreenMetrics();
        layer = new platform::Group(&platform::stage().sceneLayer());
    }

    void twoFingersScaleByHalfTheChangeAndMoveByTheMeanMove() {
        SlideLog log;
        log.install();
        platform::Image* img = pagerImage(200, 100);
        const double x0 = img->x(), y0 = img->y();
        touch(TouchEvent::Began, 1, 110, 280);
        touch(TouchEvent::Began, 2, 210, 280);
        touch(TouchEvent::Moved, 2, 220, 280); // 100 -> 110 apart
        QCOMPARE(img->xScale(), 1.05);
        QCOMPARE(img->yScale(), 1.05);
        QCOMPARE(img->x(), x0 + 5);
        // The finger that did not move in this event adds its last move again.
        touch(TouchEvent::Moved, 1, 110, 290);
        QCOMPARE(img->x(), x0 + 10);
        QCOMPARE(img->y(), y0 + 5);
        QCOMPARE(log.phases, QList<TouchEvent::Phase>{TouchEvent::Began}); // only the first start

        // A third finger changes nothing; when one of three lifts, the other two zoom again.
        touch(TouchEvent::Began, 3, 160, 290);
        const double s = img->xScale();
        touch(TouchEvent::Moved, 2, 260, 280);
        QCOMPARE(img->xScale(), s);
        touch(TouchEvent::Ended, 3, 160, 290);
        touch(TouchEvent::Moved, 2, 300, 290);
        QVERIFY(img->xScale() > s);
        touch(TouchEvent::Ended, 1, 110, 290);
        touch(TouchEvent::Ended, 2, 300, 290);
        QCOMPARE(log.phases, QList<TouchEvent::Phase>{TouchEvent::Began}); // nothing on the ends
        QCOMPARE(ZoomableImage::of(img)->touchCount(), 0);
        QVERIFY(!ZoomableImage::of(img)->wasTwoTouches);
    }

    void releaseSnapsBackIntoTheLimits_data() {
        QTest::addColumn<bool>("bounded");
        QTest::addColumn<double>("releasedScale");
        QTest::addColumn<double>("settledScale");
        QTest::addColumn<bool>("backToRest");
        QTest::newRow("pager image below its rest scale") << false << 0.6 << 1.0 << true;
        QTest::newRow("pager image at 3.5") << false << 3.5 << 3.0 << false;
        QTest::newRow("bounded image at 2.4") << true << 2.4 << 2.0 << false;
        QTest::newRow("bounded image below resetScale") << true << 0.6 << 0.8 << true;
    }
    void releaseSnapsBackIntoTheLimits() {
        QFETCH(bool, bounded);
        QFETCH(double, releasedScale);
        QFETCH(double, settledScale);
        QFETCH(bool, backToRest);
        SlideLog log;
        log.install();
        platform::Image* img = pagerImage(200, 200);
        ZoomableImage* z = ZoomableImage::of(img);
        if (bounded) {
            z->notInSlider = true;
            z->resetScale = 0.8;
            z->xBoundL = 60, z->xBoundR = 260, z->yBoundT = 180, z->yBoundB = 380;
        }
        // Two fingers 100 apart; one move sets the wanted scale, the release follows.
        touch(TouchEvent::Began, 1, 110, 200);
        touch(TouchEvent::Began, 2, 210, 200);
        const double r = 2 * releasedScale - 1; // factor (1 + r) / 2 = releasedScale (at least 0.5)
        touch(TouchEvent::Moved, 2, 110 + 100 * r, 200);
        QCOMPARE(img->xScale(), releasedScale);
        touch(TouchEvent::Moved, 1, 140, 230); // moves the image off its rest point
        const QList<TouchEvent::Phase> before = log.phases;
        touch(TouchEvent::Ended, 1, 140, 230);
        touch(TouchEvent::Ended, 2, 110 + 100 * r, 200);
        advance(ZoomableImage::kSnapMs + 20);
        QCOMPARE(log.phases, before);
        QVERIFY(qAbs(img->xScale() - settledScale) < 1e-9);
        QVERIFY(qAbs(img->yScale() - settledScale) < 1e-9);
        if (backToRest) {
            QCOMPARE(img->x(), z->oX);
            QCOMPARE(img->y(), z->oY);
        }
    }

    void oneFingerOnANarrowImageHandsMovesOnAndMovesOnlyBeyondTheMiddleBand() {
        SlideLog log;
        log.install();
        platform::Image* img = pagerImage(200, 100);
        const double x0 = img->x(), y0 = img->y();
        touch(TouchEvent::Began, 1, 160, 284);
        touch(TouchEvent::Moved, 1, 130, 300);
        QCOMPARE(img->x(), x0);
        QCOMPARE(img->y(), y0); // top and bottom stay inside 10 % .. 90 %
        // A move that would take the bottom below 90 % of the height moves it down.
        touch(TouchEvent::Moved, 1, 130, 300 + 0.9 * S().H - (y0 + 50) + 5);
        QVERIFY(img->y() > y0);
        touch(TouchEvent::Ended, 1, 130, 300);
        QCOMPARE(log.phases, (QList<TouchEvent::Phase>{TouchEvent::Began, TouchEvent::Moved,
                                                       TouchEvent::Moved, TouchEvent::Ended}));
    }

    void aWideImagePansUntilAnEdgeWouldComeInside() {
        SlideLog log;
        log.install();
        platform::Image* img = pagerImage(200, 100, 2); // 400 wide on a 320 screen
        touch(TouchEvent::Began, 1, 160, 284);
        touch(TouchEvent::Moved, 1, 190, 284);
        QCOMPARE(img->x(), S().W / 2 + 30);
        QCOMPARE(log.phases.size(), 1);
        // Left edge at -10: a further 20 would bring it inside; handed on, the image stays.
        touch(TouchEvent::Moved, 1, 210, 284);
        QCOMPARE(img->x(), S().W / 2 + 30);
        QCOMPARE(log.phases.last(), TouchEvent::Moved);
        touch(TouchEvent::Ended, 1, 210, 284);
    }

    void trackersOfARemovedImageDoNothing() {
        SlideLog log;
        log.install();
        platform::Image* img = pagerImage(200, 100);
        touch(TouchEvent::Began, 1, 110, 280);
        touch(TouchEvent::Began, 2, 210, 280);
        img->removeSelf();
        touch(TouchEvent::Moved, 2, 230, 280);
        touch(TouchEvent::Ended, 1, 110, 280);
        touch(TouchEvent::Ended, 2, 230, 280);
        advance(300);
        QCOMPARE(log.phases.size(), 1);
    }

    // After two fingers lift, an image in the pager is pulled back into the screen: an edge
    // inside goes to its screen edge, one that reaches past the top or the bottom stops at
    // 20 % or 80 % of the height, one within the height is centred on it.
    void aReleasedPagerImageSnapsIntoTheScreen_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("left");        // points
        QTest::addColumn<double>("top");         // of the height
        QTest::addColumn<QString>("horizontal"); // where it settles
        QTest::addColumn<QString>("vertical");
        QTest::newRow("left edge inside") << 0.5 << 10.0 << 0.3 << "left at 0"
                                          << "centred";
        QTest::newRow("right edge inside") << 0.5 << -200.0 << 0.1 << "right at W"
                                           << "centred";
        QTest::newRow("covering the width") << 0.5 << -90.0 << 0.4 << "stays"
                                            << "centred";
        QTest::newRow("top below 20 %") << 1.2 << -440.0 << 0.25 << "stays"
                                        << "top at 0.2";
        QTest::newRow("bottom above 80 %") << 1.2 << -440.0 << -0.5 << "stays"
                                           << "bottom at 0.8";
        QTest::newRow("past top and bottom") << 1.2 << -440.0 << -0.1 << "stays"
                                             << "stays";
        QTest::newRow("narrower than the screen") << 0.31 << 0.0 << 0.3 << "centred"
                                                  << "centred";
    }
    void aReleasedPagerImageSnapsIntoTheScreen() {
        QFETCH(double, scale);
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(QString, horizontal);
        QFETCH(QString, vertical);
        const QString dir = scratch->documents();
        for (int i = 1; i <= 2; ++i)
            makeImageFile(dir, QString("p%1.png").arg(i), 1000, 600);
        auto* pager = new Slideshow(
            {"p1.png", "p2.png"}, [](int) {}, {}, true, S().H / 2, S().H / 2);
        layer->insert(pager);
        pager->jumpToImage(1);
        platform::DisplayObject* img = pager->image(1);
        QVERIFY(scale > ZoomableImage::of(img)->oXS);
        const double W = S().W, H = S().H, w = 1000 * scale, h = 600 * scale;
        img->setScale(scale, scale);
        img->setPosition(left + w / 2, top * H + h / 2);
        const platform::Bounds before = img->contentBounds();

        // Two fingers down on the image and up again.
        const double x = std::max(before.xMin, 0.0) + 20, y = std::max(before.yMin, 0.0) + 20;
        touch(TouchEvent::Began, 1, x, y);
        touch(TouchEvent::Began, 2, x + 40, y);
        touch(TouchEvent::Ended, 1, x, y);
        touch(TouchEvent::Ended, 2, x + 40, y);
        advance(ZoomableImage::kSnapMs + 20);
        const platform::Bounds b = img->contentBounds();
        QCOMPARE(img->xScale(), scale);
        QCOMPARE(pager->imgNum(), 1);
        const QMap<QString, double> xs{
            {"left at 0", 0}, {"right at W", W - w}, {"stays", before.xMin}, {"centred", (W - w) / 2}};
        const QMap<QString, double> ys{{"top at 0.2", 0.2 * H},
                                       {"bottom at 0.8", 0.8 * H - h},
                                       {"stays", before.yMin},
                                       {"centred", (H - h) / 2}};
        QVERIFY2(qAbs(b.xMin - xs.value(horizontal)) < 1e-6, qPrintable(QString::number(b.xMin)));
        QVERIFY2(qAbs(b.yMin - ys.value(vertical)) < 1e-6, qPrintable(QString::number(b.yMin)));
    }

    // The pager's zoomable mode: a fitted image hands one-finger drags on, so it pages; a
    // pinch released below the rest scale goes back to the centre slot.
    void zoomablePagerPagesAndSpringsBackToTheCentreSlot() {
        const QString dir = scratch->documents();
        QStringList files;
        for (int i = 1; i <= 3; ++i) {
            makeImageFile(dir, QString("p%1.png").arg(i), 1000, 600);
            files << QString("p%1.png").arg(i);
        }
        QList<int> changes;
        auto* pager = new Slideshow(files, [&](int n) { changes << n; }, {}, true, S().H / 2, S().H / 2);
        layer->insert(pager);
        pager->jumpToImage(1);
        auto* first = pager->image(1);
        QVERIFY(first->xScale() < 1); // fitted
        testsupport::drag(250, 300, 150, 300, 5, 80);
        QCOMPARE(pager->imgNum(), 2);
        QCOMPARE(changes.last(), 2);
        advance(Slideshow::kSlideMs + 20);
        auto* second = pager->image(2);
        QCOMPARE(second->x(), pager->centreX());

        // Pinch smaller and release: back to the centre slot at the fitted scale.
        const double fitted = second->xScale();
        touch(TouchEvent::Began, 1, 110, 280);
        touch(TouchEvent::Began, 2, 210, 280);
        touch(TouchEvent::Moved, 2, 160, 280);
        touch(TouchEvent::Moved, 1, 100, 320);
        QVERIFY(second->xScale() < fitted);
        touch(TouchEvent::Ended, 1, 100, 320);
        touch(TouchEvent::Ended, 2, 160, 280);
        advance(ZoomableImage::kSnapMs + 20);
        QCOMPARE(second->x(), pager->centreX());
        QCOMPARE(second->xScale(), fitted);
        QCOMPARE(pager->imgNum(), 2); // the two-finger gesture paged nothing

        // Zoomed to cover the width, a drag pans the image and the pager stays.
        second->setScale(1, 1);
        testsupport::drag(160, 300, 200, 300, 4, 64);
        QCOMPARE(pager->imgNum(), 2);
        QVERIFY(second->x() > pager->centreX());
    }
};

QTEST_MAIN(TestZoomable)
#include "test_zoomable.moc"
