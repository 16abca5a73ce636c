#pragma once
// The region chooser: a popup over every scene in which the user picks all species, the
// species reported near the device, or one of the edition's regions, from a list (where a
// region's row can open its description) or from a map with one marker per region.
// Choosing sets curLocation, retitles the main banner and calls the owner's refresh.
#include "platform/display/Display.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

#include "platform/controls/Button.h"
#include "platform/controls/ScrollView.h"

class MapView;

class LocationPopup {
public:
    // Centred at (x, y); onSelect, when set, runs after every choice.
    LocationPopup(double x, double y, std::function<void()> onSelect);
    ~LocationPopup();
    LocationPopup(const LocationPopup&) = delete;
    LocationPopup& operator=(const LocationPopup&) = delete;

    void changeOnSelectLocation(std::function<void()> fn) { onSelect_ = std::move(fn); }
    // Back on the list when the map shows, then visible and in front.
    void show();
    // Closes an open description, then hides.
    void hide();
    bool isShown() const;
    platform::Group* group() const { return group_; }

    // Sets curLocation and the banner title for a choice ("noloc", "nearby" or a region
    // name), removes a shown map, calls the owner's refresh and hides.
    void choose(const QString& location);

    // The toggle: list mode opens the map, map mode returns to the list.
    void toggleMode();
    bool inMapMode() const { return mapMode_; }
    MapView* map() const { return map_.get(); }

    // Rows: 1 "Show all Species", 2 nearby, 3.. the regions. A tap at screen x on row i.
    void tapRow(int row, double x);
    int numRows() const { return int(rows_.size()); }
    int openDescription() const { return openRow_; }
    platform::ScrollView* regionList() const { return list_; }
    platform::DisplayObject* rowTarget(int row) const;
    platform::Text* descriptionText() const { return description_; }
    platform::Button* toggleButton() const { return toggle_; }
    platform::Button* cancelButton() const { return cancel_; }

private:
    struct Row {
        QString location;
        QString description;
        bool isRegion = false;
        QList<QPointer<platform::DisplayObject>> items;
        QPointer<platform::Image> arrow;
    };
    void build(double x, double y);
    void openDescriptionOf(int row);
    void closeDescription();
    void removeMap();
    void showList();

    QPointer<platform::Group> group_;
    QPointer<platform::ScrollView> list_;
    QPointer<platform::Button> cancel_, toggle_;
    QPointer<platform::Text> description_;
    std::function<void()> onSelect_;
    QList<Row> rows_;
    int openRow_ = 0;  // 0: none
    double shift_ = 0; // the open description's height + 10
    bool mapMode_ = false;
    std::unique_ptr<MapView> map_;
    double boxLeft_ = 0, boxTop_ = 0, boxWidth_ = 0, boxHeight_ = 0, centerX_ = 0, centerY_ = 0;
    QString language_;
};
