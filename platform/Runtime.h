#pragma once
// The running app: options of the run, the window with the letterboxed stage, key events,
// the unhandled-error event and the test set-up.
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
    bool showWindow = true;
    bool manualClock = false;

    // Reads --device, --screen WxH, --lang, --documents, --temporary, --resources and
    // --setting KEY=VALUE. Unknown arguments are returned in `rest`.
    static RunOptions parse(const QStringList& args, QStringList* rest = nullptr, QString* error = nullptr);
};

class Runtime {
public:
    // Configures device, directories, settings and the stage; shows the window if asked.
    static void start(const RunOptions& options);
    // Test set-up: offscreen, manual clock, the given scratch folders; clears everything
    // a previous test left (scenes, stage, variables, timers, transitions).
    static void startForTest(const RunOptions& options);
    static void shutdown();

    // Runs fn; an exception escaping it reaches the unhandled-error listener.
    static void guarded(const char* context, const std::function<void()>& fn);
    using ErrorListener = std::function<void(const QString& message, const QString& stackTrace)>;
    static void setUnhandledErrorListener(ErrorListener fn);
    static void reportUnhandled(const QString& message, const QString& stackTrace);

    // Key listeners: the first that returns true has handled the event.
    static int addKeyListener(std::function<bool(const KeyEvent&)> fn);
    static void removeKeyListener(int id);
    // Returns whether a listener handled it (tests, and the window's key handling).
    static bool dispatchKey(const KeyEvent& e);

    // The window's widget, for platform pieces that lay native widgets over the stage.
    static class StageView* view();
};

} // namespace platform
