#include "sightings/SetLanguageView.h"
#include "core/LocalizableStrings.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "data/Data.h"

using platform::vars;

QStringList SetLanguageView::rowLabels() const {
    return Specs::get().list("languageNames");
}

QString SetLanguageView::bannerTitle() const {
    return Specs::get().text("langType") == "nomenclature"
               ? QStringLiteral("Set Nomenclature")
               : LocalizableStrings::getTerm("setLanguage", deviceLanguage());
}

void SetLanguageView::onRow(int row, const QString& phase) {
    if (phase != "release")
        return;
    const QString code = Specs::get().list("supportedLanguages").value(row - 1);
    // The data objects are registered under "data" followed by their language code.
    const QByteArray key = ("data" + code).toUtf8();
    const DataPtr data = code.isEmpty() ? DataPtr() : vars().get(platform::Key<DataPtr>{key.constData()});
    if (!data)
        return; // only a language with a data object of its own can be chosen
    mark(row);
    vars().set(keys::languageChanged, {{"contents", true}, {"species", true}, {"lifelist", true}});
    vars().set(keys::curLanguage, code);
    vars().set(keys::data, data);
}
