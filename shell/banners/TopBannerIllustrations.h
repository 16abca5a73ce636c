#pragma once
// The full-screen image viewer's banner; back returns to the gallery it was opened from.
#include "core/SceneNames.h"
#include "shell/banners/TopBanner.h"

class TopBannerIllustrations : public TopBanner, public IllustrationsBannerFace {
public:
    TopBannerIllustrations();
    void setBackScene(const QString& scene) override { backScene_ = scene; }
    QString backScene() const { return backScene_; }

private:
    QString backScene_ = scenes::IllustrationsView;
};
