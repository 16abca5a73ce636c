// The map view: projection and camera fitting, pan, pinch and wheel through platform
// touches, markers and tap-to-place, tiles against the local tile server (cache, parallel
// limit, cancellation, no late callbacks) and the offline outlines.
#include "TileServer.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/display/Display.h"
#include "platform/controls/MapTiles.h"
#include "platform/controls/MapView.h"
#include "platform/controls/MapViewCache.h"
#include "platform/display/Stage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

using namespace platform;
using testsupport::advance;

namespace {

// Tolerance for results that should be exact but for floating-point rounding.
constexpr double kEps = 1e-9;
// Refused by the web requests: no tile ever arrives.
const QString kNoTiles = "ftp://offline.invalid/{z}/{x}/{y}.png";

// Latitude at the top of a view centred on r. The world is ws points high and y runs from 0 in the
// north to 1 in the south, so half the view is viewHeight / 2 / ws. At zoom 3, ws is 2048 and a
// 400-point view reaches 200 / 2048 = 0.098 up. A top beyond the world is clamped to y 0, the
// northern limit.
double northEdge(const MapRegion& r, double zoom, double viewHeight) {
    const double ws = MapView::kTileSize * std::pow(2.0, zoom);
    return mercator::latitudeFromY(std::max(0.0, mercator::yFromLatitude(r.latitude) - viewHeight / 2 / ws));
}
// The mirror of northEdge: half a view is added, and y stops at 1, the southern limit.
double southEdge(const MapRegion& r, double zoom, double viewHeight) {
    const double ws = MapView::kTileSize * std::pow(2.0, zoom);
    return mercator::latitudeFromY(std::min(1.0, mercator::yFromLatitude(r.latitude) + viewHeight / 2 / ws));
}

// The stage inside area, at scale device pixels a point.
QImage renderStage(const QRectF& area, double scale = 1) {
    QImage img((area.size() * scale).toSize(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    stage().root().graphicsItem()->scene()->render(&p, QRectF(QPointF(0, 0), area.size() * scale), area);
    return img;
}

// All three channels must be dark enough, which the light sea colour is not. Black passes too, so
// a count of zero also shows that the map painted the whole counted area.
bool isCoastPixel(QRgb px) { return qRed(px) < 170 && qGreen(px) < 180 && qBlue(px) < 175; }

// Above the attribution line.
int coastPixels(const QImage& img) {
    int n = 0;
    // The last 20 rows are left out, since letters there could count as coast.
    for (int y = 0; y < img.height() - 20; ++y)
        for (int x = 0; x < img.width(); ++x)
            n += isCoastPixel(img.pixel(x, y));
    return n;
}

bool isMarkerRed(QRgb px) { return qRed(px) > 180 && qGreen(px) < 90 && qBlue(px) < 90; }

// The share of pixels of a with no pixel near it in b (a pixel either way: a cached picture
// goes down at whole device pixels) of about the same colour.
double mismatch(const QImage& a, const QImage& b) {
    auto close = [](QRgb p, QRgb q) {
        return std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                         std::abs(qBlue(p) - qBlue(q))}) <= 40;
    };
    int off = 0;
    for (int y = 1; y < a.height() - 1; ++y)
        for (int x = 1; x < a.width() - 1; ++x) {
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = close(a.pixel(x, y), b.pixel(x + dx, y + dy));
            off += near ? 0 : 1;
        }
    return double(off) / (a.width() * a.height());
}

QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files); }

qint64 bytesIn(const QString& dir) {
    qint64 n = 0;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files))
        n += f.size();
    return n;
}

// Searches depth first through nested groups and returns the first text that matches exactly, or
// null if there is none.
Text* findText(Group* g, const QString& text) {
    for (int i = 0; i < g->numChildren(); ++i) {
        DisplayObject* c = g->child(i);
        if (auto* t = qobject_cast<Text*>(c); t && t->text() == text)
            return t;
        if (c->isGroup())
            if (Text* t = findText(static_cast<Group*>(c), text))
                return t;
    }
    return nullptr;
}

} // namespace

class TestMap : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

    // A map 320 × 400 with its top-left corner at (0, 40).
    MapView* makeMap(Group* parent = nullptr, double w = 320, double h = 400, double y = 40) {
        auto* map = new MapView(parent ? parent : &stage().sceneLayer(), w, h, "QuillTest/1.0 (map)");
        // With the anchor at (0, 0) the position is the top-left corner, which the pixel and touch
        // coordinates in the tests count on.
        map->setAnchor(0, 0);
        map->setPosition(0, y);
        return map;
    }

    // Built from the current scratch at each call, so it follows the change that useServer()
    // makes.
    QString tileCache() const { return scratch->temporary() + "/mapTiles"; }

    // Real requests, to the server's tiles; with fakeWorker, jobs run when the test says.
    void useServer(const TileServer& server, bool fakeWorker = false) {
        testsupport::PlatformOptions o;
        o.services.qtHttp = true;
        o.services.fakeWorker = fakeWorker;
        scratch = testsupport::startPlatform(o);
        device().overrideSetting("mapTileURL", server.urlTemplate());
    }

