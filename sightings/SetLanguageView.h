#pragma once
// The content language: `curLanguage`, `data` and `languageChanged`, on release, for a
// language that has a data object registered under "data" + its code; other rows do nothing.
#include "sightings/SettingsChooser.h"

class SetLanguageView : public SettingsChooser {
protected:
    QStringList rowLabels() const override;
    QString bannerTitle() const override;
    void onRow(int row, const QString& phase) override;
};
