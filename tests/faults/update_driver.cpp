// Runs one content update on a documents folder against a content server and ends its own
// process with SIGKILL at a chosen point, as a phone ends an app:
//   update_driver DOCUMENTS SERVER_URL download|extraction|move:N
// "move:N" ends it right after the N-th rename into or out of the live illustrations. The
// exit status is 2 when the run got past the point without reaching it.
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
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <string>

namespace {

std::string liveFolder;
std::atomic<int> renamesLeft{0};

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
    const int result = real(from, to);
    if ((underLive(from) || underLive(to)) && renamesLeft > 0 && --renamesLeft == 0)
        std::raise(SIGKILL);
    return result;
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4)
        qFatal("usage: update_driver DOCUMENTS SERVER_URL download|extraction|move:N");
    const QString documents = QString::fromLocal8Bit(argv[1]);
    const QString point = QString::fromLocal8Bit(argv[3]);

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
    ContentUpdater& updater = manager->updater();
    if (point.startsWith("move:")) {
        liveFolder = (documents + "/illustrations/").toStdString();
        renamesLeft = point.mid(5).toInt();
    }
    platform::composer().gotoScene(scenes::UpdateContentView);
    manager->doUpdate();

    const QString staging = documents + "/updateWork/run1/illustrations-staging";
    spinUntil(
        [&] {
            if (point == "download") {
                const auto s = updater.status("illustrationsZip");
                if (s.state == ContentUpdater::State::Downloading && s.bytesSoFar > 0)
                    std::raise(SIGKILL);
            } else if (point == "extraction" && updater.extractionsRunning() > 0) {
                // The extraction writes on its own thread: end the process once it has written.
                QElapsedTimer waited;
                waited.start();
                while (!holdsAFile(staging) && waited.elapsed() < 20000) {
                }
                std::raise(SIGKILL);
            }
            return !updater.isRunning();
        },
        50);
    return 2;
}
