#pragma once
// A list in the scene layer with every callback logged, and touches and frames by hand.
#include "controls/Talvane/widgetX.h"
#include "platform/runtime/Clock.h"
#include "platform/display/Stage.h"

#include <QStringList>

namespace listfixture {

using platform::TouchEvent;

struct Log {
    QStringList rows; // "press:3", "tap:2", "swipeLeft:4" ...
    QStringList raw;  // "began", "moved", "ended", "stopped", "limit:up" ...
    QStringList all;  // both, in the order they came
    int renders = 0;
    void clear() {
        rows.clear();
        raw.clear();
        all.clear();
        renders = 0;
    }
};

inline QString objectLabel(platform::DisplayObject* o) {
    if (auto* r = qobject_cast<talvane::RowView*>(o))
        return QString::number(r->index);
    if (qobject_cast<talvane::ContentView*>(o))
        return "view";
    return o ? "background" : "none";
}

// Rows: `count` rows of `height`, all ordinary.
inline widgetX::TableView* makeList(Log& log, widgetX::TableViewOptions o = {}, int count = 0,
                                    double height = 40, platform::Group* parent = nullptr) {
    if (!o.width)
        o.width = 320;
    if (!o.height)
        o.height = 400;
    o.onRowRender = [&log](const widgetX::RowRenderEvent&) { ++log.renders; };
    if (!o.onRowTouch)
        o.onRowTouch = [&log](const widgetX::RowTouchEvent& e) {
            const QString s = e.phase + ":" + objectLabel(e.row);
            log.rows << s;
            log.all << s;
        };
    o.listener = [&log](const widgetX::ListEvent& e) {
        const QString s = e.limitReached ? "limit:" + e.direction : e.phase;
        log.raw << s;
        log.all << s;
    };
    auto* list = widgetX::newTableView(parent ? parent : &platform::stage().sceneLayer(), std::move(o));
    for (int i = 0; i < count; ++i)
        list->insertRow({.rowHeight = height});
    return list;
}

inline void frames(int n = 1) {
    for (int i = 0; i < n; ++i)
        platform::clock().step();
}
inline void down(double x, double y, int id = 0) {
    platform::stage().touch(TouchEvent::Began, id, x, y);
}
inline void move(double x, double y, int id = 0) {
    platform::stage().touch(TouchEvent::Moved, id, x, y);
}
inline void up(double x, double y, int id = 0) {
    platform::stage().touch(TouchEvent::Ended, id, x, y);
}

// A vertical drag from y0 to y1 at x, `step` points per frame, with a frame after each
// move; lifts right after the last move (so a still-moving finger flicks) when `lift`.
inline void dragY(double x, double y0, double y1, double step, bool lift = true) {
    down(x, y0);
    frames();
    const double dir = y1 > y0 ? 1 : -1;
    double y = y0;
    while ((y1 - y) * dir > 1e-9) {
        y = (y1 - y) * dir < step ? y1 : y + dir * step;
        move(x, y);
        if ((y1 - y) * dir > 1e-9 || !lift)
            frames();
    }
    if (lift)
        up(x, y1);
}

} // namespace listfixture
