/*
 * Builds the filter panel in the lowest 30 percent of the screen: a strip of tabs with an arrow,
 * and below it one group of options per filter kind, of which showKind displays one. A tap on an
 * option runs through pressOption, which updates selected_, redraws the dots and hands a fresh
 * record to onChange_. Options are known by their 1-based position within their kind, and
 * selections, dots and record all use that number. The arrow slides the whole group down and up
 * without touching the selections.
 */
#include "browse/SmartSearchMenu.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/Specs.h"
#include "platform/runtime/Transition.h"

#include <cmath>

using platform::Color;

namespace {

// Maps the colour names used in the specs to swatch colours. A name not listed here gets a white
// swatch in buildOptions.
const QMap<QString, Color>& palette() {
    static const QMap<QString, Color> p = {{"gray", Color::rgb(0.7, 0.7, 0.7)},
                                           {"black", Color::rgb(0, 0, 0)},
                                           {"blue", Color::rgb(0, 134 / 255.0, 210 / 255.0)},
                                           {"orange", Color::rgb(1, 0.5, 0.3)},
                                           {"red", Color::rgb(1, 0.1, 0.1)},
                                           {"green", Color::rgb(144 / 255.0, 217 / 255.0, 119 / 255.0)},
                                           {"white", Color::rgb(1, 1, 1)},
                                           {"yellow", Color::rgb(1, 0.8, 0)}};
    return p;
}

// One label for each of the five sizes that buildOptions draws, read there at i - 1.
const QStringList kSizeLabels = {"XS", "S", "M", "L", "XL"};

platform::Image* tintedImage(platform::Group* parent, const QString& path, double w, double h, double x,
                             double y) {
    auto* img = DisplayFunctions::createDisplayImg(path, w, h, 0.5, 0.5, x, y, parent);
    img->setFillColor(editionColor());
    return img;
}

} // namespace

// A tap on a selected option removes it; otherwise the oldest selections give way. With most at 2,
// [1, 3] and option 4 give [3, 4], while [1, 3] and option 3 give [1]. A most of 0 means no limit.
QList<int> SmartSearchMenu::select(QList<int> selected, int option, int most) {
    if (selected.removeAll(option) > 0)
        return selected;
    while (most > 0 && selected.size() >= most)
        selected.removeFirst();
    selected << option;
    return selected;
}

// Colours and patterns share the last case, three.
int SmartSearchMenu::mostSelections(const QString& kind) {
    if (kind == "size")
        return 1;
    if (kind == "habitat")
        return 2;
    return 3;
}

// The group must exist before the build steps, which hang their objects in it, and the options
// before showKind can hide the groups not in use. onChange runs once before the constructor
// returns, with the season set and nothing selected, so the callback must not rely on the caller's
// pointer to this menu.
SmartSearchMenu::SmartSearchMenu(platform::Group* parent, OnChange onChange, int month)
    : onChange_(std::move(onChange)), season_(SearchAlgorithm::quarterMonthsOf(month)) {
    filters_ = Specs::get().list("filters");
    current_ = filters_.value(0) == "pattern" ? "pattern" : "color";
    group_ = new platform::Group(parent);
    group_->name = "SmartSearchMenu";
    buildFrame();
    buildTabs();
    buildOptions();
    showKind(current_);
    showArrows();
    if (onChange_)
        onChange_(record());
}

// The slide's completion callback holds this object, so the slide is cancelled before the group is
// removed. The panel's objects are all inside that group and need no removal of their own.
SmartSearchMenu::~SmartSearchMenu() {
    if (group_) {
        platform::transition::cancelAll(group_);
        group_->removeSelf();
    }
}

