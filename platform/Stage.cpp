/*
 * Holds the display tree and turns raw touches into touch and tap events. touch() keeps a record
 * for each finger from its start to its end, and deliver() offers the event to the focus object or
 * to the hits gathered from the tree. A tap is worked out afterwards with a hit test of its own.
 * Layout changes are gathered into one pass at the frame's end. Listeners may change the lists and
 * the tree while they run, so dispatch works on copies and on pointers that turn null.
 */
#include "platform/Stage.h"
#include "platform/Clock.h"
#include "platform/Runtime.h"

#include <cmath>

namespace platform {

namespace {
// A touch that travelled at most this far (points) also makes a tap.
constexpr double kTapSlop = 10.0;
} // namespace

Stage::Stage() {
    buildLayers();
}

Stage::~Stage() {
    // Emptied first: objects that report a layout change while they are deleted then find no
    // listeners, and no callback to this stage is scheduled.
    layoutListeners_.clear();
    Group* old = root_;
    root_ = scenes_ = overlay_ = system_ = nullptr;
    delete old;
}

void Stage::buildLayers() {
    // The order of creation is the stacking order: hit testing starts at the last child, so the
    // system layer is asked before the overlay, and the scenes come last.
    root_ = new Group(nullptr);
    root_->name = "stage";
    scenes_ = new Group(root_);
    scenes_->name = "scenes";
    overlay_ = new Group(root_);
    overlay_->name = "overlay";
    system_ = new Group(root_);
    system_->name = "system";
}

// The id counters run on, so an id kept from before the reset cannot remove a listener added after
// it.
void Stage::reset() {
    focus_.clear();
    active_.clear();
    runtimeListeners_.clear();
    layoutListeners_.clear();
    wheelListeners_.clear();
    Group* old = root_;
    root_ = scenes_ = overlay_ = system_ = nullptr;
    delete old;
    buildLayers();
}

void Stage::setFocus(DisplayObject* obj, int touchId) {
    if (obj)
        focus_[touchId] = obj;
    else
        focus_.erase(touchId);
}

DisplayObject* Stage::focus(int touchId) const {
    auto it = focus_.find(touchId);
    return it == focus_.end() ? nullptr : it->second.data();
}

int Stage::addRuntimeTouchListener(TouchListener fn) {
    int id = nextRuntimeId_++;
    runtimeListeners_.emplace_back(id, std::move(fn));
    return id;
}

void Stage::removeRuntimeTouchListener(int id) {
    std::erase_if(runtimeListeners_, [id](auto& p) { return p.first == id; });
}

int Stage::addLayoutListener(std::function<void()> fn) {
    const int id = nextLayoutId_++;
    layoutListeners_.emplace_back(id, std::move(fn));
    // Gives the new listener a first run even if nothing on the stage moves.
    layoutChanged();
    return id;
}

void Stage::removeLayoutListener(int id) {
    std::erase_if(layoutListeners_, [id](auto& p) { return p.first == id; });
}

void Stage::layoutChanged() {
    // However many objects change in a frame, one pass is scheduled.
    if (layoutPending_ || layoutListeners_.empty())
        return;
    layoutPending_ = true;
    clock().atFrameEnd([this] { runLayoutListeners(); });
}

void Stage::runLayoutListeners() {
    // Cleared before the listeners run, so that a change made by one of them schedules another
    // pass.
    layoutPending_ = false;
    const auto listeners = layoutListeners_;
    for (const auto& [id, fn] : listeners) {
        // A listener may remove others; skip the ones that are gone.
        if (std::none_of(layoutListeners_.begin(), layoutListeners_.end(),
                         [id = id](auto& p) { return p.first == id; }))
            continue;
        // Guarded one by one, so an exception in one listener does not keep the rest from running.
        Runtime::guarded("layout", fn);
    }
}

int Stage::addWheelListener(WheelListener fn) {
    int id = nextRuntimeId_++;
    wheelListeners_.emplace_back(id, std::move(fn));
    return id;
}

void Stage::removeWheelListener(int id) {
    std::erase_if(wheelListeners_, [id](auto& p) { return p.first == id; });
}

void Stage::wheel(double x, double y, double notches) {
    auto listeners = wheelListeners_;
    Runtime::guarded("wheel", [&] {
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
            if (it->second(x, y, notches))
                break;
    });
}

// Must be called while obj is still a whole object: once its QPointers read null, no entry matches
// it.
void Stage::objectDestroyed(DisplayObject* obj) {
    for (auto it = focus_.begin(); it != focus_.end();) {
        if (it->second.data() == obj)
            it = focus_.erase(it);
        else
            ++it;
    }
}

void Stage::collectHits(Group* g, double x, double y, std::vector<QPointer<DisplayObject>>& out,
                        bool tap) const {
    for (int i = g->numChildren() - 1; i >= 0; --i) {
        DisplayObject* c = g->child(i);
        const bool shown = c->isVisible() && c->alpha() > 0;
        // An unseen object still counts if it was made hit-testable, such as a backdrop with an
        // alpha of 0.
        if (!shown && !c->isHitTestable())
            continue;
        if (!c->isVisible() && c->isGroup())
            continue; // a hidden group hides its whole subtree from touches
        if (c->isGroup()) {
            auto* cont = qobject_cast<Container*>(c);
            if (cont && cont->clipsPoint(x, y))
                continue;
            const size_t before = out.size();
            collectHits(static_cast<Group*>(c), x, y, out, tap);
            const bool hasListener = tap ? c->hasTapListeners() : c->hasTouchListeners();
            // A plain group has no area of its own here: it is added only if something inside it
            // was hit, and after those objects. A container can also be hit on its bare area.
            if (out.size() > before && hasListener)
                out.emplace_back(c);
            else if (cont && hasListener && c->hitsPoint(x, y))
                out.emplace_back(c);
        } else if (c->hitsPoint(x, y)) {
            // Added even without listeners, because a hit child is what brings its parent group
            // into the list.
            out.emplace_back(c);
        }
    }
}

bool Stage::deliver(const TouchEvent& e) {
    // If the focus object is gone the pointer is null, and the touch goes through the normal hit
    // test.
    if (QPointer<DisplayObject> f = focus_.count(e.id) ? focus_[e.id] : nullptr) {
        f->dispatchTouch(e);
        // Counts as taken whatever the listener returned, so the app-wide listeners do not hear a
        // focused touch.
        return true;
    }
    std::vector<QPointer<DisplayObject>> hits;
    collectHits(root_, e.x, e.y, hits, false);
    for (auto& h : hits) {
        // An earlier listener may have deleted this object.
        if (!h || !h->hasTouchListeners())
            continue;
        if (h->dispatchTouch(e))
            return true;
        // A listener may have set focus without returning true.
        if (focus(e.id))
            return true;
    }
    return false;
}

void Stage::touch(TouchEvent::Phase phase, int id, double x, double y) {
    TouchEvent e;
    e.phase = phase;
    e.id = id;
    e.x = x;
    e.y = y;
    e.time = clock().now();
    if (phase == TouchEvent::Began) {
        // A touch whose end never arrived (the window lost the mouse) is over now: its
        // holder hears it cancelled, and its focus does not catch the new touch.
        if (auto old = active_.find(id); old != active_.end())
            touch(TouchEvent::Cancelled, id, old->second.lastX, old->second.lastY);
        active_[id] = {x, y, e.time};
    } else if (!active_.count(id)) {
        return; // a move or end of a touch that never began here
    }
    ActiveTouch& a = active_[id];
    e.xStart = a.xStart;
    e.yStart = a.yStart;
    a.lastX = x;
    a.lastY = y;
    // The farthest distance from the start counts, not the last one: a finger that goes from x 100
    // to 130 and back has travelled 30 and makes no tap.
    a.maxTravel = std::max(a.maxTravel, std::hypot(x - a.xStart, y - a.yStart));
    // Copied now because a refers into active_, which a listener can empty through reset().
    const double travel = a.maxTravel;

    bool taken = false;
    Runtime::guarded("touch", [&] { taken = deliver(e); });
    if (!taken) {
        auto listeners = runtimeListeners_;
        Runtime::guarded("touch", [&] {
            for (auto& [lid, fn] : listeners)
                if (fn(e))
                    break;
        });
    }
    if (phase == TouchEvent::Ended || phase == TouchEvent::Cancelled) {
        // Let go only after the listeners have heard the end, so the holder of the focus gets that
        // event too.
        focus_.erase(id);
        active_.erase(id);
        // A tap follows even if a listener took the touch; a cancelled touch makes none.
        if (phase == TouchEvent::Ended && travel <= kTapSlop) {
            std::vector<QPointer<DisplayObject>> hits;
            // Searched again at the end point, in the tree as the touch listeners left it.
            collectHits(root_, x, y, hits, true);
            TapEvent t{x, y, 1, nullptr};
            Runtime::guarded("tap", [&] {
                for (auto& h : hits)
                    if (h && h->hasTapListeners() && h->dispatchTap(t))
                        break;
            });
        }
    }
}

void Stage::tap(double x, double y, int id) {
    touch(TouchEvent::Began, id, x, y);
    touch(TouchEvent::Ended, id, x, y);
}

} // namespace platform
