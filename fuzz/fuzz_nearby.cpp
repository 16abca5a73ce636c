// The API server's nearby answer after the first location fix, and the region it fills.
#include "FuzzSupport.h"

#include "platform/runtime/Platform_fake.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    DataPtr d = fuzz::makeData();
    if (!d)
        abort(); // the shipped edition always loads
    platform::testing::fakeLocation().sendFix(44.9, -72.4);
    fuzz::answer("/nearby?lat=44.9&lng=-72.4&dist=50&weeks=4", 200, fuzz::bytes(data, size));
    for (const QString& id : d->getTaxonsInLocation("nearby"))
        d->getAbundanceData(id, "nearby");
    SpeciesListRequest r;
    r.location = "nearby";
    d->querySpeciesList(r);
    d->queryGroups("nearby", "COMNAME");
    fuzz::forget();
    return 0;
}
