// The native text field: its events and focus without a window, and its place over a real
// window's letterboxed stage.
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Runtime.h"
#include "platform/display/StageView.h"
#include "platform/controls/TextField.h"
#include "support/TestSupport.h"

#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QTest>

using platform::TextField;
using platform::TextFieldEvent;

namespace {

QStringList record(TextField& f, QStringList& log) {
    f.setListener([&log](const TextFieldEvent& e) {
        static const char* names[] = {"began", "editing", "submitted", "ended"};
        log << QString(names[e.phase]) + ":" + e.text;
    });
    return log;
}

} // namespace

class TestTextField : public QObject {
    Q_OBJECT
private slots:
    void headlessEventsAndFocus() {
        auto scratch = testsupport::startPlatform();
        QVERIFY(!platform::Runtime::view());
        TextField a(QRectF(33, 11, 220, 24));
        TextField b(QRectF(33, 60, 220, 24));
        QStringList logA, logB;
        record(a, logA);
        record(b, logB);
        a.setPlaceholder("Search by name");
        QCOMPARE(a.placeholder(), QString("Search by name"));

        // Text set from code sends nothing.
        a.setText("x");
        QVERIFY(logA.isEmpty());
        a.setText("");

        // Typing focuses the field first, as the tap into it would.
        a.userEdit("b");
        a.userEdit("br");
        a.userSubmit();
        QCOMPARE(logA, (QStringList{"began:", "editing:b", "editing:br", "submitted:br"}));
        QVERIFY(a.hasFocus());
        QCOMPARE(TextField::focused(), &a);

        // One field holds the focus at a time.
        b.setFocus(true);
        QVERIFY(!a.hasFocus());
        QCOMPARE(logA.last(), QString("ended:br"));
        QCOMPARE(logB, QStringList{"began:"});

        TextField::clearFocus();
        QVERIFY(!TextField::focused());
        QCOMPARE(logB.last(), QString("ended:"));
        TextField::clearFocus(); // nothing more to end
        QCOMPARE(logB.size(), 2);
    }

    void removingTheFocusedFieldClearsTheFocus() {
        auto scratch = testsupport::startPlatform();
        auto f = std::make_unique<TextField>(QRectF(0, 0, 100, 20));
        f->setFocus(true);
        f.reset();
        QVERIFY(!TextField::focused());
        TextField::clearFocus();
    }

    void fadesOnTheClock() {
        auto scratch = testsupport::startPlatform();
        TextField f(QRectF(33, 11, 220, 24));
        f.setAlpha(0);
        f.fadeTo(1, 200);
        testsupport::advance(100);
        QVERIFY(f.alpha() > 0.3 && f.alpha() < 0.7);
        testsupport::advance(150);
        QCOMPARE(f.alpha(), 1.0);
        // A fade ends when its field goes, without a late frame touching it.
        auto g = std::make_unique<TextField>(QRectF(0, 0, 10, 10));
        g->fadeTo(0, 200);
        g.reset();
        testsupport::advance(300);
    }

    void liesOverTheWindowThroughTheLetterbox() {
        auto scratch = std::make_unique<testsupport::Scratch>();
        platform::RunOptions o;
        o.screenWidth = 640;
        o.screenHeight = 960;
        o.documentsDir = scratch->documents();
        o.temporaryDir = scratch->temporary();
        o.resourceDir = testsupport::sourceDir() + "/resources";
        platform::Runtime::shutdown();
        platform::testing::start(o, {.showWindow = true});
        platform::StageView* view = platform::Runtime::view();
        QVERIFY(view);
        view->resize(640, 960);
        QCoreApplication::processEvents();

        TextField f(QRectF(33, 11, 220, 24));
        f.setFontSize(15);
        auto* edit = view->viewport()->findChild<QLineEdit*>();
        QVERIFY(edit);
        QVERIFY(edit->isVisible());
        // 320 × 480 points into 640 × 960 pixels: about twice the size, at the mapped place.
        const QRectF rect(33, 11, 220, 24);
        QCOMPARE(edit->geometry(), view->contentToWidget(rect));
        QVERIFY(qAbs(edit->width() - 440) <= 6 && qAbs(edit->height() - 48) <= 2);
        QVERIFY(qAbs(edit->font().pixelSize() - 30) <= 1);
        const int top = edit->y();

        // A taller window letterboxes: the field follows the stage down by the bar's height.
        view->resize(640, 1160);
        QCoreApplication::processEvents();
        QCOMPARE(edit->geometry(), view->contentToWidget(rect));
        QVERIFY(qAbs(edit->y() - top - 100) <= 2);

        // Real key presses come out as the phone's events.
        QStringList log;
        record(f, log);
        f.setFocus(true);
        QTest::keyClicks(edit, "ab");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(log, (QStringList{"began:", "editing:a", "editing:ab", "submitted:ab"}));

        f.setAlpha(0.5);
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(edit->graphicsEffect());
        QVERIFY(effect);
        QCOMPARE(effect->opacity(), 0.5);
        f.setVisible(false);
        QVERIFY(!edit->isVisible());
        platform::Runtime::shutdown();
    }
};

QTEST_MAIN(TestTextField)
#include "test_textfield.moc"
