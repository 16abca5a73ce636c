// The species data store: building the index of 1,000, 10,000 and 100,000 species against a
// bare SQLite C-API program inserting the same rows in one transaction, the two taking turns
// in each iteration; the species list's work per keystroke on 10,000 and 100,000 species
// through the store (the search in memory) against the list's SQL statement; the UI thread's
// time from a keystroke to the painted species list, and of the first query after a change of
// sort order or region; and building the store for the shipped edition with and without an
// existing index.
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "shell/Startup.h"
#include "core/Utils.h"
#include "browse/SpeciesView.h"
#include "data/Data.h"
#include "data/SpeciesIndex.h"
#include "data/SpeciesQueries.h"
#include "data/SpeciesRecords.h"
#include "platform/services/Database.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Platform_fake.h"
#include "platform/runtime/Scene.h"
#include "platform/display/StageView.h"
#include "platform/controls/TextField.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <time.h>
#include <vector>

namespace {

QTemporaryDir* scratch = nullptr;
int runNumber = 0;

// A fresh platform on the given resources, in new documents and temporary folders (or the
// documents folder given, kept from an earlier run).
void startOn(const QString& resources, const platform::testing::TestOptions& options = {},
             const QString& documents = {}) {
    const QString run = scratch->path() + "/run" + QString::number(++runNumber);
    platform::RunOptions o;
    o.documentsDir = documents.isEmpty() ? run + "/documents" : documents;
    o.temporaryDir = run + "/temporary";
    o.resourceDir = resources;
    platform::testing::start(o, options);
    Specs::resetForTest();
}

// The UI thread's own CPU time, in ms: what other work on the machine does not inflate.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

// Wall and thread CPU time of one stretch of UI-thread work.
struct UiTime {
    double wall = 0, cpu = 0;
};
template <typename F> UiTime timeOnUiThread(F&& work) {
    QElapsedTimer timer;
    const double cpu = threadCpuMs();
    timer.start();
    work();
    return {timer.nsecsElapsed() / 1.0e6, threadCpuMs() - cpu};
}

DataPtr createData() {
    return Data::create("species_qf.json", "en-US");
}

QString indexPath() {
    return platform::device().documentsDir() + "/" + Data::indexFileName("en-US");
}

QString syntheticEdition(int species) {
    return QStringLiteral(SYNTHETIC_EDITIONS) + "/" + QString::number(species);
}

// The rows the store writes for a synthetic edition, read back from its index.
const QList<SpeciesRow>& syntheticRows(int species) {
    static std::map<int, QList<SpeciesRow>> bySize;
    QList<SpeciesRow>& rows = bySize[species];
    if (!rows.isEmpty())
        return rows;
    startOn(syntheticEdition(species));
    DataPtr data = createData();
    platform::Database db;
    db.open(indexPath());
    for (const platform::Database::Row& r :
         db.query("SELECT * FROM SPECIES").value_or(platform::Database::Rows()))
        rows << SpeciesRow{r.value(0).toString().toUtf8(), r.value(1).toString().toUtf8(),
                           r.value(2).toString().toUtf8(), r.value(3).toLongLong(),
                           r.value(4).toString().toUtf8(), r.value(5).toLongLong(),
                           r.value(6).toString().toUtf8(), r.value(7).toString().toUtf8(),
                           r.value(8).toString().toUtf8(), r.value(9).toLongLong()};
    return rows;
}

struct CRow {
    std::string comName, lastName, stripped, groupName, sciName, sciLastName, codes;
    sqlite3_int64 groupId, order, taxonId;
};

// The same table, pragmas and rows, straight through SQLite's C API with the texts already
// in UTF-8.
void buildWithSqliteC(const std::string& path, const std::vector<CRow>& rows) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    for (const char* pragma : SpeciesIndex::kBuildPragmas)
        sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
    sqlite3_exec(db,
                 "CREATE TABLE SPECIES (COMNAME TEXT, LASTNAME TEXT, COMNAMESTRIPPED TEXT, GROUPID INTEGER, "
                 "GROUPNAME TEXT, SPECIESORDER INTEGER, SCINAME TEXT, SCILASTNAME TEXT, CODENAMES TEXT, "
                 "TAXONID INTEGER)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO SPECIES VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &st, nullptr);
    for (const CRow& r : rows) {
        sqlite3_bind_text(st, 1, r.comName.data(), int(r.comName.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, r.lastName.data(), int(r.lastName.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 3, r.stripped.data(), int(r.stripped.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 4, r.groupId);
        sqlite3_bind_text(st, 5, r.groupName.data(), int(r.groupName.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 6, r.order);
        sqlite3_bind_text(st, 7, r.sciName.data(), int(r.sciName.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 8, r.sciLastName.data(), int(r.sciLastName.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 9, r.codes.data(), int(r.codes.size()), SQLITE_STATIC);
        sqlite3_bind_int64(st, 10, r.taxonId);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct BuildTimes {
    std::vector<double> store, bare; // milliseconds, one pair per iteration
};
std::map<int, BuildTimes> buildMs;

// Each iteration builds the index once through the store's path and once through the bare
// program, in turns, so both see the same load from other work on the machine.
void IndexBuild(benchmark::State& state) {
    const int species = int(state.range(0));
    const QList<SpeciesRow>& rows = syntheticRows(species);
    std::vector<CRow> cRows;
    for (const SpeciesRow& r : rows)
        cRows.push_back({r.comName.toStdString(), r.lastName.toStdString(), r.comNameStripped.toStdString(),
                         r.groupName.toStdString(), r.sciName.toStdString(), r.sciLastName.toStdString(),
                         r.codeNames.toStdString(), r.groupId, r.speciesOrder, r.taxonId});
    const QString storePath = scratch->path() + "/store-index.sql";
    const std::string barePath = (scratch->path() + "/bare-index.sql").toStdString();
    BuildTimes& times = buildMs[species];
    bool storeFirst = true;
    for (auto _ : state) {
        QFile::remove(storePath);
        std::remove(barePath.c_str());
        double store = 0, bare = 0;
        bool built = true;
        // Who goes first alternates, so neither always follows the other's file sync.
        for (int turn = 0; turn < 2; ++turn) {
            QElapsedTimer timer;
            timer.start();
            if ((turn == 0) == storeFirst) {
                built = SpeciesIndex::build(storePath, rows);
                store = timer.nsecsElapsed() / 1.0e6;
            } else {
                buildWithSqliteC(barePath, cRows);
                bare = timer.nsecsElapsed() / 1.0e6;
            }
        }
        storeFirst = !storeFirst;
        if (!built) {
            state.SkipWithError("index build failed");
            break;
        }
        times.store.push_back(store);
        times.bare.push_back(bare);
        state.SetIterationTime((store + bare) / 1000.0);
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(IndexBuild)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The keystrokes of a user searching the list: a name typed letter by letter and erased
// again, a code, a scientific name, a name with an apostrophe, and the empty search.
const QStringList& typedTexts() {
    static const QStringList texts = [] {
        QStringList out;
        for (const QString& word :
             {QString("lantern"), QString("qusa"), QString("o'dell"), QString("tami")}) {
            for (int n = 1; n <= word.size(); ++n)
                out << word.left(n);
            for (int n = int(word.size()) - 1; n >= 0; --n)
                out << word.left(n);
        }
        return out;
    }();
    return texts;
}

struct Keystroke {
    QString text, location, sortType, nameType;
};

// Every typed text under each sort order and name type, in the whole list and in a region.
std::vector<Keystroke> keystrokes() {
    std::vector<Keystroke> out;
    for (const QString& location : {QString("noloc"), QString("North Ridge")})
        for (const QString& sort : {QString("COMNAME"), QString("TAXONID"), QString("LASTNAME")})
            for (const QString& name : {QString("commonName"), QString("scientificName")})
                for (const QString& t : typedTexts())
                    out.push_back({t, location, sort, name});
    return out;
}

struct KeystrokeTimes {
    std::vector<double> store, statement; // milliseconds, one pair per keystroke
    double rowsPerQuery = 0;
};
std::map<int, KeystrokeTimes> keystrokeMs;

// The species list's work for one keystroke, twice in turns: through the store's query (the
// search in memory) and through the list's SQL statement (prepared once per statement text
// on a connection of its own, then bound, run and read as the store would read it); each
// followed by building its rows and group headers.
void KeystrokeStoreAndStatement(benchmark::State& state) {
    const int species = int(state.range(0));
    startOn(syntheticEdition(species));
    DataPtr data = createData();
    const std::vector<Keystroke> cases = keystrokes();
    platform::Database db;
    db.open(indexPath());
    std::map<QString, std::unique_ptr<platform::Database::Statement>> prepared;
    KeystrokeTimes& times = keystrokeMs[species];
    size_t step = 0;
    qint64 rowsRead = 0;
    for (auto _ : state) {
        const Keystroke& k = cases[step++ % cases.size()];
        const SpeciesListRequest request{k.text, k.location, k.sortType, k.nameType};
        QElapsedTimer timer;
        timer.start();
        const std::vector<SpeciesListEntry> entries = data->querySpeciesEntries(request);
        benchmark::DoNotOptimize(SpeciesView::buildItems(entries, *data).size());
        const double store = timer.nsecsElapsed() / 1.0e6;

        timer.restart();
        const QStringList ids = k.location == "noloc" ? QStringList() : data->getTaxonsInLocation(k.location);
        const BoundStatement query = SpeciesQueries::speciesList(request, ids);
        std::unique_ptr<platform::Database::Statement>& slot = prepared[query.sql];
        if (!slot)
            slot = db.prepare(query.sql);
        const auto result = slot ? slot->run(query.values) : std::nullopt;
        if (!result) {
            state.SkipWithError("species query failed");
            break;
        }
        std::vector<SpeciesListEntry> sqlEntries;
        for (const platform::Database::Row& r : *result)
            sqlEntries.push_back({r.value(0).toLongLong(), r.value(1).toLongLong()});
        benchmark::DoNotOptimize(SpeciesView::buildItems(sqlEntries, *data).size());
        const double statement = timer.nsecsElapsed() / 1.0e6;
        if (sqlEntries != entries) {
            state.SkipWithError("the store and the statement disagree");
            break;
        }
        rowsRead += qint64(entries.size());
        times.store.push_back(store);
        times.statement.push_back(statement);
        state.SetIterationTime(store / 1000.0);
    }
    times.rowsPerQuery = double(rowsRead) / double(std::max<size_t>(step, 1));
}
BENCHMARK(KeystrokeStoreAndStatement)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(int(keystrokes().size()))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The species list scene in a window (offscreen) as the app shows it after start-up: the
// search opened, each edit of the text followed by the frame it lands in and the window's
// paint. Times from the edit to the painted list, on the UI thread.
struct SceneTimes {
    std::vector<double> wall, cpu;
    std::vector<double> changeWall, changeCpu; // rebuilds after a sort order or region change
};
std::map<int, SceneTimes> sceneMs;

// Kept documents per edition, so each start finds its index.
QString keptDocuments(int species) {
    return scratch->path() + "/kept-" + QString::number(species);
}

SpeciesView* openSpeciesList(int species) {
    const QString documents = keptDocuments(species);
    platform::testing::TestOptions window;
    window.showWindow = true;
    QDir().mkpath(documents);
    startOn(syntheticEdition(species), window, documents);
    // The same version as last time and the tutorial seen: start-up goes to the species list.
    Utils::writeFile(documents + "/storedAppVersion.txt", platform::device().appVersion());
    Utils::writeFile(documents + "/checkFirst.txt", "first");
    Startup::main();
    for (int second = 0; second < 10 && platform::composer().currentName() != scenes::SpeciesView; ++second)
        platform::clock().advance(1000);
    auto* view = dynamic_cast<SpeciesView*>(platform::composer().current());
    if (!view)
        return nullptr;
    while (view->isBuilding())
        platform::clock().step();
    platform::clock().advance(1000);
    QCoreApplication::processEvents();
    return view;
}

void paintWindow() {
    QCoreApplication::processEvents();
    if (platform::StageView* v = platform::Runtime::view())
        v->viewport()->repaint();
}

void KeystrokeToPaintedList(benchmark::State& state) {
    const int species = int(state.range(0));
    SpeciesView* view = openSpeciesList(species);
    if (!view || !view->searchable()) {
        state.SkipWithError("no species list");
        return;
    }
    SearchableTableView* searchable = view->searchable();
    searchable->activate();
    platform::clock().advance(1000);
    paintWindow();
    const QStringList& texts = typedTexts();
    SceneTimes& times = sceneMs[species];
    size_t step = 0;
    for (auto _ : state) {
        const QString& text = texts[qsizetype(step++ % size_t(texts.size()))];
        const UiTime t = timeOnUiThread([&] {
            searchable->field()->userEdit(text);
            platform::clock().step();
            paintWindow();
        });
        if (searchable->list()->numRows() != view->items().size() + 1) {
            state.SkipWithError("the list does not show the query's rows");
            break;
        }
        times.wall.push_back(t.wall);
        times.cpu.push_back(t.cpu);
        state.SetIterationTime(t.wall / 1000.0);
    }
    // A sort order change, then a region change, as the settings and the region chooser make
    // them: the list rebuilds at its next show.
    searchable->onSceneChange();
    platform::clock().advance(1000);
    auto& vars = platform::vars();
    for (const auto& [key, value] :
         std::vector<std::pair<QString, QString>>{{"sortType", "TAXONID"},
                                                  {"sortType", "LASTNAME"},
                                                  {"curLocation", "North Ridge"},
                                                  {"sortType", "COMNAME"},
                                                  {"curLocation", "Saltmarsh Coast"}}) {
        view->willHide();
        if (key == "sortType") {
            vars.set(keys::sortType, value);
            vars.set(keys::sortOrderChanged, true);
        } else {
            vars.set(keys::curLocation, value);
        }
        const UiTime t = timeOnUiThread([&] {
            view->willShow({});
            platform::clock().step();
            paintWindow();
        });
        times.changeWall.push_back(t.wall);
        times.changeCpu.push_back(t.cpu);
        platform::clock().advance(1000);
    }
}
BENCHMARK(KeystrokeToPaintedList)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3 * int(typedTexts().size()))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first query under each sort order, name type and region after start-up, as the
// species list runs it after a change in the settings or the region chooser; the store
// gets a few seconds after its first query, as a user takes to reach the settings.
struct ChangeTimes {
    std::map<std::string, std::vector<double>> wall, cpu; // by change
};
std::map<int, ChangeTimes> changeMs;

void FirstQueryAfterChange(benchmark::State& state) {
    const int species = int(state.range(0));
    const QString documents = keptDocuments(species) + "-queries";
    ChangeTimes& times = changeMs[species];
    const std::vector<std::pair<std::string, SpeciesListRequest>> changes{
        {"sort order Taxonomic", {"", "noloc", "TAXONID", "commonName"}},
        {"sort order 'Last' Name", {"", "noloc", "LASTNAME", "commonName"}},
        {"name type scientific", {"", "noloc", "LASTNAME", "scientificName"}},
        {"region North Ridge", {"", "North Ridge", "COMNAME", "commonName"}},
        {"region Saltmarsh Coast", {"", "Saltmarsh Coast", "TAXONID", "commonName"}}};
    for (auto _ : state) {
        startOn(syntheticEdition(species), {}, documents);
        DataPtr data = createData();
        data->querySpeciesList({});
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 3000) {
            QThread::msleep(20);
            QCoreApplication::processEvents();
        }
        double total = 0;
        for (const auto& [label, request] : changes) {
            const UiTime t =
                timeOnUiThread([&] { benchmark::DoNotOptimize(data->querySpeciesList(request).size()); });
            times.wall[label].push_back(t.wall);
            times.cpu[label].push_back(t.cpu);
            total += t.wall;
        }
        state.SetIterationTime(total / 1000.0);
    }
}
BENCHMARK(FirstQueryAfterChange)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

struct ReadTimes {
    std::vector<double> store, qt; // milliseconds, one pair per iteration
    bool lazily = false;
};
std::map<int, ReadTimes> readMs;

// Reading the species list file, in turns: the store's reader (ids and the row fields now, the
// rest of each record on first use) against Qt's parse of the whole file into objects.
void SpeciesListRead(benchmark::State& state) {
    const int species = int(state.range(0));
    startOn(syntheticEdition(species));
    QFile f(syntheticEdition(species) + "/species_qf.json");
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    const Specs& specs = Specs::get();
    SpeciesRecords::Keys keys{
        specs.text("speciesTypeKey"), specs.text("termTaxonId"),   specs.text("termComName"),
        specs.text("termSciName"),    specs.text("termCodes"),     specs.text("termGroupId"),
        specs.text("termOrder"),      specs.text("thumbnailRoot"), specs.text("variantsJsonName")};
    ReadTimes& times = readMs[species];
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const std::optional<SpeciesRecords> records = SpeciesRecords::read(bytes, keys);
        const double store = timer.nsecsElapsed() / 1.0e6;
        timer.restart();
        const QJsonObject list = QJsonDocument::fromJson(bytes).object();
        QHash<QString, QJsonObject> byTaxon;
        for (const QJsonValue& v : list.value(keys.list).toArray())
            byTaxon.insert(v.toObject().value(keys.taxonId).toVariant().toString(), v.toObject());
        const double qt = timer.nsecsElapsed() / 1.0e6;
        if (!records || records->taxonList().size() != byTaxon.size()) {
            state.SkipWithError("the readers disagree");
            break;
        }
        times.lazily = records->readLazily();
        times.store.push_back(store);
        times.qt.push_back(qt);
        state.SetIterationTime(store / 1000.0);
    }
}
BENCHMARK(SpeciesListRead)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void ConstructShippedWithIndex(benchmark::State& state) {
    startOn(QStringLiteral(QUILL_SOURCE_DIR) + "/resources");
    createData(); // builds the index, the life list and the default page once
    for (auto _ : state)
        benchmark::DoNotOptimize(createData());
}
BENCHMARK(ConstructShippedWithIndex)->Unit(benchmark::kMillisecond);

void ConstructShippedWithoutIndex(benchmark::State& state) {
    startOn(QStringLiteral(QUILL_SOURCE_DIR) + "/resources");
    createData();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(indexPath());
        state.ResumeTiming();
        benchmark::DoNotOptimize(createData());
    }
}
BENCHMARK(ConstructShippedWithoutIndex)->Unit(benchmark::kMillisecond);

double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}
double median(const std::vector<double>& values) {
    return percentile(values, 0.5);
}

class Reporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> milliseconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                milliseconds[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    scratch = &dir;

    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& ms = reporter.milliseconds;
    std::printf("\n");
    for (auto& [species, t] : buildMs) {
        std::vector<double> ratios;
        for (size_t i = 0; i < t.store.size(); ++i)
            ratios.push_back(t.store[i] / t.bare[i]);
        std::printf("index build, %d species: median %.2f ms through the store, %.2f ms bare SQLite C; "
                    "ratio %.2f (median of %zu turns; goal at most 1.3)\n",
                    species, median(t.store), median(t.bare), median(ratios), ratios.size());
    }
    for (auto& [species, t] : keystrokeMs) {
        if (t.store.empty())
            continue;
        std::printf(
            "keystroke, %d species: median %.3f ms (90th percentile %.3f, max %.3f) through the store, "
            "%.3f ms (90th percentile %.3f) through the SQL statement; ratio %.3f; %.0f rows a query "
            "over %zu keystrokes (goal: median at most %s)\n",
            species, median(t.store), percentile(t.store, 0.9), percentile(t.store, 1.0), median(t.statement),
            percentile(t.statement, 0.9), median(t.store) / median(t.statement), t.rowsPerQuery,
            t.store.size(), species <= 10000 ? "2 ms" : "8 ms");
    }
    for (auto& [species, t] : sceneMs) {
        if (t.wall.empty())
            continue;
        std::printf("keystroke to painted list, %d species: median %.2f ms (90th percentile %.2f, max %.2f) "
                    "wall, median %.2f ms (max %.2f) UI-thread CPU over %zu keystrokes (goal: at most %s); "
                    "rebuild after a sort order or region change: max %.2f ms wall, %.2f ms CPU\n",
                    species, median(t.wall), percentile(t.wall, 0.9), percentile(t.wall, 1.0), median(t.cpu),
                    percentile(t.cpu, 1.0), t.wall.size(), species <= 10000 ? "4 ms" : "16.7 ms",
                    percentile(t.changeWall, 1.0), percentile(t.changeCpu, 1.0));
    }
    for (auto& [species, t] : changeMs)
        for (auto& [label, wall] : t.wall)
            std::printf("first query after a change (%s), %d species: median %.2f ms, max %.2f ms wall, max "
                        "%.2f ms UI-thread CPU over %zu runs (goal: at most 16.7 ms)\n",
                        label.c_str(), species, median(wall), percentile(wall, 1.0),
                        percentile(t.cpu[label], 1.0), wall.size());
    for (auto& [species, t] : readMs)
        std::printf("species list read, %d species: median %.2f ms through the store's reader (%s), %.2f ms "
                    "Qt's parse into objects; ratio %.2f\n",
                    species, median(t.store), t.lazily ? "records decoded on first use" : "Qt's parse",
                    median(t.qt), median(t.store) / median(t.qt));
    if (ms.count("ConstructShippedWithIndex") && ms.count("ConstructShippedWithoutIndex"))
        std::printf("store construction, shipped edition: %.2f ms with the index, %.2f ms building it\n",
                    ms["ConstructShippedWithIndex"], ms["ConstructShippedWithoutIndex"]);
    platform::Runtime::shutdown();
    return 0;
}
