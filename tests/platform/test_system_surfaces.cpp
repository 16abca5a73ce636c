// The phone's own surfaces drawn in the simulator's window: alerts as each profile draws
// them (geometry, button layouts, the callback index, touches that reach nothing behind, the
// Android back key), the sheet for an address nothing opens (and for one xdg-open fails on),
// the toast for audio without an output device, and the photo library's folder option.
#include "platform/AddressSheet.h"
#include "platform/AlertView.h"
#include "platform/Audio_qt.h"
#include "platform/Device.h"
#include "platform/Native_qt.h"
#include "platform/Platform_fake.h"
#include "platform/Runtime.h"
#include "platform/ShareSheet.h"
#include "platform/Stage.h"
#include "platform/Toast.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace platform;
using testsupport::advance;

namespace {

template <typename T> T* topmost() {
    const Group& layer = stage().systemLayer();
    for (int i = layer.numChildren() - 1; i >= 0; --i)
        if (auto* s = qobject_cast<T*>(layer.child(i)); s && s->isVisible() && !s->isClosing())
            return s;
    return nullptr;
}

bool inside(const Bounds& inner, const Bounds& outer) {
    const double e = 1e-6;
    return inner.xMin >= outer.xMin - e && inner.xMax <= outer.xMax + e && inner.yMin >= outer.yMin - e &&
           inner.yMax <= outer.yMax + e;
}

QPointF centre(const DisplayObject* o) {
    const Bounds b = o->contentBounds();
    return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
}

void tapOn(const DisplayObject* o) {
    const QPointF c = centre(o);
    testsupport::tap(c.x(), c.y());
}

// The address as the sheet shows it, without its invisible line-break places.
QString shownAddress(const AddressSheet* sheet) {
    return sheet->addressText()->text().remove(QChar(0x200B));
}

// Everything the app has under the surfaces: a screen-wide object that counts what reaches it.
struct App {
    int touches = 0, taps = 0, runtimeTouches = 0;
    App() {
        const auto& c = device().content();
        auto* cover = new Rect(&stage().sceneLayer(), c.width, c.height);
        cover->setAnchor(0, 0);
        cover->addTouchListener([this](const TouchEvent&) {
            ++touches;
            return true;
        });
        cover->addTapListener([this](const TapEvent&) {
            ++taps;
            return true;
        });
        stage().addRuntimeTouchListener([this](const TouchEvent&) {
            ++runtimeTouches;
            return true;
        });
    }
    int all() const { return touches + taps + runtimeTouches; }
};

} // namespace

class TestSystemSurfaces : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

    void start(const QString& device) { scratch = testsupport::startPlatform(device); }

