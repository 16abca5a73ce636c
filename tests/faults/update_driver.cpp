// Runs one content update on a documents folder against a content server and ends its own
// process with SIGKILL at a chosen point, as a phone ends an app:
//   update_driver DOCUMENTS SERVER_URL POINT
// POINT is one of
//   download, extraction      during the illustrations' download or extraction;
//   kill:FOLDER:N             right after the N-th rename into or out of the live FOLDER;
//   fail:FOLDER:N[:M]         the N-th such rename fails (the disk refuses it) and, with M,
//                             the process ends right after the M-th;
//   start:FOLDER:N            no update: the process only starts (and so settles what an
//                             earlier run left), ending right after the N-th such rename.
// The exit status is 2 when the process got past the point without reaching it, 0 when a
// fail point was reached and the run then ran its course.
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Specs.h"
#include "core/StandInScene.h"
#include "content/ContentManager.h"
#include "content/ContentScenes.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Platform_fake.h"
#include "platform/runtime/Scene.h"
#include "support/LocalServer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

std::string liveFolder;
std::atomic<int> renamesSeen{0};
int failAt = 0;
int killAt = 0;

bool underLive(const char* path) {
    return path && !liveFolder.empty() && std::strncmp(path, liveFolder.c_str(), liveFolder.size()) == 0;
}

bool holdsAFile(const QString& folder) {
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}

} // namespace

// Every rename of the process comes here first (the updater's std::filesystem::rename and
// Qt's alike), then goes on to the C library's.
extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    if (!underLive(from) && !underLive(to))
        return real(from, to);
    const int n = ++renamesSeen;
    if (n == failAt) {
        errno = EIO;
        return -1;
    }
    const int result = real(from, to);
    if (n == killAt)
        std::raise(SIGKILL);
    return result;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4)
        qFatal("usage: update_driver DOCUMENTS SERVER_URL POINT");
    const QString documents = QString::fromLocal8Bit(argv[1]);
    const QStringList point = QString::fromLocal8Bit(argv[3]).split(':');
    const QString mode = point.value(0);
    if (point.size() >= 3) {
        liveFolder = (documents + "/" + point[1] + "/").toStdString();
        (mode == "fail" ? failAt : killAt) = point[2].toInt();
        if (mode == "fail" && point.size() == 4)
            killAt = point[3].toInt();
    }

    platform::RunOptions run;
    run.device = "android";
    run.documentsDir = documents;
    run.temporaryDir = documents + ".tmp";
    run.resourceDir = testsupport::sourceDir() + "/resources";
    platform::testing::TestOptions services;
    services.qtHttp = true;
    platform::testing::start(run, services);
    Specs::resetForTest();
    platform::device().overrideSetting("contentServer", QString::fromLocal8Bit(argv[2]));
    Specs::get();
    registerContentScenes();
    registerStandInScene(scenes::SpeciesView);
    platform::vars().set(keys::changeBanner, [](const QString&) {});
    platform::vars().set(keys::updateAvailable, true);

    auto manager = std::make_shared<ContentManager>([] {});
    if (mode == "start")
        return 2;
    ContentUpdater& updater = manager->updater();
    platform::composer().gotoScene(scenes::UpdateContentView);
    manager->doUpdate();

    const QString staging = documents + "/updateWork/run1/illustrations-staging";
    spinUntil(
        [&] {
            if (mode == "download") {
                const auto s = updater.status("illustrationsZip");
                if (s.state == ContentUpdater::State::Downloading && s.bytesSoFar > 0)
                    std::raise(SIGKILL);
            } else if (mode == "extraction" && updater.extractionsRunning() > 0) {
                // The extraction writes on its own thread: end the process once it has written.
                QElapsedTimer waited;
                waited.start();
                while (!holdsAFile(staging) && waited.elapsed() < 20000) {
                }
                std::raise(SIGKILL);
            }
            return !updater.isRunning();
        },
        50, 300000);
    const bool refused = failAt > 0 && renamesSeen >= failAt;
    return mode == "fail" && killAt == 0 && refused ? 0 : 2;
}
