// The geocoding service's reverse look-up answer.
#include "FuzzSupport.h"

#include "platform/services/Geocoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::start();
    const platform::GeocodeResult r = platform::parseReverseGeocodeAnswer(fuzz::bytes(data, size));
    // The map is dropped; the call makes the conversion run on whatever address the parser
    // produced.
    r.address.toVariantMap();
    return 0;
}
