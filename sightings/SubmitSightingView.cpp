/*
 * Runs the form for reporting a sighting. build lays out the sections from top to bottom, each
 * section method taking a y and returning where the next begins; submit checks the entries and
 * sends report() through submission_. The form outlives visits to the species list, the map and
 * the photo sheet, because willShow rebuilds it only under certain conditions. The shared
 * canTapSubmit flag locks the form's controls while a picker or photo sheet is open. Timer
 * callbacks that use the view check alive_ first.
 */
#include "sightings/SubmitSightingView.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/SharedKeys.h"
#include "core/Shell.h"
#include "core/Specs.h"
#include "data/Data.h"
#include "platform/controls/Button.h"
#include "platform/runtime/Device.h"
#include "platform/services/Native.h"
#include "platform/controls/TextField.h"
#include "sightings/RegionsManager.h"
#include "sightings/SightingLocationView.h"
#include "sightings/SimpleWebView.h"

#include <QFile>

using platform::Color;
using platform::vars;

namespace {

// For this long after each show, submit refuses to send and shows an alert instead.
constexpr int kGuardMs = 2000;
// Delay before the controls accept taps again once a picker or photo sheet has closed, so they
// stay locked during the call that closes it.
constexpr int kReenableMs = 5;
constexpr int kDays = 2000;
const Color kLineGrey = Color::rgb(0.9, 0.9, 0.9);
// The species header: its thumbnail's top and height.
constexpr double kHeaderTop = 45;
constexpr double kThumbHeight = 65;
const QString kRegionMessage = "This species does not reside in this state/province/territory. Please change "
                               "the location or select a new "
                               "species from the species list. Selecting a region on the species list page "
                               "can help identify your quillfern.";

// The result can be empty, so callers test it before use.
std::shared_ptr<SubmitBannerFace> submitBanner() {
    return shell::banner<SubmitBannerFace>(keys::topBannerSubmit);
}

void dismissAlert(const QString& title, const QString& message) {
    platform::native().showAlert(title, message, {"Dismiss"});
}

// A button that is only its label.
struct TextButton {
    QString label;
    QString font;
    double size = 14;
    Color color, over;
    double width = 0, height = 0;
    std::function<void()> onRelease;
};

platform::Button* addTextButton(platform::Group* parent, const TextButton& t) {
    platform::ButtonOptions o;
    o.width = t.width;
    o.height = t.height;
    o.label = t.label;
    o.font = t.font;
    o.fontSize = t.size;
    o.labelDefault = t.color;
    o.labelOver = t.over;
    // The function is called without a test, so each TextButton needs an onRelease: an empty
    // std::function would throw when the button is released.
    o.onRelease = [fn = t.onRelease](const platform::ButtonEvent&) { fn(); };
    return new platform::Button(parent, o);
}

} // namespace

// canTapSubmit lives in the shared variables, so a false left behind by an earlier form would keep
// this one locked if it were not set here.
SubmitSightingView::SubmitSightingView() {
    vars().set(keys::shouldResetLocation, true);
    vars().set(keys::canTapSubmit, true);
}

// Timer callbacks hold alive_ weakly: from here on they find either false or an expired pointer
// and return without touching the view.
SubmitSightingView::~SubmitSightingView() {
    *alive_ = false;
    if (guardTimer_)
        platform::clock().cancel(guardTimer_);
}

void SubmitSightingView::create(const platform::SceneParams&) {
    setViewTop(S().TOP);
}

// Asked first by the handlers that open the map, the species list, a picker or the photo sheet. A
// flag that was never set counts as true.
bool SubmitSightingView::canTap() const {
    return vars().get(keys::canTapSubmit, true);
}

