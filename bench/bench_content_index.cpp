// The index answer of a content update: /quills/illustrations with 10,000 to 200,000 taxon
// ids (about 20 bytes an object, as in the answer that held the UI thread for minutes), and
// an answer at the 64 MB cap of a plain request.
//   Before/N   the earlier release's algorithm, kept here only as the baseline: one search
//              over every species seen so far per object, then one file per species, all
//              inside the request's callback on the UI thread;
//   After/N    ResourceIndexes::write into the staging folder and PackInstall::install of
//              what it wrote, the work that now runs on a worker.
// Both write into copies of one pack folder in which 1 % of the species have a folder; the
// files they leave are compared byte for byte before any figure is printed.
//   UiThread/N a whole update run against the local content server (real requests, the worker
//              pool): the longest the UI thread was busy in one go, and the run's wall time.
//   memory     the peak resident size a child process adds while it handles one answer, and
//              how many objects it held for the writing.
#include "ContentServer.h"
#include "core/TaxonId.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "core/StandInScene.h"
#include "core/Utils.h"
#include "content/ContentManager.h"
#include "content/ContentScenes.h"
#include "content/PackInstall.h"
#include "content/ResourceIndexes.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Scene.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <time.h>
#include <vector>

namespace {

QTemporaryDir* scratch = nullptr;
constexpr qint64 kCap = 64LL * 1024 * 1024;
constexpr int kFirstId = 100000;

// The earlier release's writeResourceIndexes, word for word but for the name of the
// folder function.
bool writeBefore(const QByteArray& body, const QString& packFolder) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    // Species in the order they first appear, each with its objects in answer order.
    std::vector<std::pair<QString, QList<QByteArray>>> species;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isObject() || !v.toObject().contains("taxon_id"))
            continue;
        const QString folder = ResourceIndexes::taxonFolder(v.toObject().value("taxon_id"));
        if (folder.isEmpty())
            continue;
        const QByteArray encoded = QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        auto it =
            std::find_if(species.begin(), species.end(), [&](const auto& s) { return s.first == folder; });
        if (it == species.end())
            species.push_back({folder, {encoded}});
        else
            it->second << encoded;
    }
    for (const auto& [folder, objects] : species) {
        const QString dir = packFolder + "/" + folder;
        if (!QFileInfo(dir).isDir())
            continue; // no media of this species on the device
        QByteArray text = "[";
        for (int i = 0; i < objects.size(); ++i)
            text += (i ? ", " : "") + objects[i];
        text += "]";
        Utils::writeFileAtomic(dir + "/resourceIndex.txt", text);
    }
    return true;
}

// An answer naming `ids` species once each, or, with a cap, repeating them until the
// answer is as long as it may be.
QByteArray answer(int ids, qint64 cap = 0) {
    QByteArray body = "[";
    body.reserve(cap > 0 ? cap : ids * 21 + 2);
    for (qint64 i = 0;; ++i) {
        if (cap == 0 && i == ids)
            break;
        const QByteArray object = "{\"taxon_id\":" + QByteArray::number(kFirstId + i % ids) + "}";
        if (cap > 0 && body.size() + object.size() + 2 > cap)
            break;
        if (i)
            body += ',';
        body += object;
    }
    body += ']';
    return body;
}

// A pack folder where every hundredth species has a folder with one old index.
QString packFolder(const QString& name, int ids) {
    const QString folder = scratch->path() + "/" + name;
    Utils::removeFolder(folder);
    for (int i = 0; i < ids; i += 100) {
        const QString species = folder + "/" + TaxonId::fromNumber(kFirstId + i)->folder();
        QDir().mkpath(species);
        QFile f(species + "/resourceIndex.txt");
        f.open(QIODevice::WriteOnly);
        f.write("[old]");
    }
    return folder;
}

QMap<QString, QByteArray> files(const QString& dir) {
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        f.open(QIODevice::ReadOnly);
        out[QDir(dir).relativeFilePath(f.fileName())] = f.readAll();
    }
    return out;
}

