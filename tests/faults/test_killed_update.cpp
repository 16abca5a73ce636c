// The process killed during a content update, at points of its download, its extraction and
// the move-in of each pack (a large one of 20,000 files among them), and again while the
// next start settles what the run left: the next start finds every pack wholly old or
// wholly new, its per-species indexes those of its files, no work left behind, the stamp
// unchanged and the update offered again; a new run then completes it.
#include "content/ContentServer.h"
#include "FaultFolder.h"
#include "core/TaxonId.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "core/StandInScene.h"
#include "shell/Startup.h"
#include "core/Utils.h"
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

// One pack of the run. Each species has `files` media files and, for a pack with an
// index, a resourceIndex.txt; the new content replaces every file, adds one to each
// species and brings one species the device does not have yet.
struct Pack {
    QString name;   // the pack's name, and its request path after "/quills/"
    QString folder; // its live folder in the documents
    QString urlKey; // the index objects' media key; empty: the pack has no index
    int firstTaxon = 0;
    int species = 0;
    int files = 0;

    QString id6(int k) const { return TaxonId::fromNumber(firstTaxon + k)->folder(); }
    QString file(int k, const QString& name) const { return folder + "/" + id6(k) + "/" + name; }
    QString media(int j) const { return QString("f%1.png").arg(j); }
    QByteArray content(const char* version, int k, const QString& name) const {
        return QByteArray(version) + " " + id6(k).toLatin1() + "/" + name.toLatin1();
    }
    QByteArray newIndex(int k) const {
        return QString(R"([{"%1":"%2.png","taxon_id":%3}])")
            .arg(urlKey, id6(k))
            .arg(firstTaxon + k)
            .toLatin1();
    }
    QByteArray oldIndex(int k) const { return "[old " + id6(k).toLatin1() + "]"; }
    // Renames of the whole move-in: a file that replaces one takes two (the old one aside,
    // the new one in), a file that is new takes one.
    int renames() const {
        const int replaced = species * (files + (urlKey.isEmpty() ? 0 : 1));
        const int added = species + files + 1 + (urlKey.isEmpty() ? 0 : 1);
        return 2 * replaced + added;
    }
};

// The kill points count renames, so a small pack meets every state a large one does; the
// large illustrations pack (20,000 files, as a real edition's) is kept for the extraction
// and one kill in its move-in, as it makes the slowest rows.
Pack illustrations(bool large) {
    return {"illustrations", "illustrations", "illustration", 1000, large ? 2000 : 20, 10};
}
const Pack kPhotos{"photos", "photos", "photo", 12, 3, 2};
const Pack kThumbnails{"thumbnails", "thumbnails_qf", "", 40, 5, 1};
QList<Pack> packs(bool large) {
    return {illustrations(large), kPhotos, kThumbnails};
}

void putOldContent(const QString& docs, const QList<Pack>& packs) {
    for (const Pack& p : packs)
        for (int k = 0; k < p.species; ++k) {
            for (int j = 0; j < p.files; ++j)
                put(docs + "/" + p.file(k, p.media(j)), p.content("old", k, p.media(j)));
            if (!p.urlKey.isEmpty())
                put(docs + "/" + p.file(k, "resourceIndex.txt"), p.oldIndex(k));
        }
}

QJsonObject rules(const QList<Pack>& packs, bool stallDownload) {
    QJsonObject out;
    for (const Pack& p : packs) {
        QJsonArray entries;
        for (int k = 0; k <= p.species; ++k) { // the last one is the new species
            QJsonObject repeated{{"name", p.file(k, "f{i}.png")},
                                 {"data", QString::fromLatin1(p.content("new", k, "f{i}.png"))},
                                 {"repeat", p.files}};
            entries << repeated << zipEntry(p.file(k, "added.png"), p.content("new", k, "added.png"));
        }
        QJsonObject zip{{"zip", entries}};
        if (stallDownload && p.name == "illustrations") {
            zip["stall"] = true;
            zip["sendBytes"] = 1000;
        }
        out["/quills/" + p.name + ".zip"] = zip;
        if (p.urlKey.isEmpty())
            continue;
        QJsonArray index;
        for (int k = 0; k <= p.species; ++k)
            index << QJsonObject{{"taxon_id", p.firstTaxon + k}, {p.urlKey, p.id6(k) + ".png"}};
        out["/quills/" + p.name] = QJsonObject{{"json", index}};
    }
    return out;
}

// "old", "new", or what is mixed: every file of the pack, its index files and the folder
// of the new species must all be of one version.
QString packState(const QString& docs, const Pack& p) {
    int oldParts = 0, newParts = 0;
    QStringList other;
    auto judge = [&](const QString& path, const QByteArray& oldBytes, const QByteArray& newBytes) {
        const QString full = docs + "/" + path;
        const bool exists = QFileInfo::exists(full);
        const QByteArray bytes = readAll(full);
        if (exists && bytes == newBytes)
            ++newParts;
        else if ((oldBytes.isNull() && !exists) || (exists && bytes == oldBytes))
            ++oldParts;
        else if (other.size() < 5)
            other << path + (exists ? " holds " + QString::fromLatin1(bytes.left(40)) : " is missing");
    };
    for (int k = 0; k < p.species; ++k) {
        for (int j = 0; j < p.files; ++j)
            judge(p.file(k, p.media(j)), p.content("old", k, p.media(j)), p.content("new", k, p.media(j)));
        judge(p.file(k, "added.png"), {}, p.content("new", k, "added.png"));
        if (!p.urlKey.isEmpty())
            judge(p.file(k, "resourceIndex.txt"), p.oldIndex(k), p.newIndex(k));
    }
    const int k = p.species;
    const bool hasNewSpecies = QFileInfo::exists(docs + "/" + p.folder + "/" + p.id6(k));
    (hasNewSpecies ? newParts : oldParts)++;
    if (hasNewSpecies) {
        for (int j = 0; j < p.files; ++j)
            judge(p.file(k, p.media(j)), "", p.content("new", k, p.media(j)));
        if (!p.urlKey.isEmpty())
            judge(p.file(k, "resourceIndex.txt"), "", p.newIndex(k));
    }
    if (!other.isEmpty())
        return "mixed: " + other.join("; ");
    if (oldParts && newParts)
        return QString("mixed: %1 old and %2 new").arg(oldParts).arg(newParts);
    return newParts ? "new" : "old";
}

