// Zip extraction: entry by entry, refusing every archive that could write outside its
// folder or unpack without bound, and the background extraction's one completion event.
#include "ContentServer.h"
#include "core/Utils.h"
#include "platform/services/Zip_qt.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThreadPool>
#include <QTest>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

// One archive entry. A name ending in '/' makes a folder, link makes a symbolic link, and
// everything else is a regular file.
struct ZipItem {
    QString name;
    QByteArray data;
    bool link = false;
};
// Lets the list travel through addColumn() and QFETCH. The macro specializes a Qt template and has
// to stand at global scope, which is why ZipItem is not in the unnamed namespace below.
Q_DECLARE_METATYPE(QList<ZipItem>)

namespace {

// Writes an archive; a link entry carries its target as data and the Unix link mode.
bool writeZip(const QString& path, const QList<ZipItem>& items) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ZipItem& item : items) {
        QuaZipNewInfo info(item.name);
        // Zip keeps the Unix mode in the upper 16 bits of the external attributes: a regular file
        // has 0100644, which is 0x81A4 and becomes 0x81A40000. link is tested first, so it wins
        // over a trailing '/'.
        info.externalAttr = quint32(item.link ? 0120777 : (item.name.endsWith('/') ? 040755 : 0100644)) << 16;
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, info))
            return false;
        f.write(item.data);
        f.close();
    }
    // Closing writes the central directory, so the error code says whether the archive is complete
    // only after this call.
    zip.close();
    return zip.getZipError() == 0;
}

