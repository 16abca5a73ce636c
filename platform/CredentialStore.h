#pragma once
// The device's secure credential store: one secret per account name, kept by the system
// (the Secret Service on the desktop, the keychain or keystore on a phone), never in a file
// of the app. Every operation is asynchronous and answers once on the event loop; a
// destroyed or cancelled handle drops its answer.
#include <QString>
#include <functional>
#include <memory>

namespace platform {

struct CredentialResult {
    bool ok = false;
    // Read: the account has no secret (ok is false then).
    bool notFound = false;
    QString secret;       // read only
    QString errorMessage; // for the user; never holds the secret
};

class CredentialHandle {
public:
    struct Work {
        virtual ~Work() = default;
        virtual void cancel() = 0;
        virtual bool isActive() const = 0;
    };
    CredentialHandle() = default;
    explicit CredentialHandle(std::unique_ptr<Work> w) : work_(std::move(w)) {}
    CredentialHandle(CredentialHandle&&) noexcept = default;
    CredentialHandle& operator=(CredentialHandle&& o) noexcept {
        if (this != &o) {
            cancel();
            work_ = std::move(o.work_);
        }
        return *this;
    }
    ~CredentialHandle() { cancel(); }
    void cancel() {
        if (auto w = std::move(work_))
            w->cancel();
    }
    bool isActive() const { return work_ && work_->isActive(); }

private:
    std::unique_ptr<Work> work_;
};

class CredentialStore {
public:
    using Callback = std::function<void(const CredentialResult&)>;
    virtual ~CredentialStore() = default;
    // Creates or replaces the account's secret.
    [[nodiscard]] virtual CredentialHandle write(const QString& account, const QString& secret,
                                                 Callback done) = 0;
    [[nodiscard]] virtual CredentialHandle read(const QString& account, Callback done) = 0;
    // Removing an account that has no secret succeeds.
    [[nodiscard]] virtual CredentialHandle remove(const QString& account, Callback done) = 0;
};

// The store in use: the system's (QtKeychain) unless a test installed another.
CredentialStore& credentialStore();
// Installs a store (tests: the fake); null goes back to the system's store.
void setCredentialStore(std::unique_ptr<CredentialStore> store);
std::unique_ptr<CredentialStore> makeQtCredentialStore();

} // namespace platform
