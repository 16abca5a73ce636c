#include "species/AbundanceBar.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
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
    auto* bar = DisplayFunctions::createRect({.width = width,
                                              .height = barHeight,
                                              .fill = Color::white(),
                                              .anchorX = 0.5,
                                              .anchorY = 1,
                                              .x = x,
                                              .y = bottom,
                                              .parent = group});
    bar->setFillGradient(Color::rgb(0, 0.8, 0.2), Color::rgb(0.2, 1, 0.2));
    bar->name = "abundanceBar";

    const double columnWidth = width / kColumns;
    for (int i = 0; i < std::min<int>(kColumns, values->size()); ++i) {
        const double q = Data::abundanceValue(values->at(i));
        if (q >= 10)
            continue;
        auto* cover = DisplayFunctions::createRect({.width = columnWidth,
                                                    .height = (10 - q) * kStepHeight + 1,
                                                    .fill = Color::white(),
                                                    .x = left + i * columnWidth,
                                                    .y = barTop,
                                                    .parent = group});
        cover->name = QString("abundanceColumn%1").arg(i + 1);
    }

    // Day 1 is 1 January; a leap year's last day sits one step past the end.
    const double dayX = left + width * (double(today.dayOfYear()) / 365.0);
    auto* marker = DisplayFunctions::createRect({.width = 1,
                                                 .height = barHeight,
                                                 .fill = Color::rgb(0.9, 0.1, 0.1),
                                                 .anchorY = 1,
                                                 .x = dayX,
                                                 .y = bottom,
                                                 .parent = group});
    marker->name = "abundanceDay";

    frame->toFront();
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        auto* label = DisplayFunctions::createDisplayText({.text = kMonths[m],
                                                           .font = "Helvetica",
                                                           .size = 6,
                                                           .anchorX = 0.5,
                                                           .x = left + width / 24 + m * width / 12,
                                                           .y = y,
                                                           .parent = group});
        label->name = QString("abundanceMonth%1").arg(m + 1);
    }
    return group;
}

} // namespace AbundanceBar
