// The photo source sheet with the fake photo source: its buttons, the camera's roads
// (available, Android permission, alert), the library, and the hand-off to the cropper scene.
#include "fixtures/BrowseFixture.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "shell/banners/TopBanner.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Platform_fake.h"
#include "platform/runtime/Scene.h"
#include "platform/display/Stage.h"
#include "sightings/PhotoMenu.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using platform::testing::fakeNative;
using platform::testing::fakePhotoSource;

namespace {

using browsefixture::shownBanners;

// Flattens each pending alert to "title|message|button,button", so one comparison checks the
// wording, the buttons and the number of alerts together. With no alert pending the list is empty,
// which the tests compare with an empty QStringList.
QStringList alertTexts() {
    QStringList out;
    for (const auto& a : fakeNative().pendingAlerts())
        out << a.title + "|" + a.message + "|" + a.buttons.join(",");
    return out;
}

// Finds a sheet button by its visible label, so "Cancel" is looked up as "photoMenu.Cancel". The
// tests turn the result into a bool to see whether a button exists, so a label that is not on the
// sheet has to give null.
platform::DisplayObject* button(const QString& label) {
    return browsefixture::find("photoMenu." + label);
}

// The order of the members matters, because they are destroyed from last to first: the menu goes
// before the lists its callbacks write to, and before the app it was built on.
struct Sheet {
    browsefixture::App app;
    QStringList completions; // what the completion callback received, "" for no photo
    int deletes = 0;
    std::unique_ptr<PhotoMenu> menu;
    QTemporaryDir files;

