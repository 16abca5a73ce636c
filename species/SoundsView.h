#pragma once
// The Sounds tab: inside the species pager each page is a list with a header (the
// species' thumbnail and the recordist of the recording that plays) and one row per
// recording with its title, subspecies and a play or pause icon. One recording plays at a
// time; leaving the tab, or 40 s after a swipe, stops all audio.
#include "platform/services/Audio.h"
#include "platform/runtime/Scene.h"
#include "platform/controls/TableView.h"
#include "species/SlideshowSpecies.h"

#include <QPointer>
#include <memory>

class Data;
class SoundsPage;

class SoundsView : public platform::Scene {
public:
    void willShow(const platform::SceneParams& params) override;
    void willHide() override;

    SlideshowSpecies* pager() const { return pager_; }
    int channel() const { return channel_; }

    static constexpr double kHeaderHeight = 200;

private:
    friend class SoundsPage;
    platform::Group* buildPage(const QString& taxonId);
    void stopAll();

    std::shared_ptr<Data> data_;
    QPointer<SlideshowSpecies> pager_;
    QPointer<platform::Group> content_;
    int channel_ = 0;
};
