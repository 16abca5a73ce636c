// Preparing a taken or picked photo: its orientation applied, large photos scaled down,
// and the desktop's library pick through its file dialog.
#include "platform/AlertView.h"
#include "platform/Device.h"
#include "platform/PhotoLibraryView.h"
#include "platform/PhotoSource.h"
#include "platform/Runtime.h"
#include "platform/Stage.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QImageReader>
#include <QtTest>

namespace {

// Left half red, right half blue.
QImage halves(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            img.setPixel(x, y, qRgb(0, 0, 255));
    return img;
}

// A JPEG with an Exif segment that holds only the orientation tag (big-endian TIFF).
QByteArray jpegWithOrientation(const QImage& img, quint16 orientation) {
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 95);
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    // One entry: Orientation (0x0112), SHORT, count 1, the value; then no next IFD.
    const char ifd[] = {0x00, 0x01, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, char(orientation),
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    tiff.append(ifd, sizeof ifd);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const int len = payload.size() + 2;
    QByteArray app1("\xff\xe1", 2);
    app1.append(char(len >> 8)).append(char(len & 0xff)).append(payload);
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

// A BMP header of 20000 x 20000 pixels, more than any photo may have, and no pixels.
QByteArray hugeBmpHeader() {
    QByteArray bmp;
    QDataStream d(&bmp, QIODevice::WriteOnly);
    d.setByteOrder(QDataStream::LittleEndian);
    d.writeRawData("BM", 2);
    d << quint32(54) << quint32(0) << quint32(54);
    d << quint32(40) << qint32(20000) << qint32(20000) << quint16(1) << quint16(24) << quint32(0)
      << quint32(0) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bmp;
}

bool near(QRgb px, QRgb want) {
    return qAbs(qRed(px) - qRed(want)) < 40 && qAbs(qGreen(px) - qGreen(want)) < 40 &&
           qAbs(qBlue(px) - qBlue(want)) < 40;
}

} // namespace

class TestPhotoSource : public QObject {
    Q_OBJECT
private slots:
    void init() { scratch_ = testsupport::startPlatform(); }

