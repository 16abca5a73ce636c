// The list control's frame step while coasting, with 100 and with 10,000 rows (the cost
// must not grow with the list), and the cost of inserting 10,000 rows.
#include "controls/Talvane/widgetX.h"
#include "platform/runtime/Clock.h"
#include "platform/display/Display.h"
#include "platform/runtime/Platform_fake.h"
#include "platform/display/Stage.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Rows as a species list has them: a category row every 20 rows, a text drawn per row.
widgetX::TableView* makeList(int rows) {
    widgetX::TableViewOptions o;
    o.width = 320;
    o.height = 400;
    o.onRowRender = [](const widgetX::RowRenderEvent& e) {
        auto* t = new platform::Text(e.row, "Row " + QString::number(e.row->index), "Helvetica", 16);
        t->setAnchor(0, 0.5);
        t->setPosition(10, 20);
    };
    o.onRowTouch = [](const widgetX::RowTouchEvent&) {};
    auto* list = widgetX::newTableView(&platform::stage().sceneLayer(), o);
    for (int i = 1; i <= rows; ++i) {
        widgetX::RowOptions r;
        // Rows count from 1, so rows 1, 21, 41 and so on are categories: 100 rows hold 5 of them,
        // and their heights add up to 5 × 25 + 95 × 70 = 6775.
        r.isCategory = i % 20 == 1;
        r.rowHeight = r.isCategory ? 25 : 70;
        list->insertRow(r);
    }
    return list;
}

void CoastingFrame(benchmark::State& state) {
    auto* list = makeList(int(state.range(0)));
    // This frame runs before the scroll height is read and outside the timed loop, so the work of
    // the list's first step is not counted.
    platform::clock().step();
    auto& scroll = list->_view->scroll;
    // Coast back and forth over the middle of the list, away from its limits.
    const double range = list->_view->_scrollHeight - list->viewHeight();
    list->scrollToY({-range / 2, 0, {}});
    double direction = -1;
    for (auto _ : state) {
        const double p = list->getContentPosition();
        // Positions run from 0 down to -range. The tighter bound turns the coast: with a range of
        // 6375 (100 rows) that is 90 %, at -5737.5, since -6187.5 lies further on; with 10,000
        // rows it is 3000 either side of the middle.
        if (p < -range * 0.5 - 3000 || p < -range * 0.9)
            direction = 1;
        else if (p > -range * 0.5 + 3000 || p > -range * 0.1)
            direction = -1;
        // The coast's clock restarts only when the last step ended the coast; a coast still
        // running keeps its own.
        if (!scroll.coasting)
            scroll.coastClock = platform::clock().now();
        // Speed and flag are set anew before each step, so no measured frame finds the list at
        // rest.
        scroll.velocity = direction * 1.0;
        scroll.coasting = true;
        platform::clock().step();
        // The app's event loop runs between frames; without it the graphics scene's
        // deferred work piles up and every frame gets slower.
        QCoreApplication::processEvents();
    }
    list->removeSelf();
}
// main looks the results up as CoastingFrame/100 and CoastingFrame/10000, so a changed name or
// argument must change there too.
BENCHMARK(CoastingFrame)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void Insert10000Rows(benchmark::State& state) {
    for (auto _ : state) {
        // Building and removing the list stay off the clock; only the insertRow loop is timed. No
        // onRowRender is set, so no row texts are made here.
        state.PauseTiming();
        widgetX::TableViewOptions o;
        o.width = 320;
        o.height = 400;
        auto* list = widgetX::newTableView(&platform::stage().sceneLayer(), o);
        state.ResumeTiming();
        for (int i = 1; i <= 10000; ++i) {
            widgetX::RowOptions r;
            r.isCategory = i % 20 == 1;
            r.rowHeight = r.isCategory ? 25 : 70;
            list->insertRow(r);
        }
        state.PauseTiming();
        list->removeSelf();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(Insert10000Rows)->Unit(benchmark::kMillisecond);

// Prints the usual console table and also keeps each benchmark's time for the summary in main.
// Aggregates are skipped, and a repeated name keeps its last run. Only milliseconds are converted
// (2.5 ms is stored as 2500); other units would go in unscaled.
class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> microseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                microseconds[r.benchmark_name()] =
                    r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMillisecond ? 1000.0 : 1.0);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir scratch;
    platform::RunOptions o;
    o.documentsDir = scratch.path() + "/documents";
    o.temporaryDir = scratch.path() + "/temporary";
    o.resourceDir = QStringLiteral(QUILL_SOURCE_DIR) + "/resources";
    platform::testing::start(o);

    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& us = reporter.microseconds;
    // A benchmark filter can leave either run out; the check keeps operator[] from adding a zero
    // and the ratio from dividing by it.
    if (us.count("CoastingFrame/100") && us.count("CoastingFrame/10000")) {
        const double small = us["CoastingFrame/100"], large = us["CoastingFrame/10000"];
        std::printf("\ncoasting frame: %.1f us with 100 rows, %.1f us with 10,000 rows; ratio %.2f "
                    "(goal at most 1.2, and at most 500 us a frame)\n",
                    small, large, large / small);
    }
    if (us.count("Insert10000Rows"))
        std::printf("inserting 10,000 rows: %.2f ms\n", us["Insert10000Rows"] / 1000.0);
    platform::Runtime::shutdown();
    return 0;
}