// Chooses between a fresh form and the one already there. A plain return, for example from the
// map, carries no update parameter and keeps the entries; a first show, an update request or the
// cropper's return by way of the tab rebuilds the form.
void SubmitSightingView::willShow(const platform::SceneParams& params) {
    shell::hideTabBars();
    // The scroll view is made once and kept; build replaces only the group inside it.
    if (!scroll_) {
        scroll_ = new platform::ScrollView(view(), {.left = 0,
                                                    .top = 0,
                                                    .width = S().W,
                                                    .height = S().H,
                                                    .backgroundColor = Color::white(),
                                                    .hideScrollBar = true});
        scroll_->name = "SubmitSightingView.scroll";
    }
    // The Submit tab's road: the cropper returns to a form that did not open the sheet. It
    // starts a fresh form, with the cropped photo in slot 1 when one was selected.
    const bool fromCropped = params.value("fromCropped").toBool();
    // tapPhoto sets ownPhotoRoad_, so a cropper return with it set belongs to this form and must
    // not rebuild it: build would delete the photos already taken. The mark is used up by one such
    // return.
    const bool fromTab = fromCropped && !ownPhotoRoad_;
    if (fromCropped)
        ownPhotoRoad_ = false;
    // With fromCropped and firstPhoto true and ownPhotoRoad_ false, the form is rebuilt but the
    // file of slot 1 is spared.
    const bool keepFirstPhoto = fromTab && params.value("firstPhoto").toBool();
    const bool update = params.value("update").toBool() || fromTab || !built_;
    if (update) {
        build(keepFirstPhoto);
        // A fresh form starts with the current species. shownTaxon_ is the form's own copy, from
        // which selectedTaxon is restored at each show.
        vars().set(keys::selectedTaxon, vars().get(keys::curTaxon));
        shownTaxon_ = vars().get(keys::curTaxon);
    }
    // Read after the rebuild, so a species handed over in the parameters wins over curTaxon when
    // both apply.
    if (params.value("updateSpecies").toBool())
        shownTaxon_ = params.value("taxon").toString();
    if (update || params.value("updateSpecies").toBool())
        drawSpeciesHeader(shownTaxon_);
    // A return without a new species (the selection's back) keeps the one the form shows.
    vars().set(keys::selectedTaxon, shownTaxon_);
    // Has to follow build, which empties filled_ and creates the squares. showPhoto marks the slot
    // as filled again, so the photo counts for submit.
    if (keepFirstPhoto && QFile::exists(SightingSubmission::photoFile(1)))
        showPhoto(1, SightingSubmission::photoFile(1));
    setFieldsShown(true);
    // Each show starts the waiting time anew. The earlier timer must be cancelled, or it would
    // lift the guard too soon: with shows at 0 and 1500 ms it would fire at 2000 ms, only 500 ms
    // into the second show.
    submitGuard_ = false;
    if (guardTimer_)
        platform::clock().cancel(guardTimer_);
    std::weak_ptr<bool> alive = alive_;
    guardTimer_ = platform::clock().after(kGuardMs, [this, alive] {
        if (auto a = alive.lock(); a && *a) {
            guardTimer_ = 0;
            submitGuard_ = true;
        }
    });
    if (auto b = submitBanner())
        b->setSubmitButtonFunc([this] { submit(); });
}

// Can run repeatedly on one form: the thumbnail is replaced, while the two names are created once
// and then rewritten. Does nothing before build has made the form.
void SubmitSightingView::drawSpeciesHeader(const QString& taxon) {
    if (!form_)
        return;
    const DataPtr data = vars().get(keys::data);
    if (thumb_)
        thumb_->removeSelf();
    // Width assumed when no thumbnail is found; the names then start at 10 + 65 + 10 = 85.
    double thumbW = kThumbHeight;
    if (data) {
        if (auto file = data->getThumbnail(taxon)) {
            // A thumbnail in the documents folder takes precedence over one of the same name in
            // the resource folder.
            const QString documents = platform::device().documentsDir() + "/" + *file;
            const QString path =
                QFile::exists(documents) ? documents : platform::device().resourceDir() + "/" + *file;
            if (QFile::exists(path)) {
                thumb_ = new platform::Image(form_, path);
                // Scales to the fixed height and keeps the proportions: a 200 by 130 picture
                // becomes 100 by 65, and the names start at 10 + 100 + 10 = 120. A height of 0 is
                // replaced to avoid dividing by zero.
                const double h = thumb_->height() > 0 ? thumb_->height() : kThumbHeight;
                thumbW = thumb_->width() * kThumbHeight / h;
                thumb_->setSize(thumbW, kThumbHeight);
                DisplayFunctions::setObjPos(thumb_, 0, 0, 10, kHeaderTop);
            }
        }
    }
    const double textX = 10 + thumbW + 10;
    const QString com = data ? data->getComName(taxon).value_or(QString()) : QString();
    const QString sci = data ? data->getSciName(taxon).value_or(QString()) : QString();
    // The button is placed by its centre and its label starts 80 to the left of that, so adding 80
    // lines the label up with the names.
    if (selectOther_)
        selectOther_->setPosition(textX + 80, 69 + 32 + 15);
    // Only comName_ is tested, on behalf of both names, so the two must be created and cleared
    // together.
    if (!comName_) {
        comName_ = DisplayFunctions::createDisplayText(
            {.text = com, .font = "Helvetica", .size = 16, .x = textX, .y = 49, .parent = form_});
        sciName_ = DisplayFunctions::createDisplayText(
            {.text = sci, .font = "HelveticaOblique", .size = 14, .x = textX, .y = 69, .parent = form_});
        comName_->name = "SubmitSightingView.comName";
    } else {
        DisplayFunctions::updateText(comName_, com);
        DisplayFunctions::updateText(sciName_, sci);
        comName_->setX(textX);
        sciName_->setX(textX);
    }
}

// Draws a thin line across the form at y and returns the start of the next section: divider(200,
// 8) draws at 200 and returns 208.
double SubmitSightingView::divider(double y, double gap) {
    DisplayFunctions::createRect({.width = S().W, .height = 1, .fill = kLineGrey, .y = y, .parent = form_});
    return y + gap;
}

