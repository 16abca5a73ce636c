/*
 * Shows the species of the guide as a searchable checklist whose seen flags live in the shared
 * data object, not in the scene. create makes a fixed set of rows once; after that runQuery
 * refills results_, redrawRows has the rows drawn again, and maxScrollFor limits the scroll to the
 * rows in use. renderRow and rowReleased both find a species by taking 3 from the row number, so
 * the two must change together. A tap changes the flag in the data and redraws, without a new
 * query.
 */
#include "browse/LifeListView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/LocalizableStrings.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"

#include <algorithm>
#include <span>
#include <vector>

using platform::Color;
using platform::vars;

namespace {

constexpr double kRowHeight = 42;
const QString kSeenMark = "Brantis-Images.xcassets/checkmark-list.imageset/checkmark-list.png";

} // namespace

// The first term takes off 42 points for each unused row; the second keeps a short result list
// from cutting the content below the height of the view. With 250 species in a view 400 high, 10
// results give max(40 - 10080, 400 - 10500) = -10040, while 3 results give max(-10334, -10100) =
// -10100, where the second term takes over.
double LifeListView::maxScrollFor(int n, int numSpecies, double viewHeight) {
    return std::max(40 - kRowHeight * (numSpecies - n), viewHeight - kRowHeight * numSpecies);
}

QString LifeListView::countLine(int seen, int numSpecies, const QString& language) {
    return LocalizableStrings::getTerm("lifeList", language) + ": " + QString::number(seen) + " of " +
           QString::number(numSpecies) + " " + LocalizableStrings::getTerm("species", language).toLower();
}

void LifeListView::create(const platform::SceneParams&) {
    data_ = vars().get(keys::data);
    language_ = vars().get(keys::curLanguageDevice).left(2);
    group_ = new platform::Group(view());
    group_->setPosition(0, S().TOP);
    SearchableTableViewOptions o;
    o.left = 0;
    o.top = 40;
    o.width = S().W;
    o.height = S().H - 82;
    o.rowTouchDelay = 80;
    o.hideScrollBar = true;
    o.barHeight = 40;
    o.fontSize = 15;
    o.placeholderText =
        LocalizableStrings::getTerm("searchByNameOrAlpha", vars().get(keys::curLanguage).left(2));
    o.onRowRender = [this](const widgetX::RowRenderEvent& e) { renderRow(e); };
    o.onRowTouch = [this](const widgetX::RowTouchEvent& e) { rowReleased(e); };
    o.onEdit = [this] { rebuild(); };
    // The search hides the main banner and shuts its tap zone; onCancel undoes both, and willShow
    // does so too in case the scene was left in the middle of a search.
    o.onSearchActivate = [] {
        if (auto main = shell::mainBanner()) {
            main->setCanTap(false);
            main->hide(true);
        }
    };
    o.onCancel = [this] {
        if (auto main = shell::mainBanner()) {
            main->setCanTap(true);
            main->show();
        }
        rebuild();
    };
    list_ = std::make_unique<SearchableTableView>(group_, o);
    if (auto bar = shell::tabBar(keys::tabBar))
        bar->toFront();
    // The query needs list_ for the search text and has to precede the rows, since renderRow reads
    // results_.
    runQuery();

    widgetX::TableView* list = list_->list();
    widgetX::RowOptions search;
    search.rowHeight = 40;
    search.rowColor = widgetX::RowColor{Color::white(), Color::rgb(1, 0.5, 0, 0.2)};
    search.lineColor = Color::rgb(1, 1, 1, 0);
    list->insertRow(search);
    // The count line and one row per species of the guide, all alike.
    const int n = data_ ? data_->getNumSpecies() : 0;
    widgetX::RowOptions r;
    r.rowHeight = kRowHeight;
    r.rowColor = widgetX::RowColor{Color::white(), Color::white()};
    r.lineColor = Color::rgb(0.9, 0.9, 0.9);
    // The vector has one entry per new row, each 0 because all share the single options object.
    // With 250 species it holds 251 entries, which with the search row makes 252 rows; without
    // data just the count line is added.
    list->insertRows(std::span(&r, 1), std::vector<quint8>(size_t(n) + 1, 0));
}

// Clearing comes first, so that missing data leaves an empty result rather than the previous one.
void LifeListView::runQuery() {
    results_.clear();
    if (!data_)
        return;
    SpeciesListRequest request;
    request.searchText = list_ ? list_->searchText() : QString();
    request.location = "noloc"; // every species of the guide, whatever the region
    request.sortType = vars().get(keys::sortType);
    request.nameType = vars().get(keys::nameType);
    for (const SpeciesListRow& row : data_->querySpeciesList(request))
        results_ << row.taxonId;
}

