#pragma once
// The Range tab: the species' range map in the species pager (a tap opens it full screen),
// built per species and kept while curTaxon stays the same; and, on every show, a map of the
// species' recent sightings near the device with an information panel for the tapped
// sighting and a button that asks an outside map app for directions to it.
#include "data/SightingsRequests.h"
#include "platform/controls/MapView.h"
#include "platform/runtime/Scene.h"
#include "species/SlideshowSpecies.h"

#include <QPointer>
#include <memory>

class Data;

class RangeView : public platform::Scene {
public:
    void willShow(const platform::SceneParams& params) override;
    void willHide() override;

    SlideshowSpecies* pager() const { return pager_; }
    platform::MapView* map() const { return map_; }
    platform::Text* panelTitle() const { return panelTitle_; }
    platform::Text* panelSubtitle() const { return panelSubtitle_; }
    platform::Image* directionsButton() const { return directions_; }

    // Asked around this point when neither the map nor the device has ever had a fix.
    static constexpr double kFallbackLatitude = -0.600496;
    static constexpr double kFallbackLongitude = -90.675318;

private:
    platform::Group* buildPage(const QString& taxonId);
    void showSightingsMap();
    void placeMarkers(const QList<Sighting>& sightings);
    void showMarker(const platform::MapMarker& marker);
    void openDirections(double latitude, double longitude);

    std::shared_ptr<Data> data_;
    QPointer<SlideshowSpecies> pager_;
    QPointer<platform::Group> content_;
    QPointer<platform::MapView> map_;
    QPointer<platform::Group> panel_;
    QPointer<platform::Text> panelTitle_, panelSubtitle_;
    QPointer<platform::Image> directions_;
    int locationListener_ = 0; // keeps the map's user position while it shows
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