// Discards the current entries and lays out an empty form. The species header is not drawn here;
// willShow does that afterwards.
void SubmitSightingView::build(bool keepFirstPhoto) {
    // Photo files of the previous report are deleted so they cannot end up in the new one. Slot 1
    // is kept when willShow is about to display it.
    for (int n = keepFirstPhoto ? 2 : 1; n <= 3; ++n)
        QFile::remove(SightingSubmission::photoFile(n));
    filled_ = {};
    // The text fields were created inside form_, so they are released before that group is
    // removed.
    location_.reset();
    notes_.reset();
    floralHost_.reset();
    accuracyPicker_.reset();
    projectPicker_.reset();
    timePicker_.reset();
    // These belonged to the old group. Clearing them makes drawSpeciesHeader create new ones
    // instead of updating the removed ones.
    thumb_.clear();
    comName_.clear();
    sciName_.clear();
    if (form_)
        form_->removeSelf();
    scroll_->setScrollHeight(0);
    scroll_->scrollToY(0);
    form_ = new platform::Group();
    scroll_->insert(form_);
    built_ = true;

    // Inserted first, so the sections are drawn over it. A touch that ends on it takes the focus
    // away from the text field.
    auto* bg = DisplayFunctions::createRect(
        {.width = S().W, .height = S().H, .fill = Color::white(), .parent = form_});
    bg->addTouchListener([](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchEvent::Ended)
            platform::TextField::clearFocus();
        return false;
    });
    // The order of these calls is the order on screen. A section the edition does not use returns
    // y unchanged, so the next one moves up.
    double y = 0;
    y = speciesSection(y);
    y = locationSection(y);
    y = dateSection(y);
    y = notesSection(y);
    y = projectSection(y);
    y = photosSection(y);
    // At least one screen high: on a 480 high screen, content ending at 400 gives 480 and content
    // ending at 600 gives 610. fieldBegan adds to this height for a while and fieldEnded goes back
    // to it.
    restingHeight_ = std::max(y + 10, S().H);
    scroll_->setScrollHeight(restingHeight_);

    vars().set(keys::shouldResetLocation, true);
    // The map scene is dropped and loaded again with each new form, so that its callback is bound
    // to this view. The callback checks alive_ because a location may be reported after the view
    // is gone.
    platform::composer().removeScene(scenes::SightingLocationView);
    std::weak_ptr<bool> alive = alive_;
    platform::composer().loadScene(scenes::SightingLocationView,
                                   SightingLocationView::loadParams([this, alive] {
                                       if (auto a = alive.lock(); a && *a)
                                           onReceivedLocation();
                                   }));
}

double SubmitSightingView::speciesSection(double y) {
    // The thumbnail and names come later (drawSpeciesHeader), which also places this button.
    auto selectSpecies = [this] {
        if (!canTap())
            return;
        shell::changeBanner(keys::topBannerSelectSpecies);
        // Set before the scene change, because didHide reads it: going to the species list to
        // choose a species must not be taken for the end of the report.
        selectingSpecies_ = true;
        platform::composer().gotoScene(scenes::SpeciesView, platform::SceneEffect::FromRight, 300,
                                       {{"selectSpecies", true}, {"scrollIndex", 1}});
    };
    auto* selectOther = addTextButton(form_, {.label = "Select different species",
                                              .font = "HelveticaLight",
                                              .size = 11,
                                              .color = Color::black(),
                                              .over = Color::rgb(0.5, 0.5, 0.5),
                                              .width = 160,
                                              .height = 30,
                                              .onRelease = selectSpecies});
    selectOther->name = "SubmitSightingView.selectSpecies";
    // A button's children sit around its centre: the label starts at the names' left edge.
    selectOther->labelText()->setAnchor(0, 0.5);
    selectOther->labelText()->setX(-80);
    selectOther_ = selectOther;
    // Keeps room for the header that is drawn later: from y = 0 the line falls at 45 + 65 + 10 =
    // 120.
    return divider(y + kHeaderTop + kThumbHeight + 10);
}