    void prepare_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("orientation"); // 0: a PNG without Exif
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRgb>("topLeft");
        QTest::addColumn<QRgb>("bottomRight");
        const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
        QTest::newRow("upright") << 40 << 20 << 1 << QSize(40, 20) << red << blue;
        // 6: turn a quarter clockwise to show; the left half ends on top.
        QTest::newRow("rotated") << 40 << 20 << 6 << QSize(20, 40) << red << blue;
        // 8: a quarter anticlockwise; the left half ends at the bottom.
        QTest::newRow("rotated back") << 40 << 20 << 8 << QSize(20, 40) << blue << red;
        QTest::newRow("wide png scaled") << 5000 << 1000 << 0 << QSize(4096, 819) << red << blue;
        QTest::newRow("rotated and scaled") << 6000 << 100 << 6 << QSize(68, 4096) << red << blue;
    }
    void prepare() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(QRgb, topLeft);
        QFETCH(QRgb, bottomRight);
        const QString src = scratch_->dir.filePath(orientation ? "in.jpg" : "in.png");
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (orientation)
                f.write(jpegWithOrientation(halves(width, height), quint16(orientation)));
            else
                QVERIFY(halves(width, height).save(&f, "PNG"));
        }
        const auto r = platform::preparePhotoFile(src, platform::device().temporaryDir());
        QCOMPARE(r.status, platform::PhotoResult::Completed);
        QVERIFY(r.file.startsWith(platform::device().temporaryDir() + "/"));
        // Read as the display reads it: without applying any orientation of its own.
        QImageReader reader(r.file);
        reader.setAutoTransform(false);
        const QImage out = reader.read();
        QCOMPARE(out.size(), size);
        QVERIFY(near(out.pixel(2, 2), topLeft));
        QVERIFY(near(out.pixel(out.width() - 3, out.height() - 3), bottomRight));
    }

    void eachPhotoANewFileAndTheOldOneGone() {
        const QString src = scratch_->dir.filePath("in.png");
        QVERIFY(halves(10, 10).save(src));
        const auto a = platform::preparePhotoFile(src, platform::device().temporaryDir());
        const auto b = platform::preparePhotoFile(src, platform::device().temporaryDir());
        QVERIFY(a.file != b.file);
        QVERIFY(!QFile::exists(a.file));
        QVERIFY(QFile::exists(b.file));
    }

    // The simulator's library: a grid of the folder's photos that decode, in name order,
    // each a square thumbnail inside the grid; the others are left out.
    void libraryGridShowsThePhotosThatDecode_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("android") << "android";
        QTest::newRow("ios") << "ios";
    }
    void libraryGridShowsThePhotosThatDecode() {
        QFETCH(QString, device);
        scratch_ = testsupport::startPlatform(device);
        const QString folder = libraryFolder();
        Library lib = openLibrary(folder);
        QTRY_VERIFY(!lib.view->isLoading());
        QCOMPARE(lib.view->photos(), (QStringList{folder + "/a-wide.png", folder + "/b-upright.jpg",
                                                  folder + "/sub/c-small.bmp"}));
        const QList<platform::Image*> thumbs = lib.view->thumbnails();
        QCOMPARE(thumbs.size(), 3);
        const platform::Bounds grid = lib.view->grid()->contentBounds();
        for (platform::Image* t : thumbs) {
            QVERIFY(t->isLoaded());
            QCOMPARE(t->width(), t->height());
            const platform::Bounds b = t->contentBounds();
            QVERIFY(b.xMin >= grid.xMin - 1e-6 && b.xMax <= grid.xMax + 1e-6 && b.yMin >= grid.yMin - 1e-6);
        }
        // One row of three, left to right.
        QCOMPARE(thumbs[0]->contentBounds().yMin, thumbs[2]->contentBounds().yMin);
        QVERIFY(thumbs[0]->contentBounds().xMax <= thumbs[1]->contentBounds().xMin);
        // The thumbnail is the photo's centre: the wide photo's middle is blue.
        QVERIFY(near(QImage(thumbs[0]->path()).pixel(2, 2), qRgb(0, 0, 255)));
        QVERIFY(lib.results.isEmpty());
    }

    // A tapped photo arrives prepared; Cancel and the back key abandon; an empty folder says so.
    void libraryPickAndCancel() {
        const QString folder = libraryFolder();
        {
            Library lib = openLibrary(folder);
            QTRY_COMPARE(lib.view->thumbnails().size(), 3);
            tapOn(lib.view->thumbnails()[1]);
            QCOMPARE(lib.results.size(), 1);
            QCOMPARE(lib.results[0].status, platform::PhotoResult::Completed);
            // b-upright.jpg: 40 x 20 stored, turned upright.
            QCOMPARE(QImage(lib.results[0].file).size(), QSize(20, 40));
            QVERIFY(!lib.handle.isActive());
            testsupport::advance(1);
            QVERIFY(!shownLibrary());
        }
        {
            Library lib = openLibrary(folder);
            tapOn(lib.view->cancelButton());
            QCOMPARE(lib.results.size(), 1);
            QCOMPARE(lib.results[0].status, platform::PhotoResult::Abandoned);
        }
        {
            Library lib = openLibrary(folder);
            QVERIFY(platform::Runtime::dispatchKey({"back", "down"}));
            QVERIFY(platform::Runtime::dispatchKey({"back", "up"}));
            QCOMPARE(lib.results.size(), 1);
            QCOMPARE(lib.results[0].status, platform::PhotoResult::Abandoned);
        }
        {
            // A dropped handle closes the picker without an answer.
            Library lib = openLibrary(folder);
            lib.handle.cancel();
            testsupport::advance(1);
            QVERIFY(!shownLibrary());
            QVERIFY(lib.results.isEmpty());
        }
        QDir(scratch_->dir.path()).mkdir("empty");
        Library lib = openLibrary(scratch_->dir.filePath("empty"));
        QTRY_VERIFY(!lib.view->isLoading());
        QVERIFY(lib.view->thumbnails().isEmpty());
        QVERIFY(lib.view->emptyText());
        QCOMPARE(lib.view->emptyText()->text(), QString("No Photos"));
    }

    // "Browse…" opens the desktop's file dialog: the file chosen there arrives prepared;
    // leaving the dialog returns to the grid.
    void libraryBrowseOpensTheFileDialog() {
        const QString src = scratch_->dir.filePath("pick.jpg");
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(jpegWithOrientation(halves(40, 20), 6));
        }
        Library lib = openLibrary(libraryFolder());
        tapOn(lib.view->browseButton());
        QFileDialog* dialog = lib.view->fileDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        dialog->reject();
        QVERIFY(!lib.view->fileDialog());
        QVERIFY(lib.results.isEmpty());
        QCOMPARE(shownLibrary(), lib.view.data());

        tapOn(lib.view->browseButton());
        dialog = lib.view->fileDialog();
        QVERIFY(dialog);
        dialog->selectFile(src);
        static_cast<QDialog*>(dialog)->accept();
        QCOMPARE(lib.results.size(), 1);
        QCOMPARE(lib.results[0].status, platform::PhotoResult::Completed);
        QCOMPARE(QImage(lib.results[0].file).size(), QSize(20, 40));

        // A dropped handle closes an open dialog too.
        Library again = openLibrary(libraryFolder());
        tapOn(again.view->browseButton());
        QPointer<QFileDialog> open = again.view->fileDialog();
        QVERIFY(open);
        again.handle.cancel();
        testsupport::advance(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!open || !open->isVisible());
        QVERIFY(again.results.isEmpty());
    }

    // The camera permission request is a drawn alert: Allow grants, Deny and the back key do not.
    void cameraPermissionAlert_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("granted");
        QTest::newRow("allow") << "Allow" << true;
        QTest::newRow("deny") << "Deny" << false;
        QTest::newRow("back key") << "back" << false;
    }
    void cameraPermissionAlert() {
        QFETCH(QString, answer);
        QFETCH(bool, granted);
        platform::DeviceProfile refused = platform::device().profile();
        refused.grantedPermissions.clear();
        platform::device().configure(refused);
        auto source = platform::makeQtPhotoSource();
        QList<QStringList> answers;
        platform::Native::PermissionRequest r;
        r.permission = "Camera";
        r.rationaleTitle = "Camera access required";
        r.rationaleText = "Camera access is required to take photos. Re-request now?";
        auto handle = source->requestCameraPermission(r, [&](const QStringList& g) { answers << g; });
        auto* alert = shown<platform::AlertView>();
        QVERIFY(alert);
        QCOMPARE(alert->titleText()->text(), r.rationaleTitle);
        QCOMPARE(alert->messageText()->text(), r.rationaleText);
        if (answer == "back") {
            platform::Runtime::dispatchKey({"back", "down"});
            platform::Runtime::dispatchKey({"back", "up"});
        } else {
            for (platform::Button* b : alert->buttons())
                if (b->label() == answer)
                    tapOn(b);
        }
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0].contains("Camera"), granted);
        QCOMPARE(platform::device().hasPermission("Camera"), granted);
        QVERIFY(!handle.isActive());
    }

