// The square cropper driven by platform touches on the stepped clock: the photo's start,
// the release rules of its box, Select's JPEG of the box on the Submit tab's road and on the
// form's own, and Cancel.
#include "fixtures/BrowseFixture.h"
#include "FormSquares.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "shell/TabBar.h"
#include "shell/banners/TopBanner.h"
#include "shell/banners/TopBannerMain.h"
#include "browse/LocationPopup.h"
#include "controls/ZoomableImage.h"
#include "platform/runtime/Device.h"
#include "platform/services/Native_fake.h"
#include "platform/services/PhotoSource_fake.h"
#include "platform/display/Stage.h"
#include "sightings/ImageCropperView.h"
#include "sightings/SubmitSightingView.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

using platform::composer;
using platform::TouchEvent;

namespace {

// Left half red, right half blue.
QString writePhoto(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QPainter(&img).fillRect(w / 2, 0, w - w / 2, h, Qt::blue);
    const QString path = platform::device().temporaryDir() + QString("/photo%1x%2.png").arg(w).arg(h);
    img.save(path);
    return path;
}

ImageCropperView* cropper() {
    return dynamic_cast<ImageCropperView*>(composer().scene(scenes::ImageCropperView));
}

SubmitSightingView* form() {
    return dynamic_cast<SubmitSightingView*>(composer().scene(scenes::SubmitSightingView));
}

// A photo of one colour, taller than wide: it covers the crop box.
QString writeSolidPhoto(const QColor& colour) {
    QImage img(300, 400, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = platform::device().temporaryDir() + "/photo-" + colour.name().mid(1) + ".png";
    img.save(path);
    return path;
}

// What the photo sheet does with a finished pick: the photo goes to the cropper with the
// sheet's actions.
void handToCropper(PhotoMenu* menu, int w, int h, const QString& file = {}) {
    menu->hide();
    shell::changeBanner(shell::noBanner);
    CropRequest r;
    r.image = new platform::Image(&platform::stage().overlay(), file.isEmpty() ? writePhoto(w, h) : file);
    r.cancel = [menu] { menu->cancel(); };
    r.select = [menu] { menu->deliverPhoto(); };
    r.photoFile = menu->photoFile();
    r.firstPhoto = menu->isFirstPhoto();
    composer().gotoScene(scenes::ImageCropperView, platform::SceneEffect::None, 0, r.toParams());
}

// A cropper with a photo of its own and actions that do nothing.
void openCropper(int w, int h) {
    CropRequest r;
    r.image = new platform::Image(&platform::stage().overlay(), writePhoto(w, h));
    r.cancel = [] {};
    r.select = [] {};
    r.photoFile = "selectedPhoto1.jpg";
    composer().gotoScene(scenes::ImageCropperView, platform::SceneEffect::None, 0, r.toParams());
}

PhotoMenu* pressSubmitTab() {
    browsefixture::tapOn(browsefixture::find("tabBar.Submit"));
    browsefixture::settle(10);
    auto bar = std::dynamic_pointer_cast<TabBar>(shell::tabBar(keys::tabBar));
    return bar ? bar->photoMenu() : nullptr;
}

void touch(TouchEvent::Phase phase, int id, double x, double y) {
    platform::stage().touch(phase, id, x, y);
}

QString photoPath() {
    return platform::device().documentsDir() + "/selectedPhoto1.jpg";
}

// JPEG keeps colours only roughly.
bool near(QRgb px, int r, int g, int b) {
    const QColor c(px);
    return std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 && std::abs(c.blue() - b) < 40;
}

// The file shown in a form's photo square, if any.
QString shownFile(int slot) {
    const auto images = testsupport::childrenOf<platform::Image>(form()->photoSquare(slot));
    return images.isEmpty() ? QString() : QFileInfo(images[0]->path()).fileName();
}

using browsefixture::shownBanners;

} // namespace

class TestCropper : public QObject {
    Q_OBJECT

private slots:
    void photoStartsAtScreenWidthOverSquareBox_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::newRow("wider than tall") << 400 << 200;
        QTest::newRow("taller than wide") << 200 << 400;
    }
    void photoStartsAtScreenWidthOverSquareBox() {
        QFETCH(int, w);
        QFETCH(int, h);
        auto app = browsefixture::start();
        openCropper(w, h);
        platform::Image* photo = cropper()->photo();
        QVERIFY(photo);
        QCOMPARE(photo->parent()->parent(), cropper()->view());
        QCOMPARE(photo->contentWidth(), S().W);
        const platform::Bounds box = cropper()->box();
        const double boxW = box.xMax - box.xMin;
        QVERIFY(std::abs(boxW - 0.893333 * S().W) < 1e-6);
        QVERIFY(std::abs((box.yMax - box.yMin) - boxW) < 0.01); // the mask is twice as tall as wide
        const platform::Bounds shown = photo->contentBounds();
        QVERIFY(std::abs((box.yMin + box.yMax) / 2 - (shown.yMin + shown.yMax) / 2) < 1e-6);
        const ZoomableImage* z = ZoomableImage::of(photo);
        QVERIFY(z->notInSlider && z->isPinchZoom());
        QCOMPARE(z->xBoundL, box.xMin);
        // At resetScale the photo's longer side spans the box.
        QVERIFY(std::abs(z->resetScale * std::max(w, h) - boxW) < 0.01);
        QCOMPARE(qobject_cast<platform::Image*>(browsefixture::find("ImageCropperView.mask"))->alpha(), 0.5);
    }