    // The suffix of the name picks the file format, so "photo.jpg" becomes a real JPEG of w × h
    // pixels. The file lives in the temporary directory and vanishes with the Sheet.
    QString writeImage(const QString& name, int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QString path = files.filePath(name);
        img.save(path);
        return path;
    }
    // Writes the bytes just as they are, whatever the suffix promises. The QFile closes as it goes
    // out of scope, so the content is on disk before the caller uses the path. An empty array
    // still creates a file, of zero length.
    QString writeBytes(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
};

// Starts an app for the given device and opens a sheet on it. The result is held by pointer
// because both callbacks keep the address of the Sheet: the object must not move while the menu
// lives.
std::unique_ptr<Sheet> openSheet(bool withDelete, const QString& device = "android",
                                 bool qtPhotoSource = false) {
    auto s = std::make_unique<Sheet>();
    browsefixture::Options o;
    o.device = device;
    o.services.qtPhotoSource = qtPhotoSource;
    s->app = browsefixture::start(o);
    Sheet* raw = s.get();
    // Left empty when withDelete is false. The empty function is how the menu learns that there is
    // nothing to delete, and it then shows no Delete Photo button.
    std::function<void()> onDelete;
    if (withDelete)
        onDelete = [raw] { ++raw->deletes; };
    // The callback appends instead of overwriting, so a test sees how often the menu reported as
    // well as what. "selectedPhoto1.jpg" is the name reported after a Select unless setPhotoFile
    // replaces it.
    s->menu = std::make_unique<PhotoMenu>([raw](const QString& f) { raw->completions << f; }, false,
                                          "selectedPhoto1.jpg", onDelete, true);
    return s;
}

// The CRC-32 that PNG puts behind each chunk, worked out bit by bit without a table. The register
// starts with all bits set and is inverted at the end; leaving out either step gives a checksum a
// PNG reader rejects.
quint32 crc32(const QByteArray& bytes) {
    quint32 c = 0xffffffffu;
    for (char ch : bytes) {
        c ^= quint8(ch);
        // The low bit decides whether the polynomial is mixed in: 0u - 1u is a mask of all ones,
        // 0u - 0u is zero. So c = 2 just shifts to 1, while c = 1 shifts to 0 and becomes
        // 0xedb88320.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG whose header claims more pixels than any photo: 100000 × 100000, and no pixel data.
QByteArray hugePngHeader() {
    // The type letters and the data share one array because the checksum covers both, while the
    // length in front of them does not enter it.
    QByteArray ihdr("IHDR");
    QDataStream d(&ihdr, QIODevice::Append);
    // QDataStream writes big-endian by default, which is the byte order PNG wants. Two 4-byte
    // sizes and five single bytes make the 13 data bytes of an IHDR chunk, so the casts must keep
    // these widths.
    d << quint32(100000) << quint32(100000) << quint8(8) << quint8(2) << quint8(0) << quint8(0) << quint8(0);
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // The reader reads the header chunks up to the first data chunk.
    for (const QByteArray& chunk : {ihdr, QByteArray("IDAT\x78\x9c\x03\x00", 8), QByteArray("IEND")}) {
        QDataStream o(&out, QIODevice::Append);
        // The length field counts the data without the four type letters: 17 - 4 = 13 for IHDR, 8
        // - 4 = 4 for IDAT and 4 - 4 = 0 for IEND.
        o << quint32(chunk.size() - 4);
        out += chunk;
        // A second stream is opened here because the chunk was added to the array behind the back
        // of the first one. Opening in append mode puts the checksum after the chunk.
        QDataStream c(&out, QIODevice::Append);
        c << crc32(chunk);
    }
    return out;
}

} // namespace

// Each test builds its own app and sheet through openSheet, so no state of a Sheet passes from one
// to the next. A slot ending in _data fills the table, and Qt Test runs the slot of the same name
// once for each row.
class TestPhotoMenu : public QObject {
    Q_OBJECT
private slots:
    // The distances run from the bottom of the stage to the button centres. Delete Photo takes the
    // place at 80, which moves the two photo buttons up by 40 (120 to 160, 80 to 120), while
    // Cancel stays at 30.
    void buttonsAndPositions_data() {
        QTest::addColumn<bool>("withDelete");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<double>>("fromBottom");
        QTest::newRow("without delete")
            << false << QStringList{"Take Photo", "Select Photo", "Cancel"} << QList<double>{120, 80, 30};
        QTest::newRow("with delete") << true
                                     << QStringList{"Take Photo", "Select Photo", "Delete Photo", "Cancel"}
                                     << QList<double>{160, 120, 80, 30};
    }
    void buttonsAndPositions() {
        QFETCH(bool, withDelete);
        QFETCH(QStringList, labels);
        QFETCH(QList<double>, fromBottom);
        auto s = openSheet(withDelete);
        QCOMPARE(bool(button("Delete Photo")), withDelete);
        for (int i = 0; i < labels.size(); ++i) {
            auto* b = button(labels[i]);
            QVERIFY2(b, qPrintable(labels[i]));
            // Stage y grows downwards, so the distance is taken off the height: on a stage 480
            // high, a button 120 from the bottom has its centre at y = 360.
            QCOMPARE(browsefixture::centreOf(b).y(), S().H - fromBottom[i]);
            QCOMPARE(browsefixture::centreOf(b).x(), S().W * 0.5);
        }
        // A delete action given later adds no button.
        s->menu->setDeleteFunction([] {});
        QCOMPARE(bool(button("Delete Photo")), withDelete);
    }

    // The permission question comes up in just one case: Android with a camera that is not
    // permitted. A refusal on iOS and a missing camera both end in the alert, and a null alert
    // string stands for no alert.
    void takePhotoRoutes_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("cameraPresent");
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<int>("captures");
        QTest::addColumn<bool>("asksPermission");
        QTest::addColumn<QString>("alert");
        const QString settingsAlert = "Quorrel|Enable camera usage in iPhone Settings to take pictures.|OK";
        QTest::newRow("camera available") << "android" << true << true << 1 << false << QString();
        QTest::newRow("android, refused") << "android" << true << false << 0 << true << QString();
        QTest::newRow("ios, refused") << "ios" << true << false << 0 << false << settingsAlert;
        QTest::newRow("no camera") << "android" << false << false << 0 << false << settingsAlert;
    }
    void takePhotoRoutes() {
        QFETCH(QString, device);
        QFETCH(bool, cameraPresent);
        QFETCH(bool, permitted);
        QFETCH(int, captures);
        QFETCH(bool, asksPermission);
        QFETCH(QString, alert);
        auto s = openSheet(false, device);
        auto& source = fakePhotoSource();
        // The flags change after the sheet has been built, so the outcome depends on what the menu
        // asks the source at the tap and not on what held when the sheet opened.
        source.cameraPresent = cameraPresent;
        source.cameraPermitted = permitted;
        browsefixture::tapOn(button("Take Photo"));
        QCOMPARE(source.captures, captures);
        QCOMPARE(source.permissionPending(), asksPermission);
        QCOMPARE(alertTexts(), alert.isEmpty() ? QStringList{} : QStringList{alert});
        // The sheet stays up even where a capture has begun, because no photo has come back yet.
        QVERIFY(s->menu->isShown());
    }

    void androidPermission_data() {
        QTest::addColumn<bool>("grant");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void androidPermission() {
        QFETCH(bool, grant);
        auto s = openSheet(false);
        auto& source = fakePhotoSource();
        source.cameraPermitted = false;
        browsefixture::tapOn(button("Take Photo"));
        QCOMPARE(source.permissionRequests.size(), 1);
        const auto r = source.permissionRequests[0];
        QCOMPARE(r.permission, QString("Camera"));
        QCOMPARE(r.urgency, QString("normal"));
        QCOMPARE(r.rationaleTitle, QString("Camera access required"));
        QCOMPARE(r.rationaleText, QString("Camera access is required to take photos. Re-request now?"));
        QCOMPARE(r.settingsTitle, QString("Alert"));
        QCOMPARE(r.settingsText, QString("Without the ability to take photos, you cannot take photos."));
        // Answering the pending request carries on from the first tap: a grant starts the capture
        // without a second tap, and a refusal ends quietly, with neither a capture nor an alert.
        QVERIFY(source.answerPermission(grant));
        QCOMPARE(source.captures, grant ? 1 : 0);
        QVERIFY(alertTexts().isEmpty());
        QVERIFY(s->menu->isShown());
    }

    void noLibraryAlert() {
        auto s = openSheet(false);
        fakePhotoSource().libraryPresent = false;
        browsefixture::tapOn(button("Select Photo"));
        QCOMPARE(fakePhotoSource().picks, 0);
        QCOMPARE(alertTexts(), QStringList{"Quorrel|This device does not have a photo library.|OK"});
    }

    void abandonKeepsTheSheet() {
        auto s = openSheet(true);
        // This pointer is used again after Cancel, which works because closing the sheet hides the
        // backdrop and keeps the object.
        auto* backdrop = browsefixture::find("photoMenu.backdrop");
        browsefixture::tapOn(button("Take Photo"));
        QVERIFY(fakePhotoSource().abandon());
        // Gives a scene change time to happen, so that the checks below would notice a cropper
        // opened by mistake.
        browsefixture::settle();
        QVERIFY(s->menu->isShown());
        QVERIFY(backdrop->isVisible());
        QVERIFY(platform::composer().currentName() != scenes::ImageCropperView);
        QVERIFY(s->completions.isEmpty());
        browsefixture::tapOn(button("Cancel"));
        QVERIFY(!s->menu->isShown());
        QVERIFY(!backdrop->isVisible());
        // Cancel reports exactly once, with an empty name for no photo. The sheet was opened with
        // a delete action to show that Cancel does not run it.
        QCOMPARE(s->completions, QStringList{""});
        QCOMPARE(s->deletes, 0);
    }

    // The owner points the sheet at slot 3; the photo goes to the cropper, whose Select saves
    // it under that name and reports it (the form that opens next takes the file), and whose Cancel reports
    // no photo. A sheet that is gone by then hears nothing.
    void finishedPhotoGoesToTheCropper_data() {
        // The two kinds of empty result differ: QStringList{""} means the callback ran once with
        // no photo, while QStringList{} means it did not run at all.
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("sheetGone");
        QTest::addColumn<QStringList>("completions");
        QTest::newRow("capture, select") << true << "Select" << false << QStringList{"selectedPhoto3.jpg"};
        QTest::newRow("pick, cancel") << false << "Cancel" << false << QStringList{""};
        QTest::newRow("pick, sheet gone") << false << "Select" << true << QStringList{};
    }
    void finishedPhotoGoesToTheCropper() {
        QFETCH(bool, camera);
        QFETCH(QString, press);
        QFETCH(bool, sheetGone);
        QFETCH(QStringList, completions);
        auto s = openSheet(true);
        // As the sheet's owners leave the screen: the form's banner, no tab bar.
        shell::changeBanner(keys::topBannerSubmit);
        shell::hideTabBars();
        s->menu->setPhotoFile("selectedPhoto3.jpg");
        const QString photo = s->writeImage("photo.jpg", 300, 200);
        browsefixture::tapOn(button(camera ? "Take Photo" : "Select Photo"));
        QVERIFY(camera ? fakePhotoSource().finishCapture(photo) : fakePhotoSource().finishPick(photo));

        QCOMPARE(platform::composer().currentName(), QString(scenes::ImageCropperView));
        QVERIFY(!s->menu->isShown());
        QVERIFY(!browsefixture::find("photoMenu.backdrop")->isVisible());
        QVERIFY(shownBanners().isEmpty());
        // The cast gives null when the photo is missing or is not an image, so the pointer is
        // tested before use. The width of 300 is that of the file written above, so the photo
        // arrives unscaled.
        auto* image = qobject_cast<platform::Image*>(browsefixture::find("photoMenu.photo"));
        QVERIFY(image && image->isLoaded());
        QCOMPARE(image->width(), 300.0);
        QVERIFY(image->isShownOnStage());
        QVERIFY(s->completions.isEmpty());

        // Destroys the menu while the cropper is still on screen. The Select that follows must
        // find no callback to run.
        if (sheetGone)
            s->menu.reset();
        browsefixture::tapOn(browsefixture::find("ImageCropperView." + press));
        browsefixture::settle();
        QCOMPARE(s->completions, completions);
    }

    // The simulator's photo library on the real road: Select Photo opens it in the window,
    // its Cancel keeps the sheet, and a tapped photo reaches the cropper and then the owner.
    void libraryPhotoGoesToTheCropper_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("android") << "android";
        QTest::newRow("ios") << "ios";
    }
    void libraryPhotoGoesToTheCropper() {
        QFETCH(QString, device);
        auto s = openSheet(false, device, true);
        shell::changeBanner(keys::topBannerSubmit);
        shell::hideTabBars();
        s->writeImage("photo.jpg", 300, 200);
        // The library is pointed at the directory that holds just the one written photo, which is
        // why it appears as photo0 below.
        platform::device().setPhotoLibraryDir(s->files.path());
        browsefixture::tapOn(button("Select Photo"));
        QVERIFY(browsefixture::find("photoLibrary"));
        browsefixture::tapOn(browsefixture::find("photoLibrary.cancel"));
        browsefixture::settle(50);
        QVERIFY(!browsefixture::find("photoLibrary"));
        QVERIFY(s->menu->isShown());

        browsefixture::tapOn(button("Select Photo"));
        // The check is repeated until it holds or times out, because the photos may turn up some
        // time after the library itself has opened.
        QTRY_VERIFY(browsefixture::find("photoLibrary.photo0"));
        browsefixture::tapOn(browsefixture::find("photoLibrary.photo0"));
        QCOMPARE(platform::composer().currentName(), QString(scenes::ImageCropperView));
        auto* image = qobject_cast<platform::Image*>(browsefixture::find("photoMenu.photo"));
        QVERIFY(image && image->isLoaded());
        QCOMPARE(image->width(), 300.0);
        browsefixture::settle(50);
        QVERIFY(!browsefixture::find("photoLibrary"));
        browsefixture::tapOn(browsefixture::find("ImageCropperView.Select"));
        browsefixture::settle();
        QCOMPARE(s->completions, QStringList{"selectedPhoto1.jpg"});
    }

    void unusableFilesAlert_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("garbage") << QByteArray("not a photo at all, just text")
                                 << "This photo could not be opened.";
        QTest::newRow("empty") << QByteArray() << "This photo could not be opened.";
        // The length of 11 is given because the bytes contain zeros; without it the array would
        // end at the first one, after four bytes.
        QTest::newRow("truncated jpeg")
            << QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11) << "This photo could not be opened.";
        // All rows are written as "photo.jpg", though this one is a PNG. Getting the size message
        // and not the general one shows that the header was read in spite of the suffix.
        QTest::newRow("huge dimensions") << hugePngHeader() << "This photo is too large to open.";
    }
    void unusableFilesAlert() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        auto s = openSheet(false);
        const QString file = s->writeBytes("photo.jpg", bytes);
        browsefixture::tapOn(button("Select Photo"));
        QVERIFY(fakePhotoSource().finishPick(file));
        QCOMPARE(alertTexts(), QStringList{"Quorrel|" + message + "|OK"});
        QVERIFY(s->menu->isShown());
        QVERIFY(platform::composer().currentName() != scenes::ImageCropperView);
        QVERIFY(s->completions.isEmpty());
    }
};

// The class with Q_OBJECT is declared in this .cpp and not in a header, so the moc output has to
// be included here, after the class.
QTEST_MAIN(TestPhotoMenu)
#include "test_photo_menu.moc"