// The map button and the coordinates text both open the map through openMap, so the tap lock and
// the banner change apply to either.
double SubmitSightingView::locationSection(double y) {
    const double locW = 0.75 * S().W, locH = 0.065 * S().H;
    // The callbacks look location_ up when they run, because it is not yet assigned while these
    // options are being built.
    location_ = std::make_unique<HideableTextField>(
        HideableTextField::Options{.multiline = true,
                                   .width = locW,
                                   .height = locH,
                                   .x = 10,
                                   .y = y,
                                   .fontSize = 10,
                                   .prompt = "Location",
                                   .onBegan = [this](const auto&) { fieldBegan(location_.get(), false); },
                                   .onEnded = [this](const auto&) { fieldEnded(false); },
                                   .parent = form_});
    auto openMap = [this] {
        if (!canTap())
            return;
        // The first opening of the map asks it to reset the location; later ones do not, until
        // resetState sets firstVisit_ again.
        const bool reset = firstVisit_;
        firstVisit_ = false;
        shell::changeBanner(keys::topBannerSightingMap);
        platform::composer().gotoScene(scenes::SightingLocationView, platform::SceneEffect::FromRight, 300,
                                       {{"resetLoc", reset}});
    };
    platform::ButtonOptions mo;
    mo.width = mo.height = 30;
    mo.defaultFile = mo.overFile = "essentialImages/checklist-location.png";
    mo.onRelease = [openMap](const platform::ButtonEvent&) { openMap(); };
    auto* mapButton = new platform::Button(form_, mo);
    mapButton->setImageTint(editionColor());
    mapButton->name = "SubmitSightingView.map";
    DisplayFunctions::setObjPos(mapButton, 0, 0, 10 + locW + 15, y);
    latLong_ = DisplayFunctions::createDisplayText({.text = "Lat/Long",
                                                    .font = "HelveticaLightOblique",
                                                    .size = 10,
                                                    .fill = Color::rgb(0.5, 0.5, 0.5),
                                                    .x = 10,
                                                    .y = y + locH + 5,
                                                    .parent = form_});
    latLong_->name = "SubmitSightingView.latLong";
    latLong_->addTapListener([openMap](const platform::TapEvent&) {
        openMap();
        return true;
    });
    y = latLong_->y() + latLong_->height();
    const SightingEdition* edition = sightingEdition();
    if (edition && edition->containsLocationAccuracy)
        y = accuracyRow();
    return divider(y + 10);
}

// Takes its position from latLong_, which must therefore exist already. Returns the row's bottom
// edge, without a divider.
double SubmitSightingView::accuracyRow() {
    auto* label = DisplayFunctions::createDisplayText({.text = "Accuracy of this location in meters:",
                                                       .font = "Helvetica",
                                                       .size = 12,
                                                       .x = latLong_->x() + 40,
                                                       .y = latLong_->y() + 15,
                                                       .parent = form_});
    auto pick = [this] {
        if (!canTap())
            return;
        // Made at the first tap and reset at later ones. build discards the wheel, so a new form
        // does not inherit the old choice.
        if (!accuracyPicker_)
            accuracyPicker_ = std::make_unique<AccuracyPickerWheel>(
                "How accurate is the location?", S().W / 2, S().H / 2, 0.9 * S().W, [this] {
                    DisplayFunctions::updateText(accuracyButton_->labelText(),
                                                 accuracyPicker_->selectedAccuracy);
                    pickerClosed();
                });
        else
            accuracyPicker_->reset();
        openPicker(accuracyPicker_.get());
    };
    // The button's label doubles as the stored answer: submit treats "Select" as nothing chosen,
    // and report reads the label. The word must stay the same here, in submit and in
    // accuracyLabel.
    auto* b = addTextButton(form_, {.label = "Select",
                                    .font = "Helvetica",
                                    .size = 14,
                                    .color = editionColor(),
                                    .over = editionOverColor(),
                                    .width = 80,
                                    .height = 20,
                                    .onRelease = pick});
    // The label keeps its left edge when it changes.
    b->labelText()->setAnchor(0, 0.5);
    b->labelText()->setX(-40);
    // The position is the centre of an 80 wide button, so adding half the width, 40, makes the
    // label start 4 after the question.
    b->setPosition(label->x() + label->width() + 4 + 40, label->y() + label->height() / 2);
    b->name = "SubmitSightingView.accuracy";
    accuracyButton_ = b;
    return label->y() + label->height();
}

// Unlike the other wheels this one is made at once and then hidden, because its initial value
// supplies the date shown before anyone opens it.
double SubmitSightingView::dateSection(double y) {
    timePicker_ = std::make_unique<TimePickerWheel>(
        "When did the sighting occur?", S().W / 2, S().H / 2, 0.9 * S().W, kDays, [this] {
            // The seconds of the present moment are added to the wheel's value: 14:05:00 confirmed
            // at 37 seconds past the minute becomes 14:05:37.
            when_ = timePicker_->chosen().addSecs(QTime::currentTime().second());
            DisplayFunctions::updateText(dateText_, formatDate(when_));
            pickerClosed();
        });
    // Gives the report a date even if the wheel is never opened.
    when_ = timePicker_->chosen().addSecs(QTime::currentTime().second());
    timePicker_->hide();
    dateText_ = DisplayFunctions::createDisplayText(
        {.text = "Date", .font = "Helvetica", .size = 14, .x = 10, .y = y, .parent = form_});
    DisplayFunctions::updateText(dateText_, formatDate(when_));
    dateText_->name = "SubmitSightingView.date";
    dateText_->addTapListener([this](const platform::TapEvent&) {
        if (canTap())
            openPicker(timePicker_.get());
        return true;
    });
    return divider(y + dateText_->height() + 10);
}

