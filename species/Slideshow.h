#pragma once
// The horizontal swipe pager: a row of slides, one of them centred, its neighbours parked
// just outside the left and right edges. A horizontal drag moves the centred slide with its
// neighbours; a release more than 60 points from where the touch began moves to the
// neighbour in a 400 ms slide, a shorter one springs back. Indexes are 1-based.
#include "platform/display/Display.h"
#include "platform/runtime/Transition.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class Slideshow : public platform::Group {
    Q_OBJECT
public:
    // Called with the new current index each time the current slide changes.
    using ChangeCallback = std::function<void(int)>;

    // Image slides from file names. baseDirs gives each file's directory (default: the
    // resource directory); zoomable images are looked up in the documents directory first,
    // then in the resource directory. A large image is fitted at 95 % of the visible area.
    Slideshow(const QStringList& imageFiles, ChangeCallback onChange, const QStringList& baseDirs,
              bool zoomable, double y, double restY);
    // Page slides, taken as they are. A negative y lays the pages out from the left edge.
    Slideshow(const std::vector<platform::Group*>& pages, ChangeCallback onChange, double y, double restY);
    ~Slideshow() override;

    // The pager's touch listener. handOn marks a drag handed over by a zoomable image.
    bool touch(const platform::TouchEvent& e, bool handOn = false, int touchCount = 1);

    virtual void nextImage();
    virtual void prevImage();
    void cancelMove();
    void initImage(int n);
    void jumpToImage(int n);
    // Destroys slide oldIndex and slots group in at newIndex (see the window of the species pager).
    void replaceGroup(int oldIndex, int newIndex, platform::Group* group);
    void cleanUp();
    platform::DisplayObject* getImage() const { return image(imgNum_); }

    int imgNum() const { return imgNum_; }
    int numImages() const { return int(slides_.size()); }
    platform::DisplayObject* image(int n) const;
    bool isZoomable() const { return zoomable_; }

    // Rest values of slide n.
    struct Slide {
        QPointer<platform::DisplayObject> obj;
        double oX = 0, oY = 0, oXS = 1, oYS = 1;
        bool isFocus = false;
        bool wasTwoTouches = false;
    };
    const Slide* slide(int n) const;

    // The three slot positions.
    double centreX() const;
    double leftX() const;
    double rightX() const;

    static constexpr double kMoveDistance = 60;
    static constexpr int kSlideMs = 400;

private:
    void addSlide(platform::DisplayObject* obj);
    void makeZoomable();
    void setUp(double y, double restY);
    void slideTo(int n, double x, bool withRestY, platform::transition::Handle* handle);
    Slide* at(int n);

    std::vector<Slide> slides_;
    ChangeCallback onChange_;
    bool zoomable_ = false;
    double shift_ = 0;
    double slideY_ = 0;
    int imgNum_ = 1;
    double startPos_ = 0, prevPos_ = 0;
    QPointer<platform::DisplayObject> touchSlide_; // the slide on which the touch began
    platform::transition::Handle tween_ = 0;
    int listenerId_ = 0;
};
