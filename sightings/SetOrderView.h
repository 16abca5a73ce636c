#pragma once
// The sort order of the species lists: `sortType` and `sortOrderChanged`. Acts on every
// touch phase of a row, from its press on, so a press that turns into a drag still counts.
#include "sightings/SettingsChooser.h"

class SetOrderView : public SettingsChooser {
public:
    // The values of the rows, in row order.
    static const QStringList& values();

protected:
    QStringList rowLabels() const override;
    QString bannerTitle() const override;
    int initialMark() const override;
    void onRow(int row, const QString& phase) override;
};