    void releaseRulesOfTheBox_data() {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("pinched below resetScale") << "small";
        QTest::newRow("zoomed beyond 2") << "large";
        QTest::newRow("gap on the left") << "gap";
    }
    void releaseRulesOfTheBox() {
        QFETCH(QString, gesture);
        auto app = browsefixture::start();
        openCropper(400, 200); // 320 x 160 at rest, resetScale about 0.71
        platform::Image* photo = cropper()->photo();
        const ZoomableImage* z = ZoomableImage::of(photo);
        const double cy = S().TOP + S().H / 2;
        if (gesture == "gap") {
            testsupport::drag(160, cy, 220, cy);
        } else {
            // Fingers 120 apart closing to 40 (scale × 2/3), or 20 apart opening to 100 (× 3).
            const bool small = gesture == "small";
            touch(TouchEvent::Began, 1, small ? 100 : 150, cy);
            touch(TouchEvent::Began, 2, small ? 220 : 170, cy);
            testsupport::advance(16);
            touch(TouchEvent::Moved, 2, small ? 140 : 250, cy);
            QVERIFY(photo->xScale() < z->resetScale || photo->xScale() > 2);
            touch(TouchEvent::Ended, 2, small ? 140 : 250, cy);
            touch(TouchEvent::Ended, 1, small ? 100 : 150, cy);
        }
        browsefixture::settle(ZoomableImage::kSnapMs + 50);
        const platform::Bounds b = photo->contentBounds();
        if (gesture == "small") {
            QVERIFY(std::abs(photo->xScale() - z->resetScale) < 1e-6);
            QCOMPARE(photo->x(), S().W / 2);
            QCOMPARE(photo->y(), S().H / 2);
            QVERIFY(std::abs((b.xMax - b.xMin) - (cropper()->box().xMax - cropper()->box().xMin)) < 1e-6);
        } else if (gesture == "large") {
            QCOMPARE(photo->xScale(), 2.0);
        } else {
            QVERIFY(std::abs(b.xMin - cropper()->box().xMin) < 1e-6);
            QCOMPARE(photo->xScale(), S().W / 400);
        }
    }

