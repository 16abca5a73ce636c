#pragma once
// The region chooser, in its first form: a popup over every scene with the three kinds of
// choice (all species, nearby species, one row per region of the data store). Choosing sets
// curLocation, retitles the main banner and calls the owner's refresh.
#include "platform/Display.h"

#include <QPointer>
#include <functional>

class LocationPopup {
public:
    // Centred at (x, y); onSelect, when set, runs after every choice.
    LocationPopup(double x, double y, std::function<void()> onSelect);
    ~LocationPopup();
    LocationPopup(const LocationPopup&) = delete;
    LocationPopup& operator=(const LocationPopup&) = delete;

    void changeOnSelectLocation(std::function<void()> fn) { onSelect_ = std::move(fn); }
    void show();
    void hide();
    bool isShown() const;
    platform::Group* group() const { return group_; }

    // Sets curLocation and the banner title for a choice ("noloc", "nearby" or a region name).
    void choose(const QString& location);

private:
    void build(double x, double y);
    QPointer<platform::Group> group_;
    std::function<void()> onSelect_;
};
