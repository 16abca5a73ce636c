#pragma once
// Momentum scrolling for the list control: drag, flick and coast, rubber band past the
// ends with a spring back, limit and "stopped" events, and the auto-hiding scroll bar
// that can be dragged. All state lives on the list's content view; these are the entry
// points the list calls.
#include "platform/display/Display.h"
#include "platform/runtime/Transition.h"

#include <QPointer>
#include <memory>
#include <optional>

namespace talvane {

class ContentView;
class ScrollBar;

namespace widget_momentumScrolling {

constexpr double kFriction = 0.972;     // per frame, at 60 frames per second
constexpr double kMaxVelocity = 2;      // points per ms
constexpr double kStopVelocity = 0.01;  // points per ms
constexpr double kDirectionTravel = 12; // points from the start before the direction is decided
constexpr int kFlickWindowMs = 250;     // a touch held longer gives no coasting
constexpr int kSpringBackMs = 400;
constexpr double kOverscrollFactor = 0.5;
constexpr double kBarWidth = 10;
constexpr double kBarMinLength = 24;
constexpr int kBarFadeMs = 400;

// Options of a scroll bar; what is missing comes from the platform's control theme.
// Frame numbers are 1-based, as in the sheet's own numbering.
struct ScrollBarOptions {
    std::shared_ptr<const platform::ImageSheet> sheet{};
    std::optional<int> topFrame{}, middleFrame{}, bottomFrame{};
    std::optional<double> frameHeight{};
};

// Per-list scrolling state, kept on the content view.
struct State {
    double velocity = 0; // points per ms; positive moves the content down
    double prevFingerY = 0;
    double lastDelta = 0;
    double prevPosition = 0;
    qint64 trackClock = 0, coastClock = 0;
    bool vertical = false; // drag direction decided (there is never a horizontal one)
    bool tracking = false, trackingFresh = false;
    bool coasting = false;
    bool touchInProgress = false;
    platform::transition::Handle springBack = 0;
    bool startHit = false, endHit = false;
    qint64 touchStartTime = 0;
    bool verticalScrolling = true;
    QPointer<ScrollBar> scrollBar;
};

void _touch(ContentView* view, const platform::TouchEvent& e);
void _runtime(ContentView* view, qint64 frameTime);
ScrollBar* createScrollBar(ContentView* view, const ScrollBarOptions& options);

// Start limit S and end limit E, read afresh from the list each time.
double startLimit(const ContentView* view);
double endLimit(const ContentView* view);

// Which limit the content lies beyond; with springBack, also animates it back to that limit.
// Finds nothing while vertical scrolling is off.
enum class Limit { None, Start, End };
Limit limitCheck(ContentView* view, bool springBack);

} // namespace widget_momentumScrolling

// The scroll bar: three image pieces (top cap, middle, bottom cap) 10 points wide in the
// list's fixed group. Its y is its position below the list's top edge.
class ScrollBar : public platform::Group {
    Q_OBJECT
public:
    ScrollBar(ContentView* view, const widget_momentumScrolling::ScrollBarOptions& options);
    ~ScrollBar() override;

    void repositionY();
    void move();
    enum class End { Top, Bottom };
    void setPositionTo(End end);
    void show();
    void hide();
    // Waiting for reuse once its list's rows are gone: hidden, not fading, holding no touch.
    void park();
    // Back for a list's new rows, placed and sized as a new bar would be.
    void restart();

    double length() const { return length_; }
    double position() const { return y(); }
    double recordedHeight() const { return viewHeight_; }
    double recordedContentHeight() const { return contentHeight_; }
    bool isFading() const { return fade_ != 0; }

private:
    bool onTouch(const platform::TouchEvent& e);
    void stack();

    QPointer<ContentView> view_;
    QPointer<platform::Sprite> top_, middle_, bottom_;
    double frameHeight_ = 0;
    double length_ = 0;
    double viewHeight_ = 0, contentHeight_ = 0;
    platform::transition::Handle fade_ = 0;
    bool fadeStarted_ = false;
    bool dragging_ = false;
    int dragTouch_ = 0;
    double dragReference_ = 0;
};

} // namespace talvane
