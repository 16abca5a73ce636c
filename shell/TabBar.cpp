/*
 * Builds a bottom bar from a list of tab specs and keeps the selection in two forms: the look of
 * the buttons, set by mark(), and one tinted overlay image, set by drawOverlay(). A touch first
 * marks the button, then calls the virtual onTabPress(), which draws the overlay and opens the
 * tab's scene. Submit is the exception: it opens a photo sheet or an account popup and leaves
 * current_ alone, so that the earlier tab can be marked again. The bar is built before the
 * overlay, which therefore lies above it.
 */
#include "shell/TabBar.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/LocalizableStrings.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "core/Utils.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Device.h"
#include "shell/banners/TopBanner.h"
#include "sightings/AccountPopup.h"
#include "sightings/PhotoMenu.h"

using platform::Color;

namespace {

const QString kImages = "Brantis-Images.xcassets/";
const Color kIdleLabel = Color::rgb(0.6, 0.6, 0.6);

// The edition's list decides which tabs appear and in what order; the table only supplies images,
// scene and label term. An id without a row is dropped, and an id listed twice gives two tabs.
QList<TabSpec> mainTabSpecs() {
    struct Row {
        const char *id, *idle, *selected, *scene, *term;
    };
    static const Row rows[] = {
        {"Contents", "notepad.imageset/notepad.png", "notepad-selected.imageset/notepad.png",
         scenes::ContentsView, "tabBarContents"},
        {"Species", "bird-list.imageset/bird-list.png", "bird-list-selected.imageset/bird-list-selected.png",
         scenes::SpeciesView, "tabBarSpecies"},
        {"Life List", "lifelist.imageset/lifelist.png", "lifelist-selected.imageset/lifelist-selected.png",
         scenes::LifeListView, "tabBarLifeList"},
        {"Settings", "settings-cog.imageset/cog.png", "settings-cog-selected.imageset/cog-selected.png",
         scenes::SettingsView, "tabBarSettings"},
        {"Submit", "plus/plus.png", "plus/plusSelected.png", "", "tabBarSubmit"},
    };
    // Keeps the first two characters, so "pt_BR" becomes "pt". The labels are looked up once,
    // here, so curLanguage must be set before the bar is built.
    const QString lang = platform::vars().get(keys::curLanguage).left(2);
    QList<TabSpec> out;
    for (const QString& id : Specs::get().list("mainTabs")) {
        for (const Row& r : rows) {
            if (id == r.id)
                out.append({id, kImages + r.idle, kImages + r.selected, r.scene,
                            LocalizableStrings::getTerm(r.term, lang)});
        }
    }
    return out;
}

} // namespace

// Passes -1 because the position of Species is known only once specs_ is filled. An edition
// without that tab starts with no overlay at all.
TabBar::TabBar() : TabBar(keys::tabBar, mainTabSpecs(), -1) {
    // The overlay starts on the Species tab; no tab is current yet.
    for (int i = 0; i < specs_.size(); ++i) {
        if (specs_[i].id == "Species") {
            drawOverlay(i);
            break;
        }
    }
}

TabBar::TabBar(const TabBarKey& key, QList<TabSpec> tabs, int overlayIndex)
    : key_(key.name), specs_(std::move(tabs)) {
    build();
    if (overlayIndex >= 0)
        drawOverlay(overlayIndex);
}

// The overlay is a sibling of group_ on the stage, not its child, so each has to be removed
// separately.
TabBar::~TabBar() {
    if (overlay_)
        overlay_->removeSelf();
    if (group_)
        group_->removeSelf();
}

void TabBar::build() {
    group_ = new platform::Group(&platform::stage().overlay());
    group_->name = key_;
    group_->setPosition(0, S().BOTTOM - 40);
    DisplayFunctions::createRect(
        {.width = S().W, .height = 40, .fill = Color::rgb(0.97, 0.97, 0.97), .parent = group_});
    DisplayFunctions::createRect(
        {.width = S().W, .height = 1, .fill = Color::rgb(0.8, 0.8, 0.8), .parent = group_});
    const int n = int(specs_.size());
    for (int i = 0; i < n; ++i) {
        const TabSpec& spec = specs_[i];
        TabButton b;
        b.group = new platform::Group(group_);
        b.group->name = key_ + "." + spec.id;
        // Centre of an equal slot: at a width of 320 with 5 tabs, tab 1 gets 1.5 * 320 / 5 = 96.
        // tabX() must use the same formula, or the overlay would miss the icon.
        const double cx = (i + 0.5) * S().W / n;
        auto* hit = DisplayFunctions::createRect(
            {.width = S().W / n, .height = 40, .anchorX = 0.5, .x = cx, .parent = b.group});
        // Transparent but still touchable, so a press counts anywhere in the slot and not just on
        // the icon or label.
        hit->setAlpha(0);
        hit->setHitTestable(true);
        b.idle = DisplayFunctions::createDisplayImg(spec.idleImage, 25, 25, 0.5, 0.5, cx, 16, b.group);
        b.selected =
            DisplayFunctions::createDisplayImg(spec.selectedImage, 25, 25, 0.5, 0.5, cx, 16, b.group);
        b.selected->setVisible(false);
        b.label = DisplayFunctions::createDisplayText({.text = spec.label,
                                                       .font = "HelveticaLight",
                                                       .size = 8,
                                                       .fill = kIdleLabel,
                                                       .anchorX = 0.5,
                                                       .anchorY = 0.5,
                                                       .x = cx,
                                                       .y = 34,
                                                       .parent = b.group});
        // The tab is captured by position, so two tabs with the same id stay distinct.
        b.group->addTouchListener([this, i](const platform::TouchEvent& e) {
            // A tab acts when it is pressed, as a phone's tab bar does.
            if (e.phase == platform::TouchEvent::Began) {
                // Marking comes first because onTabPress() may rely on markedIndex(), as
                // selected() of the species bar does.
                mark(i);
                onTabPress(i);
            }
            return true;
        });
        buttons_.append(b);
    }
}

