// The map view in a 1080 × 1920 pixel window: placing 5,000 to 20,000 sighting markers as
// the Sightings tab shows them (added and shown), frames of a pan over 20,000 markers, and
// frames of a pan while tiles arrive from tools/tile_server.py (decoded, written to a nearly
// full disk cache and pruned). A frame is what the UI thread does between two 60 Hz ticks:
// the events that came in since the last one (answers, worker results), the finger's move,
// the clock's frame and the window's paint. Frames are paced at 60 Hz; figures are
// milliseconds of UI-thread time, on the wall clock and as the thread's own CPU time (which
// a busy machine's other processes do not inflate). The same source builds against the code
// before the marker layer (it then adds markers one at a time, as the app did):
// tools/measure_map.sh runs both.
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/display/Display.h"
#include "platform/controls/MapView.h"
#include "platform/runtime/Platform_fake.h"
#include "platform/runtime/Runtime.h"
#include "platform/display/Stage.h"
#include "platform/display/StageView.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <time.h>
#include <thread>
#include <vector>

namespace {

constexpr int kWindowWidth = 1080, kWindowHeight = 1920;
constexpr auto kFrame = std::chrono::microseconds(16667);
constexpr double kBudgetMs = 1000.0 / 60.0;

std::unique_ptr<QTemporaryDir> scratch;

// A fresh platform with the window at 1080 × 1920.
// A window of width × 16/9 pixels: 1080 is the phone, 518 a phone's screen scaled into a
// 1280 × 1024 desktop.
platform::StageView* startWindow(bool realRequests, int width = kWindowWidth) {
    scratch = std::make_unique<QTemporaryDir>();
    platform::RunOptions o;
    o.documentsDir = scratch->path() + "/documents";
    o.temporaryDir = scratch->path() + "/temporary";
    o.resourceDir = QStringLiteral(QUILL_SOURCE_DIR) + "/resources";
    QDir().mkpath(o.documentsDir);
    QDir().mkpath(o.temporaryDir);
    platform::testing::TestOptions t;
    t.showWindow = true;
    t.qtHttp = realRequests;
    platform::testing::start(o, t);
    platform::StageView* view = platform::Runtime::view();
    view->resize(width, width == kWindowWidth ? kWindowHeight : width * 16 / 9);
    QCoreApplication::processEvents();
    return view;
}

platform::MapView* makeMap() {
    const auto& c = platform::device().content();
    auto* map = new platform::MapView(&platform::stage().sceneLayer(), c.width, c.height, "QuillBench/1.0");
    map->setAnchor(0, 0);
    map->setPosition(0, 0);
    return map;
}

// Sightings strewn round a point, named and dated.
std::vector<platform::MapMarker> sightings(int n, double latitude, double longitude, double radiusDegrees) {
    std::mt19937 random(21);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<platform::MapMarker> out;
    for (int i = 0; i < n; ++i) {
        const double r = radiusDegrees * std::sqrt(unit(random)), a = 2 * std::numbers::pi * unit(random);
        platform::MapMarker m;
        m.id = QString("sighting%1").arg(i + 1);
        m.latitude = latitude + r * std::sin(a);
        m.longitude = longitude + r * std::cos(a) / std::cos(latitude * std::numbers::pi / 180);
        m.image = "essentialImages/circle_red_small.png";
        m.title = QString("Place %1").arg(i + 1);
        m.subtitle = "06/09/24 -  Record";
        out.push_back(m);
    }
    return out;
}

// The sightings tools/api_server.py --sightings answers: a grid 0.0045 degrees apart, 200 a
// row, round the asked point (the app asks at the device's position).
std::vector<platform::MapMarker> gridSightings(int n, double latitude, double longitude) {
    constexpr double kStep = 0.0045;
    constexpr int kColumns = 200;
    const int rows = (n + kColumns - 1) / kColumns;
    std::vector<platform::MapMarker> out;
    for (int i = 0; i < n; ++i) {
        platform::MapMarker m;
        m.id = QString("sighting%1").arg(i + 1);
        m.latitude = latitude + (i / kColumns - rows / 2) * kStep;
        m.longitude = longitude + (i % kColumns - kColumns / 2) * kStep;
        m.image = "essentialImages/circle_red_small.png";
        m.title = QString("Sighting %1").arg(i + 1);
        m.subtitle = "06/09/26 -  Record";
        out.push_back(m);
    }
    return out;
}

// Where the trial puts the device, and the edition's map range the Sightings tab shows.
constexpr double kDeviceLatitude = 44.26, kDeviceLongitude = -72.58;
const platform::MapRegion kMapRange{44.30, -72.60, 2.5, 2.5};

int envOr(const char* name, int fallback) {
    return qEnvironmentVariableIntValue(name) ? qEnvironmentVariableIntValue(name) : fallback;
}

// In one batch where the map takes batches, else one at a time as the app did before.
template <typename Map>
void addAll(Map* map, std::vector<platform::MapMarker> markers) {
    if constexpr (requires { map->addMarkers(std::move(markers), [](const platform::MapMarker&) {}); }) {
        map->addMarkers(std::move(markers), [](const platform::MapMarker&) {});
    } else {
        for (const auto& m : markers)
            map->addMarker(m, [](const platform::MapMarker&) {});
    }
}

// Milliseconds of CPU time the calling thread has used.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Frame {
    double wallMs = 0, cpuMs = 0;
};

