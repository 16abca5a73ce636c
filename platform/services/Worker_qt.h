#pragma once
#include "platform/services/Worker.h"

#include <memory>

namespace platform {

// Jobs on a pool of its own; results come back through the Qt event loop. Ending the
// service cancels every job and waits for the running ones to see it.
class QtWorker final : public Worker {
public:
    QtWorker();
    ~QtWorker() override;
    Handle start(const char* context, Job job) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
