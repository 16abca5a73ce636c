// The process killed during a content update, at points of its download, its extraction and
// its move-in: the next start finds every live media file whole (the old one or the new one,
// none missing), no work left behind, and the update offered again; a new run completes it.
#include "content/ContentServer.h"
#include "FaultFolder.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "core/StandInScene.h"
#include "shell/Startup.h"
#include "content/ContentManager.h"
#include "content/ContentScenes.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Scene.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTest>

using faults::put;
using faults::readAll;
using platform::composer;
using platform::vars;

namespace {

const QString kOldStamp = "20250101000000";
const QString kFolder = "illustrations/000012/";

// Large enough that the extraction is still writing when the driver looks.
QByteArray newContent(char c) {
    return QByteArray(1 << 20, c);
}

QJsonObject rules(bool stallDownload) {
    QJsonArray entries;
    for (const char* name : {"a.png", "b.png", "c.png"})
        entries << zipEntry(kFolder + name, QString::fromLatin1(newContent(name[0])));
    QJsonObject zip{{"zip", entries}};
    if (stallDownload) {
        zip["stall"] = true;
        zip["sendBytes"] = 1000;
    }
    return {{"/quills/illustrations.zip", zip},
            {"/quills/illustrations",
             QJsonObject{{"json", QJsonArray{QJsonObject{{"taxon_id", 12}, {"illustration", "a.png"}}}}}}};
}

} // namespace

class TestKilledUpdate : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        composer().removeAll();
        vars().clear();
    }

    void nextStartRecovers_data() {
        QTest::addColumn<QString>("point");
        QTest::newRow("during the download") << "download";
        QTest::newRow("during the extraction") << "extraction";
        // Each file's move-in is two renames: the old file out, the new one in.
        for (int n = 1; n <= 6; ++n)
            QTest::addRow("move-in, after rename %d", n) << QString("move:%1").arg(n);
    }
    void nextStartRecovers() {
        QFETCH(QString, point);
        testsupport::Scratch scratch;
        const QString docs = scratch.documents();
        put(docs + "/" + kFolder + "a.png", "old a");
        put(docs + "/" + kFolder + "b.png", "old b");
        put(docs + "/" + kFolder + "resourceIndex.txt", "[old]");
        put(docs + "/updateAvailable.txt", "true");
        put(docs + "/lastUpdateDatetime.txt", kOldStamp.toLatin1());
        ContentServer server;
        QVERIFY(server.isRunning());
        server.setRules(rules(point == "download"));

        QProcess driver;
        driver.setProcessChannelMode(QProcess::ForwardedChannels);
        driver.start(UPDATE_DRIVER, {docs, server.baseUrl(), point});
        QVERIFY(driver.waitForFinished(120000));
        QCOMPARE(driver.exitStatus(), QProcess::CrashExit); // ended by the kill, not by the run

        // The next start.
        platform::testing::TestOptions services;
        services.qtHttp = true;
        platform::testing::start(testsupport::runOptions(scratch), services);
        Specs::resetForTest();
        platform::device().overrideSetting("contentServer", server.baseUrl());
        registerContentScenes();
        registerStandInScene(scenes::SpeciesView);
        vars().set(keys::changeBanner, [](const QString&) {});
        vars().set(keys::updateAvailable, Startup::readUpdateAvailable());
        auto manager = std::make_shared<ContentManager>([] {});
        Startup::followContentUpdates(manager->updater());

        QVERIFY(!QFileInfo::exists(docs + "/updateWork"));
        for (const char* name : {"a", "b"}) {
            const QByteArray live = readAll(docs + "/" + kFolder + name + ".png");
            QVERIFY2(live == "old " + QByteArray(name) || live == newContent(name[0]),
                     qPrintable(QString("%1.png holds %2 bytes").arg(name).arg(live.size())));
        }
        const QString c = docs + "/" + kFolder + "c.png";
        QVERIFY(!QFileInfo::exists(c) || readAll(c) == newContent('c'));
        QCOMPARE(readAll(docs + "/updateAvailable.txt"), QByteArray("true"));
        QCOMPARE(readAll(docs + "/lastUpdateDatetime.txt"), kOldStamp.toLatin1());
        QVERIFY(vars().get(keys::updateAvailable));

        // The update, offered again, completes.
        server.setRules(rules(false));
        composer().gotoScene(scenes::UpdateContentView);
        manager->doUpdate();
        QVERIFY(spinUntil([] { return composer().currentName() == QString(scenes::SpeciesView); }, 50));
        for (const char* name : {"a", "b", "c"})
            QCOMPARE(readAll(docs + "/" + kFolder + name + ".png"), newContent(name[0]));
        QCOMPARE(readAll(docs + "/updateAvailable.txt"), QByteArray("false"));
        QVERIFY(readAll(docs + "/lastUpdateDatetime.txt") != kOldStamp.toLatin1());
        QCOMPARE(manager->updater().error(), ContentUpdater::NoError);
    }
};

QTEST_MAIN(TestKilledUpdate)
#include "test_killed_update.moc"
