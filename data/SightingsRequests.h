#pragma once
// Recent sightings of one species near a point, for the sightings map. Each answer is read
// on a worker, and its list handed over from a 100 ms timer once it is in; an answer that
// fails, has a status other than 200 or 400, or is not a JSON list shows "Network Error" and
// never calls back. Requests do not cancel each other; all of them go with the object.
#include "platform/Clock.h"
#include "platform/Handle.h"
#include "platform/Http.h"
#include "platform/Worker.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <map>
#include <optional>

struct SightingsQuery {
    QString taxonid;
    double latitude = 0;
    double longitude = 0;
};

class SightingsRequests {
public:
    using Callback = std::function<void(const QVariantList&)>;
    static constexpr int kPollMs = 100;

    SightingsRequests() = default;
    ~SightingsRequests();
    SightingsRequests(const SightingsRequests&) = delete;
    SightingsRequests& operator=(const SightingsRequests&) = delete;

    // Sends the request and returns at once; the callback never runs inside this call.
    void get(const SightingsQuery& query, Callback callback);
    // Requests whose list has not been handed over or given up yet.
    int pending() const { return int(pending_.size()); }

    // The list of a sightings answer's body as Qt's reader decodes it, read piece by piece;
    // nullopt when the body is no JSON list or stop was asked for.
    static std::optional<QVariantList> readAnswer(const QByteArray& body,
                                                  const platform::StopToken& stop = {});

private:
    struct Pending {
        platform::Handle request;
        platform::Handle reading;
        platform::Clock::Handle timer = 0;
        std::optional<QVariantList> list;
        Callback callback;
    };
    void onAnswer(int id, const platform::Http::Response& r);
    void finish(int id, bool failed);

    std::map<int, Pending> pending_;
    int nextId_ = 1;
};
