/*
 * Takes the app from launch to its first working screen. main() sets up the device, metrics,
 * handlers and scenes and then calls startApp(), on a real Android device only once storage access
 * is granted. From there the steps follow by timer and callback: startApp() shows the splash,
 * loadContent() creates the content manager, and onContentReady() loads the data, installs the
 * banners and lets showFirstScene() choose. Results are shared through vars.
 */
#include "shell/Startup.h"
#include "browse/BrowseScenes.h"
#include "content/ContentManager.h"
#include "content/ContentScenes.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/ReleaseManager.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "core/Utils.h"
#include "data/Data.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Scene.h"
#include "platform/services/Native.h"
#include "shell/Banners.h"
#include "shell/SplashScreen.h"
#include "sightings/SightingsScenes.h"
#include "species/SpeciesScenes.h"

#include <QDateTime>
#include <cstdlib>

using platform::vars;

namespace Startup {

namespace {

QString documents(const QString& name) {
    return platform::device().documentsDir() + "/" + name;
}

void installHandlers() {
    platform::Runtime::setUnhandledErrorListener(onUnhandledError);
    platform::Runtime::addKeyListener([](const platform::KeyEvent& e) {
        if (!platform::device().isAndroid() || e.keyName != "back")
            return false;
        // Looked up at each press, so the action can be changed at any time; with none stored the
        // key is reported as not handled.
        auto back = vars().get(keys::onBackButton);
        if (!back)
            return false;
        // One action per press: the down event acts, the up event is only reported handled.
        if (e.phase == "down")
            back();
        return true;
    });
}

} // namespace

void registerScenes() {
    platform::composer().registerScene(scenes::SplashScreen, [] { return std::make_unique<SplashScreen>(); });
    registerBrowseScenes();
    registerSpeciesScenes();
    registerSightingsScenes();
    registerContentScenes();
}

// Keeps English and Spanish preferences, in lower case, and replaces others: "es-MX" gives
// "es-mx", while "fr-FR" gives "en-US" with its capitals.
QString interfaceLanguage(const QString& preference) {
    const QString lower = preference.toLower();
    if (lower.startsWith("en") || lower.startsWith("es"))
        return lower;
    return "en-US";
}

// The text must be exactly "true"; a missing file or a trailing line break gives false.
bool readUpdateAvailable() {
    return Utils::readFile(documents("updateAvailable.txt")).value_or("") == "true";
}

void main() {
    auto& dev = platform::device();
    platform::native().setStatusBarHidden(true);
    globals::isSimulator() = dev.isSimulator();
    platform::native().setAudioMixMode("playback");

    // Screen metrics first from the whole content area; the white ground uses them.
    const auto& c = dev.content();
    ScreenMetrics& m = globals::screen();
    m = ScreenMetrics{c.width, c.height, 0, 0, c.width, c.height, c.width * 0.5, c.height * 0.5};
    globals::locationFetchTimer().reset();

    std::srand(unsigned(QDateTime::currentSecsSinceEpoch()));
    // In some generators the first numbers differ little between nearby seeds, so two are drawn
    // and dropped.
    std::rand();
    std::rand();
    platform::native().setMultitouch(true);

    auto* ground = DisplayFunctions::createRect(
        {.width = 2 * m.W, .height = 2 * m.H, .fill = platform::Color::white(), .x = -200, .y = -200});
    platform::stage().root().insertAt(0, ground);

    globals::setScreenMetrics();
    ReleaseManager::manage();
    Specs::get();
    installHandlers();
    registerScenes();

    if (dev.isAndroid() && !dev.isSimulator()) {
        if (globals::checkStorageAccess()) {
            startApp();
        } else {
            // The timer's handle exists only after every() returns, so the callback reaches it
            // through shared storage. It cancels the timer before starting the app, or startApp()
            // would run again each second.
            auto gate = std::make_shared<platform::Clock::Handle>(0);
            *gate = platform::clock().every(1000, [gate] {
                if (globals::checkStorageAccess()) {
                    platform::clock().cancel(*gate);
                    startApp();
                }
            });
        }
    } else {
        startApp();
    }
}

void startApp() {
    platform::composer().gotoScene(scenes::SplashScreen);
    platform::clock().after(2000, loadContent);
}

void loadContent() {
    vars().set(keys::updateAvailable, readUpdateAvailable());
    auto manager = std::make_shared<ContentManager>(onContentReady);
    // The stored pointer keeps the manager alive after this function returns. The updater is
    // connected before retrieveContent() so that a result sent during that call is not missed.
    vars().set(keys::contentManager, manager);
    followContentUpdates(manager->updater());
    manager->retrieveContent();
}

void followContentUpdates(ContentUpdater& updater) {
    QObject::connect(&updater, &ContentUpdater::result, &updater, [] {
        shell::changeBanner(keys::topBanner);
        platform::composer().gotoScene(scenes::SpeciesView);
    });
}

void onContentReady() {
    const QString language = "en-US";
    const Specs& specs = Specs::get();
    const QString cached = "cache-" + language + ".txt";
    auto& dev = platform::device();
    // A cache file in the documents folder wins over the one the specs name; its name is passed
    // without the folder, as "cache-en-US.txt".
    DataPtr data =
        Data::create(Utils::fileExists(documents(cached)) ? cached : specs.text("speciesCache"), language);

    const QString lang = interfaceLanguage(dev.profile().language);
    vars().set(keys::curLanguage, lang);
    vars().set(keys::curLanguageDevice, lang);
    vars().set(keys::dataenUS, data);
    vars().set(keys::data, data);
    vars().set(keys::nameType, "commonName");

    // The banners read the language and data vars while they are built, so those must be set
    // before this call, and showFirstScene() needs the switches it stores.
    Banners::create()->install();

    vars().set(keys::sortType, "COMNAME");
    vars().set(keys::curLocation, "noloc");
    vars().set(keys::languageChanged, {{"contents", false}, {"species", false}, {"lifelist", false}});
    showFirstScene();
}

void showFirstScene() {
    // The marker's existence counts, not its text. It is written when the tutorial is first
    // entered, so later starts skip it. With the flag off no marker is written, so turning the
    // flag on later still shows the tutorial once.
    if (Utils::fileExists(documents("checkFirst.txt")) || !Specs::get().flag("startWithTutorial")) {
        vars().set(keys::isFirstRun, false);
        platform::composer().gotoScene(scenes::SpeciesView);
        shell::changeBanner(keys::topBanner);
    } else {
        vars().set(keys::isFirstRun, true);
        platform::composer().gotoScene(scenes::TutorialView);
        shell::changeBanner(shell::noBanner);
        Utils::writeFile(documents("checkFirst.txt"), "first");
    }
}

void onUnhandledError(const QString& message, const QString& stackTrace) {
    platform::native().showAlert("An unexpected error occurred", "Please try restarting the app.",
                                 {"Report Error", "Dismiss"}, [message, stackTrace](int index) {
                                     // Button 0 is "Report Error"; any other answer sends nothing.
                                     // Both texts are captured by copy because the answer may come
                                     // after onUnhandledError() has returned.
                                     if (index != 0)
                                         return;
                                     globals::mailSupport("Error occured. \n" + message + "\n" + stackTrace);
                                 });
}

} // namespace Startup
