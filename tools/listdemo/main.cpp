// listdemo [--device android|ios] [--rows N]: the list control in a window of its own.
// Drag with the mouse to scroll, flick to coast, pull past an end to see the bounce, and
// drag the bar at the right edge while it shows.
#include "controls/Talvane/widgetX.h"
#include "demo/DemoStart.h"
#include "platform/runtime/Device.h"
#include "platform/display/Display.h"
#include "platform/display/Stage.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    DemoStart demo;
    if (!demo.start(app, "listdemo", "listdemo [--device android|ios] [--rows N]"))
        return 2;
    const QString rowsOption = demo.option("--rows");
    const int rows = rowsOption.isEmpty() ? 10000 : std::max(0, rowsOption.toInt());

    const auto& area = platform::device().content();
    widgetX::TableViewOptions o;
    o.width = area.width;
    o.height = area.height;
    o.bottomPadding = 40;
    o.onRowRender = [](const widgetX::RowRenderEvent& e) {
        const bool cat = e.row->isCategory;
        const QString label = cat ? QString("Group %1").arg(e.row->params.value("group").toInt())
                                  : QString("Species %1").arg(e.row->index);
        auto* t = new platform::Text(e.row, label, cat ? "HelveticaBold" : "Helvetica", cat ? 14 : 16);
        t->setAnchor(0, 0.5);
        t->setPosition(12, cat ? 12.5 : 35);
    };
    o.onRowTouch = [](const widgetX::RowTouchEvent& e) {
        if (auto* row = e.rowView())
            std::printf("%s row %d\n", qPrintable(e.phase), row->index);
        else
            std::printf("%s\n", qPrintable(e.phase));
        std::fflush(stdout);
    };
    o.listener = [](const widgetX::ListEvent& e) {
        if (e.limitReached)
            std::printf("limit reached, direction %s\n", qPrintable(e.direction));
        else if (e.phase == "stopped")
            std::printf("stopped\n");
        std::fflush(stdout);
    };
    auto* list = widgetX::newTableView(&platform::stage().sceneLayer(), o);
    for (int i = 1, group = 0; i <= rows; ++i) {
        widgetX::RowOptions r;
        r.isCategory = i % 25 == 1;
        if (r.isCategory)
            ++group;
        r.rowHeight = r.isCategory ? 25 : 70;
        r.params = {{"group", group}};
        list->insertRow(r);
    }
    return app.exec();
}