Frame frame(platform::StageView* view, const std::function<void()>& input) {
    QElapsedTimer t;
    t.start();
    const double cpu = threadCpuMs();
    QCoreApplication::processEvents();
    if (input)
        input();
    platform::clock().step();
    view->viewport()->repaint();
    return {double(t.nsecsElapsed()) / 1e6, threadCpuMs() - cpu};
}

void report(benchmark::State& state, const std::vector<Frame>& frames) {
    std::vector<double> wall, cpu;
    double total = 0;
    int over = 0, overCpu = 0;
    for (const Frame& f : frames) {
        wall.push_back(f.wallMs);
        cpu.push_back(f.cpuMs);
        total += f.wallMs;
        over += f.wallMs > kBudgetMs ? 1 : 0;
        overCpu += f.cpuMs > kBudgetMs ? 1 : 0;
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    state.SetIterationTime(total / 1000);
    state.counters["frames"] = double(frames.size());
    state.counters["mean_ms"] = total / double(frames.size());
    state.counters["p99_ms"] = wall[size_t(double(wall.size() - 1) * 0.99)];
    state.counters["worst_ms"] = wall.back();
    state.counters["over_16.7ms"] = over;
    state.counters["worst_cpu_ms"] = cpu.back();
    state.counters["over_cpu"] = overCpu;
}

// A finger that pans back and forth: dx points a frame, turning every `leg` frames.
std::vector<Frame> pan(platform::StageView* view, int frames, double dx, int leg) {
    auto& st = platform::stage();
    const auto& c = platform::device().content();
    double x = c.width / 2, y = c.height / 2;
    std::vector<Frame> times;
    auto next = std::chrono::steady_clock::now();
    st.touch(platform::TouchEvent::Began, 0, x, y);
    for (int i = 0; i < frames; ++i) {
        next += kFrame;
        std::this_thread::sleep_until(next);
        if (i > 0 && i % leg == 0)
            dx = -dx;
        x += dx;
        if (x < 10 || x > c.width - 10) { // lift the finger and put it down again
            st.touch(platform::TouchEvent::Ended, 0, x - dx, y);
            x = c.width / 2;
            st.touch(platform::TouchEvent::Began, 0, x - dx, y);
        }
        times.push_back(frame(view, [&] { st.touch(platform::TouchEvent::Moved, 0, x, y); }));
    }
    st.touch(platform::TouchEvent::Ended, 0, x, y);
    return times;
}

// Markers added and shown, as on the Sightings tab: the UI-thread time from the answer's
// markers to the map settled (two frames: the first at a zoom may draw straight onto the
// window and the next fill the layer's cache), in a window `range(1)` pixels wide.
void PlaceMarkers(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        platform::StageView* view = startWindow(false, int(state.range(1)));
        platform::device().overrideSetting("mapTileURL", "ftp://offline.invalid/{z}/{x}/{y}.png");
        platform::MapView* map = makeMap();
        std::vector<platform::MapMarker> markers = gridSightings(n, kDeviceLatitude, kDeviceLongitude);
        map->setRegion(kMapRange);
        frame(view, {});
        QElapsedTimer t;
        t.start();
        const double cpu = threadCpuMs();
        addAll(map, std::move(markers));
        const Frame first = frame(view, {});
        const Frame second = frame(view, {});
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.counters["cpu_ms"] = threadCpuMs() - cpu;
        state.counters["frame1_ms"] = first.wallMs;
        state.counters["frame2_ms"] = second.wallMs;
        map->removeSelf();
        platform::Runtime::shutdown();
    }
}
BENCHMARK(PlaceMarkers)
    ->Args({5000, kWindowWidth})
    ->Args({10000, kWindowWidth})
    ->Args({20000, kWindowWidth})
    ->Args({20000, 518})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Frames of a pan over 20,000 sightings (BENCH_MARKERS), BENCH_FRAMES frames (600): 0 as
