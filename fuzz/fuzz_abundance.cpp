// One region's abundance file, read on the region's first use, and the queries over it.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    fuzz::writeResource("abundance_qf/North-Ridge-2024.json", fuzz::bytes(data, size));
    DataPtr d = fuzz::makeData();
    if (!d)
        return 0;
    const QString region = "North Ridge";
    const QStringList ids = d->getTaxonsInLocation(region);
    for (const QString& id : ids)
        d->getAbundanceData(id, region);
    SpeciesListRequest r;
    r.location = region;
    r.searchText = "q";
    d->querySpeciesList(r);
    d->queryGroups(region, "TAXONID");
    fuzz::forget();
    return 0;
}
