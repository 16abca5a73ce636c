#pragma once
// Common or scientific names: `nameType` and `nameTypeChanged`, on release; the list is
// redrawn at every show.
#include "sightings/SettingsChooser.h"

class SetNameTypeView : public SettingsChooser {
public:
    void willShow(const platform::SceneParams&) override;
    // The values of the rows, in row order.
    static const QStringList& values();

protected:
    QStringList rowLabels() const override;
    QString bannerTitle() const override;
    void onRow(int row, const QString& phase) override;
};