double SubmitSightingView::notesSection(double y) {
    auto* notesLabel = DisplayFunctions::createDisplayText(
        {.text = "Observation Notes:", .font = "Helvetica", .size = 10, .x = 10, .y = y, .parent = form_});
    y = notesLabel->y() + notesLabel->height() + 10;
    notes_ = std::make_unique<HideableTextField>(
        HideableTextField::Options{.multiline = true,
                                   .width = 0.95 * S().W,
                                   .height = 0.1 * S().H,
                                   .x = 10,
                                   .y = y,
                                   .fontSize = 10,
                                   .prompt = "Notes",
                                   .onBegan = [this](const auto&) { fieldBegan(notes_.get(), true); },
                                   .onEnded = [this](const auto&) { fieldEnded(true); },
                                   .parent = form_});
    y += 0.1 * S().H + 10;
    const SightingEdition* edition = sightingEdition();
    // For other editions floralHost_ stays null; setFieldsShown skips it and report leaves the
    // text empty.
    if (edition && edition->containsFloralHost) {
        floralHost_ = std::make_unique<HideableTextField>(HideableTextField::Options{
            .multiline = false,
            .width = 0.95 * S().W,
            .height = 0.04 * S().H,
            .x = 10,
            .y = y,
            .fontSize = 10,
            .prompt = "Floral Host (If Available)",
            .onBegan = [this](const auto&) { fieldBegan(floralHost_.get(), true); },
            .onEnded = [this](const auto&) { fieldEnded(true); },
            .parent = form_});
        y += 0.04 * S().H + 10;
    }
    return divider(y, 8);
}

// Draws nothing and returns y as it came when the edition has no projects.
double SubmitSightingView::projectSection(double y) {
    const SightingEdition* edition = sightingEdition();
    if (!edition || !edition->containsProjectID)
        return y;
    auto* label = DisplayFunctions::createDisplayText(
        {.text = "Project:", .font = "HelveticaBold", .size = 12, .x = 10, .y = y, .parent = form_});
    // The text is also the stored choice, read back by projectLabel, whose fallback is the same
    // word.
    projectText_ = DisplayFunctions::createDisplayText({.text = "Quillfern",
                                                        .font = "Helvetica",
                                                        .size = 12,
                                                        .x = label->x() + label->width() + 10,
                                                        .y = y,
                                                        .parent = form_});
    projectText_->name = "SubmitSightingView.project";
    projectText_->addTapListener([this](const platform::TapEvent&) {
        if (!canTap())
            return true;
        // Follows the same pattern as the accuracy wheel: created at the first tap, reset
        // afterwards.
        if (!projectPicker_)
            projectPicker_ = std::make_unique<ProjectIDPickerWheel>(
                "Select a project", S().W / 2, S().H / 2, 0.9 * S().W, [this] {
                    DisplayFunctions::updateText(projectText_, projectPicker_->selectedProject);
                    pickerClosed();
                });
        else
            projectPicker_->reset();
        openPicker(projectPicker_.get());
        return true;
    });
    return divider(y + label->height() + 10);
}

double SubmitSightingView::photosSection(double y) {
    auto* photosLabel = DisplayFunctions::createDisplayText({.text = "Photos (at least one required)",
                                                             .font = "Helvetica",
                                                             .size = 10,
                                                             .x = 10,
                                                             .y = y,
                                                             .parent = form_});
    y = photosLabel->y() + photosLabel->height() + 5;
    // On a 320 wide screen the squares are 88 wide and start at 20, 116 and 212. That leaves gaps
    // of 8, and the last square ends at 300, 20 short of the edge.
    const double side = 0.275 * S().W;
    for (int n = 1; n <= 3; ++n) {
        auto* c = new platform::Container(form_, side, side);
        c->setAnchor(0, 0);
        c->setPosition(20 + (n - 1) * 0.3 * S().W, y);
        c->name = QString("SubmitSightingView.photo%1").arg(n);
        c->addTapListener([this, n](const platform::TapEvent&) {
            tapPhoto(n);
            return true;
        });
        c->addTouchListener([](const platform::TouchEvent&) { return true; });
        // Slots count from 1 to 3 and the arrays from 0 to 2, hence the slot - 1 wherever squares_
        // or filled_ is read.
        squares_[size_t(n - 1)] = c;
        showPlaceholder(n);
    }
    y += side + 5;
    auto* disclaimer = new platform::Text(
        form_, "Only submit photographs you took yourself, or have explicit permission to use.", "Helvetica",
        8, 0.8 * S().W, 0, platform::TextAlign::Center);
    DisplayFunctions::setObjPos(disclaimer, 0.5, 0, S().W / 2, y);
    y += disclaimer->height();
    // This strip lies below the returned y; build allows for it by adding 10 to the form's height.
    DisplayFunctions::createRect(
        {.width = S().W, .height = 10, .fill = Color::white(), .y = y, .parent = form_});
    return y;
}

