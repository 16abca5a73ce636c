#pragma once
// The sighting form's modal pickers: a dimmed veil under the banner, a picker wheel with a
// coloured title bar, and a value the form reads once the overlay reports its choice.
// AccuracyPickerWheel (location accuracy), ProjectIDPickerWheel (partner project) and
// TimePickerWheel (day and time of the sighting).
#include "platform/display/Display.h"
#include "platform/controls/PickerWheel.h"

#include <QDate>
#include <QPointer>
#include <QTime>
#include <functional>

class PickerOverlay {
public:
    virtual ~PickerOverlay();
    PickerOverlay(const PickerOverlay&) = delete;
    PickerOverlay& operator=(const PickerOverlay&) = delete;

    // Hides, takes the wheel's values and reports them.
    void onDone();
    void show();
    void hide();
    void destroy();
    bool isShown() const { return group_ && group_->isVisible(); }
    platform::PickerWheel* wheel() const { return wheel_; }
    platform::Group* group() const { return group_; }
    platform::Rect* veil() const { return veil_; }

protected:
    PickerOverlay(const QString& title, double x, double y, double titleWidth,
                  const QVector<platform::PickerColumn>& columns, double fontSize,
                  std::function<void()> onChosen);
    virtual void storeValues() = 0;

private:
    QPointer<platform::Group> group_;
    QPointer<platform::Rect> veil_;
    QPointer<platform::PickerWheel> wheel_;
    std::function<void()> onChosen_;
};

class AccuracyPickerWheel : public PickerOverlay {
public:
    AccuracyPickerWheel(const QString& title, double x, double y, double titleWidth,
                        std::function<void()> onChosen);
    // Row 1, and "Select".
    void reset();
    QString selectedAccuracy = "Select";
    static QStringList classes();

protected:
    void storeValues() override;
};

class ProjectIDPickerWheel : public PickerOverlay {
public:
    ProjectIDPickerWheel(const QString& title, double x, double y, double titleWidth,
                         std::function<void()> onChosen);
    // Row 1; the chosen project stays until the user confirms another.
    void reset();
    QString selectedProject = "Quillfern";
    // The edition's project names, in the wheel's order (by name).
    static QStringList projectNames();

protected:
    void storeValues() override;
};

class TimePickerWheel : public PickerOverlay {
public:
    // days rows ending with today (the date it was built on, which every reset keeps).
    TimePickerWheel(const QString& title, double x, double y, double titleWidth, int days,
                    std::function<void()> onChosen);
    // Today, and the time now.
    void reset();
    // Per column (day, hour, minute, AM/PM): the selected row and its label.
    QVector<platform::PickerValue> selectedTime;
    // The day of a day-column row (1-based) counted from the build date.
    QDate dayOfRow(int row) const { return builtOn_.addDays(row - days_); }
    // The chosen date and time (seconds 0).
    QDateTime chosen() const;
    static QString dayLabel(const QDate& d);

protected:
    void storeValues() override;

private:
    QDate builtOn_;
    int days_;
};
