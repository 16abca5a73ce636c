// measure_answers nearby|sightings API_BASE_URL: the data store of the shipped edition sends
// its nearby request (after a location fix) or one sightings request to the API server and
// waits for the answer to be in its region or handed over. Prints one line of figures in MB
// (resident memory of the process: at the start of the request, its peak during the answer,
// after it, and after the C library returned what it could to the system) and the count of
// nearby taxa or of sightings. Nothing here is drawn: the Qt platform runs offscreen.
#include "core/Specs.h"
#include "data/Data.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Platform_fake.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>

namespace {

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM").
double statusMb(const char* field) {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(field) + ":"))
            return line.mid(qsizetype(strlen(field)) + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// From here on the peak counts again from the resident memory of now.
void resetPeak() {
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Runs the event loop until done() holds, moving the manual clock 100 ms every 100 ms of
// real time (the sightings hand-over runs on it); false after two minutes.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer t;
    t.start();
    qint64 moved = 0;
    while (!done()) {
        if (t.elapsed() > 120000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (t.elapsed() - moved >= 100) {
            platform::clock().advance(100);
            moved = t.elapsed();
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[1] != "nearby" && args[1] != "sightings")) {
        std::fprintf(stderr, "usage: measure_answers nearby|sightings API_BASE_URL\n");
        return 2;
    }
    QTemporaryDir scratch;
    platform::RunOptions o;
    o.documentsDir = scratch.path() + "/documents";
    o.temporaryDir = scratch.path() + "/temporary";
    o.resourceDir = QStringLiteral(QUILL_SOURCE_DIR) + "/resources";
    platform::testing::TestOptions services;
    services.qtHttp = true;
    platform::testing::start(o, services);
    Specs::resetForTest();
    platform::device().overrideSetting("apiServer", args[2]);
    DataPtr data = Data::create(Specs::get().text("speciesCache"), "en-US");

    malloc_trim(0);
    const double before = statusMb("VmRSS");
    resetPeak();
    qsizetype count = -1;
    bool done = false;
    if (args[1] == "nearby") {
        platform::testing::fakeLocation().sendFix(44.25, -72.5);
        done = waitFor([&] { return !data->getTaxonsInLocation("nearby").isEmpty(); });
        count = data->getTaxonsInLocation("nearby").size();
    } else {
        data->getSightings({"42", 44.25, -72.5}, [&](const QList<Sighting>& list) { count = list.size(); });
        done = waitFor([&] { return count >= 0; });
    }
    const double peak = statusMb("VmHWM");
    const double after = statusMb("VmRSS");
    malloc_trim(0);
    const double trimmed = statusMb("VmRSS");
    if (!done) {
        std::fprintf(stderr, "measure_answers: no answer within two minutes\n");
        return 1;
    }
    std::printf("start %.0f peak %.0f after %.0f trimmed %.0f count %lld\n", before, peak, after, trimmed,
                qlonglong(count));
    return 0;
}
