/*
 * Holds the process-wide screen metrics, simulator flag and location timer slot, and wraps the
 * permission requests and the support mail. The shared values live in function-local statics
 * handed out by reference, so a write through one caller is seen by the others.
 */
#include "core/Globals.h"
#include "core/Specs.h"
#include "platform/runtime/Device.h"
#include "platform/services/Location.h"
#include "platform/services/Native.h"

namespace globals {

// Until setScreenMetrics runs, callers get the struct's defaults of 320 by 480.
ScreenMetrics& screen() {
    static ScreenMetrics m;
    return m;
}

bool& isSimulator() {
    static bool v = true;
    return v;
}

std::optional<platform::Clock::Handle>& locationFetchTimer() {
    static std::optional<platform::Clock::Handle> h;
    return h;
}

void setScreenMetrics() {
    const auto& c = platform::device().content();
    ScreenMetrics& m = screen();
    m.W = c.width;
    m.H = c.height;
    m.LEFT = 0;
    m.TOP = 0;
    m.RIGHT = m.W;
    m.BOTTOM = m.H;
    m.CENTERX = m.LEFT + m.W * 0.5;
    m.CENTERY = m.TOP + m.H * 0.5;
    // With content of 400 by 800 and a safe area of 400 by 740 starting at y 40, H becomes 740,
    // TOP 40, BOTTOM 780 and CENTERY 410. W and H are then sizes, not the right and bottom
    // coordinates.
    if (c.safeX != 0 || c.safeY != 0 || c.safeWidth != c.width || c.safeHeight != c.height) {
        m.W = c.safeWidth;
        m.H = c.safeHeight;
        m.LEFT = c.safeX;
        m.TOP = c.safeY;
        m.RIGHT = m.LEFT + m.W;
        m.BOTTOM = m.TOP + m.H;
        m.CENTERY = m.TOP + (m.BOTTOM - m.TOP) * 0.5;
        m.CENTERX = m.LEFT + m.W * 0.5;
    }
}

namespace {

// Returns false even if the user goes on to grant the request, so the caller has to check again
// later.
bool checkAccess(const platform::Native::PermissionRequest& r) {
    if (platform::device().hasPermission(r.permission))
        return true;
    platform::native().requestPermission(r);
    return false;
}

} // namespace

bool checkStorageAccess() {
    return checkAccess({"Storage", "Critical", "Storage access required",
                        "Storage access is required to use expansion file", "Alert",
                        "The app cannot function without the expansion file."});
}

bool checkLocationAccess() {
    if (platform::location().permission() == platform::LocationPermission::Granted)
        return true;
    platform::location().requestPermission({"Location", "Normal", "Location access required",
                                            "Location access is required to use this feature", "Alert",
                                            "This feature cannot function without knowing your location."});
    return false;
}

} // namespace globals

namespace globals {

QString supportSubject() {
    const auto& dev = platform::device();
    return "Support message: " + Specs::get().text("title") + " - " + dev.platformName() + " - ver. " +
           dev.appVersion();
}

void mailSupport(const QString& body) {
    platform::native().showMailForm(platform::device().setting("supportEmail"), supportSubject(), body);
}

} // namespace globals