QStringList TabBar::tabs() const {
    QStringList ids;
    for (const TabSpec& s : specs_)
        ids << s.id;
    return ids;
}

double TabBar::tabX(int index) const {
    // The divisor is at least 1, so a bar without tabs does not divide by zero.
    return (index + 0.5) * S().W / std::max<qsizetype>(1, specs_.size());
}

double TabBar::tabY() const {
    // The bar's top is at BOTTOM - 40 and the icon centres lie 16 below it, hence BOTTOM - 24.
    // Moving either in build() means changing this too.
    return S().BOTTOM - 24;
}

QString TabBar::tabLabel(int index) const {
    return index >= 0 && index < buttons_.size() && buttons_[index].label ? buttons_[index].label->text()
                                                                          : QString();
}

void TabBar::show() {
    if (group_)
        group_->setVisible(true);
    if (overlay_)
        overlay_->setVisible(true);
}

void TabBar::hide() {
    if (group_)
        group_->setVisible(false);
    if (overlay_)
        overlay_->setVisible(false);
}

void TabBar::toFront() {
    if (group_)
        group_->toFront();
    if (overlay_)
        overlay_->toFront();
}

bool TabBar::isShown() const {
    return group_ && group_->isVisible();
}

// Changes only the buttons; callers move the overlay themselves. An index outside the bar is
// stored as it is and leaves every button idle.
void TabBar::mark(int index) {
    marked_ = index;
    const Color selected = editionColor();
    for (int i = 0; i < buttons_.size(); ++i) {
        TabButton& b = buttons_[i];
        const bool on = i == index;
        if (b.idle)
            b.idle->setVisible(!on);
        if (b.selected)
            b.selected->setVisible(on);
        if (b.label)
            b.label->setFillColor(on ? selected : kIdleLabel);
    }
}

// An index out of range keeps the present overlay. Otherwise the image is replaced, since each tab
// has its own picture.
void TabBar::drawOverlay(int index) {
    if (index < 0 || index >= specs_.size())
        return;
    if (overlay_)
        overlay_->removeSelf();
    const Color c = editionColor();
    overlay_ = DisplayFunctions::createDisplayImg(specs_[index].selectedImage, 25, 25, 0.5, 0.5, tabX(index),
                                                  tabY(), &platform::stage().overlay());
    overlay_->name = key_ + ".selectionOverlay";
    // Both tones are the same, which gives the icon a single flat colour.
    overlay_->setDuotone(c, c);
    overlayIndex_ = index;
}

void TabBar::setSelected(const QString& tabId) {
    const int index = tabs().indexOf(tabId);
    if (index < 0)
        return;
    current_ = tabId;
    mark(index);
    drawOverlay(index);
}

void TabBar::onTabPress(int index) {
    const TabSpec spec = specs_[index];
    // Tested before current_ changes: Submit has no scene and must not become the tab to return
    // to.
    if (spec.id == "Submit") {
        pressSubmit();
        return;
    }
    current_ = spec.id;
    drawOverlay(index);
    platform::composer().gotoScene(spec.scene);
    if (spec.id == "Species")
        shell::changeBanner(keys::topBanner);
    if (overlay_)
        overlay_->toFront();
}

void TabBar::pressSubmit() {
    platform::clock().after(1, [this] {
        // Undoes the platform's own marking of the Submit tab.
        setSelected(current_);
        shell::hideTabBars();
    });
    if (Utils::fileExists(Utils::credentialsFile())) {
        auto onComplete = [](const QString& file) {
            // An empty name means that no photo was chosen, so the bars come back; with a photo
            // they stay hidden.
            if (file.isEmpty())
                shell::showTabBars();
        };
        // The sheet's Delete Photo has nothing to delete on this road: it returns like Cancel.
        if (photoMenu_) {
            // The sheet is kept between presses, so its callbacks and file name are set again
            // before it is shown.
            photoMenu_->setCompleteFunction(onComplete);
            photoMenu_->setPhotoFile("selectedPhoto1.jpg");
            photoMenu_->setDeleteFunction(shell::showTabBars);
            photoMenu_->show(false);
        } else {
            photoMenu_ = std::make_unique<PhotoMenu>(onComplete, false, "selectedPhoto1.jpg",
                                                     shell::showTabBars, true);
        }
    } else {
        AccountPopup::accountRequired(shell::showTabBars);
    }
}
