/*
 * Builds a modal picker above the scenes and turns the wheel's position into a value its owner can
 * read. The base constructor makes the veil, the wheel and the title bar; a touch released on the
 * veil runs onDone(), which hides the overlay, calls the subclass's storeValues() and then reports
 * through onChosen_. Subclasses supply the columns and decide what to keep from the wheel. Columns
 * count from 0 but rows from 1, and the time picker's arithmetic depends on that.
 */
#include "sightings/PickerOverlays.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "platform/display/Stage.h"

#include <QDateTime>

using platform::Color;
using platform::PickerColumn;

PickerOverlay::PickerOverlay(const QString& title, double x, double y, double titleWidth,
                             const QVector<PickerColumn>& columns, double fontSize,
                             std::function<void()> onChosen)
    : onChosen_(std::move(onChosen)) {
    group_ = new platform::Group(&platform::stage().overlay());
    group_->name = "pickerOverlay";
    veil_ = DisplayFunctions::createRect(
        {.width = S().W, .height = S().H - 40, .fill = Color::black(), .y = S().TOP + 40, .parent = group_});
    veil_->setAlpha(0.7);
    // Releasing a touch on the veil confirms the current rows, and the banner is told once the
    // choice is stored and reported. The listener returns true for each phase, so presses and
    // moves are claimed as well as the release.
    veil_->addTouchListener([this](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchEvent::Ended) {
            onDone();
            if (auto b = shell::banner<SubmitBannerFace>(keys::topBannerSubmit))
                b->onTextEditEnd();
        }
        return true;
    });
    wheel_ = new platform::PickerWheel(group_, columns, 0.9 * S().W, fontSize);
    // x and y give the wheel's centre, with y counted from S().TOP. The wheel's own size is needed
    // here, so it has to exist first.
    wheel_->setPosition(x - wheel_->width() / 2, S().TOP + y - wheel_->height() / 2);
    if (!title.isEmpty()) {
        // Anchored at its bottom edge, the bar rests on top of the wheel. It is 30 high, so the
        // title's centre lies 15 above that edge.
        auto* bar = DisplayFunctions::createRect({.width = titleWidth,
                                                  .height = 30,
                                                  .fill = editionColor(),
                                                  .anchorX = 0.5,
                                                  .anchorY = 1,
                                                  .x = x,
                                                  .y = wheel_->y(),
                                                  .parent = group_});
        DisplayFunctions::createDisplayText({.text = title,
                                             .font = "Helvetica",
                                             .size = 14,
                                             .fill = Color::white(),
                                             .anchorX = 0.5,
                                             .anchorY = 0.5,
                                             .x = x,
                                             .y = bar->y() - 15,
                                             .parent = group_});
    }
}

PickerOverlay::~PickerOverlay() {
    destroy();
}

void PickerOverlay::onDone() {
    hide();
    // The values are stored before the callback runs, because the callback is what reads them. fn
    // is a copy, so it survives even if the callback deletes this overlay; no member is touched
    // after the call.
    storeValues();
    if (auto fn = onChosen_)
        fn();
}

void PickerOverlay::show() {
    if (!group_)
        return;
    group_->setVisible(true);
    group_->toFront();
}

void PickerOverlay::hide() {
    if (group_)
        group_->setVisible(false);
}

void PickerOverlay::destroy() {
    // group_ turns null when the group is deleted, so the destructor may call this again after an
    // explicit destroy().
    if (group_)
        group_->removeSelf();
}

QStringList AccuracyPickerWheel::classes() {
    return {"Select", "0 - 25", "25 - 50", "50 - 100", "100 - 250", "500 - 1000", "> 1000"};
}

AccuracyPickerWheel::AccuracyPickerWheel(const QString& title, double x, double y, double titleWidth,
                                         std::function<void()> onChosen)
    : PickerOverlay(title, x, y, titleWidth, {PickerColumn{classes(), 0.9 * S().W}}, 14,
                    std::move(onChosen)) {}

void AccuracyPickerWheel::reset() {
    wheel()->selectRow(0, 1);
    selectedAccuracy = "Select";
}

void AccuracyPickerWheel::storeValues() {
    selectedAccuracy = wheel()->values().value(0).value;
}