// The work that now runs on a worker, on a pack folder laid out as the updater lays it out.
bool writeAfter(const QByteArray& body, const QString& documents, ResourceIndexes::Stats* stats = nullptr) {
    const QString staged = documents + "/updateWork/run1/illustrations-staging/illustrations";
    if (ResourceIndexes::write(body, {documents + "/illustrations", staged}, staged, {}, stats) !=
        ResourceIndexes::Outcome::Written)
        return false;
    QString why;
    const bool ok = PackInstall::install(
        {documents, "illustrations", "updateWork/run1/illustrations-staging/illustrations",
         "updateWork/run1/illustrations-kept", "updateWork/run1/illustrations.journal"},
        &why);
    Utils::removeFolder(documents + "/updateWork");
    return ok;
}

std::map<int, double> beforeMs, afterMs;

void Before(benchmark::State& state) {
    const int ids = int(state.range(0));
    const QByteArray body = answer(ids);
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = packFolder("before", ids);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        writeBefore(body, folder);
        beforeMs[ids] = t.nsecsElapsed() / 1e6;
    }
    state.counters["bytes"] = double(body.size());
}

void After(benchmark::State& state) {
    const int ids = int(state.range(0));
    const QByteArray body = answer(ids);
    for (auto _ : state) {
        state.PauseTiming();
        const QString documents = scratch->path() + "/after";
        packFolder("after/illustrations", ids);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!writeAfter(body, documents))
            state.SkipWithError("not written");
        afterMs[ids] = t.nsecsElapsed() / 1e6;
    }
    state.counters["bytes"] = double(body.size());
}

// The same files as before, for every answer size the baseline runs on.
bool sameFiles(int ids) {
    const QByteArray body = answer(ids);
    const QString before = packFolder("check-before", ids);
    writeBefore(body, before);
    const QString documents = scratch->path() + "/check-after";
    packFolder("check-after/illustrations", ids);
    writeAfter(body, documents);
    return files(before) == files(documents + "/illustrations");
}

struct RunFigures {
    // The longest go by the wall clock (a loaded machine may add time the thread was not
    // running) and by the UI thread's own processor time.
    double longestMs = 0, longestCpuMs = 0, wallMs = 0;
};
std::map<QString, RunFigures> runs;

double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A whole run with the given index answer; the pack brings one file for each species that
// has a folder.
RunFigures updateRun(const QByteArray& body, int ids) {
    const QString run = scratch->path() + "/run-" + QString::number(runs.size());
    platform::RunOptions o;
    o.documentsDir = run + "/documents";
    o.temporaryDir = run + "/temporary";
    o.resourceDir = testsupport::sourceDir() + "/resources";
    platform::testing::TestOptions services;
    services.qtHttp = true;
    platform::testing::start(o, services);
    Specs::resetForTest();
    ContentServer server;
    QFile index(server.root() + "/index.json");
    index.open(QIODevice::WriteOnly);
    index.write(body);
    index.close();
    QJsonArray entries;
    for (int i = 0; i < ids; i += 100)
        entries << zipEntry("illustrations/" + TaxonId::fromNumber(kFirstId + i)->folder() + "/a.png", "a");
    server.setRules({{"/quills/illustrations.zip", QJsonObject{{"zip", entries}}},
                     {"/quills/illustrations", QJsonObject{{"file", "index.json"}}}});
    platform::device().overrideSetting("contentServer", server.baseUrl());
    Specs::get();
    registerContentScenes();
    registerStandInScene(scenes::SpeciesView);
    platform::vars().set(keys::changeBanner, [](const QString&) {});
    platform::vars().set(keys::updateAvailable, true);
    auto manager = std::make_shared<ContentManager>([] {});
    platform::composer().gotoScene(scenes::UpdateContentView);

    RunFigures f;
    QElapsedTimer wall;
    wall.start();
    manager->doUpdate();
    // The platform clock follows the wall clock; each round's events and timers are one go.
    qint64 clock = 0;
    while (manager->updater().isRunning() && wall.elapsed() < 600000) {
        QElapsedTimer busy;
        busy.start();
        const double cpu0 = threadCpuMs();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (const qint64 now = wall.elapsed(); now > clock) {
            testsupport::advance(int(now - clock));
            clock = now;
        }
        f.longestMs = std::max(f.longestMs, busy.nsecsElapsed() / 1e6);
        f.longestCpuMs = std::max(f.longestCpuMs, threadCpuMs() - cpu0);
    }
    f.wallMs = wall.nsecsElapsed() / 1e6;
    manager.reset();
    platform::composer().removeAll();
    platform::vars().clear();
    return f;
}