void SmartSearchMenu::buildFrame() {
    const double top = 0.7 * S().H;
    auto* frame =
        DisplayFunctions::createRect({.width = S().W, .height = 0.3 * S().H, .y = top, .parent = group_});
    // Listeners that do nothing but return true claim touches and taps on the panel's bare areas,
    // so they do not act on what lies behind it.
    frame->addTouchListener([](const platform::TouchEvent&) { return true; });
    frame->addTapListener([](const platform::TapEvent&) { return true; });
    DisplayFunctions::createRect(
        {.width = S().W, .height = 1, .fill = editionColor(), .anchorY = 0.5, .y = top, .parent = group_});
    DisplayFunctions::createRect({.width = S().W,
                                  .height = 1,
                                  .fill = editionColor(),
                                  .anchorY = 0.5,
                                  .y = top + 50,
                                  .parent = group_});

    // Halfway down the 50-point strip between the two lines. Both arrows share this spot, and
    // showArrows makes one of them visible.
    const double ax = 0.85 * S().W, ay = top + 25;
    arrowOpen_ = tintedImage(group_, "taxon-filter/arrow_open.png", 29, 13, ax, ay);
    arrowClose_ = tintedImage(group_, "taxon-filter/arrow_close.png", 29, 13, ax, ay);
    for (auto* a : {arrowOpen_.data(), arrowClose_.data()}) {
        a->name = a == arrowOpen_ ? "SmartSearchMenu.arrowOpen" : "SmartSearchMenu.arrowClose";
        // Either arrow just toggles, so both can share one handler.
        a->addTapListener([this](const platform::TapEvent&) {
            pressArrow();
            return true;
        });
    }
}

void SmartSearchMenu::buildTabs() {
    const QStringList icons = Specs::get().list("filterIcons");
    for (int k = 1; k <= icons.size(); ++k) {
        // Tab centres lie 75 points apart: 50, 125, 200.
        const double x = 75 * k - 25, y = 0.7 * S().H + 25;
        auto* button = tintedImage(group_, icons[k - 1], 30, 30, x, y);
        QString selectedPath = icons[k - 1];
        // The selected picture's path is the icon's path without "_o": "shape_o.png" becomes
        // "shape.png".
        selectedPath.remove("_o");
        auto* selected = tintedImage(group_, selectedPath, 30, 30, x, y);
        button->name = QString("SmartSearchMenu.tab.%1").arg(k);
        selected->name = QString("SmartSearchMenu.tabSelected.%1").arg(k);
        // Both pictures of a tab get the listener, since either may be the visible one. The number
        // k is captured by value, because the loop variable is gone by the time of a tap.
        for (auto* obj :
             {static_cast<platform::DisplayObject*>(button), static_cast<platform::DisplayObject*>(selected)})
            obj->addTapListener([this, k](const platform::TapEvent&) {
                pressTab(k);
                return true;
            });
        // At first the last tab is the selected one (the colours' tab where there are three).
        button->setVisible(k != icons.size());
        selected->setVisible(k == icons.size());
        tabButtons_ << button;
        tabSelected_ << selected;
    }
}

// Registers an option that is already drawn. Its number is the count so far plus one, so options
// must be added in display order. x and y are the centre in the kind's group, and the sizes are
// stored halved because placeDots measures from that centre.
void SmartSearchMenu::addOption(const QString& kind, platform::DisplayObject* obj, double x, double y,
                                double w, double h, double dotFactor, const QVariant& value) {
    const int i = int(options_[kind].size()) + 1;
    obj->name = QString("SmartSearchMenu.%1.%2").arg(kind).arg(i);
    obj->addTapListener([this, kind, i](const platform::TapEvent&) {
        pressOption(kind, i);
        return true;
    });
    options_[kind].append({obj, x, y, w / 2, h / 2, dotFactor, value});
}

