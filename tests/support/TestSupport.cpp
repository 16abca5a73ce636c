#include "support/TestSupport.h"
#include "app/Specs.h"
#include "app/Startup.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Stage.h"

#include <QCoreApplication>
#include <QDir>

namespace testsupport {

QString sourceDir() { return QStringLiteral(QUILL_SOURCE_DIR); }

std::unique_ptr<Scratch> startPlatform(const QString& device, int screenWidth, int screenHeight,
                                       const QString& resourceDir, const QString& language) {
    static bool cleanupRegistered = false;
    if (!cleanupRegistered) {
        // What a test leaves behind goes while the application object still exists.
        qAddPostRoutine([] { platform::Runtime::shutdown(); });
        cleanupRegistered = true;
    }
    auto s = std::make_unique<Scratch>();
    platform::RunOptions o;
    o.device = device;
    o.screenWidth = screenWidth;
    o.screenHeight = screenHeight;
    o.language = language;
    o.documentsDir = s->documents();
    o.temporaryDir = s->temporary();
    o.resourceDir = resourceDir.isEmpty() ? sourceDir() + "/resources" : resourceDir;
    platform::Runtime::startForTest(o);
    Specs::resetForTest();
    return s;
}

void runStartup() {
    Startup::main();
    advance(2000);
}

void advance(int ms) { platform::clock().advance(ms); }

void drag(double x0, double y0, double x1, double y1, int steps, int ms, int id, bool end) {
    auto& st = platform::stage();
    st.touch(platform::TouchEvent::Began, id, x0, y0);
    const int stepMs = steps > 0 ? ms / steps : 0;
    for (int i = 1; i <= steps; ++i) {
        if (stepMs > 0)
            platform::clock().advance(stepMs);
        const double t = double(i) / steps;
        st.touch(platform::TouchEvent::Moved, id, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
    }
    if (end)
        st.touch(platform::TouchEvent::Ended, id, x1, y1);
}

void tap(double x, double y, int id) { platform::stage().tap(x, y, id); }

} // namespace testsupport
