#pragma once
// What the species lists of browsing share: the thumbnail of a species row and the road
// from a tapped species into its account.
#include "data/Data.h"
#include "platform/display/Display.h"

#include <QString>
#include <QVariantList>

namespace speciesrows {

// The species' thumbnail (documents first, then resources, else the edition's no-photo
// image) 65 high with its top-right corner at (75, 2) in row.
platform::Image* placeThumbnail(platform::Group* row, const Data& data, const QString& taxonId);

// The primary gallery of the edition ("IllustrationsView" or "ImagesView"), or empty.
QString primaryGallery();

// Sets curTaxon, the species banner (title, seen mark, back destination), the tab bars and
// the banner, curSpeciesList and curSpeciesIndex, then slides to scene over 500 ms.
void openAccount(const QString& taxonId, const QString& title, const QString& backScene,
                 const QVariantList& walk, int index, const QString& scene);

} // namespace speciesrows
