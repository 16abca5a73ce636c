/*
 * Shows the species that match the current region, sort order, name type and search text, under
 * group headings. rebuild queries into items_ and then writes the rows; drawing and touches map a
 * row's index back to items_, so rows and items must change together. willShow rebuilds when the
 * region or a shared change flag calls for it, and willHide saves the region and scroll offset for
 * the next show. A tap opens an account or, in selection mode, just records the taxon.
 */
#include "browse/SpeciesView.h"
#include "browse/SpeciesRows.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/LocalizableStrings.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "core/Utils.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"

#include <algorithm>
#include <array>
#include <span>

using platform::Color;
using platform::vars;

namespace {

constexpr int kRowsPerFrame = 10;
// Touches nearer than this to the list's left edge count as touches on the thumbnail.
constexpr double kThumbColumn = 70;

const QString kSeenMark = "Brantis-Images.xcassets/checkmark-list.imageset/checkmark-list.png";

// The kinds of item row: indices into itemRowKinds().
enum : quint8 { kHeaderRow = 0, kSpeciesRow = 1 };
// rowKinds_ stores indices into this array, so its order must follow the enum above. The static is
// filled once, at the first call.
const std::array<widgetX::RowOptions, 2>& itemRowKinds() {
    static const std::array<widgetX::RowOptions, 2> kinds = [] {
        std::array<widgetX::RowOptions, 2> k;
        k[kHeaderRow].rowHeight = 25;
        k[kHeaderRow].isCategory = true;
        k[kHeaderRow].rowColor =
            widgetX::RowColor{Color::rgb(0.95, 0.95, 0.95), Color::rgb(0.95, 0.95, 0.95)};
        k[kHeaderRow].lineColor = Color::rgb(1, 1, 1, 0);
        k[kSpeciesRow].rowHeight = 70;
        k[kSpeciesRow].rowColor = widgetX::RowColor{Color::white(), Color::rgb(0.75, 0.75, 0.75, 0.5)};
        k[kSpeciesRow].lineColor = Color::rgb(0.9, 0.9, 0.9);
        return k;
    }();
    return kinds;
}

TabBarFacePtr bar(const TabBarKey& key) {
    return vars().get(key);
}

} // namespace

// Expects the entries of a group to stand together, because a heading is added wherever the group
// id changes: ids 3, 3, 5, 3 give three headings, two of them for group 3. The heading's text is
// looked up by the first taxon of the run, not by the group id.
QList<SpeciesView::Item> SpeciesView::buildItems(const std::vector<SpeciesListEntry>& entries,
                                                 const Data& data) {
    QList<Item> items;
    items.reserve(qsizetype(entries.size()) + 1);
    bool first = true;
    qint64 previousGroup = 0;
    for (const auto& [taxon, groupId] : entries) {
        // The first row always opens a group, also one whose id is 0.
        if (first || groupId != previousGroup)
            items.append({true, data.getGroup(QString::number(taxon)).value_or(QString())});
        first = false;
        previousGroup = groupId;
        items.append({false, QString(), taxon});
    }
    return items;
}

void SpeciesView::create(const platform::SceneParams&) {
    data_ = vars().get(keys::data);
    // Taken here so that the first willShow sees no region change and does not repeat the build
    // made by create.
    regionAtLastHide_ = vars().get(keys::curLocation);
    group_ = new platform::Group(view());
    group_->setPosition(0, S().TOP);

    const QString lang = vars().get(keys::curLanguage).left(2);
    SearchableTableViewOptions o;
    o.left = 0;
    o.top = 40;
    o.width = S().W;
    o.height = S().H - 80;
    o.nolines = false;
    o.rowTouchDelay = 20;
    o.barHeight = 40;
    o.fontSize = 15;
    o.placeholderText = LocalizableStrings::getTerm(
        Specs::get().flag("hasAlphaCodes") ? "searchByNameOrAlpha" : "searchByName", lang);
    o.onRowRender = [this](const widgetX::RowRenderEvent& e) { renderRow(e); };
    o.onRowTouch = [this](const widgetX::RowTouchEvent& e) { rowReleased(e); };
    o.onEdit = [this] { rebuild(); };
    // Opening the search hides the main banner and shuts its region tap; onCancel undoes both
    // before it rebuilds.
    o.onSearchActivate = [] {
        if (auto main = shell::mainBanner()) {
            main->hide(true);
            main->setCanTap(false);
        }
    };
    o.onCancel = [this] {
        if (auto main = shell::mainBanner()) {
            main->show();
            main->setCanTap(true);
        }
        rebuild();
    };
    o.listener = [this](const widgetX::ListEvent& e) {
        if (e.phase == "ended" && list_ && list_->list()) {
            double lx = 0, ly = 0;
            list_->list()->contentToLocal(e.x, e.y, &lx, &ly);
            // The local x is measured from the list's anchor, so width times anchorX shifts it to
            // the left edge. With width 320 and anchor 0.5, a local x of -110 becomes 50, inside
            // the column, and -80 becomes 80, outside it. The answer is kept for openAccount,
            // which chooses the target scene by it.
            thumbnailColumn_ = lx + list_->list()->viewWidth() * list_->list()->anchorX() < kThumbColumn;
        }
    };
    list_ = std::make_unique<SearchableTableView>(group_, o);

    if (auto b = bar(keys::tabBar))
        b->toFront();
    if (auto main = vars().get(keys::topBanner))
        main->toFront();
    // list_ is assigned only once its constructor has returned, so the first build is started
    // here, where insertRows can find the list.
    rebuild();
    if (list_->list())
        list_->list()->reloadData();
}

