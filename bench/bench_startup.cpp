// Start-up in phases, each launch a process of its own: process start to main, main to the
// splash screen on show, the end of the splash hold to the first scene's creation (the data
// store, the content manager and the banners), and the first scene until its first rows are
// drawn. The 2000 ms splash hold passes at once on the manual clock. Editions: the shipped
// one and synthetic ones of 1,000, 10,000 and 100,000 species; first launches (empty
// documents: the index is built) and later ones (documents of an earlier launch); both show
// the species list (the tutorial is skipped).
#include "core/SceneNames.h"
#include "shell/Startup.h"
#include "browse/SpeciesView.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

qint64 nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One launch, inside the child process: prints the steady-clock times of main, the splash
// on show, the end of the hold, the first scene's creation and its first rows drawn.
int launch(const QString& resources, const QString& documents, const QString& temporary) {
    const qint64 atMain = nowNs();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    int argc = 1;
    char name[] = "bench_startup";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    platform::RunOptions o;
    o.resourceDir = resources;
    o.documentsDir = documents;
    o.temporaryDir = temporary;
    o.settings << "contentServer=https://127.0.0.1:9/"; // the background check fails at once
    platform::Runtime::start(o);
    platform::clock().setManual(true);
    Startup::main();
    QCoreApplication::processEvents();
    const qint64 atSplash = nowNs();
    // Written after the release check, which clears it on a first launch: every launch shows
    // the species list rather than the tutorial.
    QFile(documents + "/checkFirst.txt").open(QIODevice::WriteOnly);

    qint64 atScene = 0;
    platform::composer().registerScene(scenes::SpeciesView, [&atScene] {
        atScene = nowNs();
        return std::make_unique<SpeciesView>();
    });
    // The storage gate and the hold pass on the manual clock; the step that ends the hold
    // runs the content step and shows the first scene.
    qint64 atHoldEnd = 0;
    for (int second = 0; second < 10 && !atScene; ++second) {
        atHoldEnd = nowNs();
        platform::clock().advance(1000);
    }
    platform::clock().step(); // the first ten rows go in on the first frame
    QCoreApplication::processEvents();
    const qint64 atDrawn = nowNs();
    std::printf("%lld %lld %lld %lld %lld\n", static_cast<long long>(atMain), static_cast<long long>(atSplash),
                static_cast<long long>(atHoldEnd), static_cast<long long>(atScene),
                static_cast<long long>(atDrawn));
    std::fflush(stdout);
    platform::Runtime::shutdown();
    return atScene ? 0 : 1;
}

struct Phases {
    std::vector<double> toMain, toSplash, dataStore, firstScene, total; // milliseconds
};
std::map<std::string, Phases> phases;
QString self;
QTemporaryDir* scratch = nullptr;
int runNumber = 0;

QString editionDir(int species) {
    return species ? QStringLiteral(SYNTHETIC_EDITIONS) + "/" + QString::number(species)
                   : QStringLiteral(QUILL_SOURCE_DIR) + "/resources";
}

// Launches a child on the edition; the five times it printed, or none.
QList<QByteArray> runChild(const QString& edition, const QString& documents, const QString& temporary,
                           qint64* atStart) {
    QDir().mkpath(documents);
    QDir().mkpath(temporary);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    *atStart = nowNs();
    child.start(self, {"--launch", edition, documents, temporary});
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return {};
    const QList<QByteArray> t = child.readAllStandardOutput().trimmed().split(' ');
    return t.size() == 5 ? t : QList<QByteArray>();
}

void StartupPhases(benchmark::State& state) {
    const int species = int(state.range(0));
    const bool later = state.range(1) != 0;
    const std::string key = std::string(species ? std::to_string(species) + " species" : "shipped") +
                            (later ? ", later launch" : ", first launch");
    Phases& p = phases[key];
    const QString kept = scratch->path() + "/kept-" + QString::number(species);
    qint64 atStart = 0;
    if (later && runChild(editionDir(species), kept, kept + "-temporary", &atStart).isEmpty()) {
        state.SkipWithError("launch failed");
        return;
    }
    for (auto _ : state) {
        const QString run = scratch->path() + "/run" + QString::number(++runNumber);
        const QList<QByteArray> t =
            runChild(editionDir(species), later ? kept : run + "/documents", run + "/temporary", &atStart);
        if (t.isEmpty()) {
            state.SkipWithError("launch failed");
            break;
        }
        auto ms = [&](int from, int to) { return (t[to].toLongLong() - t[from].toLongLong()) / 1.0e6; };
        const double toMain = (t[0].toLongLong() - atStart) / 1.0e6;
        p.toMain.push_back(toMain);
        p.toSplash.push_back(ms(0, 1));
        p.dataStore.push_back(ms(2, 3));
        p.firstScene.push_back(ms(3, 4));
        const double total = toMain + ms(0, 1) + ms(2, 3) + ms(3, 4);
        p.total.push_back(total);
        state.SetIterationTime(total / 1000.0);
        QDir(run).removeRecursively();
    }
}

void Arguments(benchmark::internal::Benchmark* b) {
    for (int species : {0, 1000, 10000, 100000})
        for (int later : {0, 1})
            b->Args({species, later});
}
BENCHMARK(StartupPhases)->Apply(Arguments)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--launch")
        return launch(argv[2], argv[3], argv[4]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    self = QCoreApplication::applicationFilePath();
    QTemporaryDir dir;
    scratch = &dir;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nstart-up phases, medians in ms (the 2000 ms splash hold not counted):\n");
    std::printf("%-30s %10s %10s %10s %10s %10s\n", "edition", "to main", "to splash", "data store",
                "1st scene", "total");
    for (auto& [key, p] : phases)
        std::printf("%-30s %10.1f %10.1f %10.1f %10.1f %10.1f\n", key.c_str(), median(p.toMain),
                    median(p.toSplash), median(p.dataStore), median(p.firstScene), median(p.total));
    std::printf("goal: total at most 150 ms at 10,000 species, growing linearly with the edition\n");
    return 0;
}
