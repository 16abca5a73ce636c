/*
 * Serves credential requests from a map in memory, through zero-delay timers on the platform
 * clock. A request is logged at once, but its work runs when the timer fires, so it sees secrets
 * and failWith as they are then. The returned handle owns the timer: cancelling it early drops the
 * operation itself, not just the answer, and a cancelled write stores nothing.
 */
#include "platform/services/CredentialStore_fake.h"
#include "platform/runtime/Clock.h"

namespace platform {

namespace {

// The timer lives on the store's platform: a handle kept past it (a static one) leaves
// the clock of a later platform alone.
class TimerWork : public CredentialHandle::Work {
public:
    TimerWork(Clock::Handle h, std::weak_ptr<bool> store) : timer_(h), store_(std::move(store)) {}
    ~TimerWork() override { cancel(); }
    void cancel() override {
        // The weak pointer expires with the store, whose alive_ flag it watches; after that the
        // timer number may mean something else to the current clock.
        if (timer_ && !store_.expired())
            clock().cancel(timer_);
        // Zero marks the work as done with, so the cancel() from the destructor does nothing after
        // an explicit one.
        timer_ = 0;
    }
    bool isActive() const override { return timer_ && !store_.expired() && clock().isActive(timer_); }

private:
    Clock::Handle timer_;
    std::weak_ptr<bool> store_;
};

CredentialHandle answerLater(std::function<CredentialResult()> op, CredentialStore::Callback done,
                             std::weak_ptr<bool> store) {
    const auto h = clock().after(0, [op = std::move(op), done = std::move(done)] {
        // The operation runs even without a callback, so a write with an empty done still stores
        // its secret.
        const CredentialResult r = op();
        if (done)
            done(r);
    });
    return CredentialHandle(std::make_unique<TimerWork>(h, std::move(store)));
}

} // namespace

CredentialHandle FakeCredentialStore::write(const QString& account, const QString& secret, Callback done) {
    log << "write:" + account;
    return answerLater(
        [this, account, secret] {
            CredentialResult r;
            if (!failWith.isEmpty()) {
                r.errorMessage = failWith;
                return r;
            }
            secrets[account] = secret;
            r.ok = true;
            return r;
        },
        std::move(done), alive_);
}

CredentialHandle FakeCredentialStore::read(const QString& account, Callback done) {
    log << "read:" + account;
    return answerLater(
        [this, account] {
            CredentialResult r;
            // A forced failure wins over the lookup, so notFound stays false even for an unknown
            // account.
            if (!failWith.isEmpty()) {
                r.errorMessage = failWith;
            } else if (!secrets.contains(account)) {
                r.notFound = true;
            } else {
                r.ok = true;
                r.secret = secrets.value(account);
            }
            return r;
        },
        std::move(done), alive_);
}

CredentialHandle FakeCredentialStore::remove(const QString& account, Callback done) {
    log << "remove:" + account;
    return answerLater(
        [this, account] {
            CredentialResult r;
            if (!failWith.isEmpty()) {
                r.errorMessage = failWith;
                return r;
            }
            // Removing an absent key leaves the map as it is, and the result is still ok.
            secrets.remove(account);
            r.ok = true;
            return r;
        },
        std::move(done), alive_);
}

} // namespace platform
