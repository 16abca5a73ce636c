/*
 * Builds the species-account bar on the base class and changes how its selection is tracked. The
 * marked position alone decides which tab is selected, and current_ is not used. The base touch
 * handler marks the tab before onTabPress() runs, so the override only has to move the overlay and
 * open the scene.
 */
#include "shell/TabBarSpecies.h"
#include "core/LocalizableStrings.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "platform/runtime/Scene.h"

namespace {

QList<TabSpec> speciesTabSpecs() {
    struct Row {
        const char *id, *idle, *selected, *scene, *term;
    };
    static const Row rows[] = {
        {"Illustrations", "illustrations.imageset/illustrations.png",
         "illustrations-selected.imageset/pic_fields_album.png", scenes::IllustrationsView,
         "tabBarSpeciesIllustrations"},
        {"Images", "photos.imageset/photos.png", "photos-selected.imageset/photos-selected.png", scenes::ImagesView,
         "tabBarSpeciesImages"},
        {"Photos", "photos.imageset/photos.png", "photos-selected.imageset/photos-selected.png", scenes::ImagesView,
         "tabBarSpeciesPhotos"},
        {"Description", "species-text.imageset/species-text.png",
         "species-text-selected.imageset/species-text-selected.png", scenes::DescriptionView,
         "tabBarSpeciesDescription"},
        {"Range", "globe.imageset/globe.png", "globe-selected.imageset/globe.png", scenes::RangeView,
         "tabBarSpeciesRange"},
        {"Sounds", "vol_loud.imageset/vol_loud.png", "vol_loud-selected.imageset/vol_loud.png", scenes::SoundsView,
         "tabBarSpeciesSounds"},
    };
    const Specs& specs = Specs::get();
    const QString lang = platform::vars().get(keys::curLanguage).left(2);
    // Content with "sightings" but no "rangemaps" relabels the Range tab as "Sightings"; with both
    // present, the tab keeps its looked-up term. The scene is RangeView in either case.
    const bool sightingsOnly = specs.content.contains("sightings") && !specs.content.contains("rangemaps");
    QList<TabSpec> out;
    for (const QString& id : specs.list("tabBarTabs")) {
        for (const Row& r : rows) {
            if (id != r.id)
                continue;
            QString label = LocalizableStrings::getTerm(r.term, lang);
            if (id == "Range" && sightingsOnly)
                label = "Sightings";
            out.append({id, QString("Brantis-Images.xcassets/") + r.idle,
                        QString("Brantis-Images.xcassets/") + r.selected, r.scene, label});
        }
    }
    return out;
}

} // namespace

// The base draws the overlay at 0 and mark(0) sets the matching button. With no tabs,
// drawOverlay() does nothing and selected() returns an empty string, as position 0 fails its range
// check.
TabBarSpecies::TabBarSpecies() : TabBar(keys::tabBarSpecies, speciesTabSpecs(), 0) {
    mark(0);
}

QString TabBarSpecies::selected() const {
    return markedIndex() >= 0 && markedIndex() < specs_.size() ? specs_[markedIndex()].id : QString();
}

void TabBarSpecies::setSelected(const QString& tabId) {
    // Unlike the base class, this takes the last match: with Images, Range, Images, the id
    // "Images" marks position 2.
    const int index = tabs().lastIndexOf(tabId);
    if (index < 0)
        return;
    mark(index);
    drawOverlay(index);
}

void TabBarSpecies::onTabPress(int index) {
    drawOverlay(index);
    platform::composer().gotoScene(specs_[index].scene);
    if (overlay_)
        overlay_->toFront();
}
