#pragma once
// Reverse geocoding for tests: every look-up is recorded and waits until the test answers it.
#include "platform/services/Geocoder.h"

#include <QList>
#include <map>
#include <memory>

namespace platform {

class FakeGeocoder final : public Geocoder {
public:
    struct Lookup {
        double latitude = 0, longitude = 0;
    };

    Handle reverseGeocode(double latitude, double longitude, Callback done) override;

    // Every look-up asked for, oldest first.
    QList<Lookup> requests() const { return asked_; }
    // The look-ups still waiting (not answered, not cancelled), oldest first.
    QList<Lookup> pending() const;
    // Answers pending look-up `index`; false when there is none.
    bool answer(int index, const Address& address);
    bool fail(int index, const QString& message = "No address found.");

    struct Entry;

private:
    bool finish(int index, const GeocodeResult& result);
    QList<Lookup> asked_;
    std::map<quint64, std::shared_ptr<Entry>> waiting_;
    quint64 nextId_ = 1;
};

} // namespace platform
