#pragma once
// The Photos tab: one list of captioned photos per species in the species pager, built
// with the app's list control (440-point rows). Only photos on the device are shown; a
// tap opens the full-screen viewer.
#include "species/GalleryPage.h"
#include "species/SlideshowSpecies.h"

#include <QPointer>
#include <memory>

class Data;

class ImagesView : public GalleryScene {
public:
    ImagesView() : GalleryScene("Images") {}
    static constexpr double kRowHeight = 440;

private:
    platform::Group* buildPage(const QString& taxonId) override;
};
