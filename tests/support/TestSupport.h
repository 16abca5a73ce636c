#pragma once
// Test set-up: a fresh platform in scratch folders with the clock run by hand.
#include "platform/Runtime.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

struct Scratch {
    QTemporaryDir dir;
    QString documents() const { return dir.path() + "/documents"; }
    QString temporary() const { return dir.path() + "/temporary"; }
};

// Starts the platform for a test with the shipped resources (or resourceDir), in new
// scratch documents and temporary folders; the returned folder lives as long as you keep it.
std::unique_ptr<Scratch> startPlatform(const QString& device = "android", int screenWidth = 0,
                                       int screenHeight = 0, const QString& resourceDir = {},
                                       const QString& language = {});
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

} // namespace testsupport
