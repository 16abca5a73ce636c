#pragma once
// The Photos tab: one list of captioned photos per species in the species pager, built
// with the app's list control (440-point rows). Only photos on the device are shown; a
// tap opens the full-screen viewer.
#include "platform/Scene.h"
#include "species/SlideshowSpecies.h"

#include <QPointer>
#include <memory>

class Data;

class ImagesView : public platform::Scene {
public:
    void willShow(const platform::SceneParams& params) override;
    void willHide() override;

    SlideshowSpecies* pager() const { return pager_; }
    static constexpr double kRowHeight = 440;

private:
    platform::Group* buildPage(const QString& taxonId);

    std::shared_ptr<Data> data_;
    QPointer<SlideshowSpecies> pager_;
    QString shownTaxon_, lastShownTaxon_;
    bool firstShow_ = true;
};
