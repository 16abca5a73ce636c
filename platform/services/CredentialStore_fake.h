#pragma once
// A credential store in memory for logic tests. Answers arrive on the platform clock
// (after 0 ms: one advance delivers them) unless held.
#include "platform/services/CredentialStore.h"

#include <QMap>
#include <QStringList>

namespace platform {

class FakeCredentialStore : public CredentialStore {
public:
    CredentialHandle write(const QString& account, const QString& secret, Callback done) override;
    CredentialHandle read(const QString& account, Callback done) override;
    CredentialHandle remove(const QString& account, Callback done) override;

    QMap<QString, QString> secrets;
    // Every operation fails with this message while it is not empty.
    QString failWith;
    // "write:acct", "read:acct", "remove:acct" in the order asked.
    QStringList log;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform
