#pragma once
// The species list: the species of the current region, grouped by species group, in the
// order of sortType, named by nameType and filtered by the search text. A tap opens the
// species account (or, on the thumbnail, the primary gallery) and hands the list to the
// species pager; in selection mode a tap only chooses the species for the sighting form.
#include "browse/SearchableTableView.h"
#include "data/Data.h"
#include "platform/runtime/Scene.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class SpeciesView : public platform::Scene {
public:
    // A light value: a list of every species of a large edition holds one per species.
    struct Item {
        bool isHeader = false;
        QString group;     // header: the group's name
        qint64 taxon = -1; // species: its taxon id
        QString taxonId() const { return isHeader ? QString() : QString::number(taxon); }
    };

    // The rows of the list, from the species list's entries in order: a header before each
    // change of group.
    static QList<Item> buildItems(const std::vector<SpeciesListEntry>& entries, const Data& data);

    void create(const platform::SceneParams& params) override;
    void willShow(const platform::SceneParams& params) override;
    void didShow(const platform::SceneParams& params) override;
    void willHide() override;
    void destroy() override;

    SearchableTableView* searchable() const { return list_.get(); }
    const QList<Item>& items() const { return items_; }
    bool inSelectionMode() const { return selectionMode_; }
    platform::Text* selectionText() const { return selectionText_; }
    bool isBuilding() const { return insertFrame_ != 0; }

private:
    void rebuild();
    void runQuery();
    void insertRows(bool incremental);
    // The item a list row shows; null for the search row.
    const Item* itemOfRow(const widgetX::RowView* row) const;
    void stopInsertion();
    void renderRow(const widgetX::RowRenderEvent& e);
    void rowReleased(const widgetX::RowTouchEvent& e);
    void openAccount(const QString& taxonId);
    void enterSelectionMode();
    void leaveSelectionMode();

    std::unique_ptr<SearchableTableView> list_;
    QPointer<platform::Group> group_;
    DataPtr data_;
    QList<Item> items_;
    std::vector<quint8> rowKinds_; // of each item's row
    bool firstBuild_ = true;
    platform::Clock::Handle insertFrame_ = 0;
    size_t nextInsert_ = 0;

    bool selectionMode_ = false;
    bool leavingForAccount_ = false;
    QString regionAtLastHide_;
    bool thumbnailColumn_ = false;
    QPointer<platform::Rect> selectionBar_;
    QPointer<platform::Text> selectionText_;
    platform::Clock::Handle scrollTimer_ = 0;
};
