// mapdemo [--device android|ios] [--setting mapTileURL=http://127.0.0.1:PORT/{z}/{x}/{y}.png]
//         [--region LAT,LNG,LATSPAN,LNGSPAN]
// The map view in a window of its own. Drag to pan, the wheel zooms; marker taps and map
// taps are printed.
#include "demo/DemoStart.h"
#include "platform/runtime/Device.h"
#include "platform/display/Display.h"
#include "platform/controls/MapView.h"
#include "platform/display/Stage.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Holds the scratch folders that the platform uses when none are given, so it has to live
    // until the event loop ends.
    DemoStart demo;
    if (!demo.start(app, "mapdemo",
                    "mapdemo [--device android|ios] [--setting mapTileURL=URL] [--region LAT,LNG,LATSPAN,LNGSPAN]"))
        return 2;
    platform::MapRegion region{45.52, -122.68, 30, 30};
    // Without the option the split gives one empty piece, so the default region stays; only
    // exactly four parts replace it, as in 47.6,-122.3,5,5.
    if (const QStringList v = demo.option("--region").split(','); v.size() == 4)
        region = {v[0].toDouble(), v[1].toDouble(), v[2].toDouble(), v[3].toDouble()};

    const auto& area = platform::device().content();
    auto* title = new platform::Text(&platform::stage().sceneLayer(), "Map view", "HelveticaBold", 16);
    title->setFillColor(platform::Color::white());
    title->setPosition(area.width / 2, 20);
    // Sixty less than the content height and placed at 40, the map leaves room for the title above
    // and 20 below: a height of 480 puts it from 40 to 460.
    auto* map = new platform::MapView(&platform::stage().sceneLayer(), area.width, area.height - 60);
    map->setAnchor(0, 0);
    map->setPosition(0, 40);
    map->setRegion(region);
    // The same point as the default centre; --region does not move it.
    map->setUserLocation(platform::GeoPoint{45.52, -122.68});
    const struct {
        const char* id;
        double lat, lng;
    } places[] = {{"Portland", 45.52, -122.68}, {"Seattle", 47.61, -122.33}, {"Boise", 43.62, -116.2},
                  {"Sacramento", 38.58, -121.49}, {"Vancouver", 49.28, -123.12}};
    // The place name serves as both marker id and title, so a tap prints the name seen on the map.
    for (const auto& p : places) {
        platform::MapMarker m;
        m.id = p.id;
        m.latitude = p.lat;
        m.longitude = p.lng;
        m.title = p.id;
        map->addMarker(m, [](const platform::MapMarker& m) {
            std::printf("marker %s\n", qPrintable(m.id));
            // Output to a pipe is buffered in blocks; the flush lets a reader see each tap at
            // once.
            std::fflush(stdout);
        });
    }
    map->setOnTap([](const platform::GeoPoint& g) {
        // Five decimals of a degree of latitude are about one metre.
        std::printf("tap %.5f,%.5f\n", g.latitude, g.longitude);
        std::fflush(stdout);
    });
    return app.exec();
}
