/*
 * Offers two rows, whose labels and stored values are separate lists that must keep the same
 * order. A release marks the row and writes the shared variables.
 */
#include "sightings/SetNameTypeView.h"
#include "core/LocalizableStrings.h"
#include "core/SharedKeys.h"

using platform::vars;

const QStringList& SetNameTypeView::values() {
    static const QStringList v = {"commonName", "scientificName"};
    return v;
}

void SetNameTypeView::willShow(const platform::SceneParams& params) {
    // The base sets up the banner first; the reload then draws the rows afresh.
    SettingsChooser::willShow(params);
    if (list())
        list()->reloadData();
}

QStringList SetNameTypeView::rowLabels() const {
    const QString lang = deviceLanguage();
    return {LocalizableStrings::getTerm("commonName", lang),
            LocalizableStrings::getTerm("scientificName", lang)};
}

QString SetNameTypeView::bannerTitle() const {
    return LocalizableStrings::getTerm("setNameType", deviceLanguage());
}

void SetNameTypeView::onRow(int row, const QString& phase) {
    if (phase != "release")
        return;
    mark(row);
    // Rows count from 1, the list from 0.
    vars().set(keys::nameType, values().value(row - 1));
    vars().set(keys::nameTypeChanged, true);
}
