/*
 * Credentials live in an in-memory map, and each call is answered later by a zero-delay timer on
 * the platform clock. A call logs its name and account at once, then hands answerLater a closure
 * that touches the map only when the timer fires. The handle returned carries that timer, so
 * cancelling it beforehand drops both the operation and its answer.
 */
#include "platform/CredentialStore_fake.h"
#include "platform/Clock.h"

namespace platform {

namespace {

class TimerWork : public CredentialHandle::Work {
public:
    explicit TimerWork(Clock::Handle h) : timer_(h) {}
    ~TimerWork() override { cancel(); }
    void cancel() override {
        if (timer_)
            clock().cancel(timer_);
        // Zero stands for no timer, so a second cancel, such as the destructor's after an explicit
        // one, does nothing.
        timer_ = 0;
    }
    bool isActive() const override { return timer_ && clock().isActive(timer_); }

private:
    Clock::Handle timer_;
};

CredentialHandle answerLater(std::function<CredentialResult()> op, CredentialStore::Callback done) {
    const auto h = clock().after(0, [op = std::move(op), done = std::move(done)] {
        const CredentialResult r = op();
        if (done)
            done(r);
    });
    return CredentialHandle(std::make_unique<TimerWork>(h));
}

} // namespace

CredentialHandle FakeCredentialStore::write(const QString& account, const QString& secret, Callback done) {
    log << "write:" + account;
    return answerLater(
        [this, account, secret] {
            CredentialResult r;
            // Read when the timer fires, not when write was called: setting failWith in between
            // still fails this write and leaves secrets unchanged.
            if (!failWith.isEmpty()) {
                r.errorMessage = failWith;
                return r;
            }
            secrets[account] = secret;
            r.ok = true;
            return r;
        },
        std::move(done));
}

CredentialHandle FakeCredentialStore::read(const QString& account, Callback done) {
    log << "read:" + account;
    return answerLater(
        [this, account] {
            CredentialResult r;
            if (!failWith.isEmpty()) {
                r.errorMessage = failWith;
            } else if (!secrets.contains(account)) {
                // A missing account is told apart from a failure: notFound is set, without an
                // error message.
                r.notFound = true;
            } else {
                r.ok = true;
                r.secret = secrets.value(account);
            }
            return r;
        },
        std::move(done));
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
            secrets.remove(account);
            // Removing an account that was not stored also ends here, with ok set.
            r.ok = true;
            return r;
        },
        std::move(done));
}

FakeCredentialStore& installFakeCredentialStore() {
    auto fake = std::make_unique<FakeCredentialStore>();
    auto& ref = *fake;
    setCredentialStore(std::move(fake));
    return ref;
}

} // namespace platform
