#pragma once
// The location picker's banner: back discards the place, Save keeps it.
#include "app/TopBanner.h"

class TopBannerSightingMap : public TopBanner, public SightingMapBannerFace {
public:
    TopBannerSightingMap();
    platform::Button* saveButton() const { return saveButton_; }
    void setSaveGate(std::function<void(std::function<void()> save)> gate) override {
        gate_ = std::move(gate);
    }

private:
    QPointer<platform::Button> saveButton_;
    std::function<void(std::function<void()>)> gate_;
};
