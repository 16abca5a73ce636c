// The API server's sightings answer (the first byte picks the status), and the texts the
// sightings map makes of its records.
#include "FuzzSupport.h"

#include "species/SightingsMap.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    static const DataPtr& d = *new DataPtr(fuzz::makeData()); // kept to the end of the process
    if (!d)
        abort(); // the shipped edition always loads
    const int status = size > 0 && (data[0] & 1) ? 400 : 200;
    QList<Sighting> got;
    d->getSightings({"42", 44.9, -72.4}, [&](const QList<Sighting>& list) { got = list; });
    fuzz::answer("weeks=4", status, fuzz::bytes(data, size).mid(1));
    fuzz::advance(Data::kSightingsPollMs);
    for (const Sighting& s : got) {
        sightingsmap::subtitle(s.datetime);
        sightingsmap::isLongTitle(s.name);
    }
    fuzz::forget();
    return 0;
}
