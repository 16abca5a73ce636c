#pragma once
// The Illustrations tab: one page per species in the species pager, each a vertical
// column of captioned pictures. Pictures come from the documents directory, then the
// resources; one in neither shows a placeholder and is downloaded from its index address
// into the documents directory, then placed when it arrives. A tap opens the viewer.
#include "species/GalleryPage.h"
#include "platform/ScrollView.h"
#include "species/SlideshowSpecies.h"

#include <QPointer>
#include <memory>

class Data;
class GalleryPage;
struct ImageItem;

class IllustrationsView : public GalleryScene {
public:
    IllustrationsView() : GalleryScene("Illustrations") {}

    // A download answer larger than this is refused.
    static constexpr qint64 kMaxDownloadBytes = 20 * 1024 * 1024;
    // A placeholder's share of the layout (a picture's height at 0.9 of the width, and its caption).
    static constexpr double kPlaceholderStep = 294.545 + 45;

private:
    platform::Group* buildPage(const QString& taxonId) override;
    struct Layout;
};
