#pragma once
// The seasonal-abundance bar of one species in one region: a framed bar of 48 quarter-month
// columns, each cut down from the top by how far its value (0..10) falls short of 10, a red
// marker at today's place in the year and the month labels above.
#include "platform/display/Display.h"

#include <QDate>
#include <QVariantList>
#include <optional>

namespace AbundanceBar {

inline constexpr const char* kFrameImage = "essentialImages/abundanceBar.png";
inline constexpr int kColumns = 48;
// Points of a column hidden per step below 10.
inline constexpr double kStepHeight = 4;

// A new group with the frame's top centre at (x, y); without values only the frame.
platform::Group* create(const std::optional<QVariantList>& values, double x, double y,
                        const QDate& today = QDate::currentDate());

} // namespace AbundanceBar