// Paths are relative to dir and sorted, as the iterator promises no order. Hidden and System bring
// in dot files and broken links too. Folders are not listed, so an empty one left behind does not
// show up here.
QStringList filesUnder(const QString& dir) {
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers have to
// compare with content that is not empty.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestZip : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    // The archive lies beside the target folder, not in it. Both paths come from scratch and are
    // valid only after init().
    QString archive() const { return scratch->documents() + "/pack.zip"; }
    QString dest() const { return scratch->documents() + "/out"; }

private slots:
    void init() { scratch = testsupport::startPlatform(); }

    void extractsEveryEntryInOrder() {
        QVERIFY(writeZip(archive(), {{"illustrations/", ""},
                                     {"illustrations/000012/", ""},
                                     {"illustrations/000012/a.png", "aaa"},
                                     {"illustrations/000007/b.png", QByteArray(200000, 'b')}}));
        platform::Zip::Options o;
        o.allowedFolders = {"illustrations"};
        const auto r = platform::QtZip::extractNow(archive(), dest(), o);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Folder entries are not reported. 000012 stands before 000007 as in the archive, so a
        // sorted result would fail.
        QCOMPARE(r.files, (QStringList{"illustrations/000012/a.png", "illustrations/000007/b.png"}));
        // Counts unpacked bytes, 3 + 200000, not the much smaller compressed size.
        QCOMPARE(r.bytes, qint64(200003));
        QCOMPARE(readAll(dest() + "/illustrations/000012/a.png"), QByteArray("aaa"));
        QCOMPARE(readAll(dest() + "/illustrations/000007/b.png").size(), 200000);
    }

    void refusesTheWholeArchive_data() {
        QTest::addColumn<QList<ZipItem>>("items");
        QTest::addColumn<qint64>("cap");
        // A part of the expected error text. It ties each refusal to its own rule, so a row cannot
        // pass because some other check fired.
        QTest::addColumn<QString>("why");
        // Put first in most rows: an extraction that wrote entries while still checking later ones
        // would leave this file behind.
        const ZipItem good{"illustrations/000012/a.png", "fine"};
        const qint64 big = 1 << 30;
        QTest::newRow("parent folder") << QList<ZipItem>{good, {"../evil.txt", "x"}} << big << "\"..\"";
        // Begins with the allowed folder, so a look at the first path part is not enough: the two
        // ".." lead out of the target folder.
        QTest::newRow("parent inside")
            << QList<ZipItem>{good, {"illustrations/../../evil.txt", "x"}} << big << "\"..\"";
        QTest::newRow("absolute") << QList<ZipItem>{good, {"/tmp/evil.txt", "x"}} << big << "absolute";
        QTest::newRow("backslash") << QList<ZipItem>{good, {"illustrations\\..\\..\\evil.txt", "x"}} << big
                                   << "backslash";
        QTest::newRow("drive letter") << QList<ZipItem>{good, {"C:/evil.txt", "x"}} << big << "drive";
        // Neither name contains "..", only the link's target does. If the link were created, the
        // second entry would land in out/illustrations/../.., which is the documents folder.
        QTest::newRow("link, then a file through it")
            << QList<ZipItem>{{"illustrations/up", "../..", true}, {"illustrations/up/evil.txt", "x"}} << big
            << "link";
        QTest::newRow("other kind's folder")
            << QList<ZipItem>{good, {"photos/000012/p.jpg", "x"}} << big << "outside";
        // A file at the top level has no folder that could be allowed, so it is refused like one
        // in a foreign folder.
        QTest::newRow("state file at the top")
            << QList<ZipItem>{good, {"updateAvailable.txt", "true"}} << big << "outside";
        // 4 + 5000 bytes exceed 4096, though the zeros compress so well that the archive itself
        // stays far below the cap.
        QTest::newRow("over the size cap")
            << QList<ZipItem>{good, {"illustrations/000012/z.png", QByteArray(5000, 0)}} << qint64(4096)
            << "more than";
        // 300 bytes of data, but every file takes a block of the disk.
        QList<ZipItem> tiny;
        for (int i = 0; i < 300; ++i)
            tiny << ZipItem{QString("illustrations/000012/%1.png").arg(i), "x"};
        // To pass 1000000 with 300 files, each one-byte file has to count for more than 3333
        // bytes; with blocks of 4096 the sum is 1228800.
        QTest::newRow("many tiny files over the cap in blocks") << tiny << qint64(1000000) << "more than";
    }
    void refusesTheWholeArchive() {
        QFETCH(QList<ZipItem>, items);
        QFETCH(qint64, cap);
        QFETCH(QString, why);
        QVERIFY(writeZip(archive(), items));
        platform::Zip::Options o;
        o.allowedFolders = {"illustrations"};
        o.maxTotalBytes = cap;
        const auto r = platform::QtZip::extractNow(archive(), dest(), o);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(why), qPrintable(r.error));
        QVERIFY(r.files.isEmpty());
        // Lists the whole scratch folder, not just dest(), so a file that got out into documents
        // is found as well. Setup code that leaves another file there would break this comparison.
        QCOMPARE(filesUnder(scratch->dir.path()), (QStringList{"documents/pack.zip"}));
    }

    void damagedArchivesFail_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a zip") << "html";
        QTest::newRow("cut in half") << "cut";
        QTest::newRow("bad checksum") << "crc";
        QTest::newRow("missing") << "missing";
    }
    void damagedArchivesFail() {
        QFETCH(QString, damage);
        const QByteArray content(50000, 'q');
        QVERIFY(writeZip(archive(), {{"illustrations/000012/a.png", content}}));
        QByteArray bytes = readAll(archive());
        // The central directory and its end record stand at the end of a zip, so the first half
        // has neither. XOR with a value other than zero changes the checksum byte whatever it was.
        // "missing" passes through here unchanged.
        if (damage == "html")
            bytes = "<html><body>Server error</body></html>";
        else if (damage == "cut")
            bytes = bytes.left(bytes.size() / 2);
        else if (damage == "crc")
            bytes[bytes.indexOf("PK\x01\x02") + 16] ^= 0x5a; // the CRC in the central directory
        QFile f(archive());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // Has to follow the rewrite above, which would create the file again.
        if (damage == "missing")
            QFile::remove(archive());
        const auto r = platform::QtZip::extractNow(archive(), dest(), {});
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
    }

    void backgroundExtractionEndsOnceOnTheEventLoop_data() {
        QTest::addColumn<bool>("good");
        QTest::newRow("success") << true;
        QTest::newRow("failure") << false;
    }
    void backgroundExtractionEndsOnceOnTheEventLoop() {
        QFETCH(bool, good);
        // Both archives are well formed; the failing one is refused for its entry name alone.
        QVERIFY(writeZip(archive(), {{good ? "sounds/000003/s.mp3" : "../s.mp3", "ogg"}}));
        QList<Utils::UnzipEvent> events;
        Utils::UnzipOptions o;
        o.allowedFolders = {"sounds"};
        platform::Handle h = Utils::unzip("pack.zip", scratch->documents(), dest(), o,
                                          [&](const Utils::UnzipEvent& e) { events << e; });
        // Even a very quick extraction may not call the listener from within unzip(); the answer
        // has to wait for the event loop.
        QVERIFY(events.isEmpty());
        QVERIFY(spinUntil([&] { return !events.isEmpty(); }));
        // Goes on spinning after the first event and expects the wait to run out, which a second
        // answer would prevent.
        QVERIFY(!spinUntil([&] { return events.size() > 1; }, 0, 200));
        QCOMPARE(events.first().isError, !good);
        QCOMPARE(QFile::exists(dest() + "/sounds/000003/s.mp3"), good);
        if (good)
            QCOMPARE(events.first().files, QStringList{"sounds/000003/s.mp3"});
    }

    // A cancelled extraction stops at its next entry and its listener is never called.
    void cancelledExtractionNeverAnswers() {
        QVERIFY(writeZip(archive(), {{"sounds/000003/a.mp3", "ogg"}, {"sounds/000003/b.mp3", "ogg"}}));
        int events = 0;
        platform::Handle h = Utils::unzip("pack.zip", scratch->documents(), dest(), {},
                                          [&](const Utils::UnzipEvent&) { ++events; });
        // The event loop has not run since unzip(), so no completion can have been delivered,
        // however fast the worker is.
        QVERIFY(h.isActive());
        h.cancel();
        QVERIFY(!h.isActive());
        // Waits until the worker has finished, so that anything it posted is already queued. The
        // second processEvents() delivers what handlers in the first one may have posted; only
        // then does a count of 0 mean something.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(events, 0);
    }
};

QTEST_MAIN(TestZip)
#include "test_zip.moc"
