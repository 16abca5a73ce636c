/*
 * Lists the species groups of the chosen region and turns a tap into a jump to a row of the
 * species list. runGroupQuery fills groups_ and derives jumps_ from it; filterAndRebuild then
 * works out shown_ and remakes the rows, which renderRow and rowReleased map back to groups
 * through groupOfRow. Because shown_ holds positions in groups_, filterAndRebuild has to follow
 * each runGroupQuery. Both steps run again when the scene shows and, through a callback given to
 * the banner, when a region is chosen.
 */
#include "browse/ContentsView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/LocalizableStrings.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"

using platform::Color;
using platform::vars;

namespace {

widgetX::RowOptions plainRow(double height) {
    widgetX::RowOptions r;
    r.rowHeight = height;
    r.rowColor = widgetX::RowColor{Color::white(), Color::rgb(0.75, 0.75, 0.75, 0.5)};
    return r;
}

} // namespace

// The added one leaves room for one more row per group besides its species. Counts of 4, 2 and 5
// give 3, 8 and 11: 3 + 4 + 1 = 8, then 8 + 2 + 1 = 11.
QList<int> ContentsView::jumpTable(const QList<GroupEntry>& groups) {
    QList<int> out;
    int next = 3;
    for (const GroupEntry& g : groups) {
        out << next;
        next += g.count + 1;
    }
    return out;
}

// Returns positions rather than entries, in ascending order, so that one number serves for both
// groups_ and jumps_. Empty text lets every group through.
QList<int> ContentsView::shownGroups(const QList<GroupEntry>& groups, const QString& text) {
    QList<int> out;
    for (int i = 0; i < groups.size(); ++i)
        if (text.isEmpty() || groups[i].groupName.contains(text, Qt::CaseInsensitive))
            out << i;
    return out;
}

// The length is counted in UTF-8 bytes, so 34 letters of which two take two bytes make 36 and get
// the tall row. filterAndRebuild and renderRow both ask here, which keeps the text in step with
// the height the row was made with.
double ContentsView::groupRowHeight(const QString& name) {
    return name.toUtf8().size() > 35 ? 60 : 40;
}

QString ContentsView::countText(int count) {
    return QString::number(count) + (count == 1 ? " sp." : " spp.");
}

void ContentsView::create(const platform::SceneParams&) {
    language_ = vars().get(keys::curLanguageDevice).left(2);
    group_ = new platform::Group(view());
    group_->setPosition(0, S().TOP);
    SearchableTableViewOptions o;
    o.nolines = true;
    o.left = 0;
    o.top = 40;
    o.width = S().W;
    o.height = S().H - 82;
    o.rowTouchDelay = 80;
    o.barHeight = 40;
    o.fontSize = 15;
    o.placeholderText = LocalizableStrings::getTerm("searchByName", language_);
    o.onRowRender = [this](const widgetX::RowRenderEvent& e) { renderRow(e); };
    o.onRowTouch = [this](const widgetX::RowTouchEvent& e) { rowReleased(e); };
    o.onEdit = [this] { filterAndRebuild(); };
    o.onCancel = [this] { filterAndRebuild(); };
    list_ = std::make_unique<SearchableTableView>(group_, o);
    runGroupQuery();
    if (auto bar = shell::tabBar(keys::tabBar))
        bar->toFront();
    if (auto main = shell::banner(keys::topBanner))
        main->toFront();
    filterAndRebuild();
}

void ContentsView::runGroupQuery() {
    const DataPtr data = vars().get(keys::data);
    groups_ = data ? data->queryGroups(vars().get(keys::curLocation), vars().get(keys::sortType))
                   : QList<GroupEntry>();
    jumps_ = jumpTable(groups_);
}

void ContentsView::filterAndRebuild() {
    widgetX::TableView* list = list_ ? list_->list() : nullptr;
    if (!list)
        return;
    list->deleteAllRows();
    // Row 1 stays blank and row 2 opens the introduction, so the groups start at row 3; the 3 in
    // groupOfRow depends on these two inserts.
    list->insertRow(plainRow(40));
    list->insertRow(plainRow(40));
    shown_ = shownGroups(groups_, list_->getText());
    for (int i : std::as_const(shown_))
        list->insertRow(plainRow(groupRowHeight(groups_[i].groupName)));
    // A search opened from the banner shut the region tap zone; it opens again with the search.
    if (auto main = shell::mainBanner())
        main->setCanTap(!list_->getActive());
}

// When a search leaves groups 1 and 4, shown_ is {1, 4}, and row 4 gives k = 1 and so group 4. A
// null row and rows 1 and 2 give -1.
int ContentsView::groupOfRow(const widgetX::RowView* row) const {
    const qsizetype k = row ? row->index - 3 : -1;
    return k >= 0 && k < shown_.size() ? shown_[k] : -1;
}

void ContentsView::renderRow(const widgetX::RowRenderEvent& e) {
    widgetX::RowView* row = e.row;
    if (!row)
        return;
    if (row->index == 2) {
        DisplayFunctions::createDisplayText({.text = LocalizableStrings::getTerm("introduction", language_),
                                             .anchorY = 0.5,
                                             .x = 20,
                                             .y = 20,
                                             .parent = row});
        return;
    }
    const int i = groupOfRow(row);
    // Between runGroupQuery and filterAndRebuild, shown_ may still hold positions of an older,
    // longer groups_, hence the upper bound as well.
    if (i < 0 || i >= groups_.size())
        return;
    const double h = groupRowHeight(groups_[i].groupName);
    auto* name = new platform::Text(row, groups_[i].groupName, "HelveticaBold", 14, 0.8 * S().W, h / 2 + 10);
    DisplayFunctions::setObjPos(name, 0, 0.5, 10, h / 2 + 10);
    DisplayFunctions::createDisplayText({.text = countText(groups_[i].count),
                                         .font = platform::Text::systemFont(),
                                         .anchorX = 1,
                                         .anchorY = 0.5,
                                         .x = S().W - 10,
                                         .y = h / 2,
                                         .parent = row});
}

void ContentsView::rowReleased(const widgetX::RowTouchEvent& e) {
    widgetX::RowView* row = e.rowView();
    if (!row)
        return;
    if (row->index == 2) {
        platform::composer().gotoScene(scenes::IntroductionView, platform::SceneEffect::FromRight, 300);
        return;
    }
    const int i = groupOfRow(row);
    if (i < 0 || i >= jumps_.size())
        return;
    // The jump counts all groups, even under a search: with counts 4, 2 and 5 and just the third
    // group showing, row 3 leads to scrollIndex 11.
    platform::composer().gotoScene(scenes::SpeciesView, platform::SceneEffect::None, 0,
                                   {{"scrollIndex", jumps_[i]}});
}

// The callbacks are set on each show because LifeListView hands the same banner a search callback
// of its own.
void ContentsView::willShow(const platform::SceneParams&) {
    if (auto main = shell::mainBanner())
        main->changeOnSelectLocation([this] {
            runGroupQuery();
            filterAndRebuild();
        });
    shell::changeBanner(keys::topBanner);
    language_ = vars().get(keys::curLanguageDevice).left(2);
    runGroupQuery();
    filterAndRebuild();
    if (auto main = shell::mainBanner())
        main->changeSearch([this] {
            if (list_)
                list_->activate();
        });
}

void ContentsView::didHide() {
    if (list_)
        list_->onSceneChange();
}

// From here on filterAndRebuild and the search callback find list_ null and do nothing.
void ContentsView::destroy() {
    list_.reset();
}
