#include "platform/runtime/Clock.h"
#include "platform/runtime/Runtime.h"

#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

namespace platform {

struct Clock::Private {
    struct Timer {
        double due;
        int interval; // 0: one-shot
        std::function<void()> fn;
    };
    std::map<Handle, Timer> timers;
    std::map<Handle, std::function<void()>> frameListeners;
    std::vector<std::function<void()>> frameEnd;
    Handle nextHandle = 1;
    double nowMs = 0;
    double manualNow = 0;
    double nextFrameMs = kFrameMs; // real time: when the next frame is due
    bool inTick = false;
    QElapsedTimer elapsed;
    QTimer ticker;

    bool wantsFrames() const { return !frameListeners.empty() || !frameEnd.empty(); }
};

Clock::Clock() : d(new Private) {
    d->elapsed.start();
    d->ticker.setTimerType(Qt::PreciseTimer);
    d->ticker.setSingleShot(true);
    // Frames at 60 Hz of real time: each wake-up aims at the next frame boundary, since a
    // plain 16 ms interval would run at 62.5 Hz.
    QObject::connect(&d->ticker, &QTimer::timeout, [this] {
        const double now = double(d->elapsed.elapsed());
        bool frame = false;
        if (d->wantsFrames() && now + 0.5 >= d->nextFrameMs) {
            frame = true;
            d->nextFrameMs += kFrameMs;
            if (d->nextFrameMs <= now)
                d->nextFrameMs = now + kFrameMs; // fell behind: no burst of frames
        }
        if (!manual_)
            tick(now, frame);
        schedule();
    });
}

Clock::~Clock() {
    delete d;
}

double Clock::currentMs() const {
    return manual_ || d->inTick ? d->nowMs : double(d->elapsed.elapsed());
}

qint64 Clock::now() const {
    return qint64(currentMs());
}

// The next wake-up: the next frame boundary while frames are wanted, else the earliest timer.
void Clock::schedule() {
    if (manual_ || d->inTick) {
        if (manual_)
            d->ticker.stop();
        return; // a tick schedules when it is done
    }
    const double now = double(d->elapsed.elapsed());
    double due = std::numeric_limits<double>::infinity();
    if (d->wantsFrames()) {
        if (d->nextFrameMs + kFrameMs < now) // frames resume after a rest: on the 60 Hz grid
            d->nextFrameMs = std::ceil(now / kFrameMs) * kFrameMs;
        due = d->nextFrameMs;
    }
    for (const auto& [h, t] : d->timers)
        due = std::min(due, t.due);
    if (std::isinf(due)) {
        d->ticker.stop();
        return;
    }
    d->ticker.start(std::max(0, int(std::ceil(due - now))));
}

bool Clock::isScheduled() const {
    return d->ticker.isActive();
}

bool Clock::wantsFrames() const {
    return d->wantsFrames();
}

Clock::Handle Clock::after(int ms, std::function<void()> fn) {
    Handle h = d->nextHandle++;
    d->timers[h] = {currentMs() + std::max(0, ms), 0, std::move(fn)};
    schedule();
    return h;
}

Clock::Handle Clock::every(int ms, std::function<void()> fn) {
    Handle h = d->nextHandle++;
    int interval = std::max(1, ms);
    d->timers[h] = {currentMs() + interval, interval, std::move(fn)};
    schedule();
    return h;
}

void Clock::cancel(Handle h) {
    d->timers.erase(h);
}

bool Clock::isActive(Handle h) const {
    return d->timers.count(h) > 0;
}

Clock::Handle Clock::onFrame(std::function<void()> fn) {
    Handle h = d->nextHandle++;
    const bool first = !d->wantsFrames();
    d->frameListeners[h] = std::move(fn);
    if (first)
        schedule();
    return h;
}

void Clock::removeFrame(Handle h) {
    d->frameListeners.erase(h);
}

void Clock::atFrameEnd(std::function<void()> fn) {
    const bool first = !d->wantsFrames();
    d->frameEnd.push_back(std::move(fn));
    if (first)
        schedule();
}

int Clock::frameListenerCount() const { return int(d->frameListeners.size()); }

void Clock::setManual(bool manual) {
    manual_ = manual;
    d->manualNow = d->nowMs;
    schedule();
}

void Clock::advance(int ms) {
    const double target = d->manualNow + ms;
    while (d->manualNow + kFrameMs <= target + 1e-9) {
        d->manualNow += kFrameMs;
        tick(d->manualNow);
    }
    if (d->manualNow < target) {
        // The remainder moves time without a frame, so timers due by then still fire.
        d->manualNow = target;
        tick(d->manualNow, false);
    }
}

void Clock::step() {
    d->manualNow += kFrameMs;
    tick(d->manualNow);
}

void Clock::reset() {
    d->timers.clear();
    d->frameListeners.clear();
    d->frameEnd.clear();
    d->nowMs = 0;
    d->manualNow = 0;
    frames_ = 0;
    d->elapsed.restart();
    d->nextFrameMs = kFrameMs;
    schedule();
}

void Clock::tick(double nowMs, bool frame) {
    d->nowMs = nowMs;
    d->inTick = true;
    struct Done {
        Private* d;
        ~Done() { d->inTick = false; }
    } done{d};
    // Timers first, in due order; a timer may add or cancel others.
    for (;;) {
        Handle next = 0;
        double bestDue = 0;
        for (auto& [h, t] : d->timers) {
            if (t.due <= nowMs + 1e-9 && (next == 0 || t.due < bestDue)) {
                next = h;
                bestDue = t.due;
            }
        }
        if (next == 0)
            break;
        auto it = d->timers.find(next);
        std::function<void()> fn = it->second.fn;
        if (Private::Timer& t = it->second; t.interval > 0) {
            // Periods missed while the loop was held up are dropped, not fired in a burst;
            // the timer keeps its phase, as a QTimer does.
            t.due += t.interval;
            if (t.due <= nowMs + 1e-9)
                t.due += std::ceil((nowMs + 1e-9 - t.due) / t.interval + 1e-9) * t.interval;
        } else
            d->timers.erase(it);
        Runtime::guarded("timer", fn);
    }
    if (!frame)
        return;
    frames_++;
    std::vector<Handle> handles;
    handles.reserve(d->frameListeners.size());
    for (auto& [h, fn] : d->frameListeners)
        handles.push_back(h);
    for (Handle h : handles) {
        auto it = d->frameListeners.find(h);
        if (it == d->frameListeners.end())
            continue;
        std::function<void()> fn = it->second;
        Runtime::guarded("frame", fn);
    }
    // Calls asked for by these listeners run in this frame too; later ones wait for the next.
    std::vector<std::function<void()>> calls = std::move(d->frameEnd);
    d->frameEnd.clear();
    for (auto& fn : calls)
        Runtime::guarded("frame", fn);
}

} // namespace platform
