#pragma once
// What the illustrations and photo galleries share: the caption of an index entry, the
// per-page lists that the full-screen viewer is opened with, and the page's touch
// listener that hands horizontal drags to the species pager while vertical ones scroll.
#include "data/Data.h"
#include "platform/display/Display.h"
#include "platform/services/Http.h"
#include "platform/runtime/Scene.h"
#include "species/PageTouch.h"
#include "species/SlideshowSpecies.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(ImageItem)

class Slideshow;

struct GalleryCaption {
    QString label;
    QString title; // " - " and the title without its asterisks, or empty
    bool oblique = false;
    QString text() const { return label + title; }
    static GalleryCaption of(const ImageItem& item);
};

// The per-page state, a child of the page's display group (it goes with the page).
class GalleryPage : public QObject {
    Q_OBJECT
public:
    // The page's pager is the group that holds the page when a touch comes.
    GalleryPage(platform::DisplayObject* page, QString backScene);

    QStringList images, titles, dirs;
    int tapIndex = 1;
    // Locks the page's own scrolling while a horizontal drag lasts.
    std::function<void(bool)> lockScrolling;
    // Downloads of the page, cancelled with it.
    std::vector<platform::Handle> downloads;

    // The page's touch listener.
    void touch(const platform::TouchEvent& e);
    // Opens the viewer at the tap index when it names a picture of the page.
    bool openViewer();

    static GalleryPage* of(platform::DisplayObject* page);

private:
    QPointer<platform::DisplayObject> page_;
    QString backScene_;
    PageDrag drag_{true};
};

// A gallery tab: its species pager keeps its pages while the tab is left and shown again
// for the same species; a show after a move to another species builds it anew.
class GalleryScene : public platform::Scene {
public:
    void willShow(const platform::SceneParams& params) override;
    void willHide() override;
    SlideshowSpecies* pager() const { return pager_; }

protected:
    explicit GalleryScene(QString tabId) : tabId_(std::move(tabId)) {}
    virtual platform::Group* buildPage(const QString& taxonId) = 0;
    std::shared_ptr<Data> data_;

private:
    QString tabId_;
    QPointer<SlideshowSpecies> pager_;
    QString shownTaxon_, lastShownTaxon_;
    bool firstShow_ = true;
};

// Draws a caption: the label at x, the title right after it, bottom edges at bottomY.
// Returns the caption's height.
double drawGalleryCaption(const GalleryCaption& c, double x, double bottomY, platform::Group* parent);