void UiThread(benchmark::State& state) {
    const int ids = int(state.range(0));
    const QByteArray body = ids > 0 ? answer(ids) : answer(200000, kCap);
    for (auto _ : state) {
        const RunFigures f = updateRun(body, ids > 0 ? ids : 200000);
        runs[ids > 0 ? QString("%1 ids").arg(ids) : QString("64 MB cap")] = f;
        state.counters["longest_ms"] = f.longestMs;
        state.counters["longest_cpu_ms"] = f.longestCpuMs;
    }
}

// In a child process: the peak resident size it adds while it handles one answer.
long peakKb() {
    QFile status("/proc/self/status");
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

int memoryChild(const QString& how, int ids, qint64 cap) {
    const QByteArray body = answer(ids, cap);
    const long base = peakKb();
    ResourceIndexes::Stats stats;
    if (how == "before") {
        writeBefore(body, packFolder("mem-before", ids));
    } else {
        const QString documents = scratch->path() + "/mem-after";
        packFolder("mem-after/illustrations", ids);
        writeAfter(body, documents, &stats);
    }
    std::printf("%ld %lld %lld %lld\n", peakKb() - base, qint64(body.size()), qint64(stats.elements),
                qint64(stats.objectsHeld));
    return 0;
}

QString memoryLine(const char* argv0, const QString& how, int ids, qint64 cap) {
    QProcess child;
    child.start(QString::fromLocal8Bit(argv0), {"--memory", how, QString::number(ids), QString::number(cap)});
    child.waitForFinished(-1);
    const QStringList f = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
    if (f.size() < 4)
        return how + ": no figures";
    const double answerMb = f[1].toDouble() / 1e6;
    QString line = QString("%1, %2: answer %3 MB, peak resident size +%4 MB (%5 times the answer)")
                       .arg(how, cap ? "64 MB cap" : QString("%1 ids").arg(ids))
                       .arg(answerMb, 0, 'f', 1)
                       .arg(f[0].toDouble() / 1024, 0, 'f', 1)
                       .arg(f[0].toDouble() * 1024 / f[1].toDouble(), 0, 'f', 2);
    if (how == "after")
        line += QString(", %1 elements, %2 objects held").arg(f[2].trimmed(), f[3].trimmed());
    return line;
}

} // namespace

BENCHMARK(Before)->Arg(10000)->Arg(30000)->Arg(60000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(After)->Arg(10000)->Arg(30000)->Arg(60000)->Arg(200000)->Iterations(3)->Unit(
    benchmark::kMillisecond);
// 0: the answer at the cap.
BENCHMARK(UiThread)->Arg(200000)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    scratch = &dir;
    if (argc == 5 && std::string(argv[1]) == "--memory")
        return memoryChild(argv[2], QString(argv[3]).toInt(), QString(argv[4]).toLongLong());

    for (int ids : {10000, 30000, 60000})
        if (!sameFiles(ids)) {
            std::printf("the index files differ from the earlier release's for %d ids\n", ids);
            return 1;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nindex files: the same as the earlier release's for 10,000, 30,000 and 60,000 ids\n");
    for (const auto& [ids, ms] : afterMs) {
        const QString before = beforeMs.count(ids) ? QString("%1 ms").arg(beforeMs[ids], 0, 'f', 0)
                                                   : QString("not run (quadratic)");
        std::printf("%6d ids: before %s on the UI thread, after %.0f ms on a worker\n", ids,
                    qPrintable(before), ms);
    }
    for (const auto& [name, f] : runs)
        std::printf("update run, %s: the UI thread busy at most %.1f ms in one go (goal at most 50), "
                    "%.1f ms of its own processor time; run %.0f ms\n",
                    qPrintable(name), f.longestMs, f.longestCpuMs, f.wallMs);
    std::printf("%s\n", qPrintable(memoryLine(argv[0], "before", 60000, 0)));
    std::printf("%s\n", qPrintable(memoryLine(argv[0], "after", 60000, 0)));
    std::printf("%s\n", qPrintable(memoryLine(argv[0], "after", 200000, kCap)));
    return 0;
}
