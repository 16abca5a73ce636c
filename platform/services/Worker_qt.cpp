#include "platform/services/Worker_qt.h"
#include "platform/runtime/Runtime.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <cstdio>
#include <exception>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// What a job and its handle share: the stop flag, and whether the result may still be
// delivered.
struct JobState {
    StopToken stop;
    std::atomic<bool> open{true};
};

class JobWork final : public Handle::Work {
public:
    explicit JobWork(std::shared_ptr<JobState> state) : state_(std::move(state)) {}
    void cancel() override {
        state_->open = false;
        state_->stop.requestStop();
    }
    bool isActive() const override { return state_->open; }

private:
    std::shared_ptr<JobState> state_;
};

} // namespace

struct QtWorker::Private {
    QThreadPool pool;
    // Lives on the UI thread; results are queued to it, and go with it.
    QObject receiver;
    std::mutex mutex;
    std::vector<std::weak_ptr<JobState>> jobs;
};

QtWorker::QtWorker() : d(std::make_unique<Private>()) {}

QtWorker::~QtWorker() {
    {
        std::lock_guard lock(d->mutex);
        for (auto& weak : d->jobs)
            if (auto state = weak.lock()) {
                state->open = false;
                state->stop.requestStop();
            }
    }
    d->pool.waitForDone();
}

Handle QtWorker::start(const char* context, Job job) {
    auto state = std::make_shared<JobState>();
    {
        std::lock_guard lock(d->mutex);
        std::erase_if(d->jobs, [](const std::weak_ptr<JobState>& w) { return w.expired(); });
        d->jobs.push_back(state);
    }
    QPointer<QObject> receiver(&d->receiver);
    d->pool.start([state, job = std::move(job), context, receiver]() mutable {
        std::function<void()> deliver;
        try {
            if (state->open)
                deliver = job(state->stop);
        } catch (const std::exception& e) {
            fprintf(stderr, "%s: background job failed: %s\n", context, e.what());
        } catch (...) {
            fprintf(stderr, "%s: background job failed\n", context);
        }
        job = nullptr;
        if (!deliver || !state->open)
            return;
        // The receiver is only destroyed after the pool has drained, so it is still there.
        QMetaObject::invokeMethod(
            receiver.data(),
            [state, context, deliver = std::move(deliver)] {
                if (!state->open.exchange(false))
                    return;
                Runtime::guarded(context, deliver);
            },
            Qt::QueuedConnection);
    });
    return Handle(std::make_unique<JobWork>(state));
}

} // namespace platform
