#pragma once
// Location events of the device: listeners attach and detach; the service listens while at
// least one listener is attached. Each event carries a position (latitude, longitude,
// accuracy) or an error code. The desktop build chooses its source on the command line
// (--position, --position-log); tests get a fake (platform::testing::fakeLocation()).
// The service of the run is platform::location() (platform/Platform.h).
#include "platform/services/Native.h"
#include "platform/runtime/Platform.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform {

struct LocationEvent {
    bool hasPosition = false;
    double latitude = 0, longitude = 0;
    double accuracy = -1; // metres; -1 when unknown
    // Empty with a position. "permissionDenied" when the app may not read the location.
    QString errorCode;
    QString errorMessage;
};

enum class LocationPermission { Granted, Denied, Undetermined };

class LocationService {
public:
    using Listener = std::function<void(const LocationEvent&)>;
    virtual ~LocationService();

    // Attaching the first listener starts listening, detaching the last one stops it.
    int addListener(Listener fn);
    void removeListener(int id);
    bool hasListener(int id) const { return listeners_.count(id) > 0; }
    bool isListening() const { return !listeners_.empty(); }

    // The last position an event carried during the run, if any.
    std::optional<LocationEvent> lastKnownPosition() const { return last_; }
    virtual LocationPermission permission() const = 0;
    // Brings up the platform's request with the app's rationale; its outcome is not awaited.
    virtual void requestPermission(const Native::PermissionRequest& rationale) = 0;

protected:
    virtual void startUpdates() = 0;
    virtual void stopUpdates() = 0;
    // Hands an event to every attached listener (a listener may detach itself or others).
    void deliver(const LocationEvent& e);

private:
    std::map<int, Listener> listeners_;
    int nextId_ = 1;
    std::optional<LocationEvent> last_;
};

// The desktop sources: "none" (no event at all), "denied" (every start brings the permission
// error), "LAT,LNG" (one fix a second after listening starts), or an NMEA log file replayed
// in real time (logFile, which wins over source). Null with an error text for a bad value.
std::unique_ptr<LocationService> makeLocationService(const QString& source, const QString& logFile,
                                                     QString* error = nullptr);

} // namespace platform
