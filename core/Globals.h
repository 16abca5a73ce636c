#pragma once
// Process-wide globals set at start-up: the usable content area (narrowed to the safe
// area), the simulator flag, the permission checks and the location timer slot.
#include "platform/runtime/Clock.h"

#include <QString>

#include <optional>

struct ScreenMetrics {
    double W = 320, H = 480;
    double LEFT = 0, TOP = 0, RIGHT = 320, BOTTOM = 480;
    double CENTERX = 160, CENTERY = 240;
};

namespace globals {

ScreenMetrics& screen();
bool& isSimulator();
// The data store's repeating location timer, when one runs.
std::optional<platform::Clock::Handle>& locationFetchTimer();

// True when the permission is granted; otherwise brings up the permission request.
bool checkStorageAccess();
bool checkLocationAccess();

// Sets the metrics from the device's content and safe area (start-up steps 4 and 8).
void setScreenMetrics();

// The support mail: "Support message: <title> - <platform> - ver. <version>" as its subject,
// to the support address of the build's settings.
QString supportSubject();
void mailSupport(const QString& body);

} // namespace globals

// The short names every screen lays itself out with.
inline const ScreenMetrics& S() { return globals::screen(); }
