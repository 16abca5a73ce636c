/*
 * Queues each job and runs it on the caller's thread when asked. An entry moves from waiting_ to
 * finished_ once its job has returned, and leaves when its result is handed over. Its open flag,
 * which the handle can clear, decides at both stages whether the entry still counts.
 */
#include "platform/services/Worker_fake.h"
#include "platform/runtime/Runtime.h"

namespace platform {

struct FakeWorker::Entry {
    const char* context = "";
    Job job;
    StopToken stop;
    std::function<void()> deliver;
    bool open = true;
};

namespace {

class FakeJobWork final : public Handle::Work {
public:
    explicit FakeJobWork(std::weak_ptr<void> entry, bool* open, StopToken stop)
        : entry_(std::move(entry)), open_(open), stop_(std::move(stop)) {}
    void cancel() override {
        // open_ points into the entry, which the queues own and the handle does not, so it may be
        // touched only while the weak pointer shows the entry alive.
        if (!entry_.expired())
            *open_ = false;
        stop_.requestStop();
    }
    bool isActive() const override { return !entry_.expired() && *open_; }

private:
    std::weak_ptr<void> entry_;
    bool* open_;
    StopToken stop_;
};

} // namespace

Handle FakeWorker::start(const char* context, Job job) {
    auto e = std::make_shared<Entry>();
    e->context = context;
    e->job = std::move(job);
    waiting_.push_back(e);
    return Handle(std::make_unique<FakeJobWork>(e, &e->open, e->stop));
}

int FakeWorker::pending() const {
    int n = 0;
    for (const auto& e : waiting_)
        n += e->open ? 1 : 0;
    return n;
}

void FakeWorker::runJobsOnly() {
    while (!waiting_.empty()) {
        auto e = waiting_.front();
        waiting_.pop_front();
        if (!e->open)
            continue;
        try {
            e->deliver = e->job(e->stop);
        } catch (...) {
            e->open = false;
            continue;
        }
        e->job = nullptr;
        finished_.push_back(e);
    }
}

int FakeWorker::deliverAll() {
    int n = 0;
    while (!finished_.empty()) {
        auto e = finished_.front();
        finished_.pop_front();
        if (!e->open || !e->deliver)
            continue;
        // Closed before the callback runs, so the handle already reads inactive inside it.
        e->open = false;
        Runtime::guarded(e->context, e->deliver);
        ++n;
    }
    return n;
}

int FakeWorker::runAll() {
    int n = 0;
    // A delivered callback may start further jobs, so the rounds go on until none waits.
    do {
        runJobsOnly();
        n += deliverAll();
    } while (!waiting_.empty());
    return n;
}

} // namespace platform
