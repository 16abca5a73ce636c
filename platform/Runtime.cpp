/*
 * Starts and stops the app's run and carries its errors and key presses. Command-line arguments
 * become RunOptions; start() installs a platform from them, configures the device, puts the stage
 * into its scenes and may open a window. What changes during the run lives in the platform's
 * RuntimeState, so a new start() begins with no listeners or view. Key presses reach the listeners
 * through guarded(), which turns an escaping exception into a report.
 */
#include "platform/Runtime.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Location.h"
#include "platform/PlatformState.h"
#include "platform/Scene.h"
#include "platform/Stage.h"
#include "platform/StageView.h"
#include "platform/Transition.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QScreen>
#include <QStandardPaths>
#include <execinfo.h>
#include <map>

namespace platform {

namespace {

// Aborts when no platform is installed, so code that may run without one tests
// Platform::isInstalled() first.
RuntimeState& state() {
    return Platform::current().runtime();
}

// Per call stack, not per platform: the outermost guard reports.
thread_local int guardDepth = 0;

// Called from a catch block, when the throwing frames are already unwound: the trace shows who
// called the guard, not where the exception was thrown.
QString captureStack() {
    void* frames[32];
    const int n = backtrace(frames, 32);
    char** symbols = backtrace_symbols(frames, n);
    QStringList lines;
    // Starts at 1 to leave out captureStack() itself. backtrace_symbols() returns null when it has
    // no memory; the loop is then skipped.
    for (int i = 1; i < n && symbols; ++i)
        lines << QString::fromLocal8Bit(symbols[i]);
    // The strings lie in the same block as the array, so one free() releases them all.
    free(symbols);
    return lines.join('\n');
}

// Can be repeated: scenes are made once and items move only when they are elsewhere. The root goes
// first, since adding an item brings its children along; the system layer is then taken out of it.
void attachStage() {
    RuntimeState& s = state();
    if (!s.scene) {
        s.scene = new QGraphicsScene();
        s.scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    }
    QGraphicsItem* root = stage().root().graphicsItem();
    if (root->scene() != s.scene)
        s.scene->addItem(root);
    // The system layer stays in the display tree for touches and coordinates; only its
    // drawing moves to a scene of its own, which the window shows above its native widgets.
    if (!s.systemScene) {
        s.systemScene = new QGraphicsScene();
        s.systemScene->setItemIndexMethod(QGraphicsScene::NoIndex);
    }
    QGraphicsItem* system = stage().systemLayer().graphicsItem();
    if (system->scene() != s.systemScene) {
        // A graphics item shares its parent's scene, so it must leave the parent to live in
        // another one.
        system->setParentItem(nullptr);
        s.systemScene->addItem(system);
    }
    // Both scenes get the same rectangle, so that a point has the same coordinates in the two.
    const auto& c = device().content();
    s.scene->setSceneRect(0, 0, c.width, c.height);
    s.systemScene->setSceneRect(0, 0, c.width, c.height);
}

// The order matters: directories and overrides are in place before loadSettings(), and the sample
// photo folder is read from the settings after that.
void configure(const RunOptions& o) {
    // Any name other than "ios", an empty one included, selects the Android profile.
    DeviceProfile p = o.device == "ios" ? DeviceProfile::ios() : DeviceProfile::android();
    if (o.screenWidth > 0 && o.screenHeight > 0) {
        p.pixelWidth = o.screenWidth;
        p.pixelHeight = o.screenHeight;
        // For instance, ios with 750x1334 loses its insets, while ios with 1125x2436 keeps them.
        if (o.device == "ios" && !(o.screenWidth == 1125 && o.screenHeight == 2436))
            p.insetTop = p.insetBottom = 0; // the safe area belongs to the notched profile
    }
    if (!o.language.isEmpty())
        p.language = o.language;
    device().configure(p);

    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString resources = o.resourceDir.isEmpty() ? Device::findResourceDir() : o.resourceDir;
    const QString documents = o.documentsDir.isEmpty() ? base + "/Documents" : o.documentsDir;
    const QString temporary = o.temporaryDir.isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/tmp"
                                  : o.temporaryDir;
    device().setDirectories(resources, documents, temporary);
    device().clearSettingOverrides();
    for (const QString& kv : o.settings) {
        // Splits at the first '=' only: "a=b=c" sets a to "b=c". An entry with no '=' or with
        // nothing before it is skipped.
        const int eq = kv.indexOf('=');
        if (eq > 0)
            device().overrideSetting(kv.left(eq), kv.mid(eq + 1));
    }
    device().loadSettings();
    // The simulator's photo library: the folder of the run, else the edition's sample photos.
    const QString samples = device().setting("samplePhotos");
    // With neither a folder in the options nor a samplePhotos setting, the library's path is
    // empty.
    device().setPhotoLibraryDir(!o.photosDir.isEmpty() ? o.photosDir
                                : samples.isEmpty()    ? QString()
                                                       : resources + "/" + samples);
}

} // namespace

// An error does not stop the parsing: later arguments are still read, a later error overwrites an
// earlier one, and a rejected value can remain in the result. Callers must look at error before
// using the options.
RunOptions RunOptions::parse(const QStringList& args, QStringList* rest, QString* error) {
    RunOptions o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the following argument as it stands and moves the loop past it; at the end of the
        // list it reports the error and leaves out untouched.
        auto value = [&](QString* out) {
            if (i + 1 >= args.size()) {
                if (error)
                    *error = a + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        QString v;
        if (a == "--device") {
            if (value(&v)) {
                if (v != "android" && v != "ios" && error)
                    *error = "--device must be android or ios";
                o.device = v;
            }
        } else if (a == "--screen") {
            if (value(&v)) {
                // "1080X1920" gives 1080 and 1920. "1080" alone yields one part, so both flags
                // stay false and the error is set.
                const QStringList wh = v.toLower().split('x');
                bool okW = false, okH = false;
                if (wh.size() == 2) {
                    o.screenWidth = wh[0].toInt(&okW);
                    o.screenHeight = wh[1].toInt(&okH);
                }
                if ((!okW || !okH || o.screenWidth <= 0 || o.screenHeight <= 0) && error)
                    *error = "--screen takes WIDTHxHEIGHT in pixels";
            }
        } else if (a == "--lang") {
            value(&o.language);
        } else if (a == "--documents") {
            value(&o.documentsDir);
        } else if (a == "--temporary") {
            value(&o.temporaryDir);
        } else if (a == "--resources") {
            value(&o.resourceDir);
        } else if (a == "--setting") {
            if (value(&v))
                o.settings << v;
        } else if (a == "--position") {
            if (value(&v)) {
                QString bad;
                // The service is made only to test the text and is dropped at once; start() makes
                // the one that is used.
                if (!makeLocationService(v, {}, &bad) && error)
                    *error = bad;
                o.position = v;
            }
        } else if (a == "--position-log") {
            // A missing value has already set its own error, and the && keeps this one from
            // replacing it.
            if (value(&o.positionLog) && !QFile::exists(o.positionLog) && error)
                *error = "--position-log: no file " + o.positionLog;
        } else if (a == "--photos") {
            if (value(&o.photosDir) && !QFileInfo(o.photosDir).isDir() && error)
                *error = "--photos: no folder " + o.photosDir;
        } else if (rest) {
            // Unknown arguments are kept in order for the caller; without a rest list they are
            // dropped silently.
            rest->append(a);
        }
    }
    return o;
}

void Runtime::start(const RunOptions& options) {
    Services services = makeQtServices();
    QString locationError;
    // If the position gives no service, the run goes on with the "none" service from
    // makeQtServices() and a warning.
    if (auto location = makeLocationService(options.position, options.positionLog, &locationError))
        services.location = std::move(location);
    else
        qWarning("%s", qPrintable(locationError));
    start(options, std::move(services), true);
}

void Runtime::start(const RunOptions& options, Services services, bool showWindow) {
    // Comes first because the steps below use the new platform's device and stage. attachStage()
    // in turn needs the configured content size, and the view needs the scenes.
    Platform::install(std::move(services));
    configure(options);
    attachStage();
    if (showWindow) {
        RuntimeState& s = state();
        s.view = new StageView(s.scene, s.systemScene);
        s.view->setWindowTitle(device().setting("appName").isEmpty() ? QStringLiteral("Quillfern")
                                                                     : device().setting("appName"));
        // Start at the profile's shape, as large as fits the screen.
        const auto& p = device().profile();
        QSize avail(1000, 800);
        if (QScreen* scr = QGuiApplication::primaryScreen())
            avail = scr->availableGeometry().size() * 0.9;
        // The smaller ratio makes both sides fit: a 1000x2000 profile in 1000x800 gives min(1,
        // 0.4), a window of 400x800.
        const double k =
            std::min(double(avail.width()) / p.pixelWidth, double(avail.height()) / p.pixelHeight);
        s.view->resize(int(p.pixelWidth * k), int(p.pixelHeight * k));
        s.view->show();
    }
}

void Runtime::shutdown() {
    Platform::uninstall();
}

void Runtime::guarded(const char* context, const std::function<void()>& fn) {
    // A nested guard lets the exception pass, so it also ends the work of the callers up to the
    // outermost guard and is reported once.
    if (guardDepth > 0) {
        fn(); // the outermost guard reports
        return;
    }
    guardDepth++;
    try {
        fn();
    } catch (const std::exception& e) {
        // Lowered before reporting, so that a guarded() call made by the error listener has a
        // working guard of its own.
        guardDepth--;
        reportUnhandled(QString::fromUtf8(e.what()), QString("in %1\n").arg(context) + captureStack());
        return;
    } catch (...) {
        guardDepth--;
        reportUnhandled("unknown error", QString("in %1\n").arg(context) + captureStack());
        return;
    }
    guardDepth--;
}

// Belongs to the current platform: set it after start(), and again after the next one.
void Runtime::setUnhandledErrorListener(ErrorListener fn) {
    state().errorListener = std::move(fn);
}

void Runtime::reportUnhandled(const QString& message, const QString& stackTrace) {
    qWarning("unhandled error: %s", qPrintable(message));
    // An error can arrive while no platform is installed; it is then only logged, as state() would
    // abort.
    if (Platform::isInstalled() && state().errorListener)
        state().errorListener(message, stackTrace);
}

int Runtime::addKeyListener(std::function<bool(const KeyEvent&)> fn) {
    int id = state().nextKeyId++;
    state().keyListeners[id] = std::move(fn);
    return id;
}

// The map runs in ascending order of id. With modal ids -1 and -2 and ordinary ids 1 and 2, the
// order is -2, -1, 1, 2: the newest modal first, then the ordinary ones from the oldest.
int Runtime::addModalKeyListener(std::function<bool(const KeyEvent&)> fn) {
    int id = state().nextModalKeyId--;
    state().keyListeners[id] = std::move(fn);
    return id;
}

void Runtime::removeKeyListener(int id) {
    state().keyListeners.erase(id);
}

bool Runtime::dispatchKey(const KeyEvent& e) {
    bool handled = false;
    // Works on a copy, so a listener may add or remove listeners while it runs. One removed during
    // this key can still be called for it; one added waits for the next key.
    auto listeners = state().keyListeners;
    guarded("key", [&] {
        for (auto& [id, fn] : listeners)
            if (fn(e)) {
                // The first listener to return true keeps the key from the rest. If one throws,
                // the others are skipped and the key counts as not handled.
                handled = true;
                break;
            }
    });
    return handled;
}

StageView* Runtime::view() {
    // Null without a platform and also in a run without a window, so callers have to check it.
    return Platform::isInstalled() ? state().view : nullptr;
}

} // namespace platform
