#pragma once
// A small edition of our own for the browsing and banner tests: the shipped resources with
// a species list that holds the cases the list must get right (a group with id 0, two
// groups of one name, both apostrophes, an accented name, alpha codes, one thumbnail, a
// long group for scrolling), two regions and an empty description text.
#include "controls/Talvane/widgetX.h"
#include "platform/Display.h"
#include "support/TestSupport.h"

#include <QMap>
#include <QTemporaryDir>
#include <memory>

namespace fixture {

// Taxon ids of the fixture.
inline const QString kBracken = "101", kHayScented = "102", kLadyFern = "103", kHartsTongue = "104",
                     kNorthernMaidenhair = "105", kSouthernMaidenhair = "106", kHelecho = "107",
                     kAdders = "108";
// The wood ferns 201..230 fill a long group.
constexpr int kWoodFerns = 30;
constexpr int kSpecies = 8 + kWoodFerns;

struct App {
    std::unique_ptr<QTemporaryDir> resources;
    std::unique_ptr<testsupport::Scratch> scratch;
    QString documents() const { return scratch->documents(); }
};

struct Options {
    QString device = "android";
    // Cells of this edition's row of the sheet to replace: field -> raw cell text.
    QMap<QString, QString> sheet{};
    // Species of North Ridge for the smart search, in region order: id -> its abundance in
    // every quarter-month; each gets a variant of all year. Empty: the region's default file.
    QList<QPair<QString, double>> northRidge{};
    // The device's interface language (empty: the profile's) and build settings for the run.
    QString language{};
    QMap<QString, QString> settings{};
    bool signedIn = false;
    bool skipTutorial = true;
    // Let the first scene finish its first build.
    bool settle = true;
    // Fakes unless a test picks Qt services (real requests to a local server).
    platform::testing::TestOptions services{};
};

// The resource folder alone.
std::unique_ptr<QTemporaryDir> makeResources(const QMap<QString, QString>& sheet = {},
                                             const QList<QPair<QString, double>>& northRidge = {});
// A fresh platform on the fixture, start-up run through to the first scene.
App start(const Options& options = {});

// Display objects by their name, anywhere on the stage (null when absent).
platform::DisplayObject* find(const QString& name);
// The centre of an object on the screen.
QPointF centreOf(const platform::DisplayObject* obj);
// A tap on an object's centre.
void tapOn(const platform::DisplayObject* obj);
// A touch that rests for ms before it lifts (the lists' press delay), then one more frame.
void press(double x, double y, int ms = 120, int id = 0);
// Lets transitions and timers run.
void settle(int ms = 600);
// The centre of list row `index` on the screen (the row must be drawn).
QPointF rowCentre(widgetX::TableView* list, int index);

} // namespace fixture
