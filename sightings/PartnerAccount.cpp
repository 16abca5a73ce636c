/*
 * Signs the user in to the partner service and keeps the result on the device. Login::start runs a
 * chain in which each step starts from the previous one's callback: request, password into the
 * store, then user name into the file. The file's presence alone is what counts as signed in, so
 * it is written last on signing in and removed first on signing out. The edition table supplies
 * the header names and partner name that go with the request.
 */
#include "sightings/PartnerAccount.h"
#include "app/Specs.h"
#include "app/Utils.h"
#include "platform/Device.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace PartnerAccount {

namespace {

constexpr int kLoginTimeoutMs = 5000;

struct LoginEdition {
    CredentialHeaders headers;
    QString partner;
};

// Returns a pointer into a static table, so it stays valid after the call; it is null for an app
// that has no entry.
const LoginEdition* edition() {
    static const QMap<QString, LoginEdition> table = {
        {"quillfern", {{"QARN-Quillfern-Username", "QARN-Quillfern-Password"}, "Quillfern"}},
        {"ambrine", {{"X-Ambrine-User", "X-Ambrine-Password"}, "Ambrine"}},
    };
    auto it = table.find(Specs::get().app);
    return it == table.end() ? nullptr : &*it;
}

} // namespace

CredentialHeaders credentialHeaders() {
    const LoginEdition* e = edition();
    return e ? e->headers : CredentialHeaders{};
}

QUrl apiUrl(const QString& path) {
    return QUrl(Utils::joinUrl(platform::device().setting("apiServer"), path));
}

platform::Http::Headers jsonHeaders() {
    platform::Http::Headers h = Specs::get().getHeaders;
    h.insert("Content-Type", "application/json");
    return h;
}

// Only the file is checked; the secure store is not asked whether it still holds a password.
bool isSignedIn() {
    return Utils::fileExists(Utils::credentialsFile());
}

QString userName() {
    const auto text = Utils::readFile(Utils::credentialsFile());
    return text ? text->section('\n', 0, 0) : QString();
}

// The three handles are members, so this object must live until done is called. Callers check
// isRunning first, as a new start replaces request_.
void Login::start(const QString& user, const QString& password, std::function<void(LoginOutcome)> done) {
    const LoginEdition* e = edition();
    platform::Http::Request r;
    r.method = "POST";
    r.url = apiUrl("/users/login/partner");
    r.headers = jsonHeaders();
    r.timeoutMs = kLoginTimeoutMs;
    // A redirect is not followed and so ends as Refused, because only 200 and 204 are accepted
    // below.
    r.followRedirects = false;
    // Without an edition entry the request is still sent, but with no credential headers and an
    // empty partner name.
    if (e) {
        r.headers.insert(e->headers.unameKey, user);
        r.headers.insert(e->headers.pwordKey, password);
    }
    r.body =
        QJsonDocument(
            QJsonObject{{"partner", e ? e->partner : QString()}, {"username", user}, {"password", password}})
            .toJson(QJsonDocument::Compact);
    request_ = platform::http().request(r, [this, user, password, done](const platform::Http::Response& a) {
        if (a.isError || (a.status != 200 && a.status != 204)) {
            done(LoginOutcome::Refused);
            return;
        }
        // The secret first: the file alone would count as signed in without a password.
        store_ = platform::credentialStore().write(
            Utils::credentialAccount(), password, [this, user, done](const platform::CredentialResult& s) {
                if (!s.ok) {
                    done(LoginOutcome::StoreFailed);
                    return;
                }
                if (!Utils::writeFileAtomic(Utils::credentialsFile(), user.toUtf8())) {
                    // Signed out means no secret left behind either.
                    undo_ = platform::credentialStore().remove(
                        Utils::credentialAccount(),
                        [done](const platform::CredentialResult&) { done(LoginOutcome::StoreFailed); });
                    return;
                }
                done(LoginOutcome::SignedIn);
            });
    });
}

platform::CredentialHandle signOut(std::function<void(bool)> done) {
    // Removing the file first makes isSignedIn turn false without waiting for the store.
    QFile::remove(Utils::credentialsFile());
    return platform::credentialStore().remove(Utils::credentialAccount(),
                                              [done = std::move(done)](const platform::CredentialResult& r) {
                                                  // done is empty by default, and calling an empty
                                                  // std::function would throw.
                                                  if (done)
                                                      done(r.ok);
                                              });
}

platform::CredentialHandle readPassword(std::function<void(bool, QString)> done) {
    return platform::credentialStore().read(Utils::credentialAccount(),
                                            [done = std::move(done)](const platform::CredentialResult& r) {
                                                done(r.ok, r.ok ? r.secret : QString());
                                            });
}

} // namespace PartnerAccount
