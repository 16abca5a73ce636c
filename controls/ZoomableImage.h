#pragma once
// Makes one image on screen pannable with one finger and zoomable with two. Every touch
// that starts on the image gets a tracker of its own that captures the touch; together
// the trackers decide whether a move pans the image, scales it or is handed on through the
// module's one slide callback (the pager behind the image). Two kinds of image:
// - a pager image (notInSlider false): while it does not cover the screen width, one-finger
//   drags are handed on; on release it is pulled back into the screen, its scale between
//   its rest scale and 3;
// - a bounded image (notInSlider true, the cropper's photo): it always pans, and on
//   release it is pulled back over the box given by the bounds, its scale between
//   resetScale and 2.
// The state lives as a child of the image, so no tracker outlives its image.
#include "platform/display/Display.h"
#include "platform/runtime/Transition.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class ZoomableImage : public QObject {
    Q_OBJECT
public:
    using SlideCallback = std::function<void(const platform::TouchEvent& e, int touchCount)>;

    // One touch on the image.
    struct Tracker {
        int id = 0;
        double xStart = 0, yStart = 0;
        double x = 0, y = 0, xPrev = 0, yPrev = 0;
        platform::DisplayObject* capture = nullptr; // the invisible object holding the touch
    };

    // The module's slide callback; the owner that set it last gets every hand-on.
    static void setOnSlide(SlideCallback callback);
    // The image's state, created on first use; the owner sets the rest fields through it.
    static ZoomableImage* of(platform::DisplayObject* image);
    // Only an image prepared this way reacts to moves.
    static ZoomableImage* makePinchZoom(platform::DisplayObject* image);
    // Called by the owner for every touch that starts on the image (the event is not
    // consumed, so it reaches what lies below too). Returns the new tracker's index (1-based).
    static int addTouch(platform::DisplayObject* image, const platform::TouchEvent& e);

    // Rest position and scales (for a pager image the smallest scale it keeps).
    double oX = 0, oY = 0, oXS = 1, oYS = 1;
    bool wasTwoTouches = false;
    bool notInSlider = false;
    // Bounded image: the box on screen and its smallest scale.
    double xBoundL = 0, xBoundR = 0, yBoundT = 0, yBoundB = 0;
    double resetScale = 1;

    int touchCount() const { return int(trackers_.size()); }
    // 1-based position of the tracker that holds touch id, 0 when none.
    int indexOf(int touchId) const;
    const Tracker* tracker(int index) const;
    bool isPinchZoom() const { return pinchZoom_; }

    static constexpr int kSnapMs = 200;
    static constexpr double kMaxPagerScale = 3;
    static constexpr double kMaxBoundedScale = 2;

    ~ZoomableImage() override;

private:
    explicit ZoomableImage(platform::DisplayObject* image);
    bool trackerEvent(int touchId, const platform::TouchEvent& e);
    void touchMoved(Tracker& t, const platform::TouchEvent& e);
    void doSingleMove(Tracker& t, const platform::TouchEvent& e);
    void doMove(const Tracker& a, const Tracker& b);
    void doScale(const Tracker& a, const Tracker& b);
    void endPagerImage(bool onlyTracker, const platform::TouchEvent& e);
    void endBoundedImage();
    void animate(platform::TweenParams p);
    void stopOwnAnimations();
    void slide(const platform::TouchEvent& e, int count);
    platform::Bounds edges() const;

    QPointer<platform::DisplayObject> image_;
    std::vector<Tracker> trackers_;
    std::vector<platform::transition::Handle> animations_;
    bool pinchZoom_ = false;
};
