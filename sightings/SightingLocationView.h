#pragma once
// The map on which a sighting's place is set. The form loads it hidden; on creation it looks
// for the device's position and reports it with its address to the form. Opened from the
// form, a tap places the pin and looks up that point's address; the banner's Save carries
// the place back to the form, its back discards the address.
//
// An address belongs to the point it was looked up for: an answer for a point that is no
// longer the chosen one is dropped, and Save stores the pending address only when it is the
// saved point's (else no address at all). A Save while the chosen point's address is still
// being looked up waits for the answer under the remote-operation popup, up to the look-up's
// own time-out.
#include "platform/Clock.h"
#include "platform/Geocoder.h"
#include "platform/Handle.h"
#include "platform/Location.h"
#include "platform/MapView.h"
#include "platform/Scene.h"
#include "sightings/RemoteLoadingPopup.h"

#include <QMetaType>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

// The form's callback: it reads userLoc and userLocDetails itself. A type of its own, so that
// it travels in scene parameters apart from other callbacks.
struct LocationCallback {
    std::function<void()> run;
};
Q_DECLARE_METATYPE(LocationCallback)

class SightingLocationView : public platform::Scene {
public:
    static constexpr int kSearchIntervalMs = 1000;
    static constexpr int kMaxFailures = 6;
    static constexpr int kCentreDelayMs = 2000;
    static constexpr double kSpan = 0.01;

    // The present fields of an address record in the order countryCode, region, regionDetail,
    // city, street, streetDetail, joined with "-".
    static QString addressText(const QVariantMap& details);
    // The load parameter that carries the form's callback.
    static platform::SceneParams loadParams(std::function<void()> onReceivedLocation);

    ~SightingLocationView() override;
    void create(const platform::SceneParams& params) override;
    void willShow(const platform::SceneParams& params) override;
    void willHide() override;
    void destroy() override;

    platform::MapView* map() const { return map_; }
    platform::Text* locationText() const { return text_; }
    // Whether the device-position search is still reading.
    bool isSearching() const;
    // The popup of a Save that waits for its address, while it is up.
    RemoteLoadingPopup* savePopup() const {
        return savePopup_ && savePopup_->isShown() ? savePopup_.get() : nullptr;
    }

private:
    struct Pending {
        platform::GeoPoint point;
        QVariantMap address;
    };

    void readDevicePosition();
    void onDeviceFix(const platform::LocationEvent& reading);
    void onMapTap(const platform::GeoPoint& where);
    void lookUp(const platform::GeoPoint& where, std::function<void(const QVariantMap&)> onAddress);
    // The chosen point: userLoc's latitude and longitude.
    std::optional<platform::GeoPoint> chosenPoint() const;
    bool isChosen(const platform::GeoPoint& where) const;
    void updateLocationText();
    void stopSearch();
    // The banner's Save: at once, or once the chosen point's look-up has answered.
    void holdSave(std::function<void()> save);
    void releaseSave(bool addressFound);

    QPointer<platform::MapView> map_;
    QPointer<platform::Text> text_;
    std::function<void()> onReceivedLocation_;
    std::optional<Pending> pending_;
    std::optional<platform::LocationEvent> lastReading_;
    int locationListener_ = 0;
    int failures_ = 0;
    platform::Clock::Handle searchTimer_ = 0, centreTimer_ = 0;
    platform::Handle lookup_;
    // The point whose address is being looked up.
    std::optional<platform::GeoPoint> lookingUp_;
    std::function<void()> heldSave_;
    std::unique_ptr<RemoteLoadingPopup> savePopup_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
