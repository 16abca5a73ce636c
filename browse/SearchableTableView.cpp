/*
 * Wraps a table whose first row acts as a search bar, and runs the search that opens from it.
 * Table events pass through renderRow and rowTouched, which handle row 1 here and hand the other
 * rows to the owner's callbacks. activate and close switch between the plain list and an open
 * search, with active_ as the shared state; hideField and showField take the native field away and
 * bring it back in between. The editing picture and the Cancel button live on the stage's overlay,
 * outside the table's parent, so this class has to remove them itself.
 */
#include "browse/SearchableTableView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/LocalizableStrings.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Transition.h"

#include <algorithm>

using platform::Color;

namespace {

constexpr int kFadeMs = 200;
constexpr int kScrollMs = 150;
constexpr double kFieldLeft = 33, kFieldWidth = 220, kFieldHeight = 24;
constexpr double kBarWidth = 320;

// Built on the first call and shared by all tables. The three 20 by 20 frames lie below one
// another, in the order that the frame numbers 1, 2 and 3 in the constructor expect.
std::shared_ptr<const platform::ImageSheet> scrollBarSheet() {
    static auto sheet = std::make_shared<const platform::ImageSheet>(platform::ImageSheet{
        "essentialImages/scrollBar.png", {{0, 0, 20, 20}, {0, 20, 20, 20}, {0, 40, 20, 20}}});
    return sheet;
}

} // namespace

// The options are moved into options_ at once, so the body must read options_ and not the emptied
// parameter.
SearchableTableView::SearchableTableView(platform::Group* parent, SearchableTableViewOptions options)
    : options_(std::move(options)), language_(platform::vars().get(keys::curLanguage).left(2)) {
    widgetX::TableViewOptions o;
    o.left = options_.left;
    o.top = options_.top;
    o.width = options_.width.value_or(S().W);
    o.height = options_.height.value_or(S().H);
    o.noLines = options_.nolines;
    o.hideScrollBar = options_.hideScrollBar;
    o.autoHideScrollBar = true;
    widgetX::ScrollBarOptions bar;
    bar.sheet = scrollBarSheet();
    bar.topFrame = 1;
    bar.middleFrame = 2;
    bar.bottomFrame = 3;
    bar.frameHeight = 20;
    o.scrollBarOptions = bar;
    o.rowTouchDelay = options_.rowTouchDelay;
    o.onRowRender = [this](const widgetX::RowRenderEvent& e) { renderRow(e); };
    o.onRowTouch = [this](const widgetX::RowTouchEvent& e) { rowTouched(e); };
    o.listener = [this](const widgetX::ListEvent& e) {
        if (options_.listener)
            options_.listener(e);
    };
    list_ = widgetX::newTableView(parent, o);
    list_->_view->_bottomPadding = 40;
    list_->_view->_topPadding = 0;

    // Both float above every scene and outlive scene changes.
    auto& overlay = platform::stage().overlay();
    editingImage_ = DisplayFunctions::createDisplayImg("essentialImages/searchBarEditing.png", kBarWidth, 40,
                                                       0, 1, 0, S().TOP + 40, &overlay);
    editingImage_->name = "searchBarEditing";
    // Present but transparent: activate fades the picture and the button in, and close sets them
    // back to 0.
    editingImage_->setAlpha(0);

    platform::ButtonOptions b = widgetX::buttonDefaults();
    b.width = 48;
    b.height = 52;
    b.defaultFile.clear();
    b.overFile.clear();
    b.shape = false;
    b.label = LocalizableStrings::getTerm("cancel", language_);
    b.fontSize = 14;
    b.labelDefault = editionColor();
    b.labelOver = editionOverColor();
    b.onRelease = [this](const platform::ButtonEvent&) { close(); };
    cancelButton_ = widgetX::newButton(&overlay, b);
    cancelButton_->name = "searchCancel";
    cancelButton_->setPosition(S().W - 40, S().TOP + 20);
    cancelButton_->setAlpha(0);
}

// The overlay would keep both objects after the table's screen has gone. Their fades are cancelled
// before removal, and either pointer may already be null.
SearchableTableView::~SearchableTableView() {
    field_.reset();
    for (platform::DisplayObject* o : {static_cast<platform::DisplayObject*>(editingImage_.data()),
                                       static_cast<platform::DisplayObject*>(cancelButton_.data())}) {
        if (o) {
            platform::transition::cancelAll(o);
            o->removeSelf();
        }
    }
}

