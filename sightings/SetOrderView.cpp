/*
 * Maps three rows to sort keys; values() and rowLabels() must keep the same order, since the row
 * number alone links them.
 */
#include "sightings/SetOrderView.h"
#include "core/LocalizableStrings.h"
#include "core/SharedKeys.h"

#include <algorithm>

using platform::vars;

const QStringList& SetOrderView::values() {
    static const QStringList v = {"TAXONID", "COMNAME", "LASTNAME"};
    return v;
}

QStringList SetOrderView::rowLabels() const {
    const QString lang = deviceLanguage();
    return {LocalizableStrings::getTerm("taxonomic", lang), LocalizableStrings::getTerm("commonName", lang),
            LocalizableStrings::getTerm("lastName", lang)};
}

QString SetOrderView::bannerTitle() const {
    return LocalizableStrings::getTerm("sortOrder", deviceLanguage());
}

int SetOrderView::initialMark() const {
    // "COMNAME" at index 1 marks row 2. An unknown sort type gives -1, hence 0, which max() raises
    // to the first row.
    return std::max(1, int(values().indexOf(vars().get(keys::sortType))) + 1);
}

void SetOrderView::onRow(int row, const QString&) {
    vars().set(keys::sortType, values().value(row - 1));
    vars().set(keys::sortOrderChanged, true);
    mark(row);
}
