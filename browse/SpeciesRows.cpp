/*
 * Gives species lists their row thumbnail and carries a tapped species into its account or
 * gallery. State passes to the next scene through the shared vars, so openAccount fills them
 * before it changes scene.
 */
#include "browse/SpeciesRows.h"
#include "core/DisplayFunctions.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "core/Utils.h"
#include "platform/runtime/Device.h"

namespace speciesrows {

platform::Image* placeThumbnail(platform::Group* row, const Data& data, const QString& taxonId) {
    auto& dev = platform::device();
    platform::Image* thumb = nullptr;
    if (const auto rel = data.getThumbnail(taxonId)) {
        for (const QString& dir : {dev.documentsDir(), dev.resourceDir()}) {
            const QString path = dir + "/" + *rel;
            if (!Utils::fileExists(path))
                continue;
            thumb = new platform::Image(row, path);
            // A file that exists may still fail to load; its image is removed from the row and the
            // next directory gets its turn.
            if (thumb->isLoaded() && thumb->naturalWidth() > 0)
                break;
            thumb->removeSelf();
            thumb = nullptr;
        }
    }
    if (!thumb)
        thumb = new platform::Image(row, "essentialImages/noPhoto" + Specs::get().app + ".png");
    // Guards the division. A 200 by 100 image becomes 130 by 65 and, held by its right edge at 75,
    // reaches left to -55.
    if (thumb->naturalHeight() > 0)
        thumb->setSize(65 * thumb->naturalWidth() / thumb->naturalHeight(), 65);
    DisplayFunctions::setObjPos(thumb, 1, 0, 75, 2);
    thumb->name = "thumbnail." + taxonId;
    return thumb;
}

QString primaryGallery() {
    const QString primary = Specs::get().text("primaryImageType");
    if (primary == "illustrations")
        return scenes::IllustrationsView;
    if (primary == "photos")
        return scenes::ImagesView;
    // Callers must test for empty: one ignores the tap, the other falls back to the description
    // scene.
    return {};
}

void openAccount(const QString& taxonId, const QString& title, const QString& backScene,
                 const QVariantList& walk, int index, const QString& scene) {
    auto& vars = platform::vars();
    vars.set(keys::curTaxon, taxonId);
    if (auto banner = shell::banner<SpeciesBannerFace>(keys::topBannerSpecies)) {
        banner->setTitle(title);
        banner->updateSeenImage();
        banner->changeBackDestination(backScene);
    }
    if (auto b = shell::tabBar(keys::tabBar))
        b->hide();
    if (auto b = shell::tabBar(keys::tabBarSpecies)) {
        b->show();
        b->toFront();
    }
    shell::changeBanner(keys::topBannerSpecies);
    // index counts from 1 into walk. Both are set before gotoScene so that the arriving scene
    // finds them.
    vars.set(keys::curSpeciesList, walk);
    vars.set(keys::curSpeciesIndex, index);
    platform::composer().gotoScene(scene, platform::SceneEffect::FromRight, 500);
}

} // namespace speciesrows
