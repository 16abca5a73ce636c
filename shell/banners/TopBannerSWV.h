#pragma once
// The in-app web page's banner; back returns to the scene and banner its opener set.
#include "shell/banners/TopBanner.h"

class TopBannerSWV : public TopBanner, public WebPageBannerFace {
public:
    TopBannerSWV();
    void setPrevScene(const QString& scene) override { prevScene_ = scene; }
    // A banner key, or shell::noBanner.
    void setPrevTopBanner(const BannerKey& key) override { prevTopBanner_ = key; }
    QString prevScene() const { return prevScene_; }
    BannerKey prevTopBanner() const { return prevTopBanner_; }

private:
    QString prevScene_;
    BannerKey prevTopBanner_ = shell::noBanner;
};
