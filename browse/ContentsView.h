#pragma once
// The Contents tab: the species groups of the current region with their species counts,
// under a row that opens the introduction. Tapping a group opens the species list at the
// group's first species; the search bar filters the groups by name.
#include "browse/SearchableTableView.h"
#include "data/Data.h"
#include "platform/runtime/Scene.h"

#include <QList>
#include <QPointer>
#include <memory>

class ContentsView : public platform::Scene {
public:
    using GroupEntry = GroupCount;
    // Species-list row of each group's first species: 3 for the first group, then the
    // previous entry plus the previous count plus one.
    static QList<int> jumpTable(const QList<GroupEntry>& groups);
    // The groups whose names hold text as plain text, ASCII case ignored.
    static QList<int> shownGroups(const QList<GroupEntry>& groups, const QString& text);
    // 60 for a name longer than 35 bytes, else 40.
    static double groupRowHeight(const QString& name);
    // "1 sp.", "12 spp."
    static QString countText(int count);

    void create(const platform::SceneParams& params) override;
    void willShow(const platform::SceneParams& params) override;
    void didHide() override;
    void destroy() override;

    SearchableTableView* searchable() const { return list_.get(); }
    const QList<GroupEntry>& groups() const { return groups_; }

private:
    void runGroupQuery();
    void filterAndRebuild();
    void renderRow(const widgetX::RowRenderEvent& e);
    void rowReleased(const widgetX::RowTouchEvent& e);
    // The group a list row shows (rows 3 and up), or -1.
    int groupOfRow(const widgetX::RowView* row) const;

    std::unique_ptr<SearchableTableView> list_;
    QPointer<platform::Group> group_;
    QList<GroupEntry> groups_;
    QList<int> jumps_;
    QList<int> shown_; // the groups of rows 3 and up
    QString language_;
};
