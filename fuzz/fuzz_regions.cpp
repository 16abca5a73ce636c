// The state and province table of regions.json.
#include "FuzzSupport.h"

#include "sightings/RegionsManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    RegionsManager::parseRegions(fuzz::bytes(data, size));
    return 0;
}