private slots:
    void cleanup() { Runtime::shutdown(); }

    // Inside the stage, centred, with its texts and buttons on it; the buttons laid out as
    // each platform lays them out.
    void alertGeometry_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("layout");
        const QStringList account{"Log In", "Create an Account", "Maybe Later"};
        QTest::newRow("android one") << "android" << QStringList{"OK"} << "row";
        QTest::newRow("android two") << "android" << QStringList{"View", "Dismiss"} << "row, first right";
        QTest::newRow("android three, too wide for a row") << "android" << account << "stacked right";
        QTest::newRow("ios one") << "ios" << QStringList{"OK"} << "full width";
        QTest::newRow("ios two") << "ios" << QStringList{"Report Error", "Dismiss"} << "side by side";
        QTest::newRow("ios two, a label too long for half")
            << "ios" << QStringList{"Create an Account", "No"} << "stacked";
        QTest::newRow("ios three") << "ios" << account << "stacked";
    }
    void alertGeometry() {
        QFETCH(QString, device);
        QFETCH(QStringList, buttons);
        QFETCH(QString, layout);
        start(device);
        QtNative qtNative;
        Native& n = qtNative;
        n.showAlert("Account Required", "A free acount is required to record your sighting.", buttons);
        AlertView* a = topmost<AlertView>();
        QVERIFY(a);
        const auto& c = platform::device().content();
        const Bounds screen{0, 0, c.width, c.height};
        const Bounds panel = a->panel()->contentBounds();
        QVERIFY(inside(panel, screen));
        QVERIFY(panel.xMax - panel.xMin < c.width);
        QVERIFY(qAbs((panel.xMin + panel.xMax) / 2 - c.width / 2) < 1e-6);
        QVERIFY(qAbs((panel.yMin + panel.yMax) / 2 - c.height / 2) < 1e-6);
        // The backdrop dims the whole screen.
        const Bounds dim = a->backdrop()->contentBounds();
        QVERIFY(inside(screen, dim));
        QVERIFY(a->backdrop()->fillColor().a > 0);
        QCOMPARE(a->titleText()->text(), QString("Account Required"));
        QVERIFY(inside(a->titleText()->contentBounds(), panel));
        QVERIFY(inside(a->messageText()->contentBounds(), panel));
        QVERIFY(a->titleText()->contentBounds().yMax <= a->messageText()->contentBounds().yMin);

        const QList<Button*> bs = a->buttons();
        QCOMPARE(bs.size(), buttons.size());
        QList<Bounds> b;
        for (int i = 0; i < bs.size(); ++i) {
            QCOMPARE(bs[i]->label(), buttons[i]);
            b << bs[i]->contentBounds();
            QVERIFY2(inside(b[i], panel), qPrintable(buttons[i]));
            QVERIFY(b[i].yMin >= a->messageText()->contentBounds().yMax);
        }
        const double panelWidth = panel.xMax - panel.xMin;
        if (layout == "row") {
            QVERIFY(b[0].xMax > panel.xMax - 0.2 * panelWidth); // aligned right
        } else if (layout == "row, first right") {
            QCOMPARE(b[0].yMin, b[1].yMin);
            QVERIFY(b[1].xMax <= b[0].xMin);
            QVERIFY(b[0].xMax > panel.xMax - 0.2 * panelWidth);
        } else if (layout == "stacked right") {
            for (int i = 1; i < b.size(); ++i) {
                QVERIFY(qAbs(b[i].xMax - b[0].xMax) < 1e-6);
                QVERIFY(b[i].yMin >= b[i - 1].yMax);
            }
        } else if (layout == "full width") {
            QVERIFY(qAbs(b[0].xMin - panel.xMin) < 1e-6 && qAbs(b[0].xMax - panel.xMax) < 1e-6);
            QVERIFY(qAbs(b[0].yMax - panel.yMax) < 1e-6);
        } else if (layout == "side by side") {
            QCOMPARE(b[0].yMin, b[1].yMin);
            QVERIFY(qAbs(b[0].xMin - panel.xMin) < 1e-6 && qAbs(b[1].xMax - panel.xMax) < 1e-6);
            QVERIFY(qAbs(b[0].xMax - b[1].xMin) < 1e-6);
        } else {
            QCOMPARE(layout, QString("stacked"));
            for (int i = 0; i < b.size(); ++i) {
                QVERIFY(qAbs(b[i].xMin - panel.xMin) < 1e-6 && qAbs(b[i].xMax - panel.xMax) < 1e-6);
                if (i > 0)
                    QVERIFY(qAbs(b[i].yMin - b[i - 1].yMax) < 1e-6);
            }
            QVERIFY(qAbs(b.last().yMax - panel.yMax) < 1e-6);
        }
    }

    // While an alert is up, touches outside it and between its buttons reach nothing of
    // the app, and the alert stays.
    void touchesOutsideReachNothingBehind_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("android") << "android";
        QTest::newRow("ios") << "ios";
    }
    void touchesOutsideReachNothingBehind() {
        QFETCH(QString, device);
        start(device);
        App app;
        QtNative qtNative;
        Native& n = qtNative;
        int pressed = 0;
        n.showAlert("Network Error", "Could not gather sightings.", {"OK"}, [&](int) { ++pressed; });
        AlertView* a = topmost<AlertView>();
        const auto& c = platform::device().content();
        const Bounds panel = a->panel()->contentBounds();
        testsupport::tap(5, 5);
        testsupport::tap(c.width - 5, c.height - 5);
        testsupport::drag(5, c.height / 2, c.width - 5, c.height / 2);
        testsupport::tap(centre(a->messageText()).x(), centre(a->messageText()).y());
        testsupport::tap(panel.xMin + 2, panel.yMin + 2);
        advance(100);
        QCOMPARE(app.all(), 0);
        QCOMPARE(pressed, 0);
        QCOMPARE(topmost<AlertView>(), a);

        // Once it is answered, the app has its touches again.
        tapOn(a->buttons().first());
        QCOMPARE(pressed, 1);
        advance(1);
        QVERIFY(!topmost<AlertView>());
        testsupport::tap(5, 5);
        QVERIFY(app.taps > 0);
    }

    // A button's callback gets its index, once; the alert then goes.
    void buttonCallsBackWithItsIndex_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("index");
        for (const QString d : {"android", "ios"})
            for (int i = 0; i < 3; ++i)
                QTest::newRow(qPrintable(d + " " + QString::number(i))) << d << i;
    }
    void buttonCallsBackWithItsIndex() {
        QFETCH(QString, device);
        QFETCH(int, index);
        start(device);
        App app;
        QtNative qtNative;
        Native& n = qtNative;
        QList<int> pressed;
        n.showAlert("T", "M", {"Log In", "Create an Account", "Maybe Later"}, [&](int i) { pressed << i; });
        Button* b = topmost<AlertView>()->buttons()[index];
        const QPointF at = centre(b);
        testsupport::tap(at.x(), at.y());
        QCOMPARE(pressed, QList<int>{index});
        QVERIFY(!topmost<AlertView>());
        // The tap of the touch that closed it does not land on the app.
        QCOMPARE(app.all(), 0);
        testsupport::tap(at.x(), at.y());
        advance(1);
        testsupport::tap(at.x(), at.y());
        QCOMPARE(pressed, QList<int>{index});
        QCOMPARE(stage().systemLayer().numChildren(), 0);
    }

    // Android's back key cancels the newest alert without a callback and never reaches the
    // app's own back handling while an alert is up; iOS has no such key.
    void backKeyCancelsOnAndroid() {
        start("android");
        int appBacks = 0;
        Runtime::addKeyListener([&](const KeyEvent& e) {
            appBacks += e.keyName == "back";
            return true;
        });
        QtNative qtNative;
        Native& n = qtNative;
        QStringList pressed;
        n.showAlert("First", "M", {"OK"}, [&](int) { pressed << "first"; });
        n.showAlert("Second", "M", {"OK"}, [&](int) { pressed << "second"; });
        QVERIFY(Runtime::dispatchKey({"back", "down"}));
        QCOMPARE(topmost<AlertView>()->titleText()->text(), QString("Second"));
        QVERIFY(Runtime::dispatchKey({"back", "up"}));
        QCOMPARE(topmost<AlertView>()->titleText()->text(), QString("First"));
        QVERIFY(Runtime::dispatchKey({"back", "down"}));
        QVERIFY(Runtime::dispatchKey({"back", "up"}));
        QVERIFY(!topmost<AlertView>());
        QVERIFY(pressed.isEmpty());
        QCOMPARE(appBacks, 0);
        Runtime::dispatchKey({"back", "down"});
        QCOMPARE(appBacks, 1);

        // A key pressed before the alert came up does not cancel it when it is released.
        n.showAlert("Third", "M", {"OK"});
        QVERIFY(Runtime::dispatchKey({"back", "up"}));
        QVERIFY(topmost<AlertView>());
    }

    void backKeyLeavesAnIOSAlert() {
        start("ios");
        int appKeys = 0;
        Runtime::addKeyListener([&](const KeyEvent&) {
            ++appKeys;
            return false;
        });
        QtNative qtNative;
        Native& n = qtNative;
        n.showAlert("T", "M", {"OK"});
        Runtime::dispatchKey({"escape", "down"});
        Runtime::dispatchKey({"escape", "up"});
        QVERIFY(topmost<AlertView>());
        QCOMPARE(appKeys, 2);
    }

    // Cancelling from code removes the drawn alert; the permission request is a drawn alert
    // with its rationale.
    void cancelAndPermissionRequest() {
        start("android");
        QtNative qtNative;
        Native& n = qtNative;
        bool called = false;
        const auto h = n.showAlert("T", "M", {"OK"}, [&](int) { called = true; });
        n.cancelAlert(h);
        QVERIFY(!topmost<AlertView>());
        advance(1);
        QCOMPARE(stage().systemLayer().numChildren(), 0);
        QVERIFY(!called);

        n.requestPermission({"Location", "Normal", "Location access required",
                             "Location access is required to use this feature", "Alert", "x"});
        AlertView* a = topmost<AlertView>();
        QVERIFY(a);
        QCOMPARE(a->titleText()->text(), QString("Location access required"));
        QCOMPARE(a->messageText()->text(), QString("Location access is required to use this feature"));
        QCOMPARE(a->buttons().size(), 1);
        QCOMPARE(a->buttons().first()->label(), QString("OK"));
    }

    // An address nothing on the desktop opens: a sheet with the address; Copy puts it on the
    // clipboard, and every way out closes the sheet.
    void addressThatCannotOpen_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("leave");
        for (const QString d : {"android", "ios"})
            for (const QString leave : {"copy", "cancel", "backdrop"})
                QTest::newRow(qPrintable(d + " " + leave)) << d << leave;
        QTest::newRow("android back key") << "android"
                                          << "back";
    }
    void addressThatCannotOpen() {
        QFETCH(QString, device);
        QFETCH(QString, leave);
        start(device);
        App app;
        auto& fake = testing::fakeNative();
        fake.launchFails = true;
        const QUrl mail = Native::mailtoUrl("support@quillfern.example", "Support message: Quillfern", "");
        native().showMailForm("support@quillfern.example", "Support message: Quillfern", "");
        QCOMPARE(fake.openedURLs(), QList<QUrl>{mail});
        AddressSheet* sheet = topmost<AddressSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->address(), mail.toString(QUrl::FullyEncoded));
        QVERIFY(shownAddress(sheet).startsWith(
            "mailto:support@quillfern.example?subject=Support message: Quillfern"));
        const auto& c = platform::device().content();
        const Bounds safe{c.safeX, c.safeY, c.safeX + c.safeWidth, c.safeY + c.safeHeight};
        QVERIFY(inside(sheet->copyButton()->contentBounds(), safe));
        QVERIFY(inside(sheet->cancelButton()->contentBounds(), safe));

        if (leave == "copy")
            tapOn(sheet->copyButton());
        else if (leave == "cancel")
            tapOn(sheet->cancelButton());
        else if (leave == "backdrop")
            testsupport::tap(c.width / 2, 5);
        else
            QVERIFY(Runtime::dispatchKey({"back", "down"}) && Runtime::dispatchKey({"back", "up"}));
        QCOMPARE(fake.clipboard, leave == "copy" ? sheet->address() : QString());
        advance(1);
        QVERIFY(!topmost<AddressSheet>());
        QCOMPARE(app.all(), 0);
    }

    // An address that opens shows nothing; a web page that does not opens the sheet too, and
    // a long mail form is shown shortened but copied whole.
    void addressSheetOnlyWhenNothingOpens() {
        start("android");
        auto& fake = testing::fakeNative();
        QVERIFY(native().openURL(QUrl("https://quillfern.example/")));
        QCOMPARE(stage().systemLayer().numChildren(), 0);

        fake.launchFails = true;
        QVERIFY(!native().openURL(QUrl("https://maps.google.com/?daddr=44.2,-72.5")));
        QCOMPARE(topmost<AddressSheet>()->address(), QString("https://maps.google.com/?daddr=44.2,-72.5"));
        QCOMPARE(shownAddress(topmost<AddressSheet>()), QString("https://maps.google.com/?daddr=44.2,-72.5"));
        topmost<AddressSheet>()->close();
        const QString body(5000, 'x');
        native().showMailForm("a@b.example", "S", body);
        AddressSheet* sheet = topmost<AddressSheet>();
        QVERIFY(sheet->address().endsWith(body));
        QVERIFY(shownAddress(sheet).size() < 400);
        // An address has no spaces; its shown lines can break all along it.
        int run = 0, longest = 0;
        for (QChar ch : sheet->addressText()->text()) {
            run = ch.isSpace() || ch == QChar(0x200B) ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        QVERIFY2(longest <= 20, qPrintable(QString::number(longest)));
        tapOn(sheet->copyButton());
        QCOMPARE(fake.clipboard, Native::mailtoUrl("a@b.example", "S", body).toString(QUrl::FullyEncoded));
    }

    // Where xdg-open is on the machine the address goes to it, and the sheet shows once it
    // has failed (no program took the address); with no launcher at all, at once.
    void desktopLauncherThatFails_data() {
        QTest::addColumn<int>("exitCode"); // -1: no xdg-open on the machine
        QTest::addColumn<bool>("sheet");
        QTest::newRow("a program took it") << 0 << false;
        QTest::newRow("no program for it") << 3 << true;
        QTest::newRow("the program failed") << 4 << true;
        QTest::newRow("no launcher") << -1 << true;
    }
    void desktopLauncherThatFails() {
        QFETCH(int, exitCode);
        QFETCH(bool, sheet);
        start("android");
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        if (exitCode >= 0) {
            QFile script(bin.filePath("xdg-open"));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + bin.filePath("opened").toLocal8Bit() +
                         "'\nexit " + QByteArray::number(exitCode) + "\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        struct PathGuard {
            QByteArray saved = qgetenv("PATH");
            ~PathGuard() { qputenv("PATH", saved); }
        } guard;
        qputenv("PATH", bin.path().toLocal8Bit());

        QtNative qtNative;
        Native& n = qtNative;
        const QUrl url = Native::mailtoUrl("support@quillfern.example", "Support", "Hello there");
        const bool handedOver = n.openURL(url);
        QTRY_COMPARE(qtNative.launchesRunning(), 0);
        QCOMPARE(handedOver, exitCode >= 0);
        QCOMPARE(bool(topmost<AddressSheet>()), sheet);
        if (sheet)
            QCOMPARE(topmost<AddressSheet>()->address(), url.toString(QUrl::FullyEncoded));
        if (exitCode >= 0) {
            QFile opened(bin.filePath("opened"));
            QVERIFY(opened.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(opened.readAll()), url.toString(QUrl::FullyEncoded));
        }
    }

    // The share sheet closes on its targets and its backdrop without the closing tap landing
    // on the app behind; the back key closes it on Android.
    void shareSheetKeepsItsTaps() {
        start("android");
        App app;
        auto* sheet = ShareSheet::show({"Quillfern", "https://quillfern.example/get", ""});
        tapOn(sheet->cancelButton());
        advance(1);
        sheet = ShareSheet::show({"Quillfern", "https://quillfern.example/get", ""});
        testsupport::tap(5, 5);
        advance(1);
        sheet = ShareSheet::show({"Quillfern", "https://quillfern.example/get", ""});
        tapOn(sheet->copyButton());
        advance(1);
        QCOMPARE(stage().systemLayer().numChildren(), 0);
        QCOMPARE(app.all(), 0);
        ShareSheet::show({"Quillfern", "", ""});
        QVERIFY(Runtime::dispatchKey({"back", "down"}) && Runtime::dispatchKey({"back", "up"}));
        advance(1);
        QCOMPARE(stage().systemLayer().numChildren(), 0);
    }

    // With no audio output, playing says so in a toast instead of nothing; the toast takes
    // no touches and goes by itself.
    void audioWithoutOutputSaysSo() {
        start("android");
        if (QtAudio::hasOutputDevice())
            QSKIP("this machine has an audio output");
        App app;
        QtAudio audio;
        auto sound = std::make_shared<Sound>(Sound{"x.mp3", "not really audio"});
        QList<AudioCompletion> done;
        QVERIFY(audio.play(sound, [&](const AudioCompletion& e) { done << e; }) > 0);
        Toast* toast = Toast::current();
        QVERIFY(toast);
        QVERIFY(toast->text()->text().contains("no audio output"));
        const auto& c = device().content();
        QVERIFY(inside(toast->contentBounds(), {0, 0, c.width, c.height}));
        tapOn(toast);
        QCOMPARE(app.taps, 1);
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(!done[0].error.isEmpty());
        advance(Toast::kShownMs + 500);
        QVERIFY(!Toast::current());
    }

    // --photos names the library's folder; without it the library is the edition's samples.
    void photosOption() {
        QString err;
        RunOptions o =
            RunOptions::parse({"--photos", testsupport::sourceDir() + "/resources"}, nullptr, &err);
        QVERIFY(err.isEmpty());
        QCOMPARE(o.photosDir, testsupport::sourceDir() + "/resources");
        RunOptions::parse({"--photos", "/no/such/folder"}, nullptr, &err);
        QVERIFY(err.contains("--photos"));

        start("android");
        QCOMPARE(device().photoLibraryDir(), testsupport::sourceDir() + "/resources/photos_qf");
        QVERIFY(QFileInfo(device().photoLibraryDir()).isDir());
    }
};

QTEST_MAIN(TestSystemSurfaces)
#include "test_system_surfaces.moc"
