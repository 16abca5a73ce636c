#pragma once
// Transitions of display objects, stepped by the clock's frames.
#include <QtGlobal>
#include <functional>
#include <optional>

namespace platform {

class DisplayObject;

enum class Easing { Linear, InQuad, OutQuad, InOutQuad, OutExpo, InExpo, InOutExpo, OutCubic, OutBack };

double ease(Easing e, double t);

struct TweenParams {
    std::optional<double> x, y, alpha, xScale, yScale, rotation;
    int time = 500;
    int delay = 0;
    Easing easing = Easing::Linear;
    std::function<void()> onComplete;
};

namespace transition {
using Handle = quint64;
// Moves obj's properties from their current values to the given ones.
Handle to(DisplayObject* obj, TweenParams p);
// Sets the given values at once, then moves back to the values obj had.
Handle from(DisplayObject* obj, TweenParams p);
void cancel(Handle h);
// Cancels every transition of obj (without calling onComplete).
void cancelAll(DisplayObject* obj);
int activeCount();
bool isActive(Handle h);
void reset();
} // namespace transition

} // namespace platform
