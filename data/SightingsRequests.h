#pragma once
// Recent sightings of one species near a point, for the sightings map. Each answer is read
// on a worker, and its list handed over from a 100 ms timer once it is in; an answer that
// fails, has a status other than 200 or 400, or is not a JSON list shows "Network Error" and
// never calls back. Requests do not cancel each other; all of them go with the object.
#include "platform/runtime/Clock.h"
#include "platform/runtime/Handle.h"
#include "platform/services/Http.h"
#include "platform/services/Worker.h"

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <optional>

struct SightingsQuery {
    QString taxonid;
    double latitude = 0;
    double longitude = 0;
};

// One record of a sightings answer, with the fields the map shows, read as a variant of the
// record's value would give them (a number as a name is its text, "45.5" as a latitude is
// 45.5, a record that is no object gives empty texts and zeros).
struct Sighting {
    QString name;                       // "name"
    QString datetime;                   // "datetime", as the server wrote it
    double latitude = 0, longitude = 0; // "lat", "lng"
};

class SightingsRequests {
public:
    using Callback = std::function<void(const QList<Sighting>&)>;
    static constexpr int kPollMs = 100;

    SightingsRequests() = default;
    ~SightingsRequests();
    SightingsRequests(const SightingsRequests&) = delete;
    SightingsRequests& operator=(const SightingsRequests&) = delete;

    // Sends the request and returns at once; the callback never runs inside this call.
    void get(const SightingsQuery& query, Callback callback);
    // Requests whose list has not been handed over or given up yet.
    int pending() const { return int(pending_.size()); }

    // The records of a sightings answer's body, read piece by piece; nullopt when the body is
    // no JSON list (as Qt's reader decodes it) or stop was asked for. Only the shown fields
    // are kept, so the list takes about the answer's own size.
    static std::optional<QList<Sighting>> readAnswer(const QByteArray& body,
                                                     const platform::StopToken& stop = {});

private:
    struct Pending {
        platform::Handle request;
        platform::Handle reading;
        platform::Clock::Handle timer = 0;
        std::optional<QList<Sighting>> list;
        Callback callback;
    };
    void onAnswer(int id, const platform::Http::Response& r);
    void finish(int id, bool failed);

    std::map<int, Pending> pending_;
    int nextId_ = 1;
};