private slots:
    // Qt Test runs this before each test function and before each row of a data-driven one, so no
    // row sees another's map or settings.
    void init() {
        scratch = testsupport::startPlatform();
        device().overrideSetting("mapTileURL", kNoTiles);
    }

    void projection_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        // False where clamping loses the input: 90 N gives y 0, and y 0 leads back to the limit,
        // not to 90.
        QTest::addColumn<bool>("roundTrips");
        QTest::newRow("origin") << 0.0 << 0.0 << 0.5 << 0.5 << true;
        QTest::newRow("west edge") << 0.0 << -180.0 << 0.0 << 0.5 << true;
        QTest::newRow("east edge") << 0.0 << 180.0 << 1.0 << 0.5 << true;
        QTest::newRow("45 N") << 45.0 << 0.0 << 0.5 << 0.35972503691520497 << true;
        // 45 S mirrors 45 N about the equator, so the two y values add up to 1; 90 E is (90 + 180)
        // / 360 = 0.75.
        QTest::newRow("45 S, 90 E") << -45.0 << 90.0 << 0.75 << 0.640274963084795 << true;
        QTest::newRow("60 N, 90 W") << 60.0 << -90.0 << 0.25 << 0.2903996408605087 << true;
        QTest::newRow("northern limit") << mercator::kMaxLatitude << 0.0 << 0.5 << 0.0 << true;
        QTest::newRow("southern limit") << -mercator::kMaxLatitude << 0.0 << 0.5 << 1.0 << true;
        QTest::newRow("pole clamps to the limit") << 90.0 << 0.0 << 0.5 << 0.0 << false;
        QTest::newRow("beyond the south clamps") << -89.0 << 0.0 << 0.5 << 1.0 << false;
    }
    void projection() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(bool, roundTrips);
        QVERIFY(std::abs(mercator::xFromLongitude(longitude) - x) < kEps);
        QVERIFY(std::abs(mercator::yFromLatitude(latitude) - y) < 1e-7);
        if (roundTrips) {
            QVERIFY(std::abs(mercator::longitudeFromX(x) - longitude) < kEps);
            QVERIFY(std::abs(mercator::latitudeFromY(y) - latitude) < 1e-6);
        }
    }

    // The asked-for box lies inside the view; on the tight axis its edge is the view's.
    void regionFits_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<double>("latitudeSpan");
        QTest::addColumn<double>("longitudeSpan");
        // The axis that decides the zoom. Each axis allows a largest world size, and the smaller
        // one wins.
        QTest::addColumn<QString>("tight");
        QTest::newRow("square box in a tall view") << 320.0 << 400.0 << 45.52 << -122.68 << 10.0 << 10.0 << "lat";
        // 100 degrees across 320 points allow a world of 320 * 360 / 100 = 1152 points, while 10
        // degrees of latitude in 400 points would allow over 14000. Longitude is the tight axis.
        QTest::newRow("wide box") << 320.0 << 400.0 << 0.0 << 0.0 << 10.0 << 100.0 << "lng";
        QTest::newRow("wide view, tall box") << 600.0 << 200.0 << 10.0 << 30.0 << 20.0 << 5.0 << "lat";
        QTest::newRow("southern box") << 320.0 << 400.0 << -40.0 << 20.0 << 6.0 << 2.0 << "lat";
        // The box runs from 175.5 E across the antimeridian to 176.5 W, and the centre must still
        // come back as 179.5.
        QTest::newRow("at the antimeridian") << 320.0 << 400.0 << -17.0 << 179.5 << 4.0 << 8.0 << "lng";
        // With equal spans at 45 N, Mercator stretches latitude by about 1.41, more than the
        // view's 400 / 320 = 1.25, so latitude is tight.
        QTest::newRow("zero spans grow to the minimum") << 320.0 << 400.0 << 45.0 << 7.0 << 0.0 << 0.0 << "lat";
        QTest::newRow("negative spans count by size") << 320.0 << 400.0 << 0.0 << 0.0 << -10.0 << -100.0 << "lng";
    }
    void regionFits() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(double, latitudeSpan);
        QFETCH(double, longitudeSpan);
        QFETCH(QString, tight);
        MapView* map = makeMap(nullptr, width, height);
        map->setRegion({latitude, longitude, latitudeSpan, longitudeSpan});
        const MapRegion r = map->region();
        QVERIFY(std::abs(r.latitude - latitude) < 1e-6);
        QVERIFY(std::abs(r.longitude - longitude) < 1e-6);
        // The expected box follows the rule for odd input: the sign of a span is dropped first,
        // then the minimum applies.
        const double latSpan = std::max(std::abs(latitudeSpan), MapView::kMinimumSpan);
        const double lngSpan = std::max(std::abs(longitudeSpan), MapView::kMinimumSpan);
        const double north = northEdge(r, map->zoom(), height), south = southEdge(r, map->zoom(), height);
        QVERIFY(north >= latitude + latSpan / 2 - 1e-9);
        QVERIFY(south <= latitude - latSpan / 2 + 1e-9);
        QVERIFY(r.longitudeSpan >= lngSpan - 1e-9);
        // The region read back reports what the view shows, not the span that was asked for.
        QVERIFY(std::abs(r.latitudeSpan - (north - south)) < 1e-9);
        if (tight == "lng") {
            // The tolerance grows with the span, so that it stays a relative one for 100 degrees
            // as for a tiny box.
            QVERIFY(std::abs(r.longitudeSpan - lngSpan) < 1e-9 * lngSpan);
        } else {
            // Mercator stretches the half nearer the pole: that edge is the one that fits.
            const double edge = latitude >= 0 ? north - (latitude + latSpan / 2) : (latitude - latSpan / 2) - south;
            QVERIFY2(std::abs(edge) < 1e-9, qPrintable(QString::number(edge)));
        }
    }

    void worldAndPolesKeepTheViewFilled() {
        MapView* map = makeMap();
        map->setRegion({0, 0, 170, 360});
        MapRegion r = map->region();
        // Fitting 360 degrees into 320 points would make the world 320 points high, less than the
        // view's 400. The zoom therefore stops where the world is exactly 400 points high, and
        // both latitude limits touch the view's edges.
        QVERIFY(std::abs(map->zoom() - std::log2(400.0 / MapView::kTileSize)) < kEps);
        QVERIFY(std::abs(r.latitudeSpan - 2 * mercator::kMaxLatitude) < 1e-6);

        // A box at the edge of the world: the centre moves south so no empty band shows.
        map->setRegion({84.5, 0, 2, 2});
        r = map->region();
        // The box asks for 85.5 N at its top, beyond the projection's limit. northEdge clamps, so
        // it would also accept a centre too far north; this check shows that the centre did move
        // south.
        QVERIFY(r.latitude < 84.5);
        QVERIFY(std::abs(northEdge(r, map->zoom(), 400) - mercator::kMaxLatitude) < 1e-6);
    }

    void animatedRegionEndsWhereThePlainOneDoes() {
        MapView* map = makeMap();
        map->setRegion({10, 10, 5, 5});
        const double z0 = map->zoom();
        map->setRegion({-30, 150, 50, 50}, true);
        QCOMPARE(map->region().latitude, 10.0); // nothing moves before a frame
        advance(150);
        const MapRegion mid = map->region();
        QVERIFY(mid.longitude > 10 && mid.longitude < 150);
        // The target box is ten times as large, so the zoom must already have dropped on the way.
        QVERIFY(map->zoom() < z0);
        // That makes 350 ms in all, by which time the animation must have ended.
        advance(200);
        const MapRegion end = map->region();
        // The same region set without animation gives the values to compare with.
        map->setRegion({-30, 150, 50, 50});
        QVERIFY(std::abs(end.latitude - map->region().latitude) < 1e-9);
        QVERIFY(std::abs(end.longitude - map->region().longitude) < 1e-9);
        QVERIFY(std::abs(end.latitudeSpan - map->region().latitudeSpan) < 1e-9);
        platform::clock().step();
        QVERIFY(!platform::clock().wantsFrames()); // a map at rest takes no frames

        // The short way round: from 170 E to 170 W passes the antimeridian.
        map->setRegion({0, 170, 10, 10});
        map->setRegion({0, -170, 10, 10}, true);
        advance(100);
        const double lng = map->region().longitude;
        // The long way round would pass only through longitudes between -170 and 170, so a value
        // outside them proves the short way of 20 degrees.
        QVERIFY2(lng > 170 || lng < -170, qPrintable(QString::number(lng)));
    }

    // The coordinate under the finger stays under it, also inside a moved group.
    void dragPans_data() {
        QTest::addColumn<double>("groupX");
        QTest::addColumn<double>("centerLongitude");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::newRow("right and down") << 0.0 << 0.0 << QPointF(100, 200) << QPointF(180, 260);
        QTest::newRow("left and up") << 0.0 << 0.0 << QPointF(250, 300) << QPointF(120, 150);
        QTest::newRow("in a group slid sideways") << 35.0 << 0.0 << QPointF(100, 200) << QPointF(60, 240);
        // The view shows 10 degrees in 320 points, 32 points a degree. The finger starts 140
        // points right of the centre, at 182.375 or 177.625 W, and the drag of 280 points left
        // moves the centre by 8.75 degrees to 173.25 W.
        QTest::newRow("across the antimeridian") << 0.0 << 178.0 << QPointF(300, 200) << QPointF(20, 210);
    }
    void dragPans() {
        QFETCH(double, groupX);
        QFETCH(double, centerLongitude);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        auto* group = new Group(&stage().sceneLayer());
        group->setPosition(groupX, 0);
        MapView* map = makeMap(group);
        map->setRegion({20, centerLongitude, 10, 10});
        int taps = 0;
        map->setOnTap([&](const GeoPoint&) { ++taps; });
        // coordinateAt takes the same stage point as the touch, so it has to allow for the group's
        // offset just as the drag does.
        const GeoPoint before = map->coordinateAt(from.x(), from.y());
        testsupport::drag(from.x(), from.y(), to.x(), to.y());
        const GeoPoint after = map->coordinateAt(to.x(), to.y());
        QVERIFY(std::abs(after.latitude - before.latitude) < 1e-9);
        QVERIFY(std::abs(after.longitude - before.longitude) < 1e-9);
        // The map listens for taps as well, and a drag must not end as one.
        QCOMPARE(taps, 0);
    }

    void dragPastTheNorthStopsAtTheEdge() {
        MapView* map = makeMap();
        map->setRegion({70, 0, 20, 20});
        // The view's top starts at 80 N, about 201 points below the world's north edge at this
        // zoom. A drag of 330 points down would go past it, so the pan has to stop early.
        testsupport::drag(160, 100, 160, 430);
        QVERIFY(std::abs(northEdge(map->region(), map->zoom(), 400) - mercator::kMaxLatitude) < 1e-6);
    }

    void pinchZoomsAroundTheFingers_data() {
        QTest::addColumn<QPointF>("a0");
        QTest::addColumn<QPointF>("b0");
        QTest::addColumn<QPointF>("a1");
        QTest::addColumn<QPointF>("b1");
        // The base-2 logarithm of the ratio of the finger distances: from 100 to 200 points is 1,
        // from 50 to 200 is 2. In the second row both the 200 across and the 100 down are halved,
        // which gives -1.
        QTest::addColumn<double>("zoomChange");
        QTest::newRow("spread to twice") << QPointF(110, 200) << QPointF(210, 200) << QPointF(60, 200)
                                         << QPointF(260, 200) << 1.0;
        QTest::newRow("pinch to half, moving") << QPointF(60, 150) << QPointF(260, 250) << QPointF(120, 240)
                                               << QPointF(220, 290) << -1.0;
        // The first finger never moves: its end alone would make a tap.
        QTest::newRow("one finger still") << QPointF(100, 200) << QPointF(150, 200) << QPointF(100, 200)
                                          << QPointF(300, 200) << 2.0;
    }
    void pinchZoomsAroundTheFingers() {
        QFETCH(QPointF, a0);
        QFETCH(QPointF, b0);
        QFETCH(QPointF, a1);
        QFETCH(QPointF, b1);
        QFETCH(double, zoomChange);
        MapView* map = makeMap();
        map->setRegion({30, 10, 20, 20});
        int taps = 0;
        map->setOnTap([&](const GeoPoint&) { ++taps; });
        const double z0 = map->zoom();
        const QPointF mid0 = (a0 + b0) / 2, mid1 = (a1 + b1) / 2;
        // The coordinate between the fingers at the start. It has to end up under the midpoint of
        // their last positions, even when the pair moves as a whole.
        const GeoPoint under = map->coordinateAt(mid0.x(), mid0.y());
        auto& st = stage();
        st.touch(TouchEvent::Began, 0, a0.x(), a0.y());
        st.touch(TouchEvent::Began, 1, b0.x(), b0.y());
        // The fingers are reported one after the other, so the map also sees states where only the
        // first has advanced. Only the positions after the last step may decide the result.
        for (int i = 1; i <= 8; ++i) {
            platform::clock().step();
            const double t = i / 8.0;
            st.touch(TouchEvent::Moved, 0, a0.x() + (a1.x() - a0.x()) * t, a0.y() + (a1.y() - a0.y()) * t);
            st.touch(TouchEvent::Moved, 1, b0.x() + (b1.x() - b0.x()) * t, b0.y() + (b1.y() - b0.y()) * t);
        }
        QVERIFY(std::abs(map->zoom() - (z0 + zoomChange)) < 1e-9);
        const GeoPoint now = map->coordinateAt(mid1.x(), mid1.y());
        QVERIFY(std::abs(now.latitude - under.latitude) < 1e-9);
        QVERIFY(std::abs(now.longitude - under.longitude) < 1e-9);
        // Lifting one finger leaves a pan with the other, without a jump.
        st.touch(TouchEvent::Ended, 0, a1.x(), a1.y());
        // Read after the lift and before the next move: a jump caused by the change from two
        // fingers to one would show between this and afterB.
        const GeoPoint underB = map->coordinateAt(b1.x(), b1.y());
        st.touch(TouchEvent::Moved, 1, b1.x() - 30, b1.y() + 10);
        const GeoPoint afterB = map->coordinateAt(b1.x() - 30, b1.y() + 10);
        QVERIFY(std::abs(afterB.longitude - underB.longitude) < 1e-9);
        st.touch(TouchEvent::Ended, 1, b1.x() - 30, b1.y() + 10);
        QCOMPARE(taps, 0);

        // The next plain tap counts again.
        testsupport::tap(160, 240);
        QCOMPARE(taps, 1);
    }

    void wheelZoomsAroundThePointer() {
        MapView* map = makeMap();
        map->setRegion({30, 10, 20, 20});
        const double z0 = map->zoom();
        const GeoPoint under = map->coordinateAt(80, 300);
        // Two wheel steps make one zoom level, with the point at (80, 300) held in place.
        stage().wheel(80, 300, 2);
        QVERIFY(std::abs(map->zoom() - (z0 + 1)) < 1e-9);
        const GeoPoint now = map->coordinateAt(80, 300);
        QVERIFY(std::abs(now.latitude - under.latitude) < 1e-9);
        QVERIFY(std::abs(now.longitude - under.longitude) < 1e-9);

        // The map begins at y 40, so the zoom must stay as it was.
        stage().wheel(80, 20, 2); // above the map
        QVERIFY(std::abs(map->zoom() - (z0 + 1)) < 1e-9);
        map->setVisible(false);
        // The pointer is inside the map's area again, but a hidden map must not react.
        stage().wheel(80, 300, -2);
        QVERIFY(std::abs(map->zoom() - (z0 + 1)) < 1e-9);
    }

    void markerTapsAndTapToPlace() {
        auto* group = new Group(&stage().sceneLayer());
        // The shift tests that contentPointOf and the touch handling both count the parent group's
        // position.
        group->setPosition(12, 0);
        MapView* map = makeMap(group);
        map->setRegion({45, -120, 10, 10});
        QStringList log;
        auto listener = [&](const MapMarker& m) { log << m.id + "|" + m.title + "|" + m.subtitle; };
        // One marker without an image and one with it, since both kinds must take taps. The
        // listener must get the texts unchanged, double space included.
        map->addMarker({"a", 46, -121, {}, "Alder Creek", "05/01/26 -  Record"}, listener);
        map->addMarker({"b", 43, -118, "essentialImages/globe.png", "Bear Flat", ""}, listener);
        QList<GeoPoint> placed;
        map->setOnTap([&](const GeoPoint& g) { placed << g; });

        double x, y;
        map->contentPointOf({46, -121}, &x, &y);
        // A tap two points off the coordinate must still hit the marker.
        testsupport::tap(x + 2, y - 2);
        map->contentPointOf({43, -118}, &x, &y);
        testsupport::tap(x, y);
        QCOMPARE(log, QStringList({"a|Alder Creek|05/01/26 -  Record", "b|Bear Flat|"}));
        // A tap that a marker takes must not reach the map's own tap handler too.
        QVERIFY(placed.isEmpty());

        // Elsewhere: the tapped coordinate.
        map->contentPointOf({44.25, -123.5}, &x, &y);
        testsupport::tap(x, y);
        QCOMPARE(placed.size(), 1);
        QVERIFY(std::abs(placed[0].latitude - 44.25) < 1e-9);
        QVERIFY(std::abs(placed[0].longitude + 123.5) < 1e-9);

        // The same id replaces; a removed marker's spot is plain map again.
        map->addMarker({"a", 44, -119, {}, "Alder Creek 2", ""}, listener);
        // Two and not three: the new "a" took the place of the old one.
        QCOMPARE(map->markerCount(), 2);
        map->contentPointOf({46, -121}, &x, &y);
        testsupport::tap(x, y);
        QCOMPARE(placed.size(), 2);
        map->removeMarker("b");
        map->contentPointOf({43, -118}, &x, &y);
        testsupport::tap(x, y);
        QCOMPARE(placed.size(), 3);
        // Neither tap on a vacated spot reached a marker listener; both went to the map and are
        // counted in placed.
        QCOMPARE(log.size(), 2);
        map->removeAllMarkers();
        QCOMPARE(map->markerCount(), 0);
    }

    void markerListenerMayRemoveTheMap() {
        // QPointer turns null when the map is deleted, so the test can ask about it afterwards
        // without touching freed memory. The listener deletes the map while the map is still
        // handling the tap.
        QPointer<MapView> map = makeMap();
        map->setRegion({45, -120, 10, 10});
        map->addMarker({"r", 45, -120, {}, "Region", ""}, [&](const MapMarker&) { map->removeSelf(); });
        double x, y;
        map->contentPointOf({45, -120}, &x, &y);
        testsupport::tap(x, y);
        QVERIFY(!map);
        // Frames after the deletion: anything the map had left on the clock would run here.
        advance(50);
    }

    // Adding markers lays nothing out: the index is built once for whatever changed before
    // the next paint, however many markers came one by one or in a batch.
    void markersAreIndexedOncePerBatch() {
        MapView* map = makeMap();
        map->setRegion({45, -120, 10, 10});
        const QRectF area(0, 40, 320, 400);
        renderStage(area);
        const int before = map->markerStats().indexBuilds;
        for (int i = 0; i < 2000; ++i)
            map->addMarker({QString("one%1").arg(i), 40 + (i % 50) * 0.2, -125 + (i / 50) * 0.25, {}, "t", ""});
        QCOMPARE(map->markerStats().indexBuilds, before);
        renderStage(area);
        QCOMPARE(map->markerStats().indexBuilds, before + 1);
        renderStage(area);
        QCOMPARE(map->markerStats().indexBuilds, before + 1);

        std::vector<MapMarker> batch;
        for (int i = 0; i < 3000; ++i)
            batch.push_back({QString("batch%1").arg(i), -40 + (i % 60) * 0.1, 100 + (i / 60) * 0.1, {}, "b", ""});
        map->addMarkers(std::move(batch));
        map->removeMarker("one3");
        map->addMarker({"one4", 44, -119, {}, "replaced", ""});
        QCOMPARE(map->markerCount(), 4999);
        renderStage(area);
        QCOMPARE(map->markerStats().indexBuilds, before + 2);
        map->removeAllMarkers();
        QCOMPARE(map->markerCount(), 0);
    }

    // A frame places and draws the markers in view only, each at its coordinate.
    void onlyMarkersInViewArePlacedAndDrawn() {
        MapView* map = makeMap();
        map->setRegion({45, -120, 10, 10});
        // 120 markers wholly inside the view, apart from each other; 5,000 far away.
        std::vector<MapMarker> markers;
        QList<QPointF> spots;
        for (int r = 0; r < 12; ++r)
            for (int c = 0; c < 10; ++c) {
                const QPointF at(20 + 30 * c, 60 + 30 * r);
                const GeoPoint g = map->coordinateAt(at.x(), at.y());
                markers.push_back({QString("near%1").arg(markers.size()), g.latitude, g.longitude, {}, {}, {}});
                spots << at;
            }
        for (int i = 0; i < 5000; ++i)
            markers.push_back({QString("far%1").arg(i), -30 - (i % 100) * 0.3, 60 + (i / 100) * 0.5, {}, {}, {}});
        map->addMarkers(std::move(markers));
        const QImage img = renderStage(QRectF(0, 40, 320, 400));
        // Counted per square of the layer's cache: one on a square's edge counts for each.
        QVERIFY2(map->markerStats().placed >= 120 && map->markerStats().placed < 180,
                 qPrintable(QString::number(map->markerStats().placed)));
        QVERIFY2(map->markerStats().drawn >= 120 && map->markerStats().drawn < 180,
                 qPrintable(QString::number(map->markerStats().drawn)));
        for (const QPointF& at : spots)
            QVERIFY2(isMarkerRed(img.pixel(int(at.x()), int(at.y() - 40))), qPrintable(QString("%1,%2").arg(at.x()).arg(at.y())));

        // Later frames of a pan draw from the layer's cache and place only markers near the view.
        renderStage(QRectF(0, 40, 320, 400));
        testsupport::drag(160, 240, 150, 235);
        renderStage(QRectF(0, 40, 320, 400));
        QVERIFY(map->markerStats().placed <= 120);
        QVERIFY(map->markerStats().drawn <= 120);
    }

    // Where markers pile up, a device pixel shows only its topmost marker, and markers wholly
    // under others are not drawn; taps still go to the topmost marker under the finger.
    void pilesDrawWhatShowsAndTapTheTopmost() {
        MapView* map = makeMap();
        map->setRegion({45, -120, 10, 10});
        QStringList tapped;
        std::vector<MapMarker> pile;
        for (int i = 0; i < 1000; ++i)
            pile.push_back({QString("same%1").arg(i), 45, -120, {}, QString("Same %1").arg(i), {}});
        // A blob of 2,000 within a point or so of 44.5, -121.
        for (int i = 0; i < 2000; ++i)
            pile.push_back({QString("blob%1").arg(i), 44.5 + (i % 40) * 0.0008, -121 + (i / 40) * 0.0008, {},
                            QString("Blob %1").arg(i), {}});
        map->addMarkers(std::move(pile), [&](const MapMarker& m) { tapped << m.title; });
        renderStage(QRectF(0, 40, 320, 400));
        QVERIFY2(map->markerStats().drawn < 100, qPrintable(QString::number(map->markerStats().drawn)));

        double x, y;
        map->contentPointOf({45, -120}, &x, &y);
        testsupport::tap(x + 3, y);
        map->contentPointOf({44.5, -121}, &x, &y);
        testsupport::tap(x, y);
        QCOMPARE(tapped, QStringList({"Same 999", "Blob 1999"}));

        // A later marker of an id goes on top; a removed one takes no taps.
        map->addMarker({"same5", 45, -120, {}, "Same 5 again", {}}, [&](const MapMarker& m) { tapped << m.title; });
        map->contentPointOf({45, -120}, &x, &y);
        testsupport::tap(x, y);
        map->removeMarker("same5");
        testsupport::tap(x, y);
        QCOMPARE(tapped.mid(2), QStringList({"Same 5 again", "Same 999"}));
    }

    // Where markers pile up closer than their pictures are wide, each is drawn only where
    // nothing above hides it: the picture is the one of every marker drawn as a display
    // object of its own, bottom first, at a phone's scale.
    void pilesLookAsIfEveryMarkerWereDrawn() {
        MapView* map = makeMap();
        map->setRegion({45, -120, 4, 4});
        std::vector<MapMarker> markers;
        for (int i = 0; i < 3000; ++i) {
            // A grid 0.4 points apart, a stray every 7th marker, dots among the pictures.
            const double x = 60 + (i % 60) * 0.4 + (i % 7 ? 0 : (i * 37) % 200), y = 120 + (i / 60) * 0.4;
            const GeoPoint g = map->coordinateAt(x, y);
            markers.push_back({QString("m%1").arg(i), g.latitude, g.longitude,
                               i % 5 ? QString("essentialImages/circle_red_small.png") : QString(), {}, {}});
        }
        map->addMarkers(markers);
        const QRectF area(0, 40, 320, 400);
        const double scale = 3;
        const QImage layered = renderStage(area, scale);
        const MapMarkerStats stats = map->markerStats();
        QVERIFY2(stats.drawn < stats.placed, qPrintable(QString("%1 of %2").arg(stats.drawn).arg(stats.placed)));

        map->removeAllMarkers();
        auto* objects = new Group(&stage().sceneLayer());
        for (const MapMarker& m : markers) {
            double x, y;
            map->contentPointOf({m.latitude, m.longitude}, &x, &y);
            DisplayObject* o = nullptr;
            if (!m.image.isEmpty()) {
                o = new Image(objects, m.image);
            } else {
                auto* dot = new Circle(objects, 6);
                dot->setFillColor(Color::rgb(0.86, 0.16, 0.12));
                dot->setStroke(Color::white(), 1.5);
                o = dot;
            }
            o->setPosition(x, y);
        }
        const QImage reference = renderStage(area, scale);
        objects->removeSelf();
        QVERIFY(coastPixels(reference) > 0);
        const double off = mismatch(layered, reference);
        QVERIFY2(off < 0.0005, qPrintable(QString::number(off)));
    }

    // A marker by the antimeridian shows, and takes taps, on each copy of the world in view.
    void markersShowOnEveryCopyOfTheWorld() {
        // A wide, low map zoomed out: the world is 200 points wide, the map 600.
        MapView* map = makeMap(nullptr, 600, 200);
        map->setRegion({0, 180, 170, 360});
        QStringList tapped;
        map->addMarker({"east", 10, 179, {}, "East", {}}, [&](const MapMarker& m) { tapped << m.title; });
        const QImage img = renderStage(QRectF(0, 40, 600, 200));
        const double ws = MapView::kTileSize * std::pow(2.0, map->zoom());
        QVERIFY(ws < 300);
        double x, y;
        map->contentPointOf({10, 179}, &x, &y);
        const double other = x + ws > 594 ? x - ws : x + ws;
        QVERIFY2(other > 6 && other < 594, qPrintable(QString::number(other)));
        QVERIFY(isMarkerRed(img.pixel(int(x), int(y - 40))));
        QVERIFY(isMarkerRed(img.pixel(int(other), int(y - 40))));
        testsupport::tap(x, y);
        testsupport::tap(other, y);
        QCOMPARE(tapped, QStringList({"East", "East"}));
    }

    // A layer's squares: a pan paints only the squares that came into view; one change of zoom
    // fills squares at once, while a zoom that changes frame after frame paints straight
    // through; whatever is painted shows where the layer put it.
    void layerCacheRepaintsOnlyWhatCameIntoView() {
        using platform::mapcache::Camera;
        platform::mapcache::LayerCache cache(false);
        QImage device(600, 400, QImage::Format_ARGB32_Premultiplied);
        int draws = 0;
        // A layer of one red square on the world, 20 points a side, at the world's centre.
        Camera camera{0.5, 0.5, 1024, 300, 200};
        auto frame = [&](const Camera& c) {
            device.fill(Qt::black);
            QPainter p(&device);
            p.scale(2, 2);
            cache.paint(&p, c, [&](QPainter* sp, const QRectF&) {
                ++draws;
                const double cx = (0.5 - c.centerX) * c.worldSize + c.width / 2;
                const double cy = (0.5 - c.centerY) * c.worldSize + c.height / 2;
                sp->fillRect(QRectF(cx - 10, cy - 10, 20, 20), Qt::red);
                return true;
            });
            return cache.squaresPainted();
        };
        auto redAt = [&](double x, double y) { return device.pixel(int(x * 2), int(y * 2)) == qRgb(255, 0, 0); };

        QVERIFY(frame(camera) > 0); // the first paint: squares
        QVERIFY(redAt(150, 100) && !redAt(170, 100));
        QCOMPARE(frame(camera), 0);
        const int before = draws;
        camera.centerX += 30.0 / 1024; // 30 points east: the square moves west
        const int panned = frame(camera);
        QVERIFY(panned >= 0 && panned <= 3);
        // And, with every square in view ready, a few of the ring around it.
        QVERIFY(draws - before <= panned + 2);
        QVERIFY(redAt(120, 100) && !redAt(150, 100));

        camera.worldSize = 2048;
        QVERIFY(frame(camera) > 0);
        camera.worldSize = 2100;
        QCOMPARE(frame(camera), -1);
        camera.worldSize = 2200;
        QCOMPARE(frame(camera), -1);
        const double x = (0.5 - camera.centerX) * 2200 + 150;
        QVERIFY(redAt(x, 100) && !redAt(x - 12, 100));
        QVERIFY(frame(camera) > 0); // the zoom held still
        QVERIFY(redAt(x, 100) && !redAt(x - 12, 100));
        QCOMPARE(frame(camera), 0);
    }

    // The pictures a pan puts down from the layers' caches are those of a fresh paint there.
    void cachedFramesMatchAFreshPaint() {
        auto shoot = [](MapView* map) {
            map->setVisible(true);
            const QImage img = renderStage(QRectF(0, 40, 320, 400));
            map->setVisible(false);
            return img;
        };
        MapView* panned = makeMap();
        // The Oregon coast, with sightings and a picture marker.
        panned->setRegion({45.5, -123.5, 3, 3});
        std::vector<MapMarker> markers;
        for (int i = 0; i < 400; ++i)
            markers.push_back({QString("s%1").arg(i), 44.3 + (i % 20) * 0.12, -123.2 + (i / 20) * 0.06,
                               i % 7 ? QString() : QString("essentialImages/circle_red_small.png"), {}, {}});
        panned->addMarkers(markers);
        shoot(panned);
        shoot(panned); // the caches fill
        panned->setVisible(true);
        testsupport::drag(200, 300, 163, 277);
        const QImage fromCache = shoot(panned);

        MapView* fresh = makeMap();
        // The same camera: fitted by its longitudes, the zoom comes out the same.
        const MapRegion there = panned->region();
        fresh->setRegion({there.latitude, there.longitude, 0.01, there.longitudeSpan});
        QVERIFY(std::abs(fresh->zoom() - panned->zoom()) < 1e-9);
        fresh->addMarkers(markers);
        const QImage painted = shoot(fresh);
        QVERIFY(coastPixels(painted) > 200);
        const double off = mismatch(fromCache, painted);
        QVERIFY2(off < 0.01, qPrintable(QString::number(off)));
    }

    void tilesAreFetchedCachedAndDrawn() {
        TileServer server;
        QVERIFY(server.isRunning());
        useServer(server);
        // A 256-point view showing exactly tile 2/0/1.
        const MapRegion tile{mercator::latitudeFromY(0.375), -135, 1, 90};
        const QColor expected = TileServer::tileColor(2, 0, 1);
        auto centrePixel = [] { return QColor(renderStage(QRectF(0, 0, 256, 256)).pixel(128, 128)); };

        MapView* map = makeMap(nullptr, 256, 256, 0);
        map->setRegion(tile);
        QVERIFY(std::abs(map->zoom() - 2) < 1e-9);
        QVERIFY(spinUntil([&] { return centrePixel() == expected; }, 17));
        const QList<QJsonObject> requests = server.tileRequests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].value("path").toString(), QString("/2/0/1.png"));
        QCOMPARE(requests[0].value("headers").toObject().value("User-Agent").toString(),
                 QString("QuillTest/1.0 (map)"));
        QCOMPARE(QDir(tileCache()).entryList(QDir::Files).size(), 1);

        // A new map has nothing in memory: the disk cache serves it without a request, read
        // on a worker.
        map->removeSelf();
        map = makeMap(nullptr, 256, 256, 0);
        map->setRegion(tile);
        platform::clock().step();
        QVERIFY(spinUntil([&] { return centrePixel() == expected; }, 17));
        QCOMPARE(server.tileRequests().size(), 1);

        // Zoomed in past the tile, its coarser parent stands in until the finer ones come.
        map->setRegion({mercator::latitudeFromY(0.375), -135, 0.5, 45});
        QVERIFY(std::abs(map->zoom() - 3) < 1e-9);
        QCOMPARE(centrePixel(), expected);
    }

    void parallelFetchesAreLimited() {
        // The delay makes requests overlap; with immediate answers the limit might never be
        // reached.
        TileServer server(150);
        QVERIFY(server.isRunning());
        useServer(server);
        // 1024 × 1024 points at zoom 3 on the world's centre: 4 × 4 tiles.
        MapView* map = makeMap(nullptr, 1024, 1024, 0);
        map->setRegion({0, 0, 1, 180});
        // The world is 2048 points wide, so the view covers its middle half: columns and rows 2 to
        // 5.
        QVERIFY(std::abs(map->zoom() - 3) < 1e-9);
        QVERIFY(spinUntil([&] { return server.entries("done") == 16; }, 17, 30000));
        int most = 0;
        for (const QJsonObject& r : server.tileRequests())
            most = std::max(most, r.value("inFlight").toInt());
        // Equality checks both sides: the limit is never passed, and it is really used.
        QCOMPARE(most, MapView::kMaxParallelFetches);
        QCOMPARE(server.tileRequests().size(), 16);
        // Nearest the centre first: the four middle tiles.
        QStringList first;
        for (int i = 0; i < 4; ++i)
            first << server.tileRequests()[i].value("path").toString();
        // The four tiles are equally far from the centre, so their order among themselves is left
        // open.
        first.sort();
        QCOMPARE(first, QStringList({"/3/3/3.png", "/3/3/4.png", "/3/4/3.png", "/3/4/4.png"}));
    }

    void fetchesThatLeaveTheViewAreCancelled_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("panned away") << "pan";
        QTest::newRow("hidden and shown again") << "hide";
    }
    void fetchesThatLeaveTheViewAreCancelled() {
        QFETCH(QString, how);
        // Held for three seconds, the first four answers stay outstanding while the view changes.
        TileServer server(3000);
        QVERIFY(server.isRunning());
        useServer(server);
        MapView* map = makeMap(nullptr, 1024, 1024, 0);
        map->setRegion({0, 0, 1, 180});
        QVERIFY(spinUntil([&] { return server.tileRequests().size() == 4; }, 17));
        if (how == "pan") {
            // The centre moves to column (180 - 100) / 360 * 8 = 1.78 and the view reaches from
            // -0.22 to 3.78. Column 4 of the first tiles falls outside, and columns 1 and 2 are
            // now the nearest.
            map->setRegion({60, -100, 1, 180});
        } else {
            map->setVisible(false);
            // A frame while hidden, so that hiding and showing do not fall into the same one.
            platform::clock().step();
            map->setVisible(true);
        }
        // New requests while the first four are still held: their slots were freed.
        QVERIFY(spinUntil([&] { return server.tileRequests().size() >= 5; }, 17));
        const QList<QJsonObject> log = server.requests();
        // A "done" or "aborted" entry among the first five would mean that an answer had ended
        // before the fifth request came, and that this had made room for it.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(log[i].value("event").toString(), QString("request"));
        if (how == "pan")
            QVERIFY(log[4].value("path").toString().startsWith("/3/1/") ||
                    log[4].value("path").toString().startsWith("/3/2/"));
    }

    void noCallbackAfterTheMapIsRemoved() {
        TileServer server(400);
        QVERIFY(server.isRunning());
        useServer(server);
        MapView* map = makeMap(nullptr, 1024, 1024, 0);
        map->setRegion({0, 0, 1, 180});
        QVERIFY(spinUntil([&] { return server.tileRequests().size() == 4; }, 17));
        map->removeSelf();
        // Four requests and one end for each, whether "done" or "aborted".
        auto ended = [&] { return server.requests().size() == 8; };
        QVERIFY(spinUntil(ended, 17));
        // Real time for late network events, then stepped frames for anything left on the clock.
        // Neither may start another fetch or store a tile.
        QTest::qWait(100);
        advance(100);
        QCOMPARE(server.tileRequests().size(), 4);
        QCOMPARE(QDir(tileCache()).entryList(QDir::Files).size(), 0);
    }

    // A tile's answer is decoded and written to the disk cache by a worker job, and a cached
    // file is read by one: the UI thread only places the finished image.
    void tilesAreDecodedAndCachedOnAWorker() {
        TileServer server;
        QVERIFY(server.isRunning());
        useServer(server, true);
        auto& jobs = platform::testing::fakeWorker();
        const MapRegion tile{mercator::latitudeFromY(0.375), -135, 1, 90};
        const QColor expected = TileServer::tileColor(2, 0, 1);
        auto centrePixel = [] { return QColor(renderStage(QRectF(0, 0, 256, 256)).pixel(128, 128)); };

        MapView* map = makeMap(nullptr, 256, 256, 0);
        QCOMPARE(jobs.runAll(), 1); // the cache's pruning at the start
        map->setRegion(tile);
        QVERIFY(spinUntil([&] { return server.entries("done") == 1 && jobs.pending() == 1; }, 17));
        advance(100);
        QVERIFY(centrePixel() != expected);
        QCOMPARE(filesIn(tileCache()), QStringList());
        QCOMPARE(jobs.runAll(), 1);
        QCOMPARE(centrePixel(), expected);
        QCOMPARE(filesIn(tileCache()).size(), 1);

        map->removeSelf();
        map = makeMap(nullptr, 256, 256, 0);
        jobs.runAll();
        map->setRegion(tile);
        platform::clock().step();
        QCOMPARE(jobs.pending(), 1);
        QVERIFY(centrePixel() != expected);
        QCOMPARE(jobs.runAll(), 1);
        QCOMPARE(centrePixel(), expected);
        QCOMPARE(server.tileRequests().size(), 1);
    }

    // A tile whose map went before its job ran is neither decoded nor written; one whose job
    // had run reaches nobody.
    void aLateTileDoesNothing() {
        TileServer server;
        QVERIFY(server.isRunning());
        useServer(server, true);
        auto& jobs = platform::testing::fakeWorker();
        const MapRegion tile{mercator::latitudeFromY(0.375), -135, 1, 90};
        for (const bool jobRan : {false, true}) {
            QPointer<MapView> map = makeMap(nullptr, 256, 256, 0);
            jobs.runAll();
            map->setRegion(tile);
            const int done = server.entries("done");
            QVERIFY(spinUntil([&] { return server.entries("done") == done + 1 && jobs.pending() == 1; }, 17));
            if (jobRan)
                jobs.runJobsOnly();
            map->removeSelf();
            QCOMPARE(jobs.pending(), 0);
            QCOMPARE(jobs.runAll() + jobs.deliverAll(), 0);
            QCOMPARE(filesIn(tileCache()).size(), jobRan ? 1 : 0);
            advance(100);
        }
    }

    // Pruning runs on a worker: at the start and after every 50 new files, each time back
    // within the cache's bound.
    void cachePruningRunsOnAWorker() {
        TileServer server;
        QVERIFY(server.isRunning());
        useServer(server, true);
        auto& jobs = platform::testing::fakeWorker();
        const QString dir = scratch->temporary() + "/bounded";
        QDir().mkpath(dir);
        const QDateTime old = QDateTime::currentDateTime().addDays(-1);
        for (int i = 0; i < 30; ++i) {
            QFile f(dir + QString("/old%1.tile").arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4000, 'x'));
            f.setFileTime(old.addSecs(i), QFileDevice::FileModificationTime);
        }
        maptiles::TileStore::Options o;
        o.urlTemplate = server.urlTemplate();
        o.userAgent = "QuillTest/1.0 (map)";
        o.cacheDir = dir;
        o.maxCacheBytes = 20000;
        int arrived = 0;
        maptiles::TileStore store(o, [&](const maptiles::TileKey&) { ++arrived; });
        QCOMPARE(filesIn(dir).size(), 30);
        jobs.runAll();
        QVERIFY(bytesIn(dir) <= o.maxCacheBytes);
        QCOMPARE(filesIn(dir).size(), 5); // the newest of the old files

        QList<maptiles::TileKey> keys;
        for (int i = 0; i < 50; ++i)
            keys << maptiles::TileKey{3, i % 8, i / 8};
        store.want(keys);
        QVERIFY(spinUntil([&] {
            jobs.runAll();
            return arrived == 50;
        }));
        QVERIFY2(bytesIn(dir) <= o.maxCacheBytes, qPrintable(QString::number(bytesIn(dir))));
        QVERIFY(filesIn(dir).size() > 1);
    }

    void outlinesDrawnWithoutTiles() {
        MapView* map = makeMap();
        map->setUserLocation(GeoPoint{45.52, -122.68});
        // The Oregon coast crosses the view.
        map->setRegion({45.5, -123.5, 3, 3});
        platform::clock().step();
        // Exactly the map's rectangle, so no black from outside it enters the count.
        QImage img = renderStage(QRectF(0, 40, 320, 400));
        QVERIFY2(coastPixels(img) > 200, qPrintable(QString::number(coastPixels(img))));
        // The position dot sits on its coordinate.
        double x, y;
        map->contentPointOf({45.52, -122.68}, &x, &y);
        // The picture starts at stage y 40, so its rows are 40 less than the stage's.
        const QColor dot = img.pixel(int(x), int(y - 40));
        QVERIFY(dot.blue() > 200 && dot.red() < 80);
        Text* credit = findText(map, QString::fromUtf8("\u00a9 OpenStreetMap contributors"));
        QVERIFY(credit);
        // Two opposite corners inside the map's bounds mean that the whole credit line is inside.
        QVERIFY(map->contentBounds().contains(credit->contentBounds().xMin, credit->contentBounds().yMin));
        QVERIFY(map->contentBounds().contains(credit->contentBounds().xMax, credit->contentBounds().yMax));

        // Open sea: only the light sea colour and the graticule.
        map->setRegion({0, -140, 3, 3});
        platform::clock().step();
        QCOMPARE(coastPixels(renderStage(QRectF(0, 40, 320, 400))), 0);
        map->setUserLocation(std::nullopt);
        QVERIFY(!map->userLocation());
    }

    void cacheKeepsItsSizeBound() {
        const QString dir = scratch->temporary() + "/pruned";
        QDir().mkpath(dir);
        // The files get times in the past, ten seconds apart, so their age order does not depend
        // on how fast the loop runs.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-100);
        for (int i = 0; i < 5; ++i) {
            QFile f(dir + QString("/%1.tile").arg(i));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(1000, 'x'));
            // Written out before the time is set; otherwise the write on closing would set the
            // modification time to now.
            f.flush();
            f.setFileTime(start.addSecs(i * 10), QFileDevice::FileModificationTime);
        }
        // Five files of 1000 bytes against a bound of 2500: three would still take 3000, so only
        // the two newest stay.
        maptiles::pruneCache(dir, 2500);
        QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name), QStringList({"3.tile", "4.tile"}));
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output has to be included below for the test
// to link.
QTEST_MAIN(TestMap)
#include "test_map.moc"