void SmartSearchMenu::buildOptions() {
    const Specs& specs = Specs::get();
    const double W = S().W, H = S().H;
    auto kindGroup = [this](const QString& kind) {
        auto* g = new platform::Group(group_);
        kindGroups_[kind] = g;
        return g;
    };
    if (filters_.contains("size")) {
        auto* g = kindGroup("size");
        double x = 30, previousWidth = 0;
        for (int i = 1; i <= 5; ++i) {
            // Radii run from 13 to 33. Each step adds the previous circle's width and 15, which
            // puts the centres at 30, 71, 122, 183 and 254.
            const double r = 8 + 5 * i;
            if (i > 1)
                x += previousWidth + 15;
            auto* option = new platform::Group(g);
            auto* c = new platform::Circle(option, r);
            c->setFillColor(Color::rgb(255 / 255.0, 177 / 255.0, 95 / 255.0));
            c->setStroke(Color::rgb(1, 127 / 255.0, 42 / 255.0), 4);
            DisplayFunctions::createDisplayText({.text = kSizeLabels[i - 1],
                                                 .font = platform::Text::systemFont(),
                                                 .size = 9.0 + 2 * i,
                                                 .fill = Color::white(),
                                                 .anchorX = 0.5,
                                                 .anchorY = 0.5,
                                                 .parent = option});
            option->setPosition(x, 0.9 * H);
            // The circle takes the tap but sits at the origin of its own small group, so the
            // group's position is passed for placing the dot.
            addOption("size", c, x, 0.9 * H, 2 * r, 2 * r, 0.75, i);
            previousWidth = 2 * r;
        }
    }
    if (filters_.contains("habitat")) {
        auto* g = kindGroup("habitat");
        const QStringList icons = specs.list("habitatIcons");
        const QStringList names = specs.list("habitats");
        const int n = int(icons.size());
        // At least 1, since perRow is used as a divisor below and a single icon would make it 0.
        const int perRow = std::max(1, n / 2);
        for (int i = 1; i <= n; ++i) {
            // Six icons make two rows of three: icon 3 is row 1, column 3, and icon 4 is row 2,
            // column (4 - 1) % 3 + 1 = 1.
            const int row = i <= n / 2 ? 1 : 2;
            const int column = row == 1 ? i : (i - 1) % perRow + 1;
            const double x = W / (perRow + 1) * column, y = 0.765 * H + 50 * row;
            auto* img = DisplayFunctions::createDisplayImg(icons[i - 1], 60, 40, 0.5, 0.5, x, y, g);
            // If there are fewer names than icons, value() yields an empty name here where plain
            // indexing would be out of range.
            addOption("habitat", img, x, y, 60, 40, 1, names.value(i - 1));
        }
    }
    if (filters_.contains("color")) {
        auto* g = kindGroup("color");
        const QStringList colors = specs.list("colors");
        for (int k = 1; k <= colors.size(); ++k) {
            // Four swatches to a row, at 0.2 to 0.8 of the width. The fifth gives column 0 and
            // ceil(1.25) = 2, so it starts the second row.
            const double x = 0.2 * W * ((k - 1) % 4) + 0.2 * W, y = 0.765 * H + 50 * std::ceil(k / 4.0);
            auto* swatch = new platform::Rect(g, 50, 35, 2);
            swatch->setFillColor(palette().value(colors[k - 1], Color::white()));
            swatch->setStroke(Color::rgb(0.3, 0.3, 0.3), 1);
            swatch->setPosition(x, y);
            addOption("color", swatch, x, y, 50, 35, 1, colors[k - 1]);
        }
    }
    if (filters_.contains("pattern")) {
        auto* g = kindGroup("pattern");
        const QStringList icons = specs.list("patternIcons");
        const int n = int(icons.size());
        for (int k = 1; k <= n; ++k) {
            // On a width of 320, three icons land at 75, 160 and 245.
            const double x = (W / (n + 1) + 5) * k - 5 * (n - 1), y = 0.9 * H;
            const double w = 127 * 0.4, h = 138 * 0.4;
            auto* img = DisplayFunctions::createDisplayImg(icons[k - 1], w, h, 0.5, 0.5, x, y, g);
            addOption("pattern", img, x, y, w, h, 0.75, k);
        }
    }
}

// False as well for a kind that this edition did not build.
bool SmartSearchMenu::isShown(const QString& kind) const {
    auto g = kindGroups_.value(kind);
    return g && g->isVisible();
}

// Numbers count from 1; anything outside the list gives null.
platform::DisplayObject* SmartSearchMenu::option(const QString& kind, int i) const {
    const QList<Option> list = options_.value(kind);
    return i >= 1 && i <= list.size() ? list[i - 1].object.data() : nullptr;
}

platform::DisplayObject* SmartSearchMenu::tabImage(int k, bool selected) const {
    const auto& list = selected ? tabSelected_ : tabButtons_;
    return k >= 1 && k <= list.size() ? list[k - 1].data() : nullptr;
}

platform::DisplayObject* SmartSearchMenu::arrow(bool opening) const {
    return opening ? arrowOpen_ : arrowClose_;
}

int SmartSearchMenu::dotCount() const {
    int n = 0;
    for (const auto& d : dots_)
        n += d ? 1 : 0;
    return n;
}

