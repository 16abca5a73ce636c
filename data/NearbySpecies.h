#pragma once
// The species reported near the device, which make the region "nearby". Built with the data
// store, it attaches a location listener and a 60 s timer that attaches it again (its handle
// in globals::locationFetchTimer). The first event with a position stops that timer and
// sends the one nearby request of the object; the answer's `nearby` list, read on a worker,
// fills the region (records whose taxon id is not a whole number >= 0 are dropped). Nothing
// is reported to the user about the request; a location error outside Android shows
// "Location Error".
#include "platform/Clock.h"
#include "platform/Handle.h"
#include "platform/Http.h"
#include "platform/Location.h"
#include "platform/Worker.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

// The records of one nearby answer as the region keeps them: each taxon id once, where it
// first appears, with the YearAbundance of its last record.
struct NearbyRecords {
    QStringList ids;
    QHash<QString, QJsonArray> byTaxon;
    void add(const QString& id, QJsonArray yearAbundance);
};

class NearbySpecies {
public:
    static constexpr int kRearmMs = 60000;

    // The edition's key names of a record's taxon id and seasonal abundance.
    struct Keys {
        QString taxonId, yearAbundance;
    };
    explicit NearbySpecies(Keys keys);
    ~NearbySpecies();
    NearbySpecies(const NearbySpecies&) = delete;
    NearbySpecies& operator=(const NearbySpecies&) = delete;

    void startLocationUpdates();
    bool requested() const { return requested_; }
    bool isListening() const { return listener_ != 0; }

    // Each list's abundance replaces the last one's; its ids join the region's (once each).
    void setRecords(const QVariantList& records);
    void setRecords(NearbyRecords records);
    // The region's taxon ids in answer order, and the seasonal abundance of each.
    const QStringList& taxa() const { return taxa_; }
    const QHash<QString, QJsonArray>& abundanceByTaxon() const { return byTaxon_; }

    // The records of a nearby answer's body, read piece by piece: nullopt when it does not
    // decode as JSON, holds no object or no `nearby` list, or stop was asked for.
    static std::optional<NearbyRecords> readAnswer(const QByteArray& body, const Keys& keys,
                                                   const platform::StopToken& stop = {});

private:
    void attachListener();
    void detachListener();
    void onLocationEvent(const platform::LocationEvent& e);
    void sendRequest(double latitude, double longitude);
    void onAnswer(const platform::Http::Response& r);

    Keys keys_;
    bool requested_ = false;
    int listener_ = 0;
    platform::Clock::Handle rearmTimer_ = 0;
    platform::Handle request_;
    platform::Handle reading_;
    QStringList taxa_;
    QSet<QString> known_; // taxa_ as a set
    QHash<QString, QJsonArray> byTaxon_;
};
