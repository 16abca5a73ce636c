#pragma once
// The one clock of the app: frame events at 60 Hz, one-shot and repeating timers.
// In tests it runs by hand (setManual, advance), so nothing in time needs sleeping.
// On real time it wakes only for what is wanted: frames while some listener wants them
// (a frame listener, or a frame-end call asked for), else the next timer, else never.
#include "platform/runtime/Platform.h"

#include <QtGlobal>
#include <functional>

namespace platform {

class Clock {
public:
    using Handle = quint64;
    static constexpr double kFrameMs = 1000.0 / 60.0;

    // Milliseconds since the clock started.
    qint64 now() const;
    // Frames delivered so far.
    quint64 frameCount() const { return frames_; }

    Handle after(int ms, std::function<void()> fn);
    Handle every(int ms, std::function<void()> fn);
    void cancel(Handle h);
    bool isActive(Handle h) const;

    Handle onFrame(std::function<void()> fn);
    void removeFrame(Handle h);
    int frameListenerCount() const;
    // Runs fn once at the end of the next frame, after its listeners; asked for during a
    // frame's listeners, at the end of that frame.
    void atFrameEnd(std::function<void()> fn);
    // Whether some listener wants frames (a frame listener or a frame-end call).
    bool wantsFrames() const;
    // Whether the real-time clock is waiting for a frame or a timer (false at rest).
    bool isScheduled() const;

    // Manual mode: time moves only through advance() and step().
    void setManual(bool manual);
    bool isManual() const { return manual_; }
    void advance(int ms);
    void step();
    // Drops every timer and frame listener and restarts time at 0.
    void reset();

    Clock();
    ~Clock();
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

private:
    void tick(double nowMs, bool frame = true);
    void schedule();
    double currentMs() const;
    struct Private;
    Private* d;
    bool manual_ = false;
    quint64 frames_ = 0;
};

} // namespace platform
