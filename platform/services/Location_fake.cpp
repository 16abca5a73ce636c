/*
 * Turns the values a test passes in into events for the attached listeners, and drops them while
 * nobody listens, so a position sent then is not remembered either.
 */
#include "platform/services/Location_fake.h"

namespace platform {

void FakeLocation::sendFix(double latitude, double longitude, double accuracy) {
    if (!isListening())
        return;
    LocationEvent e;
    e.hasPosition = true;
    e.latitude = latitude;
    e.longitude = longitude;
    e.accuracy = accuracy;
    deliver(e);
}

void FakeLocation::sendError(const QString& code) {
    if (!isListening())
        return;
    LocationEvent e;
    e.errorCode = code;
    e.errorMessage = code;
    deliver(e);
}

// This event has neither a position nor an error code, so the last known position stays as it was.
void FakeLocation::sendEmpty() {
    if (isListening())
        deliver(LocationEvent{});
}

} // namespace platform