// Row 1 is drawn here and the owner is not told of it; other rows go to the owner undrawn.
void SearchableTableView::renderRow(const widgetX::RowRenderEvent& e) {
    widgetX::RowView* row = e.row;
    if (!row)
        return;
    if (row->index != 1) {
        if (options_.onRowRender)
            options_.onRowRender(e);
        return;
    }
    if (active_)
        return; // a row 1 made while a search is open stays blank
    // list_ stays null until the constructor has assigned it, hence the screen width as a
    // fallback.
    const double width = list_ ? list_->viewWidth() : S().W;
    DisplayFunctions::createDisplayImg("essentialImages/searchBar3.png", width, options_.barHeight, 0, 0, 0,
                                       0, row);
    const QString prompt = LocalizableStrings::getTerm(
        Specs::get().flag("hasAlphaCodes") ? "searchByNameOrAlpha" : "searchByName", language_);
    DisplayFunctions::createDisplayText({.text = prompt,
                                         .font = platform::Text::systemFont(),
                                         .size = 16,
                                         .fill = Color::rgb(0.75, 0.75, 0.75),
                                         .anchorY = 0.5,
                                         .x = 70,
                                         .y = options_.barHeight / 2 - 1,
                                         .parent = row});
}

void SearchableTableView::rowTouched(const widgetX::RowTouchEvent& e) {
    // Runs before the phase is tested, so a touch on a row takes the focus from a text field even
    // if it never ends in a release.
    platform::TextField::clearFocus();
    if (e.phase != "release")
        return;
    widgetX::RowView* row = e.rowView();
    if (!row)
        return;
    // The search is opened before the owner hears of it, so during onSearchActivate getActive is
    // already true and searchText reads the new field.
    if (row->index == 1) {
        activate();
        if (options_.onSearchActivate)
            options_.onSearchActivate();
        // Set again after the callback, so Cancel shows even if the owner hid it there.
        if (cancelButton_)
            cancelButton_->setVisible(true);
        return;
    }
    if (options_.onRowTouch)
        options_.onRowTouch(e);
}

// With the Cancel label starting at 240, the field gets 240 - 4 - 33 = 203 points and the picture
// (33 + 203 + 3) / 0.8 = 298.75. With the full 220 points the picture comes to exactly 320, its
// normal width.
void SearchableTableView::makeField(const QString& text) {
    // A longer Cancel label (Spanish "Cancelar") takes its room from the field.
    double width = kFieldWidth;
    if (cancelButton_ && cancelButton_->labelText())
        width = std::min(width, cancelButton_->labelText()->contentBounds().xMin - kFieldGap - kFieldLeft);
    // The bar's picture draws the field's white box up to 80 % of its width, 3 points past the
    // field: it narrows with the field so the label never lies over the box.
    if (editingImage_)
        editingImage_->setSize(std::min(kBarWidth, (kFieldLeft + width + 3) / 0.8), editingImage_->height());
    // Assigning here destroys a field that still exists, so text worth keeping has to come in as
    // the argument.
    field_ = std::make_unique<platform::TextField>(QRectF(kFieldLeft, S().TOP + 11, width, kFieldHeight));
    field_->setFontSize(options_.fontSize);
    field_->setReturnKey("search");
    field_->setAutocorrection(false);
    field_->setPlaceholder(options_.placeholderText);
    field_->setText(text);
    field_->setListener([this](const platform::TextFieldEvent& e) { onFieldEvent(e); });
}

// active_ is set first, so that a first row rendered from here on stays blank. The list is put at
// 0 before the field is made, and only then scrolls to its search position.
void SearchableTableView::activate() {
    active_ = true;
    moveTo(0);
    makeField(QString());
    field_->setAlpha(0);
    field_->fadeTo(1, kFadeMs);
    for (platform::DisplayObject* o : {static_cast<platform::DisplayObject*>(editingImage_.data()),
                                       static_cast<platform::DisplayObject*>(cancelButton_.data())}) {
        if (!o)
            continue;
        // A fade still running from an earlier opening would compete with the new one for the same
        // alpha.
        platform::transition::cancelAll(o);
        platform::TweenParams p;
        p.alpha = 1;
        p.time = kFadeMs;
        // The object may be deleted before the fade ends, so the callback holds a guarded pointer
        // and not the raw one.
        QPointer<platform::DisplayObject> obj(o);
        p.onComplete = [obj] {
            if (obj)
                obj->toFront();
        };
        platform::transition::to(o, p);
    }
    if (editingImage_)
        editingImage_->setY(S().TOP + 40);
    field_->setFocus(true);
    if (list_) {
        if (widgetX::RowView* row1 = list_->getRowAtIndex(1))
            row1->setVisible(false);
        list_->scrollToY({-40, kScrollMs, {}});
        // The top padding takes the same -40 as the scroll target; close returns both to 0.
        list_->_view->_topPadding = -40;
        list_->_view->_bottomPadding = 40;
    }
    if (cancelButton_)
        cancelButton_->setVisible(true);
}

