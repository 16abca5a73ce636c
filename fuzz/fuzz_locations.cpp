// The locations file: the regions, their descriptions and which abundance file serves each.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    fuzz::writeResource("locations_qf.json", fuzz::bytes(data, size));
    DataPtr d = fuzz::makeData();
    if (!d)
        return 0;
    for (const QString& region : d->getLocations()) {
        Data::regionKey(region);
        for (const QString& id : d->getTaxonsInLocation(region))
            d->getAbundanceData(id, region);
        SpeciesListRequest r;
        r.location = region;
        d->querySpeciesList(r);
        d->queryGroups(region, "COMNAME");
    }
    fuzz::forget();
    return 0;
}
