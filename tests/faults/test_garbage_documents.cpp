// A documents folder holding a folder, an empty file or random bytes in place of each file
// the app reads from it: start-up and the screens that read the file neither crash nor
// report an unexpected error, and the guide still shows every species, their texts and the
// region codes; a species list, texts or regions copy that decodes but holds nothing usable
// gives way to the shipped one. The same for the files that only ship with the app.
#include "FaultFolder.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Utils.h"
#include "data/Data.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/services/Native_fake.h"
#include "platform/runtime/Scene.h"
#include "sightings/RegionsManager.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using faults::put;
using platform::composer;
using platform::vars;

namespace {

const QString kTaxon = "42"; // a shipped species with media of every kind

QByteArray garbage() {
    QRandomGenerator random(16); // the same bytes on every run
    QByteArray bytes(4096, '\0');
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

QStringList unexpectedErrors() {
    QStringList out;
    for (const auto& a : platform::testing::fakeNative().pendingAlerts())
        if (a.title == "An unexpected error occurred")
            out << a.message;
    return out;
}

void settle(int ms) {
    for (int t = 0; t < ms; t += 20)
        testsupport::advance(20);
}

} // namespace

class TestGarbageDocuments : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

    // Opens a scene as the app does and checks it came up without an unexpected error.
    void open(const char* scene, const QVariantMap& params = {}) {
        composer().gotoScene(scene, platform::SceneEffect::None, 0, params);
        settle(200);
        QCOMPARE(composer().currentName(), QString(scene));
        QCOMPARE(unexpectedErrors(), QStringList());
    }

private slots:
    void cleanup() {
        composer().removeAll();
        vars().clear();
    }

