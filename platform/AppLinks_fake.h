#pragma once
// Other apps for logic tests: the schemes that open and the store pages asked for.
#include "platform/Native.h"

#include <QList>
#include <QSet>
#include <QString>

namespace platform {

class FakeAppLinks : public native::AppLinks {
public:
    bool canOpenAddress(const QString& address) override;
    void showStorePage(const native::StorePage& page) override;

    // Addresses that start with one of these (as written, capitals count) can be opened.
    QStringList openable;
    QStringList asked; // every address asked about, in order
    QList<native::StorePage> storePages;
};

// Installs a new fake as the device's app links and returns it (until the next reset).
FakeAppLinks& installFakeAppLinks();

} // namespace platform
