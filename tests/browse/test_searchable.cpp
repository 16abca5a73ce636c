// The searchable list on its own: a plain owner with forty rows, driven by touches.
#include "browse/SearchableTableView.h"
#include "core/Globals.h"
#include "core/SharedKeys.h"
#include "fixtures/BrowseFixture.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"

#include <QTest>

using platform::vars;

namespace {

// Row count for the table in makeOwner; the tests aim at rows 1, 3 and 4, so it must stay above
// those.
constexpr int kRows = 40;

// Stands in for a screen that owns the list, and records which callbacks reach it. Members are
// destroyed in reverse order, so the list goes before the scratch object that came from starting
// the platform. The group is a plain pointer with the scene layer as its parent, and nothing here
// deletes it.
struct Owner {
    std::unique_ptr<testsupport::Scratch> scratch;
    platform::Group* group = nullptr;
    std::unique_ptr<SearchableTableView> list;
    QStringList touches; // "phase:index" of what reaches the owner
    int edits = 0, cancels = 0, activations = 0;

    widgetX::TableView* table() const { return list->list(); }
};

// Starts the platform first, because the variables, the stage and the list all need it running.
// The language is set before the list is built, so the Cancel label can be compared with that
// language's word.
std::unique_ptr<Owner> makeOwner(const QString& device = "android", const QString& language = "en-us") {
    auto o = std::make_unique<Owner>();
    o->scratch = testsupport::startPlatform(device);
    vars().set(keys::curLanguage, language);
    o->group = new platform::Group(&platform::stage().sceneLayer());
    SearchableTableViewOptions opt;
    opt.top = 40;
    opt.height = S().H - 80;
    opt.barHeight = 40;
    opt.fontSize = 15;
    opt.placeholderText = "Search by name";
    // The callbacks keep this raw pointer. It stays valid after the return because moving the
    // unique_ptr leaves the Owner at the same heap address.
    Owner* self = o.get();
    // The list must draw row 1 itself. qFatal ends the whole run, so a leaked render cannot pass
    // unnoticed in any test that uses makeOwner.
    opt.onRowRender = [](const widgetX::RowRenderEvent& e) {
        if (e.row->index == 1)
            qFatal("row 1 reached the owner");
    };
    // An event without a row view is logged with index -1, so a release on row 3 gives "release:3"
    // and one on no row gives "release:-1".
    opt.onRowTouch = [self](const widgetX::RowTouchEvent& e) {
        self->touches << e.phase + ":" + QString::number(e.rowView() ? e.rowView()->index : -1);
    };
    // Only the ended phase is logged, which keeps the touch list short enough to compare exactly.
    opt.listener = [self](const widgetX::ListEvent& e) {
        if (e.phase == "ended")
            self->touches << "raw ended";
    };
    opt.onEdit = [self] { ++self->edits; };
    opt.onCancel = [self] { ++self->cancels; };
    opt.onSearchActivate = [self] { ++self->activations; };
    o->list = std::make_unique<SearchableTableView>(o->group, opt);
    for (int i = 0; i < kRows; ++i)
        o->table()->insertRow({});
    browsefixture::settle(100);
    return o;
}

// Worked out afresh at each call, since opening the search moves the content from 0 to -40 and an
// earlier y would then miss the row.
double rowY(Owner& o, int index) {
    return browsefixture::rowCentre(o.table(), index).y();
}

// Uses a press and not a quick tap: the search opens on the row's release, and a quick tap ends
// before the press delay and gives none.
void openByTap(Owner& o) {
    browsefixture::press(100, rowY(o, 1));
    browsefixture::settle(300);
}

} // namespace

// Drives one list through its states: closed, open, open with the field hidden, and closed again.
// Each test builds its own Owner, acts through touches or direct calls, then checks the field, the
// overlay pictures, the table's paddings and the callback counts together, since they have to
// change in step. Hiding the field keeps the search active, while cancelling or leaving the scene
// ends it.
class TestSearchable : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and data row, also after a failed check. By then
    // the test's local Owner is gone, so the list is destroyed while the platform still runs.
    void cleanup() { platform::Runtime::shutdown(); }

    void startsClosed() {
        auto o = makeOwner();
        QVERIFY(!o->list->getActive());
        QCOMPARE(o->list->getText(), QString());
        QVERIFY(!o->list->field());
        QCOMPARE(o->table()->_view->_topPadding, 0.0);
        QCOMPARE(o->table()->_view->_bottomPadding, 40.0);
        // The picture and the Cancel button exist from the start and are hidden by alpha, while
        // the field is made only when the search opens.
        QCOMPARE(o->list->editingImage()->alpha(), 0.0);
        QCOMPARE(o->list->cancelButton()->alpha(), 0.0);
        // Row 1 holds the bar and the prompt, whatever the owner's placeholder.
        widgetX::RowView* row1 = o->table()->getRowAtIndex(1);
        // The prompt is read as the last child, so anything added to row 1 after it would break
        // the cast below.
        QVERIFY(row1 && row1->numChildren() >= 3);
        auto* prompt = qobject_cast<platform::Text*>(row1->child(row1->numChildren() - 1));
        QVERIFY(prompt);
        QCOMPARE(prompt->text(), QString("Search by name or alpha code"));
        QCOMPARE(prompt->x(), 70.0);
    }

    void aReleaseOnRowOneOpensTheSearch() {
        auto o = makeOwner();
        openByTap(*o);
        QVERIFY(o->list->getActive());
        QCOMPARE(o->activations, 1);
        platform::TextField* field = o->list->field();
        QVERIFY(field);
        QCOMPARE(field->text(), QString());
        QVERIFY(field->hasFocus());
        // 220 is the widest the field may be; it then ends at x = 253. A wide Cancel label may
        // make it narrower.
        QCOMPARE(field->rect(), QRectF(33, S().TOP + 11, 220, 24));
        QCOMPARE(field->fontSize(), 15.0);
        QCOMPARE(field->placeholder(), QString("Search by name"));
        QCOMPARE(field->returnKey(), QString("search"));
        QVERIFY(!field->autocorrection());
        QCOMPARE(field->alpha(), 1.0);
        QCOMPARE(o->list->editingImage()->alpha(), 1.0);
        QCOMPARE(o->list->editingImage()->contentBounds().yMax, S().TOP + 40);
        QCOMPARE(o->list->cancelButton()->alpha(), 1.0);
        QVERIFY(o->list->cancelButton()->isVisible());
        QVERIFY(!o->table()->getRowAtIndex(1)->isVisible());
        QCOMPARE(o->table()->getContentPosition(), -40.0);
        // The padding moves to -40 together with the content position; closing the search puts
        // both back to 0.
        QCOMPARE(o->table()->_view->_topPadding, -40.0);
        QCOMPARE(o->table()->_view->_bottomPadding, 40.0);
        // Row 1's release never reached the owner.
        QVERIFY(!o->touches.contains("release:1"));
    }

    void onlyReleasesOfOtherRowsReachTheOwner() {
        auto o = makeOwner();
        // A quick tap ends before the press delay: no release at all.
        testsupport::tap(100, rowY(*o, 3));
        browsefixture::settle(50);
        QCOMPARE(o->touches, QStringList{"raw ended"});
        o->touches.clear();
        browsefixture::press(100, rowY(*o, 3));
        // The lifting finger's raw event comes before the row's release.
        QCOMPARE(o->touches, (QStringList{"raw ended", "release:3"}));
    }

    void editsAskForRowsFromTheTop() {
        auto o = makeOwner();
        openByTap(*o);
        o->list->field()->userEdit("fe");
        QCOMPARE(o->edits, 1);
        // Opening already put the list at -40, so this shows that an edit leaves it there.
        QCOMPARE(o->table()->getContentPosition(), -40.0);
        QCOMPARE(o->list->getText(), QString("fe"));
        // Return closes the keyboard; the text and the search stay.
        o->list->field()->userSubmit();
        QVERIFY(!o->list->field()->hasFocus());
        QVERIFY(o->list->getActive());
        QCOMPARE(o->list->getText(), QString("fe"));
    }

    void pressingARowClosesTheKeyboardAndKeepsTheText() {
        auto o = makeOwner();
        openByTap(*o);
        o->list->field()->userEdit("fe");
        // Drops what opening the search logged, so the entry found below comes from the press on
        // row 4.
        o->touches.clear();
        browsefixture::press(100, rowY(*o, 4));
        QVERIFY(!o->list->field()->hasFocus());
        QCOMPARE(o->list->getText(), QString("fe"));
        QVERIFY(o->touches.contains("release:4"));
    }

    void cancelClosesTheSearch() {
        auto o = makeOwner();
        openByTap(*o);
        o->list->field()->userEdit("fe");
        browsefixture::tapOn(o->list->cancelButton());
        QVERIFY(!o->list->getActive());
        QCOMPARE(o->cancels, 1);
        QCOMPARE(o->list->getText(), QString());
        QVERIFY(!o->list->field());
        // A null field() does not show that the keyboard focus was given up, so the global focus
        // is checked as well.
        QVERIFY(!platform::TextField::focused());
        QCOMPARE(o->list->editingImage()->alpha(), 0.0);
        QCOMPARE(o->list->cancelButton()->alpha(), 0.0);
        QCOMPARE(o->table()->_view->_topPadding, 0.0);
        QCOMPARE(o->table()->_view->_bottomPadding, 40.0);
        QVERIFY(o->table()->getRowAtIndex(1)->isVisible());
        // The paddings are back at once, but the content position is checked only after this wait.
        browsefixture::settle(200);
        QCOMPARE(o->table()->getContentPosition(), 0.0);
        // A transparent Cancel takes no touches.
        browsefixture::tapOn(o->list->cancelButton());
        QCOMPARE(o->cancels, 1);
    }

    // Leaving closes an open search and reports one cancel. Leaving with the search closed must
    // report none, or the owner would react to a cancel that never happened.
    void onSceneChange_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("activeAfter");
        QTest::addColumn<int>("cancels");
        QTest::newRow("open, keep") << true << true << true << 0;
        QTest::newRow("open, leave") << true << false << false << 1;
        QTest::newRow("closed, leave") << false << false << false << 0;
    }
    void onSceneChange() {
        QFETCH(bool, open);
        QFETCH(bool, keep);
        QFETCH(bool, activeAfter);
        QFETCH(int, cancels);
        auto o = makeOwner();
        if (open) {
            o->list->activate();
            o->list->field()->userEdit("x");
        }
        o->list->onSceneChange(keep);
        QCOMPARE(o->list->getActive(), activeAfter);
        QCOMPARE(o->cancels, cancels);
        if (activeAfter)
            QCOMPARE(o->list->getText(), QString("x"));
    }

    void hideAndShowTheField() {
        auto o = makeOwner();
        openByTap(*o);
        o->list->field()->userEdit("fern");
        o->list->hideField();
        QVERIFY(o->list->getActive());
        QVERIFY(!o->list->field());
        // getText() is empty while there is no field; searchText() still holds the typed words,
        // and showField() puts them back.
        QCOMPARE(o->list->getText(), QString());
        QCOMPARE(o->list->searchText(), QString("fern"));
        QVERIFY(!o->list->cancelButton()->isVisible());
        QCOMPARE(o->list->editingImage()->alpha(), 1.0);
        QCOMPARE(o->table()->_view->_topPadding, -40.0);

        // Something was drawn above the image meanwhile; showing the field raises it again.
        auto* cover = new platform::Rect(&platform::stage().overlay(), 10, 10);
        o->list->showField();
        QVERIFY(o->list->field());
        QCOMPARE(o->list->getText(), QString("fern"));
        QCOMPARE(o->list->field()->alpha(), 1.0);
        // The field comes back without focus, so returning does not open the keyboard.
        QVERIFY(!o->list->field()->hasFocus());
        QVERIFY(o->list->cancelButton()->isVisible());
        const auto& overlay = platform::stage().overlay();
        QVERIFY(overlay.indexOf(o->list->editingImage()) > overlay.indexOf(cover));
        QVERIFY(overlay.indexOf(o->list->cancelButton()) > overlay.indexOf(o->list->editingImage()));

        // Closing works without a field too, and a new search opens empty.
        o->list->hideField();
        // Called without an argument this acts as leaving: the search closes, one cancel is
        // counted and the remembered text is dropped.
        o->list->onSceneChange();
        QCOMPARE(o->cancels, 1);
        QCOMPARE(o->list->searchText(), QString());
        o->list->activate();
        QCOMPARE(o->list->getText(), QString());
    }

    // The field ends short of the Cancel label, however wide the label is in the language.
    void theFieldStopsShortOfCancel_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("label");
        QTest::newRow("android, English") << "android"
                                          << "en-us"
                                          << "Cancel";
        QTest::newRow("iOS, English") << "ios"
                                      << "en-us"
                                      << "Cancel";
        QTest::newRow("android, Spanish") << "android"
                                          << "es-mx"
                                          << "Cancelar";
        QTest::newRow("iOS, Spanish") << "ios"
                                      << "es-mx"
                                      << "Cancelar";
    }
    void theFieldStopsShortOfCancel() {
        QFETCH(QString, device);
        QFETCH(QString, language);
        QFETCH(QString, label);
        auto o = makeOwner(device, language);
        // The first round measures the field made by opening, the second the one made by
        // showField() after the hideField() that ends each round.
        for (int round = 0; round < 2; ++round) {
            if (round == 0)
                openByTap(*o);
            else
                o->list->showField(); // the field made again after a species account
            const platform::Text* text = o->list->cancelButton()->labelText();
            QCOMPARE(text->text(), label);
            const QRectF field = o->list->field()->rect();
            const platform::Bounds cancel = text->contentBounds();
            // arg() fills the lowest marker still left, so %3 stays open here and takes the
            // label's left edge in the check below.
            const QString why = QString("field ends at %1, %2 begins at %3").arg(field.right()).arg(label);
            QVERIFY2(field.right() + SearchableTableView::kFieldGap <= cancel.xMin,
                     qPrintable(why.arg(cancel.xMin)));
            // The bar picture's white box (80 % of its width) ends before the label too.
            const auto* bar = qobject_cast<const platform::Image*>(browsefixture::find("searchBarEditing"));
            QVERIFY(bar);
            // With a picture 300 wide, for example, the box ends at 240 and the label has to begin
            // beyond that.
            QVERIFY2(bar->width() * 0.8 < cancel.xMin,
                     qPrintable(QString("box ends at %1").arg(bar->width() * 0.8)));
            QCOMPARE(field.left(), 33.0);
            QCOMPARE(field.top(), S().TOP + 11);
            QCOMPARE(field.height(), 24.0);
            // The left edge is fixed at 33, so only the width can give way to a longer label: the
            // right edge lies between 233 and 253.
            QVERIFY(field.width() <= 220);
            QVERIFY(field.width() >= 200);
            o->list->hideField();
        }
    }

    // The value goes into the bottom padding as given, sign included, and replaces the 40 set at
    // the start.
    void setMaxScrollSetsTheBottomMargin() {
        auto o = makeOwner();
        o->list->setMaxScroll(-300);
        QCOMPARE(o->table()->_view->_bottomPadding, -300.0);
    }
};

// Supplies main() and runs the private slots. The .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file; without it the program would not link.
QTEST_MAIN(TestSearchable)
#include "test_searchable.moc"
