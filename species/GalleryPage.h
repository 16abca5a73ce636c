#pragma once
// What the illustrations and photo galleries share: the caption of an index entry, the
// per-page lists that the full-screen viewer is opened with, and the page's touch
// listener that hands horizontal drags to the species pager while vertical ones scroll.
#include "data/Data.h"
#include "platform/Display.h"
#include "platform/Http.h"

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
    std::vector<platform::http::Handle> downloads;

    // The page's touch listener.
    void touch(const platform::TouchEvent& e);
    // Opens the viewer at the tap index when it names a picture of the page.
    bool openViewer();

    static GalleryPage* of(platform::DisplayObject* page);
    static constexpr double kTapDistance = 10;
    static constexpr double kDecideDistance = 0.5;

private:
    QPointer<platform::DisplayObject> page_;
    QString backScene_;
    double xStart_ = 0, yStart_ = 0;
    bool decided_ = false, vertical_ = false;
};

// Draws a caption: the label at x, the title right after it, bottom edges at bottomY.
// Returns the caption's height.
double drawGalleryCaption(const GalleryCaption& c, double x, double bottomY, platform::Group* parent);
