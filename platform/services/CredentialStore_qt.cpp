/*
 * Runs each credential request as one QKeychain job and turns its finished signal into a
 * CredentialResult. The store configures the job, KeychainWork connects to it, and only then does
 * it start. The returned handle owns the KeychainWork, while the job deletes itself when finished.
 * Dropping the handle therefore silences the answer, but a write or removal already started can
 * still take effect.
 */
#include "platform/services/CredentialStore.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Runtime.h"

#include <QPointer>
#include <qt6keychain/keychain.h>

namespace platform {

namespace {

// One keychain job; cancelling it only drops the answer (a started job cannot be stopped).
class KeychainWork : public CredentialHandle::Work {
public:
    KeychainWork(QKeychain::Job* job, CredentialStore::Callback done) : job_(job), done_(std::move(done)) {
        // The job is the connection's context and can outlive this object, which the lambda holds
        // as a bare pointer. That is why the destructor must disconnect through cancel().
        connection_ =
            QObject::connect(job, &QKeychain::Job::finished, job, [this](QKeychain::Job* j) { finished(j); });
        job->setAutoDelete(true);
    }
    ~KeychainWork() override { cancel(); }
    void cancel() override {
        QObject::disconnect(connection_);
        job_ = nullptr;
        done_ = nullptr;
    }
    bool isActive() const override { return bool(done_); }

private:
    void finished(QKeychain::Job* j) {
        CredentialResult r;
        r.ok = j->error() == QKeychain::NoError;
        r.notFound = j->error() == QKeychain::EntryNotFound;
        // The cast gives null for write and delete jobs, so only a successful read fills in the
        // secret.
        if (auto* rj = qobject_cast<QKeychain::ReadPasswordJob*>(j); rj && r.ok)
            r.secret = rj->textData();
        // A missing entry is not described as an error: errorMessage stays empty and notFound
        // alone tells the caller.
        if (!r.ok && !r.notFound)
            r.errorMessage = j->errorString();
        // The callback may destroy the handle and this object with it, so it runs from a local and
        // nothing here is used after it.
        auto fn = std::move(done_);
        job_ = nullptr;
        if (fn)
            Runtime::guarded("credentialStore", [&] { fn(r); });
    }
    QPointer<QKeychain::Job> job_;
    QMetaObject::Connection connection_;
    CredentialStore::Callback done_;
};

// Secrets are filed under this name together with the account, so after a change of appName the
// earlier ones are no longer found.
QString serviceName() {
    const QString app = device().setting("appName");
    return app.isEmpty() ? QStringLiteral("Quillfern") : app;
}

template <typename J> J* makeJob(const QString& account) {
    auto* job = new J(serviceName());
    // Never the plain-text fallback: without a keyring the job fails.
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

class QtCredentialStore : public CredentialStore {
public:
    CredentialHandle write(const QString& account, const QString& secret, Callback done) override {
        auto* job = makeJob<QKeychain::WritePasswordJob>(account);
        job->setTextData(secret);
        return start(job, std::move(done));
    }
    CredentialHandle read(const QString& account, Callback done) override {
        return start(makeJob<QKeychain::ReadPasswordJob>(account), std::move(done));
    }
    CredentialHandle remove(const QString& account, Callback done) override {
        auto* job = makeJob<QKeychain::DeletePasswordJob>(account);
        // Turns a missing entry into success, as the interface promises for remove; other failures
        // pass through unchanged.
        auto wrapped = [done = std::move(done)](const CredentialResult& r) {
            CredentialResult out = r;
            if (r.notFound) {
                out.ok = true;
                out.notFound = false;
            }
            if (done)
                done(out);
        };
        return start(job, std::move(wrapped));
    }

private:
    static CredentialHandle start(QKeychain::Job* job, Callback done) {
        // Connected before start(), so the finished signal cannot be missed.
        auto work = std::make_unique<KeychainWork>(job, std::move(done));
        job->start();
        return CredentialHandle(std::move(work));
    }
};

} // namespace

std::unique_ptr<CredentialStore> makeQtCredentialStore() {
    return std::make_unique<QtCredentialStore>();
}

} // namespace platform
