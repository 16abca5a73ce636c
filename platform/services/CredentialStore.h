#pragma once
// The device's secure credential store: one secret per account name, kept by the system
// (the Secret Service on the desktop, the keychain or keystore on a phone), never in a file
// of the app. Every operation is asynchronous and answers once on the event loop; a
// destroyed or cancelled handle drops its answer.
#include "platform/runtime/Handle.h"
#include "platform/runtime/Platform.h"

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

// Cancelling or destroying it drops the answer.
using CredentialHandle = Handle;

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

// The system's store (QtKeychain).
std::unique_ptr<CredentialStore> makeQtCredentialStore();

} // namespace platform
