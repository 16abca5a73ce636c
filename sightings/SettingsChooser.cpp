/*
 * Builds and draws the list for the choosers, leaving labels, title, first mark and row action to
 * virtual methods. create() stores the labels and the mark, render() reads both whenever the table
 * draws a row, and mark() changes the choice and redraws.
 */
#include "sightings/SettingsChooser.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/Shell.h"

using platform::vars;

namespace {
const platform::Color kPressColor = platform::Color::rgb(1, 0.5, 0, 0.3);
const platform::Color kLineColor = platform::Color::rgb(0.85, 0.85, 0.85);
} // namespace

QString SettingsChooser::deviceLanguage() {
    // Cuts a longer tag to its first two letters: "en-US" gives "en".
    return vars().get(keys::curLanguageDevice).left(2);
}

void SettingsChooser::create(const platform::SceneParams&) {
    // Labels and mark are set before the table exists, because render() depends on them. The
    // labels are not fetched again at later shows.
    labels_ = rowLabels();
    marked_ = initialMark();
    list_ = new platform::TableView(
        view(),
        {.left = S().LEFT,
         .top = S().TOP + 40,
         .width = S().W,
         .height = S().H - 40,
         .rowTouchDelay = 80,
         .onRowRender = [this](platform::TableRow* r) { render(r); },
         .onRowTouch = [this](const platform::TableRowTouchEvent& e) { onRow(e.row->index, e.phase); }});
    // Rows are inserted without content; render() finds the label by the row's 1-based index.
    for (int i = 0; i < labels_.size(); ++i)
        list_->insertRow({.rowHeight = 40,
                          .rowColor = platform::Color::white(),
                          .rowColorOver = kPressColor,
                          .lineColor = kLineColor});
}

void SettingsChooser::willShow(const platform::SceneParams&) {
    if (auto main = shell::banner(keys::topBanner))
        main->hide();
    if (auto banner = shell::banner(keys::topBannerSettings)) {
        banner->show();
        banner->showBackButton();
        banner->setTitle(bannerTitle());
    }
}

void SettingsChooser::mark(int row) {
    // The new mark must be in place before the reload, which redraws the check mark from it.
    marked_ = row;
    if (list_)
        list_->reloadData();
}

void SettingsChooser::render(platform::TableRow* row) {
    const double h = row->rowHeight;
    DisplayFunctions::createDisplayText({.text = labels_.value(row->index - 1),
                                         .font = "Helvetica",
                                         .size = 14,
                                         .anchorY = 0.5,
                                         .x = 30,
                                         .y = h / 2,
                                         .parent = row});
    if (row->index == marked_)
        DisplayFunctions::createDisplayImg(
            "Brantis-Images.xcassets/checkmark-list.imageset/checkmark-list.png", 16, 16, 1, 0.5, S().W - 30,
            h / 2, row);
}