void SearchableTableView::onFieldEvent(const platform::TextFieldEvent& e) {
    if (e.phase == platform::TextFieldEvent::Editing) {
        // The owner may rebuild and delete rows here; the guard keeps us safe if it goes too.
        QPointer<widgetX::TableView> list(list_);
        // The owner goes first because it may replace the rows; the list is moved up by the bar's
        // height afterwards, when the new content is in place.
        if (options_.onEdit)
            options_.onEdit();
        if (list)
            moveTo(-options_.barHeight);
    } else if (e.phase == platform::TextFieldEvent::Submitted) {
        // The search key only gives up the focus. The search stays open with its text, and the
        // owner gets no callback for it.
        platform::TextField::clearFocus();
    }
}

// The owner is told last, when active_ is false and both field and remembered text are gone, so
// searchText already returns empty inside onCancel. A first row rendered after active_ is cleared
// draws its bar again.
void SearchableTableView::close() {
    platform::TextField::clearFocus();
    if (list_) {
        if (widgetX::RowView* row1 = list_->getRowAtIndex(1))
            row1->setVisible(true);
    }
    active_ = false;
    for (platform::DisplayObject* o : {static_cast<platform::DisplayObject*>(editingImage_.data()),
                                       static_cast<platform::DisplayObject*>(cancelButton_.data())}) {
        if (o) {
            // Without this a fade-in still under way would raise the alpha again after it is set
            // to 0.
            platform::transition::cancelAll(o);
            o->setAlpha(0);
        }
    }
    if (field_) {
        field_->setText(QString());
        field_.reset();
    }
    rememberedText_.clear();
    if (list_) {
        list_->_view->_bottomPadding = 40;
        list_->_view->_topPadding = 0;
        list_->scrollToY({0, kScrollMs, {}});
    }
    if (options_.onCancel)
        options_.onCancel();
}

// While the field is hidden this returns empty, whereas searchText still returns the remembered
// text: after hideField on "gull", one gives "" and the other "gull".
QString SearchableTableView::getText() const {
    return field_ ? field_->text() : QString();
}

QString SearchableTableView::searchText() const {
    if (!active_)
        return QString();
    return field_ ? field_->text() : rememberedText_;
}

// activate and close both set this margin back to 40, so a different value has to be set after
// them.
void SearchableTableView::setMaxScroll(double margin) {
    if (list_)
        list_->_view->_bottomPadding = margin;
}

void SearchableTableView::onSceneChange(bool keep) {
    if (keep)
        return;
    if (active_)
        close();
}

// The text is copied before the field is destroyed. A second call finds no field and leaves the
// remembered text as it was. active_ does not change, so searchText goes on filtering by that
// text.
void SearchableTableView::hideField() {
    if (cancelButton_)
        cancelButton_->setVisible(false);
    if (field_) {
        rememberedText_ = field_->text();
        field_.reset();
    }
}

// The counterpart of hideField: it fills the field from rememberedText_, so hideField has to run
// first for the typed text to come back.
void SearchableTableView::showField() {
    if (cancelButton_)
        cancelButton_->setVisible(true);
    makeField(rememberedText_);
    field_->setAlpha(1);
    // The picture is raised before the button, so that the Cancel label ends up above it.
    if (editingImage_)
        editingImage_->toFront();
    if (cancelButton_)
        cancelButton_->toFront();
}

// Sets the view's position directly besides scrolling with a time of 0, so nothing is left to
// animate when the next scroll starts.
void SearchableTableView::moveTo(double y) {
    if (!list_)
        return;
    list_->scrollToY({y, 0, {}});
    list_->_view->setY(y);
}