QStringList killRows(const Pack& p) {
    const int last = p.renames();
    QList<int> points{1, 2, 3, last / 2, last - 1, last};
    QStringList out;
    for (int n : points)
        if (n >= 1 && n <= last && !out.contains(QString("kill:%1:%2").arg(p.folder).arg(n)))
            out << QString("kill:%1:%2").arg(p.folder).arg(n);
    return out;
}

} // namespace

class TestKilledUpdate : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        composer().removeAll();
        vars().clear();
    }

    // Each pack killed at the first, second and third rename of its move-in, halfway through
    // and at its last two.
    void killedDuringTheRun_data() {
        addColumns();
        QTest::newRow("during the download") << false << QStringList{"download"} << true;
        for (const Pack& p : packs(false))
            for (const QString& point : killRows(p))
                QTest::newRow(qPrintable("move-in, " + point)) << false << QStringList{point} << true;
    }
    void killedDuringTheRun() { nextStartFindsEveryPackWhole(); }

    // The 20,000-file pack, killed while it is extracted and halfway through its move-in.
    void killedInALargePack_data() {
        addColumns();
        QTest::newRow("during the extraction") << true << QStringList{"extraction"} << true;
        QTest::addRow("move-in, kill:illustrations:%d", illustrations(true).renames() / 2)
            << true << QStringList{QString("kill:illustrations:%1").arg(illustrations(true).renames() / 2)}
            << true;
    }
    void killedInALargePack() { nextStartFindsEveryPackWhole(); }

    // The next start killed while it finishes a move-in, and a move-in in which the disk
    // refuses a rename, killed or not while it puts the old files back.
    void killedAgainOrRefused_data() {
        addColumns();
        const int half = illustrations(false).renames() / 2;
        const QString middle = QString("kill:illustrations:%1").arg(half);
        QTest::newRow("next start killed at once")
            << false << QStringList{middle, "start:illustrations:1"} << true;
        QTest::newRow("next start killed halfway")
            << false << QStringList{middle, QString("start:illustrations:%1").arg(half / 2)} << true;
        QTest::newRow("a rename fails halfway")
            << false << QStringList{QString("fail:illustrations:%1").arg(half)} << false;
        QTest::newRow("killed while a failed move-in goes back")
            << false << QStringList{QString("fail:illustrations:%1:%2").arg(half).arg(half + half / 2)}
            << true;
    }
    void killedAgainOrRefused() { nextStartFindsEveryPackWhole(); }

private:
    static void addColumns() {
        QTest::addColumn<bool>("large");
        QTest::addColumn<QStringList>("points"); // one driver process per point, in turn
        QTest::addColumn<bool>("killed");        // whether the last one ends by the kill
    }

    void nextStartFindsEveryPackWhole() {
        QFETCH(bool, large);
        QFETCH(QStringList, points);
        QFETCH(bool, killed);
        const QList<Pack> all = packs(large);
        testsupport::Scratch scratch;
        const QString docs = scratch.documents();
        putOldContent(docs, all);
        put(docs + "/updateAvailable.txt", "true");
        put(docs + "/lastUpdateDatetime.txt", kOldStamp.toLatin1());
        ContentServer server;
        QVERIFY(server.isRunning());

        for (int i = 0; i < points.size(); ++i) {
            server.setRules(rules(all, points[i] == "download"));
            QProcess driver;
            driver.setProcessChannelMode(QProcess::ForwardedChannels);
            driver.start(UPDATE_DRIVER, {docs, server.baseUrl(), points[i]});
            QVERIFY(driver.waitForFinished(300000));
            if (killed || i + 1 < points.size()) {
                QCOMPARE(driver.exitStatus(), QProcess::CrashExit); // ended by the kill, not by the run
            } else {
                QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
                QCOMPARE(driver.exitCode(), 0);
            }
        }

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
        for (const Pack& p : all) {
            const QString state = packState(docs, p);
            QVERIFY2(state == "old" || state == "new", qPrintable(p.name + ": " + state));
        }
        QCOMPARE(readAll(docs + "/updateAvailable.txt"), QByteArray("true"));
        QCOMPARE(readAll(docs + "/lastUpdateDatetime.txt"), kOldStamp.toLatin1());
        QVERIFY(vars().get(keys::updateAvailable));

        // The update, offered again, completes.
        server.setRules(rules(all, false));
        composer().gotoScene(scenes::UpdateContentView);
        manager->doUpdate();
        QVERIFY(
            spinUntil([] { return composer().currentName() == QString(scenes::SpeciesView); }, 50, 300000));
        for (const Pack& p : all)
            QCOMPARE(packState(docs, p), QString("new"));
        QCOMPARE(readAll(docs + "/updateAvailable.txt"), QByteArray("false"));
        QVERIFY(readAll(docs + "/lastUpdateDatetime.txt") != kOldStamp.toLatin1());
        QCOMPARE(manager->updater().error(), ContentUpdater::NoError);
        QVERIFY(!QFileInfo::exists(docs + "/updateWork"));
    }
};

QTEST_MAIN(TestKilledUpdate)
#include "test_killed_update.moc"
