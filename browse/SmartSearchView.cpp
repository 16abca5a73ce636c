/*
 * Turns the filter panel's selections into a ranked list and opens a tapped result. The panel
 * hands its record to refresh, which replaces the data, the result, the species order and the rows
 * in one pass; willShow runs the same pass with the last record. Rows carry only their parameters,
 * and renderRow draws from those and data_. A tap reuses the order kept by refresh, so order_ and
 * the position stored in each row have to come from the same pass.
 */
#include "browse/SmartSearchView.h"
#include "browse/SpeciesRows.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"

#include <QDate>

using platform::Color;
using platform::vars;

int SmartSearchView::currentMonth() {
    return QDate::currentDate().month();
}

void SmartSearchView::create(const platform::SceneParams&) {
    group_ = new platform::Group(view());
    group_->setPosition(0, S().TOP);
    platform::TableViewOptions o;
    o.left = 0;
    o.top = 40;
    o.width = S().W;
    o.height = S().H - 80;
    o.rowTouchDelay = 80;
    o.noLines = false;
    o.onRowRender = [this](platform::TableRow* row) { renderRow(row); };
    o.onRowTouch = [this](const platform::TableRowTouchEvent& e) { rowTouched(e); };
    list_ = new platform::TableView(group_, o);
    list_->name = "SmartSearchView.results";
    // The panel calls refresh from inside its constructor, so list_ has to exist by now. During
    // that first call menu_ is still null.
    menu_ = std::make_unique<SmartSearchMenu>(
        group_, [this](const FilterRecord& r) { refresh(r); }, currentMonth());
}

void SmartSearchView::refresh(const FilterRecord& record) {
    record_ = record;
    data_ = vars().get(keys::data);
    result_ = SearchAlgorithm::getList(record_);
    order_.clear();
    if (!list_)
        return;
    list_->deleteAllRows();
    // The buckets point into result_, so result_ must not be assigned again while this loop runs.
    const QList<QPair<QString, const QList<ScoredSpecies>*>> buckets = {
        {"Good Matches", &result_.highScore},
        {"Possible Matches", &result_.medScore},
        {"Not-so-good Matches", &result_.lowScore}};
    for (const auto& [title, bucket] : buckets) {
        if (bucket->isEmpty())
            continue;
        platform::TableRowOptions t;
        t.rowHeight = 25;
        t.isCategory = true;
        t.rowColor = t.rowColorOver = Color::rgb(0.95, 0.95, 0.95);
        t.lineColor = Color::rgb(1, 1, 1, 0);
        t.params = {{"title", title}};
        list_->insertRow(t);
        for (const ScoredSpecies& s : *bucket) {
            platform::TableRowOptions r;
            r.rowHeight = 70;
            r.rowColor = Color::white();
            r.rowColorOver = Color::rgb(1, 0.5, 0, 0.2);
            r.lineColor = Color::rgb(0.9, 0.9, 0.9);
            // The position counts from 1 and skips headings. With two good matches and one
            // possible match, the possible one is the fifth row but gets position 3, its place in
            // order_.
            r.params = {{"taxonid", s.taxonid}, {"position", int(order_.size()) + 1}};
            list_->insertRow(r);
            order_ << s.taxonid;
        }
    }
}

void SmartSearchView::renderRow(platform::TableRow* row) {
    if (!row)
        return;
    if (row->isCategory) {
        DisplayFunctions::createDisplayText({.text = row->params.value("title").toString(),
                                             .font = "HelveticaBold",
                                             .size = 12,
                                             .x = 5,
                                             .y = 5,
                                             .parent = row});
        return;
    }
    // Headings are drawn without data; a species row stays blank when there is none.
    if (!data_)
        return;
    const QString id = row->params.value("taxonid").toString();
    speciesrows::placeThumbnail(row, *data_, id);
    const bool scientific = vars().get(keys::nameType) == "scientificName";
    const QString sci = data_->getSciName(id).value_or(QString());
    if (scientific) {
        DisplayFunctions::createDisplayText(
            {.text = sci, .font = "HelveticaLightOblique", .size = 16, .x = 80, .y = 3, .parent = row});
        return;
    }
    DisplayFunctions::createDisplayText(
        {.text = data_->getComName(id).value_or(QString()), .size = 16, .x = 80, .y = 3, .parent = row});
    DisplayFunctions::createDisplayText(
        {.text = sci, .font = "HelveticaLightOblique", .size = 12, .x = 80, .y = 22, .parent = row});
}

void SmartSearchView::rowTouched(const platform::TableRowTouchEvent& e) {
    if (e.phase != "release" || !e.row || e.row->isCategory || !data_)
        return;
    const QString id = e.row->params.value("taxonid").toString();
    const QString gallery = speciesrows::primaryGallery();
    if (id.isEmpty() || gallery.isEmpty())
        return; // an edition without a primary gallery has nowhere to go
    QVariantList walk;
    // The walk has the order of order_, so the row's position is its 1-based index in the walk.
    for (const QString& taxon : order_)
        walk.append(QVariantMap{{"taxonid", taxon}});
    speciesrows::openAccount(id, data_->getComName(id).value_or(QString()), scenes::SmartSearchView, walk,
                             e.row->params.value("position").toInt(), gallery);
}

void SmartSearchView::willShow(const platform::SceneParams&) {
    // Nothing here watches the region, so a change made in another scene reaches the list through
    // this new scoring.
    refresh(record_);
    shell::hideTabBars();
    if (menu_ && menu_->group())
        menu_->group()->toFront();
}

void SmartSearchView::destroy() {
    // The panel's callback captures this, so the panel goes with the scene. The list and the group
    // are held by QPointer, which owns nothing.
    menu_.reset();
}