// Converts to the 12-hour clock, where hours 0 and 12 both show as 12: 0:05 gives 12:05 AM, 12:30
// gives 12:30 PM and 15:07 gives 3:07 PM. Month and day are not padded.
QString SubmitSightingView::formatDate(const QDateTime& when) {
    const QTime t = when.time();
    const int h12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QString("%1/%2/%3, %4:%5 %6")
        .arg(when.date().month())
        .arg(when.date().day())
        .arg(when.date().year(), 4, 10, QLatin1Char('0'))
        .arg(h12)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? "AM" : "PM");
}

// Hides the text fields together while a picker, sheet or popup is up, and brings them back
// afterwards. Fields that do not exist are skipped.
void SubmitSightingView::setFieldsShown(bool shown) {
    for (auto* f : {location_.get(), notes_.get(), floralHost_.get()})
        if (f)
            f->setVisible(shown);
}

// Locks the form and points the banner's Done at the overlay; pickerClosed is the counterpart. The
// banner keeps a plain pointer, so the overlay has to exist for as long as Done can call it.
void SubmitSightingView::openPicker(PickerOverlay* overlay) {
    if (auto b = submitBanner()) {
        b->setDoneButtonFunc([overlay] { overlay->onDone(); });
        b->onTextEditStart();
    }
    overlay->show();
    setFieldsShown(false);
    vars().set(keys::canTapSubmit, false);
}

// Called by each wheel's callback once the choice has been copied into the form. The text fields
// return at once, the taps a moment later. The timer changes only the shared flag, yet it checks
// alive_ so that a destroyed form does not unlock a newer one.
void SubmitSightingView::pickerClosed() {
    std::weak_ptr<bool> alive = alive_;
    platform::clock().after(kReenableMs, [alive] {
        if (auto a = alive.lock(); a && *a)
            vars().set(keys::canTapSubmit, true);
    });
    setFieldsShown(true);
}

// Only draws; filled_ is left to the caller, since an empty-looking square does not by itself mean
// its photo was deleted.
void SubmitSightingView::showPlaceholder(int slot) {
    auto* c = squares_[size_t(slot - 1)].data();
    if (!c)
        return;
    c->clear();
    const double side = c->width();
    auto* img = new platform::Image(c, "essentialImages/submitImage.png", side, side);
    img->setPosition(side / 2, side / 2);
}

void SubmitSightingView::showPhoto(int slot, const QString& file) {
    auto* c = squares_[size_t(slot - 1)].data();
    if (!c)
        return;
    c->clear();
    auto* img = new platform::Image(c, file);
    const double side = c->width();
    if (img->width() > 0 && img->height() > 0) {
        // The larger ratio makes the picture cover the whole square: for a side of 88, a 400 by
        // 200 picture has ratios 0.22 and 0.44, so it is drawn 176 by 88 and centred. The test
        // above avoids dividing by zero.
        const double k = std::max(side / img->width(), side / img->height());
        img->setScale(k, k);
    }
    img->setPosition(side / 2, side / 2);
    // Makes the slot count in submit and appear in report.
    filled_[size_t(slot - 1)] = true;
}

// Locks the form and opens the photo sheet for one slot. The sheet ends in onComplete or onDelete,
// and both finish with afterSheet, which unlocks the form and shows the text fields again.
void SubmitSightingView::tapPhoto(int slot) {
    if (!canTap())
        return;
    vars().set(keys::canTapSubmit, false);
    const bool wasFilled = filled_[size_t(slot - 1)];
    // Tells willShow that a following return from the cropper belongs to this form, which is then
    // kept.
    ownPhotoRoad_ = true;
    const QString file = QString("selectedPhoto%1.jpg").arg(slot);
    std::weak_ptr<bool> alive = alive_;
    auto afterSheet = [this, alive] {
        platform::clock().after(kReenableMs, [alive] {
            if (auto a = alive.lock(); a && *a)
                vars().set(keys::canTapSubmit, true);
        });
        setFieldsShown(true);
    };
    // An empty name means nothing was chosen: a slot that was filled at the time of the tap gets
    // its earlier photo back, another one its placeholder.
    auto onComplete = [this, slot, wasFilled, afterSheet](const QString& chosen) {
        if (!chosen.isEmpty())
            showPhoto(slot, platform::device().documentsDir() + "/" + chosen);
        else if (wasFilled)
            showPhoto(slot, SightingSubmission::photoFile(slot));
        else
            showPlaceholder(slot);
        afterSheet();
    };
    // The picture, the mark and the file go together; a mark left set would let submit count a
    // photo that no longer exists.
    auto onDelete = [this, slot, afterSheet] {
        showPlaceholder(slot);
        filled_[size_t(slot - 1)] = false;
        QFile::remove(SightingSubmission::photoFile(slot));
        afterSheet();
    };
    // The square shows nothing while its sheet is up.
    if (auto* c = squares_[size_t(slot - 1)].data())
        c->clear();
    // One menu serves the three slots. On later taps its functions and file name are replaced
    // before it is shown, or the result would go to the slot tapped before.
    if (!photoMenu_) {
        photoMenu_ = std::make_unique<PhotoMenu>(onComplete, true, file, onDelete, slot != 0);
    } else {
        photoMenu_->setCompleteFunction(onComplete);
        photoMenu_->setPhotoFile(file);
        photoMenu_->setDeleteFunction(onDelete);
        photoMenu_->show(true);
    }
    setFieldsShown(false);
}

