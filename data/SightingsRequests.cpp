/*
 * Fetches sightings and hands each list to its caller from a polling timer. get files a Pending
 * under a new id; onAnswer has the body read in the background and stores the list there, and the
 * timer's next tick delivers it. Every way out goes through finish, which drops the entry, so the
 * steps that run later look the id up again and do nothing when it is gone.
 */
#include "data/SightingsRequests.h"

#include "core/Specs.h"
#include "core/TaxonId.h"
#include "data/ApiRequests.h"
#include "data/JsonListReader.h"
#include "platform/services/Native.h"

#include <QUrl>

SightingsRequests::~SightingsRequests() {
    // The timers' functions capture this, so none may be left running once the object is gone.
    for (auto& [id, p] : pending_)
        platform::clock().cancel(p.timer);
}

void SightingsRequests::get(const SightingsQuery& query, Callback callback) {
    const int id = nextId_++;
    // A std::map does not move its entries, so p stays valid while others are added.
    Pending& p = pending_[id];
    p.callback = std::move(callback);
    p.timer = platform::clock().every(kPollMs, [this, id] {
        auto it = pending_.find(id);
        if (it == pending_.end() || !it->second.list)
            return;
        // The list and the callback are moved out first because finish erases the entry that holds
        // them. The callback runs last: it finds the request no longer counted as pending and may
        // call get again.
        const QList<Sighting> list = std::move(*it->second.list);
        auto cb = std::move(it->second.callback);
        finish(id, false);
        if (cb)
            cb(list);
    });
    const std::optional<TaxonId> taxon = TaxonId::parse(query.taxonid);
    if (!taxon) {
        finish(id, true); // an id that is no whole number never reaches an address
        return;
    }
    const Specs& specs = Specs::get();
    platform::Http::Request r;
    r.url =
        QUrl(ApiRequests::url(specs.text("speciesTypeKey") + "/sightings?" + specs.text("termTaxonId") + "=" +
                              taxon->text() + "&lat=" + ApiRequests::coordinateText(query.latitude) +
                              "&lng=" + ApiRequests::coordinateText(query.longitude) + "&dist=50&weeks=4"));
    r.headers = specs.getHeaders;
    r.timeoutMs = ApiRequests::kTimeoutMs;
    p.request =
        platform::http().request(r, [this, id](const platform::Http::Response& resp) { onAnswer(id, resp); });
}

void SightingsRequests::onAnswer(int id, const platform::Http::Response& r) {
    auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    // A 400 goes on to the reader like a 200; if its body is no list, it ends in the same alert.
    if (r.isError || (r.status != 200 && r.status != 400)) {
        finish(id, true);
        return;
    }
    // Only a list is a sightings answer, whatever the status.
    it->second.reading = platform::runInBackground<std::optional<QList<Sighting>>>(
        "sightings answer",
        [body = r.body](const platform::StopToken& stop) { return readAnswer(body, stop); },
        [this, id](std::optional<QList<Sighting>> list) {
            auto it = pending_.find(id);
            if (it == pending_.end())
                return;
            if (!list)
                finish(id, true);
            else
                it->second.list = std::move(*list);
        });
}

std::optional<QList<Sighting>> SightingsRequests::readAnswer(const QByteArray& body,
                                                             const platform::StopToken& stop) {
    QList<Sighting> list;
    JsonListReader reader;
    reader.onList = [&] { list.clear(); };
    reader.onElement = [&](const JsonListReader::Element& e) {
        // A member that is absent, or of an element that is no object, reads as empty.
        auto field = [&](std::string_view key) { return e.member(key).toVariant(); };
        // Each element gives one Sighting, even one that is no object, so the list is as long as
        // the answer's.
        list.append({field("name").toString(), field("datetime").toString(), field("lat").toDouble(),
                     field("lng").toDouble()});
    };
    if (reader.read(body, stop) != JsonListReader::Outcome::List)
        return std::nullopt;
    return list;
}

void SightingsRequests::finish(int id, bool failed) {
    auto it = pending_.find(id);
    // A second call for the same id stops here, so a request shows at most one alert.
    if (it == pending_.end())
        return;
    platform::clock().cancel(it->second.timer);
    pending_.erase(it);
    if (failed)
        platform::native().showAlert("Network Error", "Could not gather sightings.", {"OK"});
}