// the Sightings tab shows them, 1 zoomed in until they fill the map, 2 spread over the world.
void PanMarkers(benchmark::State& state) {
    const int layout = int(state.range(0));
    for (auto _ : state) {
        platform::StageView* view = startWindow(false);
        platform::device().overrideSetting("mapTileURL", "ftp://offline.invalid/{z}/{x}/{y}.png");
        platform::MapView* map = makeMap();
        const int count = envOr("BENCH_MARKERS", 20000);
        std::vector<platform::MapMarker> markers =
            layout == 2 ? sightings(count, 0, 0, 70) : gridSightings(count, kDeviceLatitude, kDeviceLongitude);
        if (layout == 0)
            map->setRegion(kMapRange);
        else if (layout == 1)
            map->setRegion({kDeviceLatitude, kDeviceLongitude, 0.45, 0.45});
        else
            map->setRegion({0, 0, 150, 360});
        addAll(map, std::move(markers));
        for (int i = 0; i < 10; ++i)
            frame(view, {});
        report(state, pan(view, envOr("BENCH_FRAMES", 600), 3, 100));
        map->removeSelf();
        platform::Runtime::shutdown();
    }
}
BENCHMARK(PanMarkers)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// tools/tile_server.py on a free port; its tiles are `size` pixels a side.
struct TileServer {
    QProcess process;
    int port = 0;
    explicit TileServer(int size) {
        process.start("python3", {QStringLiteral(QUILL_SOURCE_DIR) + "/tools/tile_server.py", "--tile-size",
                                  QString::number(size)});
        QElapsedTimer t;
        t.start();
        while (port == 0 && t.elapsed() < 10000 && process.waitForReadyRead(10000)) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("PORT "))
                port = line.mid(5).toInt();
        }
    }
    ~TileServer() {
        process.kill();
        process.waitForFinished();
    }
};

// A disk cache of earlier runs, just under its 64 MB bound: pruning has thousands of files
// to look at and some to remove.
void fillCache(const QString& dir) {
    QDir().mkpath(dir);
    const QByteArray body(16 * 1024, 'x');
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    for (int i = 0; i < 4000; ++i) {
        QFile f(dir + QString("/old%1.tile").arg(i));
        if (!f.open(QIODevice::WriteOnly))
            return;
        f.write(body);
        f.setFileTime(old.addSecs(i), QFileDevice::FileModificationTime);
    }
}

// Frames of a pan at zoom 12 while new tiles of `size` pixels arrive, and, on the way back,
// tiles that left the memory set come again from the disk cache.
void PanWhileTilesArrive(benchmark::State& state) {
    const int size = int(state.range(0));
    for (auto _ : state) {
        TileServer server(size);
        if (!server.port) {
            state.SkipWithError("tools/tile_server.py did not start");
            return;
        }
        platform::StageView* view = startWindow(true);
        platform::device().overrideSetting("mapTileURL",
                                           QString("http://127.0.0.1:%1/{z}/{x}/{y}.png").arg(server.port));
        fillCache(platform::device().temporaryDir() + "/mapTiles");
        platform::MapView* map = makeMap();
        const double span = 360.0 / (1 << 12) * platform::device().content().width / 256;
        map->setRegion({45.5, -122.7, span, span});
        for (int i = 0; i < 10; ++i)
            frame(view, {});
        report(state, pan(view, envOr("BENCH_FRAMES", 960), 10, 480));
        map->removeSelf();
        platform::Runtime::shutdown();
    }
}
BENCHMARK(PanWhileTilesArrive)->Arg(256)->Arg(512)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scratch.reset();
    return 0;
}
