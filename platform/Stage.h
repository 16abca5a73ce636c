#pragma once
// The stage: the root of the display tree with its layers, and our own touch dispatch.
// A touch goes to the objects under it, topmost first (a group after its children); the
// first listener that returns true takes it. A touch with a focus object goes only there.
// Touches nobody took reach the app-wide listeners.
#include "platform/Display.h"
#include "platform/Platform.h"

#include <map>

namespace platform {

class Stage {
public:
    Stage();
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    Group& root() { return *root_; }
    // Scene views live here; everything that floats above all scenes goes on the overlay.
    Group& sceneLayer() { return *scenes_; }
    Group& overlay() { return *overlay_; }
    // The phone's own surfaces (alerts, sheets, the photo library) over everything the app
    // draws; the window draws this layer above the native widgets as well.
    Group& systemLayer() { return *system_; }

    // Per-touch focus: later phases of that touch go only to obj (nullptr releases).
    void setFocus(DisplayObject* obj, int touchId);
    DisplayObject* focus(int touchId) const;

    int addRuntimeTouchListener(TouchListener fn);
    void removeRuntimeTouchListener(int id);

    // Layout listeners run at the end of a frame in which something on the stage moved,
    // changed size, showed, hid or changed parent (or the window's letterbox changed):
    // what follows the display tree (native widgets over the stage, a resting list) needs
    // no frames of its own while nothing changes.
    int addLayoutListener(std::function<void()> fn);
    void removeLayoutListener(int id);
    // Called by display objects as they change.
    void layoutChanged();

    // The entry of every touch, from the view or from tests. Coordinates in content points.
    void touch(TouchEvent::Phase phase, int id, double x, double y);

    // Mouse-wheel turns (the simulator), in notches (positive: away from the user), at a
    // content point: the newest listener that returns true takes them.
    using WheelListener = std::function<bool(double x, double y, double notches)>;
    int addWheelListener(WheelListener fn);
    void removeWheelListener(int id);
    void wheel(double x, double y, double notches);

    // Test helpers: a whole touch with moves in steps; the clock is not advanced.
    void tap(double x, double y, int id = 0);

    void objectDestroyed(DisplayObject* obj);
    // Deletes every layer's content and starts again with empty layers.
    void reset();

private:
    void buildLayers();
    void collectHits(Group* g, double x, double y, std::vector<QPointer<DisplayObject>>& out, bool tap) const;
    bool deliver(const TouchEvent& e);

    struct ActiveTouch {
        double xStart, yStart;
        qint64 startTime;
        double maxTravel = 0;
        double lastX = 0, lastY = 0;
    };
    Group* root_ = nullptr;
    Group* scenes_ = nullptr;
    Group* overlay_ = nullptr;
    Group* system_ = nullptr;
    std::map<int, QPointer<DisplayObject>> focus_;
    std::map<int, ActiveTouch> active_;
    std::vector<std::pair<int, TouchListener>> runtimeListeners_;
    std::vector<std::pair<int, WheelListener>> wheelListeners_;
    int nextRuntimeId_ = 1;
    std::vector<std::pair<int, std::function<void()>>> layoutListeners_;
    int nextLayoutId_ = 1;
    bool layoutPending_ = false;
    void runLayoutListeners();
};

} // namespace platform
