#pragma once
// Reverse geocoding: the nearest address of a point, answered once on the event loop with
// either an error or the address record. A destroyed or cancelled handle drops the answer.
// The Qt implementation (Geocoder_qt) asks a Nominatim-style service at the setting
// `geocoderURL`; tests use the fake (Geocoder_fake).
#include "platform/runtime/Handle.h"
#include "platform/runtime/Platform.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace platform {

// An address; an empty field is absent.
struct Address {
    QString countryCode;  // ISO 3166-1 alpha-2, upper case
    QString region;       // state, province or territory
    QString regionDetail; // county or district
    QString city;
    QString street;
    QString streetDetail; // house number

    // The present fields under their names.
    QVariantMap toVariantMap() const;
    bool operator==(const Address&) const = default;
};

struct GeocodeResult {
    bool isError = false;
    QString errorMessage;
    Address address;
};

class Geocoder {
public:
    using Callback = std::function<void(const GeocodeResult&)>;
    virtual ~Geocoder() = default;
    [[nodiscard]] virtual Handle reverseGeocode(double latitude, double longitude, Callback done) = 0;
};

// The JSON answer of a Nominatim-style reverse look-up (format jsonv2) as a result: the
// "address" object's fields mapped onto Address; an {"error": ...} answer, a body that is
// not a JSON object or an answer without an "address" object is an error.
GeocodeResult parseReverseGeocodeAnswer(const QByteArray& body);

} // namespace platform
