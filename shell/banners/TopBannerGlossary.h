#pragma once
// The glossary's banner: its back button runs whatever the glossary set last; the home
// button returns to the description under the species banner.
#include "shell/banners/TopBanner.h"

class TopBannerGlossary : public TopBanner, public GlossaryBannerFace {
public:
    TopBannerGlossary();
    void setBackButtonFunc(std::function<void()> fn) override { backFunc_ = std::move(fn); }
    platform::Button* homeButton() const { return homeButton_; }

private:
    std::function<void()> backFunc_;
    QPointer<platform::Button> homeButton_;
};
