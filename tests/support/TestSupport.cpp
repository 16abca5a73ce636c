/*
 * Starts a platform for a test, drives it by clock steps and touches, and reads back its alerts
 * and picture. The other ways to start all end in the startPlatform() that takes PlatformOptions,
 * which ties the run to a new Scratch. The helpers for time, touch and pictures act on the current
 * platform, so a start comes first.
 */
#include "support/TestSupport.h"
#include "app/Specs.h"
#include "app/Startup.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Native_fake.h"
#include "platform/Stage.h"

#include <QCoreApplication>
#include <QDir>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPainter>

namespace testsupport {

QString sourceDir() {
    // QStringLiteral accepts only a literal, so the build must define the macro as a quoted
    // string.
    return QStringLiteral(QUILL_SOURCE_DIR);
}

platform::RunOptions runOptions(const Scratch& scratch, const PlatformOptions& options) {
    platform::RunOptions o;
    o.device = options.device;
    o.screenWidth = options.screenWidth;
    o.screenHeight = options.screenHeight;
    o.language = options.language;
    o.documentsDir = scratch.documents();
    o.temporaryDir = scratch.temporary();
    o.resourceDir = options.resourceDir.isEmpty() ? sourceDir() + "/resources" : options.resourceDir;
    return o;
}

std::unique_ptr<Scratch> startPlatform(const QString& device, int screenWidth, int screenHeight,
                                       const QString& resourceDir, const QString& language) {
    PlatformOptions o;
    o.device = device;
    o.screenWidth = screenWidth;
    o.screenHeight = screenHeight;
    o.resourceDir = resourceDir;
    o.language = language;
    return startPlatform(o);
}

std::unique_ptr<Scratch> startWirePlatform(const QString& device) {
    PlatformOptions o;
    o.device = device;
    o.services.qtHttp = true;
    return startPlatform(o);
}

std::unique_ptr<Scratch> startPlatform(const PlatformOptions& options) {
    static bool cleanupRegistered = false;
    // qAddPostRoutine adds the routine again on each call, hence the flag: one shutdown serves
    // however many platforms a test program starts.
    if (!cleanupRegistered) {
        // What a test leaves behind goes while the application object still exists.
        qAddPostRoutine([] { platform::Runtime::shutdown(); });
        cleanupRegistered = true;
    }
    // Made first because the run options take their folders from it. Dropping the returned pointer
    // deletes those folders, so keep it while the platform is in use.
    auto s = std::make_unique<Scratch>();
    platform::testing::start(runOptions(*s, options), options.services);
    Specs::resetForTest();
    return s;
}

void runStartup() {
    Startup::main();
    advance(2000);
}

void advance(int ms) {
    platform::clock().advance(ms);
}

// With `end` false the touch stays down, so a test can look at the state in mid-drag or go on with
// the same id.
void drag(double x0, double y0, double x1, double y1, int steps, int ms, int id, bool end) {
    auto& st = platform::stage();
    st.touch(platform::TouchEvent::Began, id, x0, y0);
    // Whole milliseconds per step: 160 over 10 steps gives 16. Zero steps send no move and must
    // not divide.
    const int stepMs = steps > 0 ? ms / steps : 0;
    for (int i = 1; i <= steps; ++i) {
        if (stepMs > 0)
            platform::clock().advance(stepMs);
        // Runs from 1/steps to exactly 1, so the last move lands on the end point: 0 to 100 in 10
        // steps gives 10, 20 and on to 100.
        const double t = double(i) / steps;
        st.touch(platform::TouchEvent::Moved, id, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t);
    }
    if (end)
        st.touch(platform::TouchEvent::Ended, id, x1, y1);
}

void tap(double x, double y, int id) {
    platform::stage().tap(x, y, id);
}

QStringList alertTitles() {
    QStringList out;
    for (const auto& a : platform::testing::fakeNative().pendingAlerts())
        out << a.title;
    return out;
}

QImage shownOnStage(const platform::Bounds& rect) {
    const QRectF area(rect.xMin, rect.yMin, rect.xMax - rect.xMin, rect.yMax - rect.yMin);
    QImage img(area.size().toSize(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels; the fill also is the result when the root is in no
    // scene.
    img.fill(Qt::black);
    QPainter p(&img);
    // Source and target have the same size, which keeps the scale at one: x from 10 to 110 fills
    // pixel columns 0 to 99.
    if (QGraphicsScene* scene = platform::stage().root().graphicsItem()->scene())
        scene->render(&p, QRectF(QPointF(0, 0), area.size()), area);
    return img;
}

} // namespace testsupport
