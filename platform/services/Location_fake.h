#pragma once
// A location service for tests: the test sends the events by hand.
#include "platform/services/Location.h"

namespace platform {

class FakeLocation : public LocationService {
public:
    LocationPermission permission() const override { return permission_; }
    void requestPermission(const Native::PermissionRequest& r) override { requests << r; }
    void setPermission(LocationPermission p) { permission_ = p; }

    // Delivered only while listening, as a real source would.
    void sendFix(double latitude, double longitude, double accuracy = 10);
    void sendError(const QString& code = "permissionDenied");
    void sendEmpty();

    int starts = 0, stops = 0;
    QList<Native::PermissionRequest> requests;

protected:
    void startUpdates() override { ++starts; }
    void stopUpdates() override { ++stops; }

private:
    LocationPermission permission_ = LocationPermission::Granted;
};

} // namespace platform
