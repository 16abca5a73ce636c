/*
 * Stands in for the device's app links by recording each call and answering from the openable
 * list, which a test fills.
 */
#include "platform/AppLinks_fake.h"

namespace platform {

bool FakeAppLinks::canOpenAddress(const QString& address) {
    asked << address;
    for (const QString& start : std::as_const(openable))
        if (address.startsWith(start))
            return true;
    return false;
}

void FakeAppLinks::showStorePage(const native::StorePage& page) {
    storePages << page;
}

FakeAppLinks& installFakeAppLinks() {
    auto links = std::make_unique<FakeAppLinks>();
    // Taken before the move, which leaves links empty.
    FakeAppLinks& ref = *links;
    native::installAppLinks(std::move(links));
    return ref;
}

} // namespace platform