void SpeciesView::rebuild() {
    data_ = vars().get(keys::data);
    // The query must finish first: insertRows derives the row kinds from items_.
    runQuery();
    insertRows(firstBuild_);
    firstBuild_ = false;
    // Every build opens the region tap zone again, except under an open search, whose
    // edits rebuild too: the zone stays shut while the search field is active.
    if (auto main = shell::mainBanner())
        main->setCanTap(!(list_ && list_->getActive()));
}

void SpeciesView::runQuery() {
    // Cleared before the data test, so a missing database gives an empty list instead of the
    // previous species.
    items_.clear();
    if (!data_)
        return;
    SpeciesListRequest request;
    request.searchText = list_ ? list_->searchText() : QString();
    request.location = vars().get(keys::curLocation);
    request.sortType = vars().get(keys::sortType);
    request.nameType = vars().get(keys::nameType);
    items_ = buildItems(data_->querySpeciesEntries(request), *data_);
}

void SpeciesView::stopInsertion() {
    // Zero means that no frame callback is registered, so this may be called at any time, also
    // from inside the callback.
    if (insertFrame_) {
        platform::clock().removeFrame(insertFrame_);
        insertFrame_ = 0;
    }
}

// Gives null for a null row, the search row and an index beyond the items. The pointer leads into
// items_ and is valid only until the next rebuild.
const SpeciesView::Item* SpeciesView::itemOfRow(const widgetX::RowView* row) const {
    // Row 1 is the search row; row k shows item k - 1.
    const qsizetype i = row ? row->index - 2 : -1;
    return i >= 0 && i < items_.size() ? &items_[i] : nullptr;
}

void SpeciesView::insertRows(bool incremental) {
    // A first build may still be adding rows. Left running, it would go on filling the list that
    // is emptied below.
    stopInsertion();
    widgetX::TableView* list = list_ ? list_->list() : nullptr;
    if (!list)
        return;
    list->deleteAllRows();
    widgetX::RowOptions search;
    search.rowHeight = 40;
    search.rowColor = widgetX::RowColor{Color::white(), Color::rgb(1, 0.5, 0, 0.2)};
    // The search row goes in before the items on each build; itemOfRow depends on that offset of
    // one row.
    list->insertRow(search);
    rowKinds_.resize(size_t(items_.size()));
    for (qsizetype i = 0; i < items_.size(); ++i)
        rowKinds_[size_t(i)] = items_[i].isHeader ? kHeaderRow : kSpeciesRow;
    if (!incremental) {
        list->insertRows(itemRowKinds(), rowKinds_);
        return;
    }
    // The first build spreads its rows over frames, so the first scene shows at once.
    nextInsert_ = 0;
    insertFrame_ = platform::clock().onFrame([this] {
        // The callback outlives this call, so it checks the list again on each frame and removes
        // itself once the list is gone.
        if (!list_ || !list_->list()) {
            stopInsertion();
            return;
        }
        // With 23 items the frames add 10, 10 and 3 rows, and the third one also ends the
        // insertion. An empty list inserts an empty span and ends on its first frame.
        const size_t end = std::min(rowKinds_.size(), nextInsert_ + size_t(kRowsPerFrame));
        const size_t from = nextInsert_;
        nextInsert_ = end;
        list_->list()->insertRows(itemRowKinds(), std::span(rowKinds_).subspan(from, end - from));
        if (nextInsert_ >= rowKinds_.size())
            stopInsertion();
    });
}

