#pragma once
// The smart search: the species of the chosen region ranked by the season and the picked
// pattern, as good, possible and not-so-good matches above the filter panel. Every panel
// change and every show scores again; a tap opens the species in the primary gallery with
// the pager walking the results.
#include "browse/SearchAlgorithm.h"
#include "browse/SmartSearchMenu.h"
#include "platform/runtime/Scene.h"
#include "platform/controls/TableView.h"

#include <QPointer>
#include <memory>

class SmartSearchView : public platform::Scene {
public:
    // The current month, 1..12, by the device clock.
    static int currentMonth();

    void create(const platform::SceneParams& params) override;
    void willShow(const platform::SceneParams& params) override;
    void destroy() override;

    platform::TableView* resultList() const { return list_; }
    SmartSearchMenu* menu() const { return menu_.get(); }
    const SearchResult& result() const { return result_; }

private:
    void refresh(const FilterRecord& record);
    void renderRow(platform::TableRow* row);
    void rowTouched(const platform::TableRowTouchEvent& e);

    QPointer<platform::Group> group_;
    QPointer<platform::TableView> list_;
    std::unique_ptr<SmartSearchMenu> menu_;
    FilterRecord record_;
    SearchResult result_;
    DataPtr data_;
    QStringList order_; // the result species in row order
};