// Points the banner's Done at the field being edited. With scrolls set, the form also moves up so
// that the field comes to rest a fifth of the way down the screen; the location field passes false
// and stays put.
void SubmitSightingView::fieldBegan(HideableTextField* field, bool scrolls) {
    if (auto b = submitBanner()) {
        b->setDoneButtonFunc([field] { field->onDefocus(); });
        b->onTextEditStart();
    }
    if (!scrolls || !field)
        return;
    const double fieldY = field->group()->y();
    // With a screen height of 480 and a field at 300, the target is 96 and the shift 204. A field
    // at 50 would give -46, which max turns into 0, so the form is not moved down.
    const double shift = std::max(0.0, fieldY - 0.2 * S().H);
    if (filler_)
        filler_->removeSelf();
    // Extends the white form below its usual end by the distance scrolled, so there is something
    // to scroll into. An earlier filler is removed first in case another field begins before it
    // has gone.
    filler_ = DisplayFunctions::createRect(
        {.width = S().W, .height = shift, .fill = Color::white(), .y = restingHeight_, .parent = form_});
    scroll_->setScrollHeight(restingHeight_ + shift);
    scroll_->scrollToY(-shift, 500);
}

// Undoes fieldBegan: the banner goes back to its normal state shortly after and, for fields that
// scrolled, the form slides back.
void SubmitSightingView::fieldEnded(bool scrolls) {
    std::weak_ptr<bool> alive = alive_;
    platform::clock().after(1, [alive] {
        if (auto a = alive.lock(); a && *a)
            if (auto b = submitBanner())
                b->onTextEditEnd();
    });
    if (!scrolls)
        return;
    if (filler_)
        filler_->removeSelf();
    scroll_->scrollToY(0, 500);
    // The extra height is taken away only when the 500 ms slide has had time to finish; doing so
    // at once would shorten the content while its lower part is still in view.
    platform::clock().after(500, [this, alive] {
        if (auto a = alive.lock(); a && *a && scroll_)
            scroll_->setScrollHeight(restingHeight_);
    });
}

// Runs when the map scene reports a location, and reads the result from the shared variables. The
// address replaces the text in the location field.
void SubmitSightingView::onReceivedLocation() {
    const QVariantMap loc = vars().get(keys::userLoc);
    const bool hasLoc = loc.contains("latitude") && loc.contains("longitude");
    if (hasLoc) {
        latitude_ = loc.value("latitude").toDouble();
        longitude_ = loc.value("longitude").toDouble();
    }
    if (location_)
        location_->updateText(SightingLocationView::addressText(vars().get(keys::userLocDetails)));
    // Latitude 45.5 and longitude -73.25 show as 45.5/-73.25. The label is rounded to six
    // significant digits, whereas report uses the full values.
    if (latLong_)
        DisplayFunctions::updateText(latLong_, hasLoc ? QString("%1/%2").arg(latitude_).arg(longitude_)
                                                      : QString("No location data"));
}

// Gathers the entries as they stand now, partly from members and partly from the texts on screen.
// The species comes from selectedTaxon, which willShow sets to the one the form displays.
SightingReport SubmitSightingView::report() const {
    SightingReport r;
    r.when = when_;
    r.latitude = latitude_;
    r.longitude = longitude_;
    r.locationName = location_ ? location_->getText() : QString();
    r.taxonId = vars().get(keys::selectedTaxon);
    r.notes = notes_ ? notes_->getText() : QString();
    r.floralHost = floralHost_ ? floralHost_->getText() : QString();
    r.accuracy = accuracyLabel();
    r.project = projectLabel();
    // Passes slot numbers, not file names: photos in the first and third squares give 1 and 3.
    for (int n = 1; n <= 3; ++n)
        if (filled_[size_t(n - 1)])
            r.photoSlots << n;
    return r;
}

// Gives "Select" both when nothing was picked and when the edition has no such row, so submit
// checks the edition before testing it.
QString SubmitSightingView::accuracyLabel() const {
    return accuracyButton_ ? accuracyButton_->label() : QString("Select");
}

