// Preparing a taken or picked photo: its orientation applied, large photos scaled down,
// and the desktop's library pick through its file dialog.
#include "platform/Device.h"
#include "platform/PhotoSource.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QImageReader>
#include <QTest>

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

    // The desktop's library: the file chosen in the dialog arrives prepared; leaving the
    // dialog abandons; a dropped handle closes the dialog without an answer.
    void qtPickThroughTheFileDialog() {
        const QString src = scratch_->dir.filePath("pick.jpg");
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(jpegWithOrientation(halves(40, 20), 6));
        }
        auto source = platform::makeQtPhotoSource();
        QVERIFY(source->isSourceAvailable(platform::PhotoSourceKind::Library));
        QList<platform::PhotoResult> results;
        auto collect = [&](const platform::PhotoResult& r) { results << r; };

        auto handle = source->pick(collect);
        QFileDialog* dialog = openDialog();
        QVERIFY(dialog);
        dialog->selectFile(src);
        static_cast<QDialog*>(dialog)->accept();
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].status, platform::PhotoResult::Completed);
        QCOMPARE(QImage(results[0].file).size(), QSize(20, 40));
        QVERIFY(!handle.isActive());

        handle = source->pick(collect);
        dialog = openDialog();
        QVERIFY(dialog);
        dialog->reject();
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[1].status, platform::PhotoResult::Abandoned);

        handle = source->pick(collect);
        QPointer<QFileDialog> open = openDialog();
        QVERIFY(open);
        handle.cancel();
        QVERIFY(!open || !open->isVisible());
        QCOMPARE(results.size(), 2);
    }

private:
    static QFileDialog* openDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    std::unique_ptr<testsupport::Scratch> scratch_;
};

QTEST_MAIN(TestPhotoSource)
#include "test_photo_source.moc"