void SpeciesView::renderRow(const widgetX::RowRenderEvent& e) {
    widgetX::RowView* row = e.row;
    if (!row || !data_)
        return;
    const Item* item = itemOfRow(row);
    if (!item)
        return;
    if (item->isHeader) {
        DisplayFunctions::createDisplayText(
            {.text = item->group, .font = "HelveticaBold", .size = 12, .x = 5, .y = 5, .parent = row});
        return;
    }
    const QString id = item->taxonId();
    speciesrows::placeThumbnail(row, *data_, id);

    const QString com = data_->getComName(id).value_or(QString());
    const QString sci = data_->getSciName(id).value_or(QString());
    // The life list is asked by common name, not by taxon id. No answer counts as not seen.
    if (data_->inLifeList(com).value_or(false))
        DisplayFunctions::createDisplayImg(kSeenMark, 14, 14, 1, 1, 75, 67, row);
    const bool scientific = vars().get(keys::nameType) == "scientificName";
    DisplayFunctions::createDisplayText({.text = scientific ? sci : com,
                                         .font = scientific ? "HelveticaLightOblique" : "Helvetica",
                                         .size = 16,
                                         .x = 80,
                                         .y = 3,
                                         .parent = row});
    // The second line shows whichever name the first did not, and the oblique font follows the
    // scientific name.
    DisplayFunctions::createDisplayText({.text = scientific ? com : sci,
                                         .font = scientific ? "Helvetica" : "HelveticaLightOblique",
                                         .size = 12,
                                         .x = 80,
                                         .y = 22,
                                         .parent = row});
}

void SpeciesView::rowReleased(const widgetX::RowTouchEvent& e) {
    const Item* item = itemOfRow(e.rowView());
    if (!item || item->isHeader || !data_)
        return;
    // The id is copied out before the focus is cleared, because item points into items_, which a
    // rebuild replaces.
    const QString id = item->taxonId();
    platform::TextField::clearFocus();
    // In selection mode a tap leaves the scene as it is: the taxon goes to the shared vars and its
    // common name to the bar.
    if (selectionMode_) {
        vars().set(keys::selectedTaxon, id);
        if (selectionText_)
            DisplayFunctions::updateText(selectionText_, data_->getComName(id).value_or(QString()));
        return;
    }
    openAccount(id);
}

void SpeciesView::openAccount(const QString& taxonId) {
    // Each entry holds the taxon id, the one field the pager reads: the walk of a large
    // edition's whole list is made at the tap.
    QVariantList walk;
    walk.reserve(items_.size());
    const qint64 tapped = taxonId.toLongLong();
    int index = 0;
    // Headings are left out of the walk, and index counts from 1 among the species. For heading,
    // 12, 15, heading, 20, a tap on 20 gives index 3. If a taxon is listed twice, the later place
    // wins.
    for (const Item& item : items_) {
        if (item.isHeader)
            continue;
        walk.append(QVariantMap{{"taxonid", QString::number(item.taxon)}});
        if (item.taxon == tapped)
            index = int(walk.size());
    }
    // A taxon not found in the items leaves 0, which is raised to the first place because the
    // index counts from 1.
    index = std::max(index, 1);
    // Set before the scene change, since willHide reads it to tell this exit from the others and
    // then resets it.
    leavingForAccount_ = true;
    const bool scientific = vars().get(keys::nameType) == "scientificName";
    const QString gallery = speciesrows::primaryGallery();
    // The gallery opens only for a tap on the thumbnail column in an edition that has a primary
    // gallery; other taps open the description.
    speciesrows::openAccount(
        taxonId, (scientific ? data_->getSciName(taxonId) : data_->getComName(taxonId)).value_or(QString()),
        scenes::SpeciesView, walk, index,
        thumbnailColumn_ && !gallery.isEmpty() ? gallery : scenes::DescriptionView);
    // Hides the field alone; willShow puts it back if the search is still active.
    if (list_)
        list_->hideField();
}

void SpeciesView::enterSelectionMode() {
    selectionMode_ = true;
    // An existing bar is reused, and only its text goes back to the prompt, dropping the name of
    // an earlier pick.
    if (!selectionBar_) {
        selectionBar_ = DisplayFunctions::createRect(
            {.width = S().W, .height = 40, .fill = editionColor(), .y = S().H - 40, .parent = view()});
        selectionText_ = DisplayFunctions::createDisplayText({.text = "Selected Species",
                                                              .font = "HelveticaBold",
                                                              .size = 16,
                                                              .fill = Color::white(),
                                                              .anchorX = 0.5,
                                                              .anchorY = 0.5,
                                                              .x = S().W / 2,
                                                              .y = S().H - 20,
                                                              .parent = view()});
    } else {
        DisplayFunctions::updateText(selectionText_, "Selected Species");
    }
    // The bar is raised before the text; the other way round it would cover the text.
    selectionBar_->toFront();
    selectionText_->toFront();
}

