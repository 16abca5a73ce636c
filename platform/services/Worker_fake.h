#pragma once
#include "platform/services/Worker.h"

#include <deque>

namespace platform {

// Jobs wait until the test runs them, on its own thread: runAll() runs every waiting job
// and then hands over its result, so a test decides exactly when a result arrives.
class FakeWorker final : public Worker {
public:
    Handle start(const char* context, Job job) override;

    // Jobs started and neither run nor cancelled.
    int pending() const;
    // Runs the waiting jobs (and any they start) and delivers their results; returns how
    // many results were delivered.
    int runAll();
    // Runs the waiting jobs but keeps their results for deliverAll().
    void runJobsOnly();
    int deliverAll();

private:
    struct Entry;
    std::deque<std::shared_ptr<Entry>> waiting_;
    std::deque<std::shared_ptr<Entry>> finished_;
};

} // namespace platform
