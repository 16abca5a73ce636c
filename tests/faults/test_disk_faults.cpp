// A full disk and a read-only documents folder under the writes that keep the user's data:
// the species index build, the life-list toggle, the credentials after a login and an
// update's extraction. Each must lose nothing and say so.
#include "fixtures/BrowseFixture.h"
#include "content/ContentServer.h"
#include "FaultFolder.h"
#include "sightings/PartnerServer.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "core/StandInScene.h"
#include "shell/Startup.h"
#include "core/Utils.h"
#include "content/ContentManager.h"
#include "content/ContentScenes.h"
#include "data/Data.h"
#include "platform/services/CredentialStore_fake.h"
#include "platform/runtime/Device.h"
#include "platform/services/Native_fake.h"
#include "platform/runtime/Scene.h"
#include "sightings/LogInView.h"
#include "sightings/RemoteLoadingPopup.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QTest>

using faults::Fault;
using faults::put;
using faults::readAll;
using platform::composer;
using platform::vars;
using Files = QMap<QString, QByteArray>;

Q_DECLARE_METATYPE(faults::Fault)

namespace {

// Every file under a folder with its content, the disk filler left out.
Files snapshot(const QString& dir) {
    Files out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(dir).relativeFilePath(path);
        if (!relative.startsWith(faults::Injected::fillerName() + "/"))
            out[relative] = readAll(path);
    }
    return out;
}

void addFaults() {
    QTest::addColumn<Fault>("fault");
    QTest::newRow("full disk") << Fault::FullDisk;
    QTest::newRow("read-only folder") << Fault::ReadOnly;
}

QStringList alertTitles() {
    QStringList out;
    for (const auto& a : platform::testing::fakeNative().pendingAlerts())
        out << a.title;
    return out;
}

} // namespace

class TestDiskFaults : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    QString docs(const QString& name = {}) const {
        return name.isEmpty() ? scratch->documents() : scratch->documents() + "/" + name;
    }
    DataPtr openData() { return Data::create(Specs::get().text("speciesCache"), "en-US"); }

