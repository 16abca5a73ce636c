// The capture of a screen rectangle and its JPEG file: the picture's size at the device's
// resolution, its colours, and files that are replaced whole or not at all.
#include "platform/Capture.h"
#include "platform/Device.h"
#include "platform/Display.h"
#include "platform/Stage.h"
#include "support/TestSupport.h"

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtTest>
#include <cmath>

using namespace platform;

namespace {

Rect* fill(double x, double y, double w, double h, const Color& c) {
    auto* r = new Rect(&stage().sceneLayer(), w, h);
    r->setAnchor(0, 0);
    r->setPosition(x, y);
    r->setFillColor(c);
    return r;
}

// JPEG keeps colours only roughly.
bool near(QRgb px, int r, int g, int b) {
    const QColor c(px);
    return std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 && std::abs(c.blue() - b) < 40;
}

} // namespace

class TestCapture : public QObject {
    Q_OBJECT

private slots:
    void capturesRectangleAtScreenResolution_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("android") << "android";
        QTest::newRow("ios, safe area below the top") << "ios";
    }
    void capturesRectangleAtScreenResolution() {
        QFETCH(QString, device);
        auto scratch = testsupport::startPlatform(device);
        // The profiles' screens are over 1000 pixels wide for 320 points.
        const double pixelsPerPoint = platform::device().contentScale();
        QVERIFY(pixelsPerPoint > 3);
        // Red left of x 110, blue right of it, from y 20 to 70; nothing drawn below.
        fill(10, 20, 100, 50, Color::rgb(1, 0, 0));
        fill(110, 20, 100, 50, Color::rgb(0, 0, 1));

        const ScreenCapture capture = ScreenCapture::ofRect({60, 30, 160, 90});
        QCOMPARE(capture.pixelWidth(), int(std::lround(100 * pixelsPerPoint)));
        QCOMPARE(capture.pixelHeight(), int(std::lround(60 * pixelsPerPoint)));
        const QString path = scratch->documents() + "/crop.jpg";
        QVERIFY(capture.saveJpeg(path));

        QImage saved(path, "JPG");
        QCOMPARE(saved.size(), QSize(capture.pixelWidth(), capture.pixelHeight()));
        auto at = [&](double x, double y) { // content points from the rectangle's corner
            return saved.pixel(int(x * pixelsPerPoint), int(y * pixelsPerPoint));
        };
        QVERIFY(near(at(2, 2), 255, 0, 0));
        QVERIFY(near(at(48, 38), 255, 0, 0));
        QVERIFY(near(at(52, 2), 0, 0, 255));
        QVERIFY(near(at(98, 38), 0, 0, 255));
        QVERIFY(near(at(50, 42), 0, 0, 0)); // below the drawn band: black
    }

    void replacesFileWholeOrNotAtAll() {
        auto scratch = testsupport::startPlatform();
        fill(0, 0, 50, 50, Color::rgb(0, 1, 0));
        const QString path = scratch->documents() + "/selectedPhoto1.jpg";
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(100000, 'x'));
        old.close();

        QVERIFY(ScreenCapture::ofRect({0, 0, 20, 20}).saveJpeg(path));
        QImage saved(path, "JPG");
        QCOMPARE(saved.width(), int(std::lround(20 * platform::device().contentScale())));
        QVERIFY(near(saved.pixel(10, 10), 0, 255, 0));
        QVERIFY(QFileInfo(path).size() < 100000);

        // A folder that is not there: false with a reason, and nothing left behind.
        QString error;
        QVERIFY(
            !ScreenCapture::ofRect({0, 0, 20, 20}).saveJpeg(scratch->documents() + "/none/a.jpg", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(scratch->documents() + "/none"));
        QVERIFY(!ScreenCapture::ofRect({0, 0, 0, 20}).saveJpeg(path));
        QVERIFY(QImage(path, "JPG").size() == saved.size());
    }

    // A file that keeps its name from one picture to the next (a photo slot's) shows the
    // picture it holds now, however it was replaced.
    void imageShowsItsFileAsItIsNow_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("rewritten with a later time") << "later";
        QTest::newRow("same size and time, written by the app") << "sameTime";
        QTest::newRow("saved from the screen") << "capture";
    }
    void imageShowsItsFileAsItIsNow() {
        QFETCH(QString, how);
        auto scratch = testsupport::startPlatform();
        const QString path = scratch->documents() + "/selectedPhoto1.jpg";
        auto write = [&](const QColor& c) {
            if (how == "capture") {
                auto* r = fill(200, 300, 40, 40, Color::rgb(c.redF(), c.greenF(), c.blueF()));
                QVERIFY(ScreenCapture::ofRect({200, 300, 240, 340}).saveJpeg(path));
                r->removeSelf();
                return;
            }
            QImage img(40, 40, QImage::Format_RGB32);
            img.fill(c);
            QVERIFY(img.save(path, "BMP")); // as long as any other picture of its size
        };
        // What an image of the file shows, in the middle.
        auto shown = [&] {
            auto* img = new Image(&stage().sceneLayer(), path, 40, 40);
            img->setAnchor(0, 0);
            img->setPosition(10, 10);
            const QString probe = scratch->documents() + "/probe.jpg";
            const bool saved = ScreenCapture::ofRect({10, 10, 50, 50}).saveJpeg(probe);
            img->removeSelf();
            const QImage seen(probe, "JPG");
            if (!saved || seen.isNull())
                return QRgb(0);
            return seen.pixel(seen.width() / 2, seen.height() / 2);
        };
        write(Qt::red);
        const QDateTime firstTime = QFileInfo(path).lastModified();
        const qint64 firstSize = QFileInfo(path).size();
        QVERIFY(near(shown(), 255, 0, 0));

        write(Qt::blue);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (how == "later") {
            QVERIFY(file.setFileTime(firstTime.addSecs(5), QFileDevice::FileModificationTime));
        } else {
            // Within one tick of the file system's clock, and as long as the first picture.
            QVERIFY(file.setFileTime(firstTime, QFileDevice::FileModificationTime));
            if (how == "sameTime") {
                QCOMPARE(QFileInfo(path).size(), firstSize);
                Image::fileWritten(path);
            }
        }
        file.close();
        const QRgb now = shown();
        QVERIFY2(near(now, 0, 0, 255), qPrintable(QColor(now).name()));
    }
};

QTEST_MAIN(TestCapture)
#include "test_capture.moc"
