#pragma once
// Reverse geocoding through a Nominatim-style service on the platform's web requests:
// GET <geocoderURL>reverse?format=jsonv2&lat=..&lon=.. with the app's user agent, https only
// (plain http to a loopback address for the tests), a total time-out and a bounded answer.
#include "platform/services/Geocoder.h"

namespace platform {

class QtGeocoder final : public Geocoder {
public:
    static constexpr int kTimeoutMs = 15000;
    static constexpr qint64 kMaxAnswerBytes = 256 * 1024;
    // Used when the setting `geocoderURL` is empty.
    static constexpr const char* kDefaultURL = "https://nominatim.openstreetmap.org/";

    Handle reverseGeocode(double latitude, double longitude, Callback done) override;
};

} // namespace platform
