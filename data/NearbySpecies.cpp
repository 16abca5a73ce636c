/*
 * Turns the first position the device reports into one web request and keeps the species of its
 * answer as the region. The timer re-attaches the listener until onLocationEvent gets a position;
 * then sendRequest, onAnswer and the background readAnswer follow, and setRecords merges the
 * result. requested_ stays set once a request has gone out, so a failed or unreadable answer is
 * not followed by another.
 */
#include "data/NearbySpecies.h"

#include "app/Globals.h"
#include "app/Specs.h"
#include "data/ApiRequests.h"
#include "data/JsonListReader.h"
#include "data/JsonNumbers.h"
#include "platform/Device.h"
#include "platform/Native.h"

#include <QUrl>

void NearbyRecords::add(const QString& id, QJsonArray yearAbundance) {
    // Records for 12, 7, 12 leave ids as 12, 7, with the abundance of the third record under 12.
    auto it = byTaxon.find(id);
    if (it == byTaxon.end()) {
        ids << id;
        byTaxon.insert(id, std::move(yearAbundance));
    } else {
        *it = std::move(yearAbundance);
    }
}

NearbySpecies::NearbySpecies(Keys keys) : keys_(std::move(keys)) {}

NearbySpecies::~NearbySpecies() {
    detachListener();
    platform::clock().cancel(rearmTimer_);
    // The shared slot is emptied only while it still holds this object's timer; a handle put there
    // since then is left alone.
    if (globals::locationFetchTimer() == rearmTimer_)
        globals::locationFetchTimer().reset();
}

void NearbySpecies::startLocationUpdates() {
    attachListener();
    // The old timer goes before its handle is overwritten; otherwise a second call would leave one
    // running that nothing here could cancel.
    platform::clock().cancel(rearmTimer_);
    rearmTimer_ = platform::clock().every(kRearmMs, [this] { attachListener(); });
    globals::locationFetchTimer() = rearmTimer_;
}

void NearbySpecies::attachListener() {
    // Runs on each timer tick, so it adds a listener only when the platform no longer has the one
    // under this handle. Without the check the listeners would pile up.
    if (listener_ && platform::location().hasListener(listener_))
        return;
    listener_ =
        platform::location().addListener([this](const platform::LocationEvent& e) { onLocationEvent(e); });
}

void NearbySpecies::detachListener() {
    if (listener_)
        platform::location().removeListener(listener_);
    listener_ = 0;
}

void NearbySpecies::onLocationEvent(const platform::LocationEvent& e) {
    // The listener stays attached after the request is sent; its later events end here.
    if (requested_)
        return;
    requested_ = true;
    if (!e.hasPosition) {
        // Without a position the flag is cleared again, so a later fix still sends the
        // request. On Android the permission request comes at most once per re-arm.
        requested_ = false;
        if (platform::device().isAndroid()) {
            globals::checkLocationAccess();
            // Detaching silences further events until the timer's next tick, at most 60 s later,
            // attaches a new listener. An event with neither a position nor an error code, outside
            // Android, leaves the listener in place.
            detachListener();
        } else if (!e.errorCode.isEmpty()) {
            detachListener();
            platform::native().showAlert(
                "Location Error",
                "Location permission missing. This field guide allows you to discover birds that are "
                "nearby your location. For this feature to function appropriately, please open the app "
                "page in your device settings menu and allow the app to access your location. Go to "
                "Settings > Privacy > Location Services",
                {"OK"});
        }
        return;
    }
    if (auto& slot = globals::locationFetchTimer()) {
        platform::clock().cancel(*slot);
        slot.reset();
    }
    // The shared slot may have been emptied or given another handle, so the object's own timer is
    // cancelled separately.
    platform::clock().cancel(rearmTimer_);
    rearmTimer_ = 0;
    sendRequest(e.latitude, e.longitude);
}

void NearbySpecies::sendRequest(double latitude, double longitude) {
    platform::Http::Request r;
    r.url = QUrl(ApiRequests::url(Specs::get().text("nearbyURL") +
                                  "/nearby?lat=" + ApiRequests::coordinateText(latitude) +
                                  "&lng=" + ApiRequests::coordinateText(longitude) + "&dist=50&weeks=4"));
    r.headers = Specs::get().getHeaders;
    r.timeoutMs = ApiRequests::kTimeoutMs;
    request_ = platform::http().request(r, [this](const platform::Http::Response& resp) { onAnswer(resp); });
}

void NearbySpecies::onAnswer(const platform::Http::Response& r) {
    if (r.isError || r.status == 204)
        return;
    // An answer may run to the body cap: it is read off the UI thread, and only its distinct
    // taxa come back.
    reading_ = platform::runInBackground<std::optional<NearbyRecords>>(
        "nearby answer",
        [body = r.body, keys = keys_](const platform::StopToken& stop) {
            // The worker gets copies of the body and the keys and calls a static method, so it
            // reads no member of this object.
            return readAnswer(body, keys, stop);
        },
        [this](std::optional<NearbyRecords> records) {
            if (records)
                setRecords(std::move(*records));
        });
}

namespace {

// A record's YearAbundance as the region keeps it: a list as given; any other value the way
// a variant turns it into a list.
QJsonArray yearAbundanceOf(const QJsonValue& v) {
    // A record without the member gives an empty array, so its taxon still joins the region.
    return v.isArray() ? v.toArray() : QJsonArray::fromVariantList(v.toVariant().toList());
}

} // namespace

std::optional<NearbyRecords> NearbySpecies::readAnswer(const QByteArray& body, const Keys& keys,
                                                       const platform::StopToken& stop) {
    NearbyRecords records;
    JsonListReader reader("nearby");
    // These byte arrays must outlive the read, as the element callback looks members up through
    // views of them.
    const QByteArray idKey = keys.taxonId.toUtf8(), abundanceKey = keys.yearAbundance.toUtf8();
    // With {"nearby":[A],"nearby":[B]} the second call drops A, so only B's records remain.
    reader.onList = [&] { records = {}; };
    reader.onElement = [&](const JsonListReader::Element& e) {
        // Only whole numbers >= 0 become ids: they reach the species queries.
        if (auto id = JsonNumbers::taxonId(e.member(FastJson::view(idKey))))
            records.add(*id, yearAbundanceOf(e.member(FastJson::view(abundanceKey))));
    };
    // Elements may have been collected before the text proved broken or the stop came; they are
    // dropped here, so no partial region gets out.
    if (reader.read(body, stop) != JsonListReader::Outcome::List)
        return std::nullopt;
    return records;
}

void NearbySpecies::setRecords(const QVariantList& list) {
    NearbyRecords records;
    for (const QVariant& v : list) {
        const QVariantMap rec = v.toMap();
        if (auto id = JsonNumbers::taxonId(QJsonValue::fromVariant(rec.value(keys_.taxonId))))
            records.add(*id, QJsonArray::fromVariantList(rec.value(keys_.yearAbundance).toList()));
    }
    setRecords(std::move(records));
}

void NearbySpecies::setRecords(NearbyRecords records) {
    // Abundance is replaced while ids pile up: after lists 5, 7 and then 7, 9, taxa_ holds 5, 7, 9
    // but byTaxon_ only 7 and 9. Whoever looks up an id from taxa_ must expect that it has no
    // entry.
    byTaxon_ = std::move(records.byTaxon);
    for (const QString& id : std::as_const(records.ids))
        if (!known_.contains(id)) {
            known_.insert(id);
            taxa_ << id;
        }
}
