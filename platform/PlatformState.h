#pragma once
// Inside the platform only: the state of the running app and of the transitions, kept in
// the platform object so that a new platform starts from nothing.
#include "platform/Clock.h"
#include "platform/Runtime.h"
#include "platform/Transition.h"

#include <QPointer>
#include <functional>
#include <map>
#include <vector>

class QGraphicsScene;

namespace platform {

class DisplayObject;
class StageView;

struct RuntimeState {
    QGraphicsScene* scene = nullptr;
    // The stage's system layer, drawn by a view of its own above the native widgets.
    QGraphicsScene* systemScene = nullptr;
    StageView* view = nullptr;
    Runtime::ErrorListener errorListener;
    std::map<int, std::function<bool(const KeyEvent&)>> keyListeners;
    int nextKeyId = 1;
    int nextModalKeyId = -1; // below every other id: heard first, the newest first
    ~RuntimeState();
};

struct TransitionRegistry {
    struct Prop {
        double from, to;
        void (*apply)(DisplayObject*, double);
    };
    struct Tween {
        QPointer<DisplayObject> obj;
        TweenParams params;
        qint64 start;
        bool started = false;
        std::vector<Prop> props;
    };
    std::map<transition::Handle, Tween> tweens;
    transition::Handle next = 1;
    Clock::Handle frame = 0;
};

} // namespace platform