    // The Submit tab's road: Select at once saves what the box shows, black where the photo
    // does not cover it, and a fresh form opens with the crop in slot 1.
    void selectSavesTheBoxIntoSlotOne_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("android") << "android";
        QTest::newRow("ios, safe area below the top") << "ios";
    }
    void selectSavesTheBoxIntoSlotOne() {
        QFETCH(QString, device);
        auto app = browsefixture::start({.device = device, .signedIn = true});
        PhotoMenu* menu = pressSubmitTab();
        QVERIFY(menu);
        handToCropper(menu, 400, 200);
        browsefixture::tapOn(browsefixture::find("ImageCropperView.Select"));

        const platform::Bounds box = cropper()->box();
        const double scale = platform::device().contentScale(), side = box.xMax - box.xMin;
        QImage saved(photoPath(), "JPG");
        QCOMPARE(saved.width(), int(std::lround(side * scale)));
        QCOMPARE(saved.height(), int(std::lround((box.yMax - box.yMin) * scale)));
        // The photo's band: 160 points high in the middle of the box, red then blue.
        const double bandTop = (side - 160) / 2, bandBottom = bandTop + 160;
        auto at = [&](double x, double y) { return saved.pixel(int(x * scale), int(y * scale)); };
        QVERIFY(near(at(1.5, side / 2), 255, 0, 0)); // the mask leaves the box's edge clear
        QVERIFY(near(at(side - 1.5, side / 2), 0, 0, 255));
        QVERIFY(near(at(side / 2 - 10, bandTop + 4), 255, 0, 0));
        QVERIFY(near(at(side / 2 - 10, bandTop - 4), 0, 0, 0));
        QVERIFY(near(at(side / 2 + 10, bandBottom - 4), 0, 0, 255));
        QVERIFY(near(at(side / 2 + 10, bandBottom + 4), 0, 0, 0));

        browsefixture::settle(400);
        QCOMPARE(composer().currentName(), QString(scenes::SubmitSightingView));
        QVERIFY(form()->isSlotFilled(1));
        QCOMPARE(shownFile(1), QString("selectedPhoto1.jpg"));
        // The square shows the crop: red and blue halves, black above the photo's band.
        const QImage square = formsquares::shown(form(), 1);
        QVERIFY(formsquares::near(formsquares::at(square, 0.4, 0.5), Qt::red));
        QVERIFY(formsquares::near(formsquares::at(square, 0.6, 0.5), Qt::blue));
        QVERIFY(formsquares::near(formsquares::at(square, 0.5, 0.05), Qt::black));
        QVERIFY(!form()->isSlotFilled(2));
        QVERIFY(shell::banner(keys::topBannerSubmit)->isShown());
        QVERIFY(!shell::tabBar(keys::tabBar)->isShown());
        // The photo went with the scene's view.
        QCOMPARE(cropper()->view()->numChildren(), 0);
    }

    // No banner while cropping, on every road in: the Submit tab from the settings (which
    // show the main banner as they leave) or from the species list, and the form's square.
    void noBannerWhileCropping_data() {
        QTest::addColumn<QString>("road");
        QTest::newRow("Submit tab from the settings") << "settings";
        QTest::newRow("Submit tab from the species list") << "species";
        QTest::newRow("the form's photo square") << "form";
    }
    void noBannerWhileCropping() {
        QFETCH(QString, road);
        auto app = browsefixture::start({.signedIn = true});
        PhotoMenu* menu = nullptr;
        if (road == "form") {
            platform::vars().set(keys::curTaxon, browsefixture::kBracken);
            composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::None, 0,
                                 {{"update", true}, {"updateSpecies", true}, {"taxon", browsefixture::kBracken}});
            shell::changeBanner(keys::topBannerSubmit);
            browsefixture::settle(100);
            browsefixture::tapOn(form()->photoSquare(2));
            menu = form()->photoMenu();
        } else {
            if (road == "settings") {
                browsefixture::tapOn(browsefixture::find("tabBar.Settings"));
                browsefixture::settle();
                QCOMPARE(composer().currentName(), QString(scenes::SettingsView));
            }
            menu = pressSubmitTab();
        }
        QVERIFY(menu && menu->isShown());
        QImage jpeg(400, 200, QImage::Format_RGB32);
        jpeg.fill(Qt::darkGreen);
        const QString picked = platform::device().temporaryDir() + "/picked.jpg";
        QVERIFY(jpeg.save(picked, "JPG"));
        browsefixture::tapOn(browsefixture::find("photoMenu.Select Photo"));
        QVERIFY(platform::testing::fakePhotoSource().finishPick(picked));
        browsefixture::settle(10);
        QCOMPARE(composer().currentName(), QString(scenes::ImageCropperView));
        QCOMPARE(shownBanners(), QStringList{});
        // Where the main banner's globe would be: the region chooser stays shut.
        testsupport::tap(20, S().TOP + 20);
        browsefixture::settle(10);
        QVERIFY(!shell::banner<TopBannerMain>(keys::topBanner)->regionPopup()->isShown());
        QCOMPARE(composer().currentName(), QString(scenes::ImageCropperView));
        browsefixture::tapOn(browsefixture::find("ImageCropperView.Cancel"));
        browsefixture::settle(400);
        QCOMPARE(composer().currentName(), QString(scenes::SubmitSightingView));
        QCOMPARE(shownBanners(), QStringList{keys::topBannerSubmit.name});
    }

    // A second crop into the same slot, in the same run, shows the second picture: on the
    // Submit tab's road and on the form's own.
    void aNewCropReplacesTheShownOne_data() {
        QTest::addColumn<bool>("submitTab");
        QTest::newRow("Submit tab") << true;
        QTest::newRow("the form's square") << false;
    }
    void aNewCropReplacesTheShownOne() {
        QFETCH(bool, submitTab);
        auto app = browsefixture::start({.signedIn = true});
        const int slot = submitTab ? 1 : 3;
        auto crop = [&](const QColor& colour) {
            PhotoMenu* menu = nullptr;
            if (submitTab) {
                composer().gotoScene(scenes::SpeciesView);
                shell::changeBanner(keys::topBanner);
                shell::showTabBars();
                menu = pressSubmitTab();
            } else {
                browsefixture::tapOn(form()->photoSquare(slot));
                menu = form()->photoMenu();
            }
            QVERIFY(menu);
            handToCropper(menu, 0, 0, writeSolidPhoto(colour));
            browsefixture::tapOn(browsefixture::find("ImageCropperView.Select"));
            browsefixture::settle(400);
            QCOMPARE(composer().currentName(), QString(scenes::SubmitSightingView));
        };
        if (!submitTab) {
            platform::vars().set(keys::curTaxon, browsefixture::kBracken);
            composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::None, 0,
                                 {{"update", true}, {"updateSpecies", true}, {"taxon", browsefixture::kBracken}});
            shell::changeBanner(keys::topBannerSubmit);
            browsefixture::settle(100);
        }
        crop(Qt::red);
        QVERIFY(formsquares::showsColour(form(), slot, Qt::red));
        crop(Qt::blue);
        QVERIFY(formsquares::showsColour(form(), slot, Qt::blue));
    }

    // Cancel, and a Select whose file cannot be written, report no photo: the form opens
    // empty, without the photo of an earlier crop.
    void noPhotoOpensAnEmptyForm_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("photoFile");
        QTest::addColumn<QString>("alert");
        QTest::newRow("Cancel") << "Cancel"
                                << "selectedPhoto1.jpg"
                                << "";
        QTest::newRow("Select, folder missing") << "Select"
                                                << "missing/selectedPhoto1.jpg"
                                                << "Photo not saved";
    }
    void noPhotoOpensAnEmptyForm() {
        QFETCH(QString, button);
        QFETCH(QString, photoFile);
        QFETCH(QString, alert);
        auto app = browsefixture::start({.signedIn = true});
        QFile stale(photoPath()); // an earlier crop that was never sent
        QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write("old") == 3);
        stale.close();
        PhotoMenu* menu = pressSubmitTab();
        QStringList reports;
        menu->setCompleteFunction([&reports](const QString& file) { reports << "complete:" + file; });
        menu->setPhotoFile(photoFile);
        handToCropper(menu, 400, 200);
        browsefixture::tapOn(browsefixture::find("ImageCropperView." + button));
        browsefixture::settle(400);
        QCOMPARE(reports, QStringList{"complete:"});
        const auto alerts = platform::testing::fakeNative().pendingAlerts();
        QCOMPARE(alerts.isEmpty() ? QString() : alerts.last().title, alert);
        QCOMPARE(composer().currentName(), QString(scenes::SubmitSightingView));
        QVERIFY(!form()->isSlotFilled(1));
        QVERIFY(!QFile::exists(photoPath()));
        QVERIFY(shell::banner(keys::topBannerSubmit)->isShown());
    }

    // A crop for the form's own slot fills that slot and keeps what the form holds.
    void selectForTheFormsSlotKeepsTheForm() {
        auto app = browsefixture::start({.signedIn = true});
        platform::vars().set(keys::curTaxon, browsefixture::kBracken);
        composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::None, 0,
                             {{"update", true}, {"updateSpecies", true}, {"taxon", browsefixture::kBracken}});
        shell::changeBanner(keys::topBannerSubmit);
        browsefixture::settle(100);
        form()->notesField()->updateText("On a mossy boulder");
        browsefixture::tapOn(form()->photoSquare(2));
        QVERIFY(form()->photoMenu());
        handToCropper(form()->photoMenu(), 200, 400);
        browsefixture::tapOn(browsefixture::find("ImageCropperView.Select"));
        browsefixture::settle(400);
        QCOMPARE(composer().currentName(), QString(scenes::SubmitSightingView));
        QVERIFY(form()->isSlotFilled(2));
        QCOMPARE(shownFile(2), QString("selectedPhoto2.jpg"));
        const QImage square = formsquares::shown(form(), 2);
        QVERIFY(formsquares::near(formsquares::at(square, 0.3, 0.5), Qt::red));
        QVERIFY(formsquares::near(formsquares::at(square, 0.7, 0.5), Qt::blue));
        QVERIFY(formsquares::showsPlaceholder(form(), 1));
        QVERIFY(!form()->isSlotFilled(1));
        QCOMPARE(form()->notesField()->getText(), QString("On a mossy boulder"));
        QVERIFY(QFile::exists(platform::device().documentsDir() + "/selectedPhoto2.jpg"));
    }
};

QTEST_MAIN(TestCropper)
#include "test_cropper.moc"