QString SubmitSightingView::projectLabel() const {
    return projectText_ ? projectText_->text() : QString("Quillfern");
}

QString SubmitSightingView::dateLabel() const {
    return dateText_ ? dateText_->text() : QString();
}

QString SubmitSightingView::latLongLabel() const {
    return latLong_ ? latLong_->text() : QString();
}

// Checks the form, then sends it. Apart from the waiting time after a show, the problems are
// collected so that one alert lists them together.
void SubmitSightingView::submit() {
    if (!submitGuard_) {
        dismissAlert("Submission Problem", "Sighting data missing");
        return;
    }
    const SightingEdition* edition = sightingEdition();
    QString message;
    if (edition && edition->containsLocationAccuracy && accuracyLabel() == "Select")
        message = "Location accuracy required.";
    // The further messages start with a line break, so each stands on its own line in the alert.
    if (!filled_[0] && !filled_[1] && !filled_[2])
        message += "\nAt least one photo required.";
    const DataPtr data = vars().get(keys::data);
    const QStringList states =
        data ? data->getStatesData(vars().get(keys::selectedTaxon)).value_or(QStringList()) : QStringList();
    const QVariantMap details = vars().get(keys::userLocDetails);
    const QString region = details.value("region").toString();
    // The region may match the species' list by its name or by its code. Missing location details
    // count as a mismatch, and so does a species without a list, since nothing matches an empty
    // one.
    const bool regionOk = vars().has(keys::userLocDetails) && details.contains("region") &&
                          (states.contains(region) || states.contains(RegionsManager::getRegionCode(region)));
    if (!regionOk)
        message += "\n" + kRegionMessage;
    if (!message.isEmpty()) {
        dismissAlert("Submission Problem", message);
        return;
    }
    setFieldsShown(false);
    // Created before the submission starts, because the result callback uses it without a test.
    popup_ = std::make_unique<RemoteLoadingPopup>(0.75 * S().W, 0.15 * S().H, S().W / 2, S().H / 2,
                                                  "Submitting Sighting");
    submission_.start(report(), [this](const SightingSubmission::Result& r) {
        if (r.outcome == SightingSubmission::Outcome::Success) {
            // r is only a reference to the result, so the address is copied for the alert that
            // opens later.
            const QString url = r.url;
            popup_->onSuccess([url] {
                platform::composer().gotoScene(scenes::SpeciesView, platform::SceneEffect::FromLeft, 300,
                                               platform::backParams());
                shell::changeBanner(keys::topBanner);
                platform::native().showAlert("Thank you", "Thank you for submitting to Quillfern.",
                                             {"View", "Dismiss"}, [url](int button) {
                                                 // Button 0 is "View". Dismissing the alert, or a
                                                 // report that came back without an address, ends
                                                 // here.
                                                 if (button != 0 || url.isEmpty())
                                                     return;
                                                 openWebPage("Submission", url, scenes::SpeciesView,
                                                             keys::topBanner, 200);
                                             });
            });
            return;
        }
        // The two kinds of failure differ only in the alert's title. The entries are kept and the
        // fields come back, so the same form can be submitted again.
        const bool photo = r.outcome == SightingSubmission::Outcome::PhotoFailed;
        popup_->onFailure([this, photo] {
            platform::native().showAlert(photo ? "Failed to submit image" : "Failed to submit sighting",
                                         "Please check connection or try again later.", {"Dismiss"});
            setFieldsShown(true);
        });
    });
}

// Resets the marks and flags for the next report. The drawn form and the photo files stay as they
// are until build replaces them.
void SubmitSightingView::resetState() {
    filled_ = {};
    vars().set(keys::canTapSubmit, true);
    firstVisit_ = true;
    selectingSpecies_ = false;
    vars().set(keys::shouldResetLocation, true);
}

// Runs at each departure, including a visit to the map, so it hides the fields and wheels without
// discarding what was entered.
void SubmitSightingView::willHide() {
    setFieldsShown(false);
    for (PickerOverlay* p : std::initializer_list<PickerOverlay*>{accuracyPicker_.get(), projectPicker_.get(),
                                                                  timePicker_.get()})
        if (p)
            p->hide();
    // Captures nothing from the view, so it needs no alive_ check.
    platform::clock().after(1, [] {
        if (auto b = submitBanner())
            b->onTextEditEnd();
    });
}

// The report counts as over only when the species list is now showing and was not opened to choose
// a species. On the way to the map or the cropper the state and the map scene are kept.
void SubmitSightingView::didHide() {
    if (platform::composer().currentName() == scenes::SpeciesView && !selectingSpecies_) {
        resetState();
        platform::composer().removeScene(scenes::SightingLocationView);
    }
}

// The photo menu is closed along with the scene, so that its sheet does not stay up over the next
// one.
void SubmitSightingView::destroy() {
    if (photoMenu_)
        photoMenu_->hide();
}
