// The front module: theme choice by platform name, the theme's colours and insets on rows,
// the button, and the removal of controls inside a removed group at any depth.
#include "ListFixture.h"
#include "platform/display/AppEvents.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace listfixture;
using platform::Color;

// Qt Test calls init() before each test function and before each of its data rows, so every run
// begins on a freshly started "android" platform with an empty log. Tests that need another device
// call start() again themselves.
class TestWidgetX : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;
    Log log;

    // The new platform is started before the assignment drops the old scratch. The module is reset
    // after the platform is up, and the log is cleared last, so nothing logged during the start
    // reaches a test.
    void start(const QString& device) {
        scratch = testsupport::startPlatform(device);
        widgetX::resetForTest();
        log.clear();
    }

private slots:
    void init() { start("android"); }

    void themeByPlatformName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("theme");
        // The match is exact: "Android" and the empty name both expect the iOS theme, just as
        // "ios" does.
        QTest::newRow("android") << "android"
                                 << "widget_theme_android_holo_light";
        QTest::newRow("Android, capital A") << "Android"
                                            << "widget_theme_ios7";
        QTest::newRow("ios") << "ios"
                             << "widget_theme_ios7";
        QTest::newRow("empty") << ""
                               << "widget_theme_ios7";
    }
    void themeByPlatformName() {
        QFETCH(QString, name);
        QFETCH(QString, theme);
        QCOMPARE(widgetX::themeForPlatform(name).name, theme);
    }

    void listTakesTheModulesTheme_data() {
        QTest::addColumn<QString>("device");
        QTest::newRow("android") << "android";
        QTest::newRow("ios") << "ios";
    }
    void listTakesTheModulesTheme() {
        QFETCH(QString, device);
        // init() has already started "android", so the row's device must be started before the
        // list is made.
        start(device);
        const auto& theme = widgetX::themeForPlatform(device).list;
        auto* list = makeList(log);
        QCOMPARE(list->background()->fillColor(), theme.backgroundColor);
        const Color red = Color::rgb(1, 0, 0), blue = Color::rgb(0, 0, 1);
        // Rows count from 1: row 1 sets nothing, row 2 its own colour and line, row 3 is a plain
        // category, and row 4 a category with a pressed colour only.
        list->insertRow({});
        list->insertRow({.rowColor = widgetX::RowColor{.defaultColor = red}, .lineColor = blue});
        list->insertRow({.isCategory = true});
        list->insertRow({.isCategory = true, .rowColor = widgetX::RowColor{.over = red}});

        auto* plain = list->getRowAtIndex(1);
        QCOMPARE(plain->cell()->fillColor(), theme.rowColorDefault);
        QCOMPARE(plain->separator()->fillColor(), theme.lineColor);
        QCOMPARE(plain->separator()->x(), theme.lineInsetLeft);
        QCOMPARE(plain->separator()->width(), 320 - theme.lineInsetLeft - theme.lineInsetRight);
        QCOMPARE(plain->separator()->y(), 39.0);

        auto* coloured = list->getRowAtIndex(2);
        QCOMPARE(coloured->cell()->fillColor(), red);
        QCOMPARE(coloured->separator()->fillColor(), blue);
        // The missing pressed colour comes from the theme.
        down(160, 60);
        // The frames run while the touch is still down, and the colour is read before up() ends
        // the press.
        frames(8);
        QCOMPARE(coloured->cell()->fillColor(), theme.rowColorOver);
        up(160, 60);

        QCOMPARE(list->getRowAtIndex(3)->cell()->fillColor(), theme.categoryColorDefault);
        QVERIFY(!list->getRowAtIndex(3)->separator());
        // Row 4 gives no default colour, so it must fall back to the category colour, not to the
        // ordinary row colour.
        QCOMPARE(list->getRowAtIndex(4)->cell()->fillColor(), theme.categoryColorDefault);
    }

    void noLinesMeansNoSeparators() {
        auto* list = makeList(log, {.noLines = true}, 3);
        QVERIFY(!list->getRowAtIndex(1)->separator());
    }

    void listPlacedByItsTopLeftCorner() {
        auto* list = makeList(log, {.left = 10, .top = 50, .width = 200, .height = 300});
        const auto b = list->contentBounds();
        QCOMPARE(b.xMin, 10.0);
        QCOMPARE(b.yMin, 50.0);
        // The far edges follow from corner plus size: 10 + 200 = 210 and 50 + 300 = 350.
        QCOMPARE(b.xMax, 210.0);
        QCOMPARE(b.yMax, 350.0);
        QCOMPARE(list->anchorX(), 0.5);
        QVERIFY(list->isControl());
    }

    void buttonFromTheTheme() {
        auto options = widgetX::buttonDefaults();
        options.width = 48;
        options.height = 52;
        options.label = "Cancel";
        auto* b = widgetX::newButton(&platform::stage().overlay(), options);
        QVERIFY(b->isControl());
        QCOMPARE(b->anchorX(), 0.5);
        QCOMPARE(b->anchorY(), 0.5);
        QCOMPARE(b->labelText()->fontName(), widgetX::theme().button.font);
        QCOMPARE(b->labelText()->fillColor(), widgetX::theme().button.labelDefault);
    }

    // Controls inside a removed group go first, at any depth of plain groups and the last
    // child first, before the other display objects.
    void removalFinalisesControlsFirst() {
        // Both counts are taken as a baseline, because listeners may be registered before this
        // test adds its own.
        const int framesBefore = platform::clock().frameListenerCount();
        const int resumesBefore = platform::appEvents().listenerCount();
        // Creation order sets the expected removal order. The children of outer are inner, rect,
        // later and button; walking back gives button, later, then nested inside inner, and after
        // these controls rect and inner.
        auto* outer = new platform::Group(&platform::stage().sceneLayer());
        auto* inner = new platform::Group(outer);
        auto* nested = makeList(log, {}, 50, 40, inner);
        auto* rect = new platform::Rect(outer, 10, 10);
        auto* later = makeList(log, {}, 50, 40, outer);
        auto* button = widgetX::newButton(outer, widgetX::buttonDefaults());
        QStringList order;
        // The handler keeps the name and not the object, which is already being destroyed when it
        // runs. It refers to the local order, so the watched objects must be gone before the test
        // returns.
        auto watch = [&order](QObject* o, const QString& name) {
            QObject::connect(o, &QObject::destroyed, [&order, name] { order << name; });
        };
        watch(nested, "nested list");
        watch(rect, "rect");
        watch(later, "later list");
        watch(button, "button");
        watch(inner, "inner group");
        frames();
        // Both lists scroll, so both step.
        nested->scrollToY({-100, 300, {}});
        later->scrollToY({-100, 300, {}});
        frames();
        // One listener per list is the minimum; the comparison leaves room for others.
        QVERIFY(platform::clock().frameListenerCount() >= framesBefore + 2);
        QVERIFY(platform::appEvents().listenerCount() >= resumesBefore + 2);
        outer->removeSelf();
        QCOMPARE(order, (QStringList{"button", "later list", "nested list", "rect", "inner group"}));
        // Their frame steps and resume handling went with them.
        QCOMPARE(platform::clock().frameListenerCount(), framesBefore);
        QCOMPARE(platform::appEvents().listenerCount(), resumesBefore);
        const int rendersBefore = log.renders;
        platform::appEvents().dispatch(platform::AppEvent::Resume);
        frames(5);
        QCOMPARE(log.renders, rendersBefore);
    }

    void removedListStopsWhereItIs() {
        auto* list = makeList(log, {}, 100);
        frames();
        dragY(160, 300, 150, 15);
        // A QPointer turns null when its object is destroyed, so the check after removeSelf()
        // shows that deletion is immediate and not deferred.
        QPointer<widgetX::TableView> guard(list);
        list->removeSelf();
        QVERIFY(!guard);
        // A scroll that outlived its list would have these frames to report "stopped".
        frames(60);
        QVERIFY(!log.raw.contains("stopped"));
    }
};

QTEST_MAIN(TestWidgetX)
#include "test_widgetx.moc"
