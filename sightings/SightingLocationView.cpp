#include "sightings/SightingLocationView.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "platform/Native.h"

using platform::Color;
using platform::GeoPoint;
using platform::vars;

namespace {

const QString kPinId = "sightingPin";

QVariantMap pointMap(const GeoPoint& p) {
    return {{"latitude", p.latitude}, {"longitude", p.longitude}};
}

} // namespace

// Empty or absent fields are skipped along with their dash: countryCode "US" and city "Dover"
// alone give "US-Dover".
QString SightingLocationView::addressText(const QVariantMap& details) {
    QStringList parts;
    for (const char* key : {"countryCode", "region", "regionDetail", "city", "street", "streetDetail"}) {
        const QString v = details.value(key).toString();
        if (!v.isEmpty())
            parts << v;
    }
    return parts.join("-");
}

platform::SceneParams SightingLocationView::loadParams(std::function<void()> onReceivedLocation) {
    // The key's spelling must match the one create reads. With another key, create would get an
    // empty callback and the form would not be called.
    return {{"onRecievedLocation", QVariant::fromValue(LocationCallback{std::move(onReceivedLocation)})}};
}

SightingLocationView::~SightingLocationView() {
    *alive_ = false;
    stopSearch();
}

void SightingLocationView::create(const platform::SceneParams& params) {
    view()->setY(S().TOP);
    map_ = new platform::MapView(view(), S().W, S().H - 130);
    map_->setAnchor(0, 0);
    map_->setPosition(0, 40);
    map_->name = "SightingLocationView.map";
    map_->setOnTap([this](const GeoPoint& where) { onMapTap(where); });
    shell::hideTabBars();

    auto* panel = new platform::Group(view());
    DisplayFunctions::createRect(S().W, 90, 0, 0, 0, S().H - 90, editionColor(), panel);
    const double boxLeft = (S().W - 0.95 * S().W) / 2;
    DisplayFunctions::createRect(0.95 * S().W, 50, 0, 0, boxLeft, S().H - 80, Color::white(), panel);
    text_ = new platform::Text(panel, "Location", "Helvetica", 11, 0.9 * S().W, 50);
    text_->setFillColor(Color::black());
    DisplayFunctions::setObjPos(text_, 0, 0, boxLeft + 4, S().H - 80 + 4);
    text_->name = "SightingLocationView.text";
    DisplayFunctions::createDisplayText("Tap to select a location for this sighting", "Helvetica", 12, 0.5,
                                        0.5, S().W / 2, S().H - 15, panel, false, Color::white());

    // The map's user dot follows the device; the search reads the latest event.
    if (auto known = platform::location().lastKnownPosition()) {
        lastReading_ = known;
        map_->setUserLocation(GeoPoint{known->latitude, known->longitude});
    }
    locationListener_ = platform::location().addListener([this](const platform::LocationEvent& e) {
        lastReading_ = e;
        if (map_ && e.hasPosition)
            map_->setUserLocation(GeoPoint{e.latitude, e.longitude});
    });

    if (auto banner = shell::banner<SightingMapBannerFace>(keys::topBannerSightingMap)) {
        std::weak_ptr<bool> alive = alive_;
        banner->setSaveGate([this, alive](std::function<void()> save) {
            if (auto a = alive.lock(); a && *a)
                holdSave(std::move(save));
            else
                save();
        });
    }

    onReceivedLocation_ = params.value("onRecievedLocation").value<LocationCallback>().run;
    if (vars().get(keys::shouldResetLocation))
        readDevicePosition();
    map_->setVisible(false);
}

// True only between two readings. After a fix or the final alert searchTimer_ is 0.
bool SightingLocationView::isSearching() const {
    return searchTimer_ && platform::clock().isActive(searchTimer_);
}

// Reads the latest event at once and then every second until one is usable. Failures 1 to 5 each
// set the timer again; the sixth, about five seconds after the first, shows the alert and ends the
// search.
void SightingLocationView::readDevicePosition() {
    searchTimer_ = 0;
    const std::optional<platform::LocationEvent> reading = lastReading_;
    // A position of exactly 0, 0 counts as no reading.
    const bool failed = !reading || !reading->errorCode.isEmpty() || !reading->hasPosition ||
                        (reading->latitude == 0 && reading->longitude == 0);
    if (!failed) {
        onDeviceFix(*reading);
        return;
    }
    if (++failures_ < kMaxFailures) {
        searchTimer_ = platform::clock().after(kSearchIntervalMs, [this] { readDevicePosition(); });
        return;
    }
    const QString message =
        reading && !reading->errorCode.isEmpty()
            ? "Error Code: " + reading->errorCode + " , " + reading->errorMessage
            : QString("No GPS data available, please check your device Location services");
    platform::native().showAlert("Location Service Issue", message, {"OK"});
}

void SightingLocationView::onDeviceFix(const platform::LocationEvent& reading) {
    const GeoPoint where{reading.latitude, reading.longitude};
    QVariantMap loc = pointMap(where);
    loc.insert("accuracy", reading.accuracy);
    vars().set(keys::userLoc, loc);
    // Cleared once a fix is found, so the next creation does not search again unless the variable
    // is set anew.
    vars().set(keys::shouldResetLocation, false);
    centreTimer_ = platform::clock().after(kCentreDelayMs, [this, where] {
        centreTimer_ = 0;
        if (map_)
            map_->setRegion({where.latitude, where.longitude, kSpan, kSpan});
    });
    lookUp(where, [this](const QVariantMap& address) {
        vars().set(keys::userLocDetails, address);
        if (onReceivedLocation_)
            onReceivedLocation_();
    });
}

