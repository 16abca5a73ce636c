#pragma once
// The partner sign-in: the login request, the stored credentials (the user name in the
// credentials file, the password in the device's secure store) and signing out.
// Credentials travel only to the API server (https, or http to loopback for the tests),
// are never redirected elsewhere and are never logged.
#include "platform/services/CredentialStore.h"
#include "platform/services/Http.h"

#include <QString>
#include <QUrl>
#include <functional>

namespace PartnerAccount {

// The edition's names of the two credential headers.
struct CredentialHeaders {
    QString unameKey, pwordKey;
};
// Empty keys for an edition without a partner service.
CredentialHeaders credentialHeaders();

// The API server's address (the setting "apiServer") with this path.
QUrl apiUrl(const QString& path);
// A copy of the shared header table with Content-Type: application/json.
platform::Http::Headers jsonHeaders();

bool isSignedIn();
// The first line of the credentials file; empty when signed out.
QString userName();

enum class LoginOutcome { SignedIn, Refused, StoreFailed };

// One login: the request, then (when accepted) the password into the secure store and,
// only when that worked, the credentials file; when the file cannot be written the password
// is removed again. Dropping the object drops the answer.
class Login {
public:
    void start(const QString& user, const QString& password, std::function<void(LoginOutcome)> done);
    bool isRunning() const { return request_.isActive() || store_.isActive() || undo_.isActive(); }

private:
    platform::Handle request_;
    platform::CredentialHandle store_;
    platform::CredentialHandle undo_; // removes the secret when the file could not be written
};

// Removes the credentials file and the stored password; done(ok) when the store answered.
[[nodiscard]] platform::CredentialHandle signOut(std::function<void(bool)> done = {});

// Reads the stored password; done gets it, or an empty text when there is none.
[[nodiscard]] platform::CredentialHandle readPassword(std::function<void(bool found, QString)> done);

} // namespace PartnerAccount