// The data object, sort type and name type are read afresh each time, so a change made elsewhere
// shows up at the next edit, cancel or show.
void LifeListView::rebuild() {
    data_ = vars().get(keys::data);
    runQuery();
    if (!list_ || !list_->list())
        return;
    redrawRows();
    const int numSpecies = data_ ? data_->getNumSpecies() : 0;
    // The height here must stay equal to the one given to the list in create, or the scroll limit
    // would be off by the difference.
    list_->setMaxScroll(maxScrollFor(int(results_.size()), numSpecies, S().H - 82));
}

void LifeListView::renderRow(const widgetX::RowRenderEvent& e) {
    widgetX::RowView* row = e.row;
    if (!row || !data_)
        return;
    if (row->index == 2) {
        // Counted anew on each draw rather than kept, so the redraw after a tap is enough to bring
        // the line up to date.
        int seen = 0;
        for (bool flag : data_->getLifeList())
            seen += flag ? 1 : 0;
        DisplayFunctions::createDisplayText({.text = countLine(seen, data_->getNumSpecies(), language_),
                                             .font = "HelveticaLight",
                                             .size = 20,
                                             .fill = editionColor(),
                                             .anchorY = 0.5,
                                             .x = 15,
                                             .y = 20,
                                             .parent = row});
        return;
    }
    // Row 3 shows result 0. With 10 results, rows 3 to 12 are filled, and the rows from 13 on stay
    // blank.
    const int result = row->index - 3;
    if (result < 0 || result >= results_.size())
        return;
    const QString& id = results_[result];
    const QString com = data_->getComName(id).value_or(QString());
    const bool scientific = vars().get(keys::nameType) == "scientificName";
    DisplayFunctions::createDisplayText({.text = scientific ? data_->getSciName(id).value_or(QString()) : com,
                                         .font = "HelveticaLight",
                                         .size = 16,
                                         .anchorY = 0.5,
                                         .x = 20,
                                         .y = 20,
                                         .parent = row});
    // Seen flags are looked up by common name even when the scientific name is on display;
    // rowReleased uses the same key, and the two have to agree for the mark to follow the tap.
    if (data_->inLifeList(com).value_or(false)) {
        auto* mark = DisplayFunctions::createDisplayImg(kSeenMark, 25, 25, 1, 0, S().W - 10, 10, row);
        mark->name = "lifeList.seen." + id;
    }
}

void LifeListView::rowReleased(const widgetX::RowTouchEvent& e) {
    widgetX::RowView* row = e.rowView();
    if (!row || !data_)
        return;
    // The search row and the count line give -2 and -1, and blank rows fall past the end, so a tap
    // on them changes nothing.
    const int result = row->index - 3;
    if (result < 0 || result >= results_.size())
        return;
    data_->changeWhetherSpeciesSeen(data_->getComName(results_[result]).value_or(QString()));
    vars().set(keys::lifeListChanged, true);
    // The flag has to change before the redraw, which reads it back for both the mark and the
    // count. results_ and the scroll limit stay as the last query left them.
    redrawRows();
}

void LifeListView::redrawRows() {
    widgetX::TableView* list = list_ ? list_->list() : nullptr;
    if (!list)
        return;
    // reloadData redraws only the rows near the visible band; a row kept just above it
    // would show old results when it scrolls back in. Every row view but the search row's
    // goes, and the list draws them anew as they come near.
    for (int i = 2; i <= list->numRows(); ++i)
        if (widgetX::RowView* row = list->getRowAtIndex(i))
            row->removeSelf();
    list->reloadData();
}

void LifeListView::willShow(const platform::SceneParams&) {
    language_ = vars().get(keys::curLanguageDevice).left(2);
    rebuild();
    if (auto main = shell::mainBanner()) {
        main->changeSearch([this] {
            if (list_)
                list_->activate();
        });
        main->show();
    }
    if (auto settings = shell::banner(keys::topBannerSettings))
        settings->hide();
    if (auto main = shell::mainBanner())
        main->setCanTap(true);
}

void LifeListView::didHide() {
    if (list_)
        list_->onSceneChange();
}

// The banner's search callback tests list_ and does nothing once it is gone.
void LifeListView::destroy() {
    list_.reset();
}