QStringList ProjectIDPickerWheel::projectNames() {
    return Specs::get().projectIDs.keys();
}

ProjectIDPickerWheel::ProjectIDPickerWheel(const QString& title, double x, double y, double titleWidth,
                                           std::function<void()> onChosen)
    : PickerOverlay(title, x, y, titleWidth, {PickerColumn{projectNames(), 0.9 * S().W}}, 12,
                    std::move(onChosen)) {}

void ProjectIDPickerWheel::reset() {
    wheel()->selectRow(0, 1);
}

void ProjectIDPickerWheel::storeValues() {
    const QString v = wheel()->values().value(0).value;
    // An empty label leaves the last confirmed project in place.
    if (!v.isEmpty())
        selectedProject = v;
}

namespace {

QVector<PickerColumn> timeColumns(const QDate& today, int days) {
    QStringList dayLabels;
    dayLabels.reserve(days);
    // With days = 3, rows 1, 2 and 3 get the offsets -2, -1 and 0, so the last row is today.
    // dayOfRow() repeats this sum and must change together with it.
    for (int i = 1; i <= days; ++i)
        dayLabels << TimePickerWheel::dayLabel(today.addDays(i - days));
    QStringList hours, minutes;
    for (int h = 1; h <= 12; ++h)
        hours << QString::number(h);
    for (int m = 0; m < 60; ++m)
        minutes << QString("%1").arg(m, 2, 10, QLatin1Char('0'));
    using platform::TextAlign;
    return {PickerColumn{dayLabels, 0.3 * S().W, TextAlign::Right, 0, days},
            PickerColumn{hours, 60, TextAlign::Right, 10, 1},
            PickerColumn{minutes, 50, TextAlign::Right, 10, 1},
            PickerColumn{{"AM", "PM"}, 60, TextAlign::Right, 10, 1}};
}

} // namespace

QString TimePickerWheel::dayLabel(const QDate& d) {
    static const char* const weekdays[] = {"Mon", "Tues", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Both tables are indexed from Qt's 1-based day and month, so d must be a valid date: a null
    // one gives 0 and would index at -1.
    return QString("%1 %2 %3").arg(weekdays[d.dayOfWeek() - 1], months[d.month() - 1]).arg(d.day());
}

TimePickerWheel::TimePickerWheel(const QString& title, double x, double y, double titleWidth, int days,
                                 std::function<void()> onChosen)
    : PickerOverlay(title, x, y, titleWidth, timeColumns(QDate::currentDate(), days), 14,
                    std::move(onChosen)),
      builtOn_(QDate::currentDate()), days_(days) {
    // Fills selectedTime, so chosen() has a value before the user confirms anything. The base
    // constructor could not do this, as storeValues() is still pure virtual there.
    reset();
}

void TimePickerWheel::reset() {
    const QTime now = QTime::currentTime();
    wheel()->selectRow(0, days_);
    // Hour labels start at 1, so the row equals the hour; minute labels start at 00, so the row is
    // the minute plus one. 00:05 selects rows 12, 6 and 1 (AM); 13:30 selects 1, 31 and 2 (PM).
    const int h12 = now.hour() % 12 == 0 ? 12 : now.hour() % 12;
    wheel()->selectRow(1, h12);
    wheel()->selectRow(2, now.minute() + 1);
    wheel()->selectRow(3, now.hour() < 12 ? 1 : 2);
    storeValues();
}

void TimePickerWheel::storeValues() {
    selectedTime = wheel()->values();
}

QDateTime TimePickerWheel::chosen() const {
    // Without all four columns the result is a null QDateTime.
    if (selectedTime.size() < 4)
        return {};
    int hour = selectedTime[1].value.toInt();
    const bool pm = selectedTime[3].value == "PM";
    // Twelve is the exception on the 12-hour clock: 12 AM becomes 0 and 12 PM stays 12, while 3 PM
    // becomes 15.
    if (hour == 12)
        hour = pm ? 12 : 0;
    else if (pm)
        hour += 12;
    return QDateTime(dayOfRow(selectedTime[0].index), QTime(hour, selectedTime[2].value.toInt()));
}
