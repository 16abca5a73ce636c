#pragma once
// The Illustrations tab: one page per species in the species pager, each a vertical
// column of captioned pictures. Pictures come from the documents directory, then the
// resources; one in neither shows a placeholder and is downloaded from its index address
// into the documents directory, then placed when it arrives. A tap opens the viewer.
#include "species/GalleryPage.h"
#include "platform/controls/ScrollView.h"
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
    struct Layout;
    platform::Group* buildPage(const QString& taxonId) override;
    // The page's scrolling column; its horizontal drags go to the pager.
    static platform::ScrollView* addColumn(platform::Group* group, GalleryPage* page);
    static void showNoIllustrations(platform::ScrollView* scroll);
    // Places the pictures found in the documents, then those in the resources; returns the rest.
    static QList<const ImageItem*> placeStored(platform::ScrollView* scroll, GalleryPage* page,
                                               Layout* layout, const QList<ImageItem>& items);
    // A placeholder for each, replaced by its picture when the download arrives.
    static void placeMissing(platform::ScrollView* scroll, GalleryPage* page, Layout* layout,
                             const QString& taxonId, const QList<const ImageItem*>& missing);
};
