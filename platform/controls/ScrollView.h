#pragma once
// The platform's ready-made scroll view: a clipped box whose content scrolls vertically
// under the finger, coasts after a flick, stretches past its ends and springs back. It
// takes every touch that reaches it (objects inside that take a touch keep it) and hands
// each one to its listener before it scrolls, so the listener may lock it first.
//
//   auto* page = new platform::ScrollView(group, {.top = 40, .height = h, .hideScrollBar = true,
//                                                 .listener = onTouch});
//   page->insert(picture);            // content coordinates: (0, 0) is the top-left corner
//   page->setIsLocked(true);          // a horizontal drag of the owner's
#include "platform/runtime/Clock.h"
#include "platform/display/Display.h"

#include <QPointer>
#include <functional>
#include <optional>

namespace platform {

struct ScrollViewOptions {
    double left = 0, top = 0;
    std::optional<double> width{}, height{}; // default: the content area's size
    std::optional<Color> backgroundColor{};  // default: the theme's list background
    bool hideBackground = false;
    bool hideScrollBar = false;
    std::function<void(const TouchEvent&)> listener{};
};

class ScrollView : public Container {
    Q_OBJECT
public:
    ScrollView(Group* parent, ScrollViewOptions options);
    ~ScrollView() override;

    // The scrolled group; its y is the content position (0 at the top, negative further down).
    Group* content() const { return content_; }
    // Puts obj into the content and grows the scroll height to its bottom edge.
    void insert(DisplayObject* obj);
    double scrollHeight() const { return scrollHeight_; }
    void setScrollHeight(double h);

    double viewWidth() const { return width(); }
    double viewHeight() const { return height(); }
    double contentPosition() const;
    // Moves the content to y (clamped to the limits), animated over timeMs when > 0.
    void scrollToY(double y, int timeMs = 0);
    void setIsLocked(bool locked);
    bool isLocked() const { return locked_; }
    bool isMoving() const { return frame_ != 0; }
    Rect* background() const { return background_; }

    // The limits of the content position: 0 at the top, the view height less the scroll
    // height at the bottom (never above 0).
    double topLimit() const { return 0; }
    double bottomLimit() const;

protected:
    // Each change of the content position, and after setScrollHeight.
    virtual void positionChanged() {}
    // Touch hooks of a subclass (after the listener, before the scrolling).
    virtual void touchBegan(const TouchEvent&) {}
    virtual void touchMoved(const TouchEvent&, bool dragging) { Q_UNUSED(dragging) }
    virtual void touchEnded(const TouchEvent&, bool dragging) { Q_UNUSED(dragging) }
    // While a flick coasts, a new touch stops it and starts nothing else.
    bool touchStoppedCoasting() const { return stoppedCoasting_; }
    Group* fixedGroup() const { return fixed_; }
    void moveContentTo(double y);

private:
    bool onTouch(const TouchEvent& e);
    void frame();
    void startFrames();
    void stopFrames();
    void showBar();
    void placeBar();

    ScrollViewOptions options_;
    Group* origin_ = nullptr;
    Rect* background_ = nullptr;
    Group* content_ = nullptr;
    Group* fixed_ = nullptr;
    QPointer<Rect> bar_;
    double scrollHeight_ = 0;
    bool locked_ = false;

    // Touch state.
    int touchId_ = -1;
    bool dragging_ = false;
    bool stoppedCoasting_ = false;
    double lastFingerY_ = 0;
    qint64 lastMoveTime_ = 0;
    double velocity_ = 0; // points per ms, positive moves the content down

    // Motion after the finger: coasting, springing back or an animated scroll.
    enum class Motion { None, Coast, Animate };
    Motion motion_ = Motion::None;
    double animFrom_ = 0, animTo_ = 0;
    qint64 animStart_ = 0;
    int animTime_ = 0;
    qint64 lastFrame_ = 0;
    Clock::Handle frame_ = 0;
    Clock::Handle barFade_ = 0;
};

} // namespace platform
