#pragma once
// The in-app web page's banner; back returns to the scene and banner its opener set.
#include "app/TopBanner.h"

class TopBannerSWV : public TopBanner {
public:
    TopBannerSWV();
    void setPrevScene(const QString& scene) { prevScene_ = scene; }
    // A banner key, or "none".
    void setPrevTopBanner(const QString& key) { prevTopBanner_ = key; }
    QString prevScene() const { return prevScene_; }
    QString prevTopBanner() const { return prevTopBanner_; }

private:
    QString prevScene_;
    QString prevTopBanner_;
};
