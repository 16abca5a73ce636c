#pragma once
// The Range tab: the species' range map in the species pager (a tap opens it full screen),
// built per species and kept while curTaxon stays the same.
#include "platform/Scene.h"
#include "species/SlideshowSpecies.h"

#include <QPointer>
#include <memory>

class Data;

class RangeView : public platform::Scene {
public:
    void willShow(const platform::SceneParams& params) override;

    SlideshowSpecies* pager() const { return pager_; }

private:
    platform::Group* buildPage(const QString& taxonId);

    std::shared_ptr<Data> data_;
    QPointer<SlideshowSpecies> pager_;
    QString builtTaxon_;
    bool built_ = false;
};

// The range map full screen with pinch zoom, opened where and as large as it was in the tab.
class SingleRangeView : public platform::Scene {
public:
    void create(const platform::SceneParams& params) override;
    void willShow(const platform::SceneParams& params) override;
    void didShow(const platform::SceneParams& params) override;
    void willHide() override;

    platform::Image* image() const { return image_; }

private:
    QPointer<platform::Rect> strip_, background_;
    QPointer<platform::Image> image_;
};