private slots:
    void cleanup() {
        composer().removeAll();
        vars().clear();
    }

    void indexBuildFallsBackToMemory_data() { addFaults(); }
    void indexBuildFallsBackToMemory() {
        QFETCH(Fault, fault);
        scratch = testsupport::startPlatform();
        Specs::get(); // seeds the stamp
        const QString index = docs(Data::indexFileName("en-US"));
        {
            faults::Injected injected(docs(), fault);
            FAULTS_REQUIRE(injected);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("species index not built.*kept in memory"));
            DataPtr data = openData();
            // The whole list and its search work all the same.
            QVERIFY(data->getNumSpecies() > 0);
            QCOMPARE(data->querySpeciesList({}).size(), data->getNumSpecies());
            const QString name = *data->getComName(data->getTaxonList().first());
            QVERIFY(!data->querySpeciesList({name.left(4)}).isEmpty());
            QVERIFY(!data->queryGroups("noloc", "COMNAME").isEmpty());
            QVERIFY(!QFile::exists(index));
            QVERIFY(!QFile::exists(index + ".part"));
        }
        // The next start with room builds the file.
        DataPtr data = openData();
        QVERIFY(QFile::exists(index));
        QCOMPARE(data->querySpeciesList({}).size(), data->getNumSpecies());
    }

    // A first start on a disk that takes nothing: the guide still opens on every species.
    void firstStartOnABrokenDisk_data() { addFaults(); }
    void firstStartOnABrokenDisk() {
        QFETCH(Fault, fault);
        scratch = testsupport::startPlatform();
        faults::Injected injected(docs(), fault);
        FAULTS_REQUIRE(injected);
        testsupport::runStartup();
        testsupport::advance(200);
        QCOMPARE(alertTitles(), QStringList());
        const DataPtr data = vars().get(keys::data);
        QVERIFY(data);
        QCOMPARE(data->querySpeciesList({}).size(), data->getNumSpecies());
        // Pages for species with a text of their own and without one.
        QVERIFY(QFileInfo::exists(data->getDescriptionPage(data->getTaxonList().first()).path()));
        QVERIFY(QFileInfo::exists(data->getDescriptionPage("999999999").path()));
        const QString scene = composer().currentName();
        QVERIFY2(scene == scenes::SpeciesView || scene == scenes::TutorialView, qPrintable(scene));
        vars().clear(); // the store goes before the fault does
        composer().removeAll();
    }

    void lifeListToggleKeepsTheFileAndSaysSo_data() { addFaults(); }
    void lifeListToggleKeepsTheFileAndSaysSo() {
        QFETCH(Fault, fault);
        scratch = testsupport::startPlatform();
        DataPtr data = openData();
        const QStringList ids = data->getTaxonList();
        const QString first = *data->getComName(ids[0]), second = *data->getComName(ids[1]);
        data->changeWhetherSpeciesSeen(first);
        const QByteArray before = readAll(docs("list.json"));
        {
            faults::Injected injected(docs(), fault);
            FAULTS_REQUIRE(injected);
            data->changeWhetherSpeciesSeen(second);
            data->changeWhetherSpeciesSeen(first);
            QCOMPARE(readAll(docs("list.json")), before); // the last whole version
            QCOMPARE(data->inLifeList(second), std::optional<bool>(true));
            QCOMPARE(data->inLifeList(first), std::optional<bool>(false));
            QCOMPARE(alertTitles(), QStringList{"Life List Not Saved"}); // once, not per tap
            QCOMPARE(QDir(docs()).entryList({"list.json?*"}, QDir::Files | QDir::Hidden), QStringList());
        }
        // With room again the next toggle writes every change of the run.
        const QString third = *data->getComName(ids[2]);
        data->changeWhetherSpeciesSeen(third);
        const QJsonObject saved = QJsonDocument::fromJson(readAll(docs("list.json"))).object();
        QCOMPARE(saved.value(first), QJsonValue(false));
        QCOMPARE(saved.value(second), QJsonValue(true));
        QCOMPARE(saved.value(third), QJsonValue(true));
        QCOMPARE(alertTitles().size(), 1);
    }

    void credentialsThatCannotBeWrittenLeaveTheUserSignedOut_data() { addFaults(); }
    void credentialsThatCannotBeWrittenLeaveTheUserSignedOut() {
        QFETCH(Fault, fault);
        browsefixture::Options o;
        o.services.qtHttp = true;
        browsefixture::App app = browsefixture::start(o);
        PartnerServer server;
        platform::device().overrideSetting("apiServer", server.baseUrl());
        auto& store = platform::testing::fakeCredentialStore();
        composer().gotoScene(scenes::LogInView);
        auto* view = dynamic_cast<LogInView*>(composer().scene(scenes::LogInView));
        QVERIFY(view);
        auto logIn = [&] {
            view->userField()->userEdit("fern");
            view->passwordField()->userEdit("pw");
            browsefixture::tapOn(browsefixture::find("LogInView.login"));
            spinUntil([&] { return view->popup()->message() != "Login to Quillfern"; }, 1);
            const QString outcome = view->popup()->message();
            browsefixture::settle(600);
            return outcome;
        };
        {
            faults::Injected injected(app.documents(), fault);
            FAULTS_REQUIRE(injected);
            QCOMPARE(logIn(), QString("Failure"));
            QVERIFY(!QFileInfo::exists(Utils::credentialsFile()));
            QVERIFY(!store.secrets.contains(Utils::credentialAccount())); // no secret left behind
            QCOMPARE(alertTitles(), QStringList{"Sign-In Not Saved"});
            QCOMPARE(composer().currentName(), QString(scenes::LogInView));
            QVERIFY(view->userField()->isVisible());
        }
        QCOMPARE(logIn(), QString("Success!"));
        QCOMPARE(readAll(Utils::credentialsFile()), QByteArray("fern"));
        QCOMPARE(store.secrets.value(Utils::credentialAccount()), QString("pw"));
    }

    // An archive small enough to arrive that unpacks to more than the disk holds, and a
    // documents folder that takes nothing at all: the media on the device stay as they were
    // and the update stays offered with the stamp where it was.
    void updateThatCannotBeStoredKeepsTheMediaAndTheOffer_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("missed"); // what the log names
        QTest::addColumn<bool>("extracted");
        QTest::newRow("full disk") << Fault::FullDisk << ""
                                   << "illustrations: not extracted (cannot write " << false;
        QTest::newRow("read-only folder") << Fault::ReadOnly << ""
                                          << "illustrationsZip: cannot write " << false;
        // Extracted whole, but the live media take no file: none of them moves.
        QTest::newRow("read-only media folder")
            << Fault::ReadOnly << "illustrations"
            << "illustrations: not put in place (a file could not be moved into place)" << true;
    }
    void updateThatCannotBeStoredKeepsTheMediaAndTheOffer() {
        QFETCH(Fault, fault);
        QFETCH(QString, folder);
        QFETCH(QString, missed);
        QFETCH(bool, extracted);
        scratch = testsupport::startWirePlatform();
        ContentServer server;
        QVERIFY(server.isRunning());
        platform::device().overrideSetting("contentServer", server.baseUrl());
        registerContentScenes();
        registerStandInScene(scenes::SpeciesView);
        vars().set(keys::changeBanner, [](const QString&) {});
        Specs::get();
        put(docs("illustrations/000012/a.png"), "old A");
        put(docs("illustrations/000012/resourceIndex.txt"), "[old]");
        put(docs("updateAvailable.txt"), "true");
        server.setRules(
            {{"/quills/illustrations.zip",
              QJsonObject{{"zip", QJsonArray{zipEntry("illustrations/000012/a.png", QString(400000, 'A')),
                                             zipEntry("illustrations/000012/b.png", QString(400000, 'B'))}}}},
             {"/quills/illustrations",
              QJsonObject{{"json", QJsonArray{QJsonObject{{"taxon_id", 12}, {"illustration", "a.png"}}}}}}});
        const Files before = snapshot(docs());

        faults::Injected injected(docs(folder), fault, 64 * 1024);
        FAULTS_REQUIRE(injected);
        vars().set(keys::updateAvailable, true);
        auto manager = std::make_shared<ContentManager>([] {});
        vars().set(keys::contentManager, manager);
        Startup::followContentUpdates(manager->updater());
        composer().gotoScene(scenes::UpdateContentView);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^content update: Not every pack arrived"));
        manager->doUpdate();
        QVERIFY(spinUntil([] { return composer().currentName() == QString(scenes::SpeciesView); }, 50));

        ContentUpdater& updater = manager->updater();
        QCOMPARE(updater.error(), ContentUpdater::PacksFailed);
        QVERIFY2(updater.errorString().contains(missed), qPrintable(updater.errorString()));
        QVERIFY(vars().get(keys::updateAvailable));
        // The index is asked for only once the media wait to go in.
        QCOMPARE(server.requestsTo("/quills/illustrations").size(), extracted ? 1 : 0);
        manager.reset();
        QCOMPARE(snapshot(docs()), before);
        QVERIFY(Startup::readUpdateAvailable());
    }
};

int main(int argc, char** argv) {
    // Before any thread exists, so every thread of the test shares the namespace.
    if (!faults::enterPrivateMounts())
        qInfo("no mount namespace: faults are made with file size limits and permissions");
    QApplication app(argc, argv);
    TestDiskFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_disk_faults.moc"