void SightingLocationView::onMapTap(const GeoPoint& where) {
    // userLoc must be written first, as the text and the look-up both compare against it. The new
    // map has no accuracy entry, so the accuracy of an earlier device fix goes with the old point.
    vars().set(keys::userLoc, pointMap(where));
    map_->removeAllMarkers();
    map_->addMarker({kPinId, where.latitude, where.longitude, {}, {}, {}});
    // Shows the bare coordinates for a new point until its address arrives, because pending_ still
    // belongs to the earlier one.
    updateLocationText();
    lookUp(where, {});
}

// One look-up at a time: a newer point cancels the older one's, and an answer counts only
// while its point is still the chosen one.
void SightingLocationView::lookUp(const GeoPoint& where, std::function<void(const QVariantMap&)> onAddress) {
    lookingUp_ = where;
    lookup_ = platform::geocoder().reverseGeocode(
        where.latitude, where.longitude,
        [this, where, onAddress = std::move(onAddress)](const platform::GeocodeResult& result) {
            lookingUp_.reset();
            if (!isChosen(where))
                return;
            if (!result.isError) {
                pending_ = Pending{where, result.address.toVariantMap()};
                updateLocationText();
                if (onAddress)
                    onAddress(pending_->address);
            }
            releaseSave(!result.isError);
        });
}

void SightingLocationView::holdSave(std::function<void()> save) {
    if (heldSave_)
        return;
    if (!lookingUp_ || !isChosen(*lookingUp_)) {
        save();
        return;
    }
    heldSave_ = std::move(save);
    savePopup_ = std::make_unique<RemoteLoadingPopup>(0.75 * S().W, 0.15 * S().H, S().W / 2, S().H / 2,
                                                      "Finding Address");
}

// Saves with the point's own address, or with none when its look-up failed.
void SightingLocationView::releaseSave(bool addressFound) {
    if (!heldSave_ || !savePopup_)
        return;
    auto save = std::move(heldSave_);
    heldSave_ = nullptr;
    if (addressFound)
        savePopup_->onSuccess(save);
    else
        savePopup_->onFailure(save);
}

std::optional<GeoPoint> SightingLocationView::chosenPoint() const {
    const QVariantMap loc = vars().get(keys::userLoc);
    // Without this test a missing coordinate would read as 0 and pass for a real point.
    if (!loc.contains("latitude") || !loc.contains("longitude"))
        return std::nullopt;
    return GeoPoint{loc.value("latitude").toDouble(), loc.value("longitude").toDouble()};
}

bool SightingLocationView::isChosen(const GeoPoint& where) const {
    const auto chosen = chosenPoint();
    // Exact comparison works because userLoc holds the same doubles that were handed to lookUp,
    // with no rounding between.
    return chosen && chosen->latitude == where.latitude && chosen->longitude == where.longitude;
}

void SightingLocationView::updateLocationText() {
    const auto chosen = chosenPoint();
    if (!text_ || !chosen)
        return;
    const QString address =
        pending_ && isChosen(pending_->point) ? addressText(pending_->address) : QString();
    // arg prints six significant digits, so 12.3456789 shows as 12.3457; userLoc keeps the full
    // value.
    const QString coordinates = QString("%1 / %2").arg(chosen->latitude).arg(chosen->longitude);
    text_->setText(address.isEmpty() ? coordinates : address + "\n" + coordinates);
}

void SightingLocationView::willShow(const platform::SceneParams& params) {
    if (!map_)
        return;
    map_->setVisible(true);
    // Centres on the user dot only when the map has one; otherwise the region stays as it was.
    if (params.value("resetLoc").toBool())
        if (auto user = map_->userLocation())
            map_->setRegion({user->latitude, user->longitude, kSpan, kSpan});
}

void SightingLocationView::willHide() {
    if (map_) {
        map_->removeAllMarkers();
        map_->setVisible(false);
    }
    if (!vars().get(keys::saveLocDetails))
        return;
    // The flag serves one hide only; left set, the next hide would store again without a new
    // request.
    vars().set(keys::saveLocDetails, false);
    if (pending_ && isChosen(pending_->point))
        vars().set(keys::userLocDetails, pending_->address);
    else
        vars().remove(keys::userLocDetails);
    // Runs last, because the form reads userLoc and userLocDetails itself and must find the new
    // values.
    if (onReceivedLocation_)
        onReceivedLocation_();
}

void SightingLocationView::destroy() {
    stopSearch();
}

void SightingLocationView::stopSearch() {
    if (platform::Platform::isInstalled())
        if (auto banner = shell::banner<SightingMapBannerFace>(keys::topBannerSightingMap))
            banner->setSaveGate(nullptr);
    heldSave_ = nullptr;
    savePopup_.reset();
    if (searchTimer_)
        platform::clock().cancel(searchTimer_);
    if (centreTimer_)
        platform::clock().cancel(centreTimer_);
    searchTimer_ = centreTimer_ = 0;
    lookup_.cancel();
    lookingUp_.reset();
    if (locationListener_ && platform::Platform::isInstalled())
        platform::location().removeListener(locationListener_);
    locationListener_ = 0;
}
