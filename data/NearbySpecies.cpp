#include "data/NearbySpecies.h"

#include "app/Globals.h"
#include "app/Specs.h"
#include "data/ApiRequests.h"
#include "data/JsonNumbers.h"
#include "platform/Device.h"
#include "platform/Native.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

NearbySpecies::NearbySpecies(QString taxonIdKey, QString yearAbundanceKey)
    : taxonIdKey_(std::move(taxonIdKey)), yearAbundanceKey_(std::move(yearAbundanceKey)) {}

NearbySpecies::~NearbySpecies() {
    detachListener();
    platform::clock().cancel(rearmTimer_);
    if (globals::locationFetchTimer() == rearmTimer_)
        globals::locationFetchTimer().reset();
}

void NearbySpecies::startLocationUpdates() {
    attachListener();
    platform::clock().cancel(rearmTimer_);
    rearmTimer_ = platform::clock().every(kRearmMs, [this] { attachListener(); });
    globals::locationFetchTimer() = rearmTimer_;
}

void NearbySpecies::attachListener() {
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
    if (requested_)
        return;
    requested_ = true;
    if (!e.hasPosition) {
        // Without a position the flag is cleared again, so a later fix still sends the
        // request. On Android the permission request comes at most once per re-arm.
        requested_ = false;
        if (platform::device().isAndroid()) {
            globals::checkLocationAccess();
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
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonValue nearby = doc.object().value("nearby");
    if (!nearby.isArray())
        return;
    setRecords(nearby.toArray().toVariantList());
}

void NearbySpecies::setRecords(const QVariantList& records) {
    byTaxon_.clear();
    for (const QVariant& v : records) {
        const QVariantMap rec = v.toMap();
        // Only whole numbers >= 0 become ids: they reach the species queries.
        if (auto id = JsonNumbers::taxonId(QJsonValue::fromVariant(rec.value(taxonIdKey_)))) {
            taxa_ << *id;
            byTaxon_.insert(*id, QJsonArray::fromVariantList(rec.value(yearAbundanceKey_).toList()));
        }
    }
}
