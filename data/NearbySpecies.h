#pragma once
// The species reported near the device, which make the region "nearby". Built with the data
// store, it attaches a location listener and a 60 s timer that attaches it again (its handle
// in globals::locationFetchTimer). The first event with a position stops that timer and
// sends the one nearby request of the object; the answer's `nearby` list fills the region
// (records whose taxon id is not a whole number >= 0 are dropped). Nothing is reported to
// the user about the request; a location error outside Android shows "Location Error".
#include "platform/Clock.h"
#include "platform/Handle.h"
#include "platform/Http.h"
#include "platform/Location.h"

#include <QHash>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

class NearbySpecies {
public:
    static constexpr int kRearmMs = 60000;

    // The edition's key names of a record's taxon id and seasonal abundance.
    NearbySpecies(QString taxonIdKey, QString yearAbundanceKey);
    ~NearbySpecies();
    NearbySpecies(const NearbySpecies&) = delete;
    NearbySpecies& operator=(const NearbySpecies&) = delete;

    void startLocationUpdates();
    bool requested() const { return requested_; }
    bool isListening() const { return listener_ != 0; }

    // Each list's abundance replaces the last one's; its ids join the region's.
    void setRecords(const QVariantList& records);
    // The region's taxon ids in answer order, and the seasonal abundance of each.
    const QStringList& taxa() const { return taxa_; }
    const QHash<QString, QJsonArray>& abundanceByTaxon() const { return byTaxon_; }

private:
    void attachListener();
    void detachListener();
    void onLocationEvent(const platform::LocationEvent& e);
    void sendRequest(double latitude, double longitude);
    void onAnswer(const platform::Http::Response& r);

    QString taxonIdKey_, yearAbundanceKey_;
    bool requested_ = false;
    int listener_ = 0;
    platform::Clock::Handle rearmTimer_ = 0;
    platform::Handle request_;
    QStringList taxa_;
    QHash<QString, QJsonArray> byTaxon_;
};
