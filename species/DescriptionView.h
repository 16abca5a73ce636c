#pragma once
// The Description tab of a species account: inside the species pager each page shows the
// scientific name, the seasonal-abundance bar when a region is chosen, and the species'
// description page in a web view. The page's swipe reports move the pager; its glossary
// links open the glossary.
#include "platform/runtime/Scene.h"
#include "platform/controls/WebView.h"
#include "species/SlideshowSpecies.h"

#include <QPointer>
#include <memory>

class Data;

class DescriptionView : public platform::Scene {
public:
    void willShow(const platform::SceneParams& params) override;
    void willHide() override;

    SlideshowSpecies* pager() const { return pager_; }

private:
    platform::Group* buildPage(const QString& taxonId);
    void onUrlRequest(const platform::UrlRequest& r);

    std::shared_ptr<Data> data_;
    QPointer<SlideshowSpecies> pager_;
};
