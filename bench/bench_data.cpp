// The species data store: building the index of 10,000 species against a bare SQLite
// C-API program inserting the same rows in one transaction; the species list's work per
// keystroke on 10,000 species; and building the store for the shipped edition with and
// without an existing index.
#include "app/Specs.h"
#include "browse/SpeciesView.h"
#include "data/Data.h"
#include "data/SpeciesIndex.h"
#include "data/SpeciesQueries.h"
#include "platform/Database.h"
#include "platform/Device.h"
#include "platform/Platform_fake.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace {

QTemporaryDir* scratch = nullptr;
int runNumber = 0;

// A fresh platform on the given resources, in new documents and temporary folders.
void startOn(const QString& resources) {
    const QString run = scratch->path() + "/run" + QString::number(++runNumber);
    platform::RunOptions o;
    o.documentsDir = run + "/documents";
    o.temporaryDir = run + "/temporary";
    o.resourceDir = resources;
    platform::testing::start(o);
    Specs::resetForTest();
}

DataPtr createData() {
    return Data::create("species_qf.json", "en-US");
}

QString indexPath() {
    return platform::device().documentsDir() + "/" + Data::indexFileName("en-US");
}

// The rows the store writes for the synthetic edition, read back from its index.
const QList<SpeciesRow>& syntheticRows() {
    static QList<SpeciesRow> rows;
    if (!rows.isEmpty())
        return rows;
    startOn(SYNTHETIC_EDITION);
    DataPtr data = createData();
    platform::Database db;
    db.open(indexPath());
    for (const platform::Database::Row& r : db.query("SELECT * FROM SPECIES").value_or(platform::Database::Rows()))
        rows << SpeciesRow{r.value(0).toString(),   r.value(1).toString(), r.value(2).toString(),
                           r.value(3).toLongLong(), r.value(4).toString(), r.value(5).toLongLong(),
                           r.value(6).toString(),   r.value(7).toString(), r.value(8).toString(),
                           r.value(9).toLongLong()};
    return rows;
}

void IndexBuildQt(benchmark::State& state) {
    const QList<SpeciesRow>& rows = syntheticRows();
    const QString path = scratch->path() + "/qt-index.sql";
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
        if (!SpeciesIndex::build(path, rows))
            state.SkipWithError("index build failed");
    }
    state.counters["rows"] = double(rows.size());
}
BENCHMARK(IndexBuildQt)->Unit(benchmark::kMillisecond);

struct CRow {
    std::string comName, lastName, stripped, groupName, sciName, sciLastName, codes;
    sqlite3_int64 groupId, order, taxonId;
};

void IndexBuildSqliteC(benchmark::State& state) {
    std::vector<CRow> rows;
    for (const SpeciesRow& r : syntheticRows())
        rows.push_back({r.comName.toStdString(), r.lastName.toStdString(), r.comNameStripped.toStdString(),
                        r.groupName.toStdString(), r.sciName.toStdString(), r.sciLastName.toStdString(),
                        r.codeNames.toStdString(), r.groupId, r.speciesOrder, r.taxonId});
    const std::string path = (scratch->path() + "/c-index.sql").toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        for (const char* pragma : SpeciesIndex::kBuildPragmas)
            sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
        sqlite3_exec(
            db,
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
}
BENCHMARK(IndexBuildSqliteC)->Unit(benchmark::kMillisecond);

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

std::map<std::string, std::vector<double>> keystrokeMs;

// The species list's work for one keystroke: the statement it builds, bound, run and read
// as it reads it (TAXONID, GROUPID), and its rows and group headers built. preparedOnce
// keeps one prepared statement per statement text on a connection of its own; otherwise
// each keystroke goes through the store's query, which prepares its statement anew.
void runKeystrokes(benchmark::State& state, bool preparedOnce) {
    syntheticRows();
    startOn(SYNTHETIC_EDITION);
    DataPtr data = createData();
    const std::vector<Keystroke> cases = keystrokes();
    platform::Database db;
    db.open(indexPath());
    std::map<QString, std::unique_ptr<platform::Database::Statement>> prepared;
    std::vector<double>& times = keystrokeMs[preparedOnce ? "prepared once" : "prepared each time"];
    times.clear();
    size_t step = 0;
    qint64 rowsRead = 0;
    for (auto _ : state) {
        const Keystroke& k = cases[step++ % cases.size()];
        QElapsedTimer timer;
        timer.start();
        const SpeciesListRequest request{k.text, k.location, k.sortType, k.nameType};
        QList<SpeciesListRow> rows;
        if (preparedOnce) {
            const QStringList ids =
                k.location == "noloc" ? QStringList() : data->getTaxonsInLocation(k.location);
            const BoundStatement query = SpeciesQueries::speciesList(request, ids);
            std::unique_ptr<platform::Database::Statement>& slot = prepared[query.sql];
            if (!slot)
                slot = db.prepare(query.sql);
            const auto result = slot ? slot->run(query.values) : std::nullopt;
            if (!result) {
                state.SkipWithError("species query failed");
                break;
            }
            for (const platform::Database::Row& r : *result)
                rows.append({r.value(0).toString(), r.value(1).toLongLong()});
        } else {
            rows = data->querySpeciesList(request);
        }
        const QList<SpeciesView::Item> items = SpeciesView::buildItems(rows, *data);
        benchmark::DoNotOptimize(items.size());
        rowsRead += rows.size();
        times.push_back(timer.nsecsElapsed() / 1.0e6);
    }
    state.counters["rows/query"] = double(rowsRead) / double(std::max<size_t>(step, 1));
}

void KeystrokePreparedEachTime(benchmark::State& state) {
    runKeystrokes(state, false);
}
void KeystrokePreparedOnce(benchmark::State& state) {
    runKeystrokes(state, true);
}
BENCHMARK(KeystrokePreparedEachTime)->Iterations(int(keystrokes().size()))->Unit(benchmark::kMillisecond);
BENCHMARK(KeystrokePreparedOnce)->Iterations(int(keystrokes().size()))->Unit(benchmark::kMillisecond);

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
    if (ms.count("IndexBuildQt") && ms.count("IndexBuildSqliteC"))
        std::printf("\nindex build, %lld species: %.2f ms through Qt SQL, %.2f ms through the SQLite C API; "
                    "ratio %.2f (goal at most 1.3)\n",
                    static_cast<long long>(syntheticRows().size()), ms["IndexBuildQt"],
                    ms["IndexBuildSqliteC"], ms["IndexBuildQt"] / ms["IndexBuildSqliteC"]);
    for (auto& [name, times] : keystrokeMs) {
        if (times.empty())
            continue;
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        std::printf("keystroke on 10,000 species, statement %s: median %.3f ms, 90th percentile %.3f ms, "
                    "max %.3f ms over %zu keystrokes (goal: median at most 2 ms)\n",
                    name.c_str(), sorted[sorted.size() / 2], sorted[sorted.size() * 9 / 10], sorted.back(),
                    sorted.size());
    }
    if (ms.count("ConstructShippedWithIndex") && ms.count("ConstructShippedWithoutIndex"))
        std::printf("store construction, shipped edition: %.2f ms with the index, %.2f ms building it\n",
                    ms["ConstructShippedWithIndex"], ms["ConstructShippedWithoutIndex"]);
    platform::Runtime::shutdown();
    return 0;
}
