#pragma once
// The list of the species list, contents and life list screens: the app's own list control
// whose first row is a search bar. A tap on that row (or activate()) opens a search: a
// native text field over the banner's band with a Cancel button, the first row hidden, and
// every edit asking the owner to rebuild its rows. The owner inserts every row, the search
// row first, and renders rows 2 and up; only releases of rows 2 and up reach it.
#include "controls/Talvane/widgetX.h"
#include "platform/TextField.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

struct SearchableTableViewOptions {
    bool nolines = false;
    double left = 0, top = 0;
    std::optional<double> width, height; // default _W, _H
    bool hideScrollBar = false;
    int rowTouchDelay = 80;
    std::function<void(const widgetX::RowRenderEvent&)> onRowRender; // rows 2 and up
    std::function<void(const widgetX::RowTouchEvent&)> onRowTouch;   // releases of rows 2 and up
    std::function<void(const widgetX::ListEvent&)> listener;         // raw touches
    double barHeight = 40;
    std::function<void()> onEdit;
    std::function<void()> onCancel;
    std::function<void()> onSearchActivate;
    double fontSize = 12;
    QString placeholderText;
};

class SearchableTableView {
public:
    // Room kept between the search field and the Cancel label.
    static constexpr double kFieldGap = 4;

    SearchableTableView(platform::Group* parent, SearchableTableViewOptions options);
    ~SearchableTableView();
    SearchableTableView(const SearchableTableView&) = delete;
    SearchableTableView& operator=(const SearchableTableView&) = delete;

    // The list control with all its operations (insertRow, deleteAllRows, reloadData, ...).
    widgetX::TableView* list() const { return list_; }

    // Opens a search with an empty field.
    void activate();
    // The field's text; empty when no field exists.
    QString getText() const;
    // The text the open search filters by: the field's, or the remembered one while the
    // field is hidden; empty while no search is open.
    QString searchText() const;
    // The bottom margin of the scroll limits.
    void setMaxScroll(double margin);
    bool getActive() const { return active_; }
    // keep: nothing; otherwise an open search is closed.
    void onSceneChange(bool keep = false);
    // Hides Cancel and removes the field, remembering its text; the search stays open.
    void hideField();
    // Brings the field back with the remembered text, opaque, without keyboard focus.
    void showField();

    platform::TextField* field() const { return field_.get(); }
    platform::Image* editingImage() const { return editingImage_; }
    platform::Button* cancelButton() const { return cancelButton_; }

private:
    void renderRow(const widgetX::RowRenderEvent& e);
    void rowTouched(const widgetX::RowTouchEvent& e);
    void makeField(const QString& text);
    void onFieldEvent(const platform::TextFieldEvent& e);
    void close();
    // Moves the content to position y at once.
    void moveTo(double y);

    SearchableTableViewOptions options_;
    QString language_;
    QPointer<widgetX::TableView> list_;
    std::unique_ptr<platform::TextField> field_;
    QString rememberedText_;
    bool active_ = false;
    QPointer<platform::Image> editingImage_;
    QPointer<platform::Button> cancelButton_;
};
