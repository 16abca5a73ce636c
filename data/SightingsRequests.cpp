#include "data/SightingsRequests.h"

#include "app/Specs.h"
#include "data/ApiRequests.h"
#include "data/JsonListReader.h"
#include "data/JsonNumbers.h"
#include "platform/Native.h"

#include <QUrl>

SightingsRequests::~SightingsRequests() {
    for (auto& [id, p] : pending_)
        platform::clock().cancel(p.timer);
}

void SightingsRequests::get(const SightingsQuery& query, Callback callback) {
    const int id = nextId_++;
    Pending& p = pending_[id];
    p.callback = std::move(callback);
    p.timer = platform::clock().every(kPollMs, [this, id] {
        auto it = pending_.find(id);
        if (it == pending_.end() || !it->second.list)
            return;
        const QVariantList list = std::move(*it->second.list);
        auto cb = std::move(it->second.callback);
        finish(id, false);
        if (cb)
            cb(list);
    });
    const std::optional<QString> taxon = JsonNumbers::validTaxonId(query.taxonid);
    if (!taxon) {
        finish(id, true); // an id that is no whole number never reaches an address
        return;
    }
    const Specs& specs = Specs::get();
    platform::Http::Request r;
    r.url =
        QUrl(ApiRequests::url(specs.text("speciesTypeKey") + "/sightings?" + specs.text("termTaxonId") + "=" +
                              *taxon + "&lat=" + ApiRequests::coordinateText(query.latitude) +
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
    if (r.isError || (r.status != 200 && r.status != 400)) {
        finish(id, true);
        return;
    }
    // Only a list is a sightings answer, whatever the status.
    it->second.reading = platform::runInBackground<std::optional<QVariantList>>(
        "sightings answer",
        [body = r.body](const platform::StopToken& stop) { return readAnswer(body, stop); },
        [this, id](std::optional<QVariantList> list) {
            auto it = pending_.find(id);
            if (it == pending_.end())
                return;
            if (!list)
                finish(id, true);
            else
                it->second.list = std::move(*list);
        });
}

std::optional<QVariantList> SightingsRequests::readAnswer(const QByteArray& body,
                                                          const platform::StopToken& stop) {
    QVariantList list;
    JsonListReader reader;
    reader.onList = [&] { list.clear(); };
    reader.onElement = [&](const JsonListReader::Element& e) { list.append(e.toVariant()); };
    if (reader.read(body, stop) != JsonListReader::Outcome::List)
        return std::nullopt;
    return list;
}

void SightingsRequests::finish(int id, bool failed) {
    auto it = pending_.find(id);
    if (it == pending_.end())
        return;
    platform::clock().cancel(it->second.timer);
    pending_.erase(it);
    if (failed)
        platform::native().showAlert("Network Error", "Could not gather sightings.", {"OK"});
}
