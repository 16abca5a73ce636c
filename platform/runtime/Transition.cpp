/*
 * Animates numeric properties of display objects from frame to frame. start applies a tween
 * without time or delay on the spot, and files others in the registry under a new handle; onFrame
 * advances the filed ones, erases those that finished and calls their onComplete. One frame
 * listener serves all tweens and is removed when none is left, so an idle registry asks for no
 * frames. The registry belongs to the current Platform, which has to be installed before a tween
 * starts.
 */
#include "platform/runtime/Transition.h"
#include "platform/runtime/Clock.h"
#include "platform/display/Display.h"
#include "platform/runtime/PlatformState.h"
#include "platform/runtime/Runtime.h"

#include <QPointer>
#include <cmath>
#include <map>

namespace platform {

double ease(Easing e, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (e) {
    case Easing::Linear:
        return t;
    case Easing::InQuad:
        return t * t;
    case Easing::OutQuad:
        return -t * (t - 2);
    case Easing::InOutQuad:
        return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t;
    case Easing::OutExpo:
        // The end is given exactly, since the formula alone stops at 1 - 1/1024 when t is 1.
        return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
    case Easing::InExpo:
        return t <= 0 ? 0 : std::pow(2, 10 * (t - 1));
    case Easing::InOutExpo:
        if (t <= 0 || t >= 1)
            return t;
        return t < 0.5 ? 0.5 * std::pow(2, 20 * t - 10) : 1 - 0.5 * std::pow(2, -20 * t + 10);
    case Easing::OutCubic: {
        const double u = t - 1;
        return u * u * u + 1;
    }
    // Overshoots the target before settling: at t = 0.5 the result is about 1.088, so callers
    // can't assume a value within 0 to 1.
    case Easing::OutBack: {
        const double s = 1.70158, u = t - 1;
        return u * u * ((s + 1) * u + s) + 1;
    }
    }
    return t;
}

namespace transition {

namespace {

using Prop = TransitionRegistry::Prop;
using Tween = TransitionRegistry::Tween;

TransitionRegistry& reg() {
    return Platform::current().transitions();
}

// Reads the starting values at the time of the call. advanceTween calls it once the delay is over,
// so changes made to the object during the delay are respected. Properties without a target are
// left alone.
void setupProps(Tween& t) {
    DisplayObject* o = t.obj;
    const TweenParams& p = t.params;
    t.props.clear();
    if (p.x)
        t.props.push_back({o->x(), *p.x, [](DisplayObject* d, double v) { d->setX(v); }});
    if (p.y)
        t.props.push_back({o->y(), *p.y, [](DisplayObject* d, double v) { d->setY(v); }});
    if (p.alpha)
        t.props.push_back({o->alpha(), *p.alpha, [](DisplayObject* d, double v) { d->setAlpha(v); }});
    if (p.xScale)
        t.props.push_back({o->xScale(), *p.xScale, [](DisplayObject* d, double v) { d->setXScale(v); }});
    if (p.yScale)
        t.props.push_back({o->yScale(), *p.yScale, [](DisplayObject* d, double v) { d->setYScale(v); }});
    if (p.rotation)
        t.props.push_back(
            {o->rotation(), *p.rotation, [](DisplayObject* d, double v) { d->setRotation(v); }});
}

void onFrame();

void ensureFrame() {
    if (!reg().frame)
        reg().frame = clock().onFrame(onFrame);
}

// Returns true when the tween finished.
bool advanceTween(Tween& t, qint64 now) {
    if (!t.obj)
        return true;
    // Negative while the delay runs. For a start at 1000, delay 200 and time 400, now = 1300 gives
    // 100 elapsed and frac 0.25; OutQuad makes that 0.4375, so x going from 0 to 320 is at 140.
    const qint64 elapsed = now - t.start - t.params.delay;
    if (elapsed < 0)
        return false;
    if (!t.started) {
        setupProps(t);
        t.started = true;
    }
    const double frac = t.params.time <= 0 ? 1.0 : std::min(1.0, double(elapsed) / t.params.time);
    const double k = ease(t.params.easing, frac);
    // The last step writes the target itself, so no rounding error remains in the final value.
    for (auto& pr : t.props)
        pr.apply(t.obj, frac >= 1 ? pr.to : pr.from + (pr.to - pr.from) * k);
    return frac >= 1;
}

void onFrame() {
    const qint64 now = clock().now();
    // Handles are copied first, because onComplete may start or cancel tweens while the loop runs.
    // One cancelled that way is skipped below, and one started that way waits for the next frame.
    std::vector<Handle> handles;
    for (auto& [h, t] : reg().tweens)
        handles.push_back(h);
    for (Handle h : handles) {
        auto it = reg().tweens.find(h);
        if (it == reg().tweens.end())
            continue;
        if (advanceTween(it->second, now)) {
            auto done = reg().tweens.find(h);
            if (done == reg().tweens.end())
                continue;
            // A tween whose object was deleted also ends here, but without its callback.
            const bool alive = !done->second.obj.isNull();
            auto cb = std::move(done->second.params.onComplete);
            // Erased before the callback runs, so onComplete sees this tween as inactive and can
            // start a new one on the same object.
            reg().tweens.erase(done);
            if (alive && cb)
                Runtime::guarded("transition", cb);
        }
    }
    // Checked after the callbacks, so a chain of tweens started from onComplete keeps its
    // listener.
    if (reg().tweens.empty() && reg().frame) {
        clock().removeFrame(reg().frame);
        reg().frame = 0;
    }
}

Handle start(DisplayObject* obj, TweenParams p) {
    Handle h = reg().next++;
    if (!obj)
        return h;
    Tween t{obj, std::move(p), clock().now(), false, {}};
    // onComplete runs before the caller receives the handle, which is never active. Time 0 with a
    // positive delay takes the normal path through the frames.
    if (t.params.time <= 0 && t.params.delay <= 0) {
        // Time 0 applies at once.
        advanceTween(t, t.start);
        if (t.params.onComplete)
            Runtime::guarded("transition", t.params.onComplete);
        return h;
    }
    reg().tweens.emplace(h, std::move(t));
    ensureFrame();
    return h;
}

} // namespace

Handle to(DisplayObject* obj, TweenParams p) {
    return start(obj, std::move(p));
}

Handle from(DisplayObject* obj, TweenParams p) {
    if (!obj)
        return 0;
    // The copy keeps time, delay, easing and onComplete; only the targets are swapped for the
    // object's present values, read before the setters below change them. An object at x = 100
    // given x = 0 jumps to 0 and returns to 100, waiting at 0 during any delay.
    TweenParams back = p;
    back.x = p.x ? std::optional<double>(obj->x()) : std::nullopt;
    back.y = p.y ? std::optional<double>(obj->y()) : std::nullopt;
    back.alpha = p.alpha ? std::optional<double>(obj->alpha()) : std::nullopt;
    back.xScale = p.xScale ? std::optional<double>(obj->xScale()) : std::nullopt;
    back.yScale = p.yScale ? std::optional<double>(obj->yScale()) : std::nullopt;
    back.rotation = p.rotation ? std::optional<double>(obj->rotation()) : std::nullopt;
    if (p.x)
        obj->setX(*p.x);
    if (p.y)
        obj->setY(*p.y);
    if (p.alpha)
        obj->setAlpha(*p.alpha);
    if (p.xScale)
        obj->setXScale(*p.xScale);
    if (p.yScale)
        obj->setYScale(*p.yScale);
    if (p.rotation)
        obj->setRotation(*p.rotation);
    return start(obj, std::move(back));
}

namespace {

// With nothing left to move, the frames stop at once.
void stopFramesIfIdle() {
    if (reg().tweens.empty() && reg().frame) {
        clock().removeFrame(reg().frame);
        reg().frame = 0;
    }
}

} // namespace

void cancel(Handle h) {
    // An unknown or finished handle erases nothing, and onComplete is not called.
    reg().tweens.erase(h);
    stopFramesIfIdle();
}

void cancelAll(DisplayObject* obj) {
    // Also sweeps out tweens whose object has been deleted, whichever object was asked for.
    std::erase_if(reg().tweens, [obj](auto& kv) { return kv.second.obj == obj || kv.second.obj.isNull(); });
    stopFramesIfIdle();
}

int activeCount() {
    return int(reg().tweens.size());
}

bool isActive(Handle h) {
    return reg().tweens.count(h) > 0;
}

// The handle counter is not restarted, so a handle from before the reset can't match a tween
// started after it.
void reset() {
    reg().tweens.clear();
    if (reg().frame)
        clock().removeFrame(reg().frame);
    reg().frame = 0;
}

} // namespace transition
} // namespace platform