private:
    struct Library {
        std::unique_ptr<platform::PhotoSource> source;
        platform::Handle handle;
        QList<platform::PhotoResult> results;
        QPointer<platform::PhotoLibraryView> view;
    };
    // A pick from the simulator's library showing this folder.
    Library openLibrary(const QString& folder) {
        platform::device().setPhotoLibraryDir(folder);
        Library lib;
        lib.source = platform::makeQtPhotoSource();
        lib.handle =
            lib.source->pick([results = &lib.results](const platform::PhotoResult& r) { *results << r; });
        lib.view = shownLibrary();
        return lib;
    }
    static platform::PhotoLibraryView* shownLibrary() { return shown<platform::PhotoLibraryView>(); }
    template <typename T> static T* shown() {
        const platform::Group& layer = platform::stage().systemLayer();
        for (int i = layer.numChildren() - 1; i >= 0; --i)
            if (auto* s = qobject_cast<T*>(layer.child(i)); s && !s->isClosing())
                return s;
        return nullptr;
    }
    static void tapOn(const platform::DisplayObject* o) {
        const platform::Bounds b = o->contentBounds();
        testsupport::tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Three photos that decode (one in a subfolder), and four files that do not: text named
    // as a photo, a truncated JPEG, a header claiming too many pixels, and a text file.
    QString libraryFolder() {
        QDir dir(scratch_->dir.path());
        dir.mkpath("library/sub");
        const QString folder = dir.filePath("library");
        // Left third red, middle third blue, right third red: the centre square is blue.
        QImage wide(90, 30, QImage::Format_RGB32);
        wide.fill(Qt::red);
        for (int y = 0; y < 30; ++y)
            for (int x = 30; x < 60; ++x)
                wide.setPixel(x, y, qRgb(0, 0, 255));
        wide.save(folder + "/a-wide.png");
        QFile upright(folder + "/b-upright.jpg");
        upright.open(QIODevice::WriteOnly);
        upright.write(jpegWithOrientation(halves(40, 20), 6));
        upright.close();
        halves(8, 8).save(folder + "/sub/c-small.bmp");
        auto write = [&](const QString& name, const QByteArray& bytes) {
            QFile f(folder + "/" + name);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        };
        write("d-not-a-photo.jpg", "hello");
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        buf.open(QIODevice::WriteOnly);
        halves(64, 64).save(&buf, "JPEG");
        write("e-truncated.jpg", jpeg.left(20));
        write("f-huge.bmp", hugeBmpHeader());
        write("notes.txt", "not listed");
        return folder;
    }
    std::unique_ptr<testsupport::Scratch> scratch_;
};

QTEST_MAIN(TestPhotoSource)
#include "test_photo_source.moc"
