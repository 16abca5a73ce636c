#pragma once
// Work off the UI thread: a job runs on a worker thread and hands back a finished value,
// which reaches its callback on the UI thread. Cancelling or destroying the handle asks the
// job to stop (it polls its StopToken) and drops the callback, so a late result after its
// owner is gone does nothing. The job must touch nothing the UI thread uses: give it copies
// or data it alone owns.
#include "platform/runtime/Handle.h"
#include "platform/runtime/Platform.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace platform {

// Read by a job at its own pace; set when its handle is cancelled.
class StopToken {
public:
    StopToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
    bool stopRequested() const { return flag_->load(std::memory_order_relaxed); }
    void requestStop() const { flag_->store(true, std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

class Worker {
public:
    // A job returns what the UI thread is to run with its result.
    using Job = std::function<std::function<void()>(const StopToken&)>;

    virtual ~Worker() = default;
    // Runs job on a worker thread; the function it returns runs once on the UI thread unless
    // the handle was cancelled or destroyed first. A job that throws delivers nothing.
    [[nodiscard]] virtual Handle start(const char* context, Job job) = 0;
};

inline Worker& worker() {
    return Platform::current().worker();
}

// The typed form: work(stop) makes a value of type T on a worker, done(T) receives it on
// the UI thread.
template <typename T, typename Work, typename Done>
[[nodiscard]] Handle runInBackground(const char* context, Work work, Done done) {
    return worker().start(context, [work = std::move(work), done = std::move(done)](
                                       const StopToken& stop) mutable -> std::function<void()> {
        auto value = std::make_shared<T>(work(stop));
        return [done = std::move(done), value]() mutable { done(std::move(*value)); };
    });
}

} // namespace platform