    void badFileInPlace_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        const QStringList files = {
            "storedAppVersion.txt", "checkFirst.txt", "lastUpdateDatetime.txt", "updateAvailable.txt",
            "cache-en-US.txt", "speciesen-US.sql", "list.json", "descriptions/text-en-US.txt",
            "description_default.html", "credquillfern.txt", "regions.json",
            "illustrations/000042/resourceIndex.txt", "illustrations/000042/000042-1.jpg",
            "photos/000042/resourceIndex.txt", "photos/000042/000042-2.jpg",
            "sounds/000042/resourceIndex.txt", "sounds/000042/qf_000042-1.mp3", "maps/000042/000042-1.jpg",
            "thumbnails_qf/000042/42-1.jpg", "selectedPhoto1.jpg",
            // Folders the app keeps, with a file in their place.
            "descriptions", "illustrations", "updateWork"};
        for (const QString& file : files)
            for (const char* kind : {"folder", "empty", "garbage"})
                QTest::addRow("%s: %s", qPrintable(file), kind) << file << QString(kind);
        // Copies that decode but hold nothing the guide can show.
        for (const char* file : {"cache-en-US.txt", "descriptions/text-en-US.txt", "regions.json"})
            for (const char* kind : {"nothing", "only invalid ids"})
                QTest::addRow("%s: %s", file, kind) << QString(file) << QString(kind);
    }
    void badFileInPlace() {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        scratch = testsupport::startPlatform();
        const QString docs = scratch->documents();
        QDir().mkpath(docs);
        // The same version and no tutorial, unless the row puts something else there.
        put(docs + "/storedAppVersion.txt", platform::device().appVersion().toUtf8());
        put(docs + "/checkFirst.txt", "first");
        const QString path = docs + "/" + file;
        QFile::remove(path);
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(path + "/inner"));
            put(path + "/inner/x", "x");
        } else if (kind == "nothing") {
            put(path, file.startsWith("cache")     ? R"({"quills": [], "groups": []})"
                      : file.startsWith("regions") ? R"({"regions": []})"
                                                   : R"({"taxa": []})");
        } else if (kind == "only invalid ids") {
            // For the regions: countries without regions, a group that is not read.
            put(path,
                file.startsWith("cache")
                    ? R"({"quills": [{"taxon_id": "x", "common_name": "Nameless"}, {"taxon_id": -3}]})"
                : file.startsWith("regions")
                    ? R"({"regions": [{"name": "Countries", "regions": [{"name": "Nowhere", "code": "NW"}]},)"
                      R"( {"name": "Oceans", "regions": [{"name": "Sea", "regions": [{"name": "Vermont", "code": "X-XX"}]}]}]})"
                    : R"({"taxa": [{"taxon_id": "x", "text": ["<p>t</p>"]}, {"taxon_id": 1.5, "text": ["u"]}]})");
        } else {
            put(path, kind == "empty" ? QByteArray() : garbage());
        }

        testsupport::runStartup();
        settle(200);
        QCOMPARE(unexpectedErrors(), QStringList());
        const DataPtr data = vars().get(keys::data);
        QVERIFY(data);
        QCOMPARE(data->querySpeciesList({}).size(), data->getNumSpecies());
        QVERIFY(data->getNumSpecies() > 0);
        const QString first = composer().currentName();
        QVERIFY2(first == scenes::SpeciesView || first == scenes::TutorialView, qPrintable(first));

        // What the data store hands the account screens.
        const DescriptionPageRef page = data->getDescriptionPage(kTaxon);
        QCOMPARE(page.fileName, "description-en-US-" + kTaxon + ".html"); // its own text, not the default
        data->getIllustrationsAndTitles(kTaxon, "illustrations");
        data->getIllustrationsAndTitles(kTaxon, "photos");
        data->getSounds(kTaxon);
        data->getRangeMap(kTaxon);
        RegionsManager::reload(); // the table is built once a process, and each row puts its own file
        QCOMPARE(RegionsManager::getRegionCode("Vermont"), QString("VT"));

        // The screens that read the documents folder.
        shell::changeTabBar(keys::tabBar);
        shell::changeBanner(keys::topBanner);
        open(scenes::LifeListView);
        vars().set(keys::curSpeciesList, QVariantList{QVariantMap{{"taxonid", kTaxon}}});
        vars().set(keys::curSpeciesIndex, 1);
        vars().set(keys::curTaxon, kTaxon);
        shell::changeTabBar(keys::tabBarSpecies);
        shell::changeBanner(keys::topBannerSpecies);
        for (const char* scene :
             {scenes::IllustrationsView, scenes::ImagesView, scenes::SoundsView, scenes::RangeView})
            open(scene);
        shell::changeTabBar(keys::tabBar);
        shell::changeBanner(keys::topBannerSettings);
        open(scenes::SettingsView);
        shell::changeBanner(keys::topBannerSubmit);
        open(scenes::SubmitSightingView, {{"update", true}, {"updateSpecies", true}, {"taxon", kTaxon}});
        open(scenes::SpeciesView);
    }

    // The files that only ship with the app: a damaged copy gives no regions, no abundance or
    // no glossary; a species list that cannot be read is reported, as the guide has nothing
    // to show without it.
    void badShippedFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        for (const char* file : {"locations_qf.json", "abundance_qf/North-Ridge-2024.json",
                                 "glossary_qf.json", "species_qf.json"})
            for (const char* kind : {"folder", "empty", "garbage"})
                QTest::addRow("%s: %s", file, kind) << QString(file) << QString(kind);
    }
    void badShippedFile() {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        QTemporaryDir resources;
        const QString source = testsupport::sourceDir() + "/resources";
        QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = resources.path() + "/" + QDir(source).relativeFilePath(from);
            QDir().mkpath(QFileInfo(to).absolutePath());
            QVERIFY(QFile::link(from, to)); // the damaged file replaces its link below
        }
        const QString path = resources.path() + "/" + file;
        QVERIFY(QFile::remove(path));
        if (kind == "folder")
            QVERIFY(QDir().mkpath(path + "/inner"));
        else
            put(path, kind == "empty" ? QByteArray() : garbage());
        scratch = testsupport::startPlatform("android", 0, 0, resources.path());
        QDir().mkpath(scratch->documents());
        put(scratch->documents() + "/storedAppVersion.txt", platform::device().appVersion().toUtf8());
        put(scratch->documents() + "/checkFirst.txt", "first");

        testsupport::runStartup();
        settle(200);
        if (file == "species_qf.json") {
            QCOMPARE(unexpectedErrors().size(), 1);
            QVERIFY(!vars().get(keys::data));
            return;
        }
        QCOMPARE(unexpectedErrors(), QStringList());
        const DataPtr data = vars().get(keys::data);
        QVERIFY(data);
        QCOMPARE(data->querySpeciesList({}).size(), data->getNumSpecies());
        for (const QString& region : data->getLocations()) {
            data->getTaxonsInLocation(region);
            data->getAbundanceData(kTaxon, region);
        }
        if (file == "locations_qf.json")
            QVERIFY(data->getLocations().isEmpty());
        if (file == "abundance_qf/North-Ridge-2024.json")
            QVERIFY(data->getTaxonsInLocation("North Ridge").isEmpty());
        if (file == "glossary_qf.json")
            QVERIFY(data->getGlossaryTerms().isEmpty());
        QVERIFY(QFileInfo::exists(data->getDescriptionPage(kTaxon).path()));
        shell::changeTabBar(keys::tabBar);
        shell::changeBanner(keys::topBanner);
        open(scenes::ContentsView);
        open(scenes::SpeciesView);
    }
};

QTEST_MAIN(TestGarbageDocuments)
#include "test_garbage_documents.moc"
