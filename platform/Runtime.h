#pragma once
// The running app: options of the run, the window with the letterboxed stage, key events,
// the unhandled-error event and the test set-up.
#include "platform/Platform.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

struct KeyEvent {
    QString keyName; // "back", "escape", ...
    QString phase;   // "down" or "up"
};

struct RunOptions {
    QString device = "android";
    int screenWidth = 0, screenHeight = 0; // 0: the profile's
    QString language;                      // empty: the profile's
    QString documentsDir, temporaryDir, resourceDir;
    QStringList settings; // KEY=VALUE
    // The location source: "none" (default), "denied", or "LAT,LNG"; positionLog (an NMEA
    // file to replay) wins over it.
    QString position = "none";
    QString positionLog;
    // The folder the simulator's photo library shows; empty: the edition's sample photos.
    QString photosDir;

    // Reads --device, --screen WxH, --lang, --documents, --temporary, --resources,
    // --setting KEY=VALUE, --position LAT,LNG|denied|none, --position-log FILE and
    // --photos DIR. Unknown arguments are returned in `rest`.
    static RunOptions parse(const QStringList& args, QStringList* rest = nullptr, QString* error = nullptr);
};

class Runtime {
public:
    // Installs a platform with the Qt services, configures device, directories, settings
    // and the stage, and shows the window.
    static void start(const RunOptions& options);
    // Installs a platform with these services and configures it; the window only when
    // asked (tests start this way, through platform/testing).
    static void start(const RunOptions& options, Services services, bool showWindow);
    // Ends the platform: scenes, display objects, timers and services go.
    static void shutdown();

    // Runs fn; an exception escaping it reaches the unhandled-error listener.
    static void guarded(const char* context, const std::function<void()>& fn);
    using ErrorListener = std::function<void(const QString& message, const QString& stackTrace)>;
    static void setUnhandledErrorListener(ErrorListener fn);
    static void reportUnhandled(const QString& message, const QString& stackTrace);

    // Key listeners: the first that returns true has handled the event.
    static int addKeyListener(std::function<bool(const KeyEvent&)> fn);
    // A listener of what lies over the app (an alert, a sheet): heard before every other
    // listener, the newest first.
    static int addModalKeyListener(std::function<bool(const KeyEvent&)> fn);
    static void removeKeyListener(int id);
    // Returns whether a listener handled it (tests, and the window's key handling).
    static bool dispatchKey(const KeyEvent& e);

    // The window's widget, for platform pieces that lay native widgets over the stage.
    static class StageView* view();
};

} // namespace platform
