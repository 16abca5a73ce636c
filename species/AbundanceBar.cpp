/*
 * Draws a full gradient bar and then hides what the values do not reach: white covers hang from
 * the bar's top edge over columns whose value is below 10. The day marker is drawn over the
 * covers, the frame is raised above both, and the month labels are added last so that they stay in
 * front of the frame.
 */
#include "species/AbundanceBar.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"
#include "data/Data.h"

using platform::Color;

namespace AbundanceBar {

platform::Group* create(const std::optional<QVariantList>& values, double x, double y, const QDate& today) {
    auto* group = new platform::Group();
    const double width = 0.95 * S().W;
    const double height = width / 6;
    auto* frame = DisplayFunctions::createDisplayImg(kFrameImage, width, height, 0.5, 0, x, y, group);
    frame->name = "abundanceFrame";
    if (!values)
        return group;

    const double left = x - width / 2;
    const double bottom = y + height;
    const double barHeight = 0.8 * height;
    const double barTop = bottom - barHeight;
    auto* bar = DisplayFunctions::createRect(width, barHeight, 0.5, 1, x, bottom, Color::white(), group);
    bar->setFillGradient(Color::rgb(0, 0.8, 0.2), Color::rgb(0.2, 1, 0.2));
    bar->name = "abundanceBar";

    const double columnWidth = width / kColumns;
    // Values past the 48th are ignored, and a shorter list is read no further than its end.
    for (int i = 0; i < std::min<int>(kColumns, values->size()); ++i) {
        const double q = Data::abundanceValue(values->at(i));
        // A full column needs no cover; without this skip the extra point in the cover's height
        // would still shave its top.
        if (q >= 10)
            continue;
        // A value of 7 hides (10 - 7) * 4 + 1 = 13 points, measured down from barTop.
        auto* cover = DisplayFunctions::createRect(columnWidth, (10 - q) * kStepHeight + 1, 0, 0,
                                                   left + i * columnWidth, barTop, Color::white(), group);
        cover->name = QString("abundanceColumn%1").arg(i + 1);
    }

    // Day 1 is 1 January; a leap year's last day sits one step past the end.
    const double dayX = left + width * (double(today.dayOfYear()) / 365.0);
    auto* marker =
        DisplayFunctions::createRect(1, barHeight, 0, 1, dayX, bottom, Color::rgb(0.9, 0.1, 0.1), group);
    marker->name = "abundanceDay";

    frame->toFront();
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        // A month spans four columns, so width / 24, which is two columns, centres the label on
        // its month.
        auto* label = DisplayFunctions::createDisplayText(kMonths[m], "Helvetica", 6, 0.5, 0,
                                                          left + width / 24 + m * width / 12, y, group);
        label->name = QString("abundanceMonth%1").arg(m + 1);
    }
    return group;
}

} // namespace AbundanceBar
