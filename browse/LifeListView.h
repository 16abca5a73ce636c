#pragma once
// The Life List tab: every species of the guide in the species list's order, each with a
// check mark when the user has seen it, under a line that counts the seen species. A tap
// toggles the species' seen flag. The rows are made once; a search only re-queries, redraws
// and moves the scroll limit.
#include "browse/SearchableTableView.h"
#include "data/Data.h"
#include "platform/runtime/Scene.h"

#include <QPointer>
#include <memory>

class LifeListView : public platform::Scene {
public:
    // The bottom margin that keeps the empty rows after n results out of reach, with N rows
    // of 42 points under a 40-point search row, in a view viewHeight high.
    static double maxScrollFor(int n, int numSpecies, double viewHeight);
    // "Life List: 3 of 250 species" in the language's terms.
    static QString countLine(int seen, int numSpecies, const QString& language);

    void create(const platform::SceneParams& params) override;
    void willShow(const platform::SceneParams& params) override;
    void didHide() override;
    void destroy() override;

    SearchableTableView* searchable() const { return list_.get(); }
    // The taxon ids of the last query, in order.
    const QStringList& results() const { return results_; }

private:
    void runQuery();
    void rebuild();
    void redrawRows();
    void renderRow(const widgetX::RowRenderEvent& e);
    void rowReleased(const widgetX::RowTouchEvent& e);

    std::unique_ptr<SearchableTableView> list_;
    QPointer<platform::Group> group_;
    DataPtr data_;
    QStringList results_;
    QString language_;
};
