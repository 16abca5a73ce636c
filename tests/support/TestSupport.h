#pragma once
// Test set-up: a fresh platform in scratch folders with the clock run by hand.
#include "platform/Display.h"
#include "platform/Platform_fake.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

struct Scratch {
    QTemporaryDir dir;
    QString documents() const { return dir.path() + "/documents"; }
    QString temporary() const { return dir.path() + "/temporary"; }
};

struct PlatformOptions {
    QString device = "android";
    int screenWidth = 0, screenHeight = 0; // 0: the profile's
    QString resourceDir;                   // empty: the shipped resources
    QString language;
    platform::testing::TestOptions services; // fakes unless the test picks Qt services
};

// Starts a fresh platform for a test (see platform/Platform_fake.h) in new scratch
// documents and temporary folders; the returned folder lives as long as you keep it.
std::unique_ptr<Scratch> startPlatform(const PlatformOptions& options);
std::unique_ptr<Scratch> startPlatform(const QString& device = "android", int screenWidth = 0,
                                       int screenHeight = 0, const QString& resourceDir = {},
                                       const QString& language = {});
// The same with real requests through the Qt service, for wire tests against our servers.
std::unique_ptr<Scratch> startWirePlatform(const QString& device = "android");
// The run options of a test in the given folders.
platform::RunOptions runOptions(const Scratch& scratch, const PlatformOptions& options = {});
// Runs the whole start-up (release check, sheet, splash, 2000 ms, first scene).
void runStartup();
// Advances the manual clock.
void advance(int ms);
// A whole drag by touch: began at (x0,y0), moves in `steps` equal steps over `ms`, ended.
void drag(double x0, double y0, double x1, double y1, int steps = 10, int ms = 160, int id = 0,
          bool end = true);
// A quick tap (began and ended at the same point).
void tap(double x, double y, int id = 0);
QString sourceDir();
// The titles of the fake native alerts still open, oldest first.
QStringList alertTitles();
// What the stage shows inside a rectangle of content points, one pixel per point (black
// where nothing is drawn).
QImage shownOnStage(const platform::Bounds& rect);

} // namespace testsupport
