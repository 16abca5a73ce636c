#pragma once
// A move-only handle on one piece of asynchronous work (a request, an extraction...).
// Destroying or cancelling the handle stops the work, and no callback of it arrives after
// that. Every asynchronous service returns one; its implementation supplies the Work.
#include <memory>

namespace platform {

class Handle {
public:
    // What a service puts behind a handle.
    class Work {
    public:
        virtual ~Work() = default;
        virtual void cancel() = 0;
        // True until the work delivered its last callback or was cancelled.
        virtual bool isActive() const = 0;
    };

    Handle() = default;
    explicit Handle(std::unique_ptr<Work> work) : work_(std::move(work)) {}
    Handle(Handle&& other) noexcept = default;
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            cancel();
            work_ = std::move(other.work_);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { cancel(); }

    void cancel() {
        if (auto w = std::move(work_))
            w->cancel();
    }
    bool isActive() const { return work_ && work_->isActive(); }

private:
    std::unique_ptr<Work> work_;
};

} // namespace platform