// An empty or unknown kind matches no key and so hides every group.
void SmartSearchMenu::showKind(const QString& kind) {
    for (auto it = kindGroups_.begin(); it != kindGroups_.end(); ++it)
        if (it.value())
            it.value()->setVisible(it.key() == kind);
}

// The first tab stands for patterns or sizes, depending on the first filter. A tab past the third
// has no kind: it shows no options and leaves current_ alone.
void SmartSearchMenu::pressTab(int k) {
    QString kind;
    if (k == 1)
        kind = filters_.value(0) == "pattern" ? "pattern" : "size";
    else if (k == 2)
        kind = "habitat";
    else if (k == 3)
        kind = "color";
    showKind(kind);
    if (!kind.isEmpty())
        current_ = kind;
    // Both lists are filled in step by buildTabs, so one index serves the two pictures of a tab.
    for (int i = 1; i <= tabButtons_.size(); ++i) {
        if (tabButtons_[i - 1])
            tabButtons_[i - 1]->setVisible(i != k);
        if (tabSelected_[i - 1])
            tabSelected_[i - 1]->setVisible(i == k);
    }
}

// Dots are not adjusted one by one but removed and drawn anew from selected_. They are children of
// the kind's group, so they hide and show with it.
void SmartSearchMenu::placeDots(const QString& kind) {
    for (const auto& d : dots_)
        if (d)
            d->removeSelf();
    dots_.clear();
    auto g = kindGroups_.value(kind);
    const QList<Option> list = options_.value(kind);
    for (int i : selected_.value(kind)) {
        if (!g || i < 1 || i > list.size())
            continue;
        const Option& o = list[i - 1];
        auto* dot = new platform::Circle(g, 10);
        dot->setFillColor(editionColor());
        // A factor of 1 puts the dot on the lower right corner of a rectangle; 0.75 pulls it in to
        // about the rim of a circle. The third size, at x 122 with half width 23, gets its dot at
        // 122 + 17.25 = 139.25.
        dot->setPosition(o.x + o.halfW * o.dotFactor, o.y + o.halfH * o.dotFactor);
        dot->name = QString("SmartSearchMenu.dot.%1").arg(i);
        dots_ << dot;
    }
}

// Acts only on the kind whose tab is current. The selection is stored first, because both the dots
// and the record are read from it.
void SmartSearchMenu::pressOption(const QString& kind, int i) {
    if (kind != current_ || i < 1 || i > options_.value(kind).size())
        return;
    selected_[kind] = select(selected_.value(kind), i, mostSelections(kind));
    placeDots(kind);
    if (onChange_)
        onChange_(record());
}

FilterRecord SmartSearchMenu::record() const {
    FilterRecord r;
    // Patterns go out as option numbers, since scoring looks them up by number; the other kinds go
    // out as the values stored with their options.
    r.pattern = selected_.value("pattern");
    r.quarterMonths = season_;
    auto values = [this](const QString& kind) {
        QVariantList out;
        const QList<Option> list = options_.value(kind);
        // Follows the order of selection, not the order on screen.
        for (int i : selected_.value(kind))
            if (i >= 1 && i <= list.size())
                out << list[i - 1].value;
        return out;
    };
    r.size = values("size");
    r.habitat = values("habitat");
    r.color = values("color");
    return r;
}

// The arrow shown is the one for the next action: close while open_ is true, open otherwise.
void SmartSearchMenu::showArrows() {
    if (arrowOpen_)
        arrowOpen_->setVisible(!open_);
    if (arrowClose_)
        arrowClose_->setVisible(open_);
}

void SmartSearchMenu::pressArrow() {
    if (!group_)
        return;
    // open_ flips at once, but the arrow picture changes only when the slide has finished. A quick
    // second press therefore reverses the direction while the old arrow still shows.
    open_ = !open_;
    platform::transition::cancelAll(group_);
    // Absolute rest positions: a press during a slide turns it round, never adds to it.
    platform::TweenParams p;
    // The group's y is an offset from where the panel was built. On a height of 480 the closed
    // panel moves down 100.8 points, from 336 to 436.8, and leaves 43.2 points of the tab strip in
    // view.
    p.y = open_ ? 0 : 0.21 * S().H;
    p.time = kSlideMs;
    p.easing = platform::Easing::OutExpo;
    p.onComplete = [this] { showArrows(); };
    platform::transition::to(group_, p);
}