void SpeciesView::leaveSelectionMode() {
    selectionMode_ = false;
    if (selectionText_)
        selectionText_->removeSelf();
    if (selectionBar_)
        selectionBar_->removeSelf();
}

void SpeciesView::willShow(const platform::SceneParams& params) {
    const bool regionChanged = vars().get(keys::curLocation) != regionAtLastHide_;
    QVariantMap languageChanged = vars().get(keys::languageChanged);
    if (regionChanged || vars().get(keys::lifeListChanged) || vars().get(keys::sortOrderChanged) ||
        vars().get(keys::nameTypeChanged)) {
        // The three flags are cleared together, so several changes made since the last show cost
        // one rebuild.
        vars().set(keys::lifeListChanged, false);
        vars().set(keys::sortOrderChanged, false);
        vars().set(keys::nameTypeChanged, false);
        rebuild();
    } else if (languageChanged.value("species").toBool()) {
        // languageChanged is a copy of the shared map. Only this scene's entry is cleared before
        // the map is written back, so the other entries keep their values.
        languageChanged["species"] = false;
        vars().set(keys::languageChanged, languageChanged);
        rebuild();
    }

    if (auto main = shell::mainBanner()) {
        // The banner comes from the shell and is not owned here, so each show points its search
        // and region hooks at this scene.
        main->changeSearch([this] {
            if (list_)
                list_->activate();
        });
        main->changeOnSelectLocation([this] { rebuild(); });
    }

    // A search left open for an account gets its field back on any road home (the login's
    // close brings no back parameter): never a filter that no field shows or can cancel.
    if (list_ && list_->getActive() && !list_->field())
        list_->showField();
    if (!platform::isFromBack(params) && params.contains("scrollIndex")) {
        const int index = params.value("scrollIndex").toInt();
        // A scroll still pending from an earlier show is dropped, so the latest index wins. The
        // new one waits 10 ms and so runs after the saved offset has been restored below.
        platform::clock().cancel(scrollTimer_);
        QPointer<platform::Group> guard(group_);
        scrollTimer_ = platform::clock().after(10, [this, guard, index] {
            // guard is tested first, so a group that has gone stops the callback before it reads
            // the scene's members.
            if (guard && list_ && list_->list())
                list_->list()->scrollToIndex(index, 500);
        });
    }

    if (auto b = bar(keys::tabBar))
        b->setSelected("Species");
    vars().set(keys::sceneOnLogInExit, scenes::SpeciesView);

    if (params.value("selectSpecies").toBool()) {
        enterSelectionMode();
        if (auto b = bar(keys::tabBar))
            b->hide();
    } else {
        leaveSelectionMode();
        if (auto b = bar(keys::tabBar)) {
            b->show();
            b->toFront();
        }
    }

    // Restored after the rebuild above, which empties the list. Without a saved offset the list
    // stays where it is.
    if (vars().has(keys::scrollLoc) && list_ && list_->list()) {
        const double y = vars().get(keys::scrollLoc);
        list_->list()->scrollToY({y, 0, {}});
        list_->list()->_view->setY(y);
    }
}

void SpeciesView::didShow(const platform::SceneParams& params) {
    // A show without parameters, or one made to pick a species, does not remove the two sighting
    // scenes.
    if (!params.isEmpty() && !params.value("selectSpecies").toBool()) {
        platform::composer().removeScene(scenes::SightingLocationView);
        platform::composer().removeScene(scenes::SubmitSightingView);
    }
}

void SpeciesView::willHide() {
    if (list_) {
        // The flag serves one exit: it is reset here so that the next hide counts as an ordinary
        // one.
        if (leavingForAccount_) {
            list_->onSceneChange(true);
            leavingForAccount_ = false;
        } else {
            list_->onSceneChange();
        }
    }
    // The next willShow compares against this value, so a region changed while the scene is hidden
    // leads to a rebuild.
    regionAtLastHide_ = vars().get(keys::curLocation);
    if (list_ && list_->list())
        vars().set(keys::scrollLoc, list_->list()->getContentPosition());
}

void SpeciesView::destroy() {
    // The frame callback and the scroll timer both capture this, so they are stopped before the
    // list is released.
    stopInsertion();
    platform::clock().cancel(scrollTimer_);
    list_.reset();
}
