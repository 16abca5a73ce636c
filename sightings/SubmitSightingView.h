#pragma once
// The sighting form: species, place, accuracy, date and time, notes, floral host, project and
// up to three square photos; it validates what was entered and hands a valid report to the
// submission.
#include "platform/controls/Button.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Scene.h"
#include "platform/controls/ScrollView.h"
#include "sightings/HideableTextField.h"
#include "sightings/PhotoMenu.h"
#include "sightings/PickerOverlays.h"
#include "sightings/RemoteLoadingPopup.h"
#include "sightings/SightingSubmission.h"

#include <QDateTime>
#include <QPointer>
#include <array>
#include <memory>

class SubmitSightingView : public platform::Scene {
public:
    SubmitSightingView();
    ~SubmitSightingView() override;
    void create(const platform::SceneParams&) override;
    void willShow(const platform::SceneParams& params) override;
    void willHide() override;
    void didHide() override;
    void destroy() override;

    // The validation of the banner's Submit.
    void submit();
    // The location picker's callback: takes userLoc and userLocDetails.
    void onReceivedLocation();

    // The form's values (tests and the submission).
    SightingReport report() const;
    QString shownTaxon() const { return shownTaxon_; }
    QString accuracyLabel() const;
    QString projectLabel() const;
    QString dateLabel() const;
    QString latLongLabel() const;
    bool isSlotFilled(int slot) const { return filled_[size_t(slot - 1)]; }
    HideableTextField* locationField() const { return location_.get(); }
    HideableTextField* notesField() const { return notes_.get(); }
    HideableTextField* floralHostField() const { return floralHost_.get(); }
    AccuracyPickerWheel* accuracyPicker() const { return accuracyPicker_.get(); }
    ProjectIDPickerWheel* projectPicker() const { return projectPicker_.get(); }
    TimePickerWheel* timePicker() const { return timePicker_.get(); }
    PhotoMenu* photoMenu() const { return photoMenu_.get(); }
    RemoteLoadingPopup* popup() const { return popup_.get(); }
    const SightingSubmission& submission() const { return submission_; }
    platform::Group* photoSquare(int slot) const { return squares_[size_t(slot - 1)]; }
    platform::ScrollView* scroller() const { return scroll_; }

    // The date-time label's text for a local date and time.
    static QString formatDate(const QDateTime& when);

private:
    void drawSpeciesHeader(const QString& taxon);
    // Empties every field; keepFirstPhoto keeps slot 1's file (the Submit tab's road).
    void build(bool keepFirstPhoto = false);
    // The form's sections, top to bottom: each draws its rows from y down and returns where
    // the next one starts.
    double speciesSection(double y);
    double locationSection(double y);
    double dateSection(double y);
    double notesSection(double y);
    double projectSection(double y);
    double photosSection(double y);
    // The accuracy label and button below the lat/long line; returns the label's bottom.
    double accuracyRow();
    // The grey line between sections at y; the next section starts gap below it.
    double divider(double y, double gap = 11);
    void resetState();
    void setFieldsShown(bool shown);
    bool canTap() const;
    void openPicker(PickerOverlay* overlay);
    void pickerClosed();
    void tapPhoto(int slot);
    void showPhoto(int slot, const QString& file);
    void showPlaceholder(int slot);
    void fieldBegan(HideableTextField* field, bool scrolls);
    void fieldEnded(bool scrolls);

    QPointer<platform::ScrollView> scroll_;
    QPointer<platform::Group> form_;
    QPointer<platform::Image> thumb_;
    QPointer<platform::Text> comName_, sciName_;
    QPointer<platform::Text> latLong_;
    QPointer<platform::Button> accuracyButton_;
    QPointer<platform::Button> selectOther_;
    QPointer<platform::Text> dateText_;
    QPointer<platform::Text> projectText_;
    QPointer<platform::Rect> filler_;
    std::array<QPointer<platform::Container>, 3> squares_{};
    std::array<bool, 3> filled_{};
    std::unique_ptr<HideableTextField> location_, notes_, floralHost_;
    std::unique_ptr<AccuracyPickerWheel> accuracyPicker_;
    std::unique_ptr<ProjectIDPickerWheel> projectPicker_;
    std::unique_ptr<TimePickerWheel> timePicker_;
    std::unique_ptr<PhotoMenu> photoMenu_;
    std::unique_ptr<RemoteLoadingPopup> popup_;
    SightingSubmission submission_;

    QString shownTaxon_;
    QDateTime when_;
    double latitude_ = 0, longitude_ = 0;
    bool built_ = false;
    bool firstVisit_ = true;
    bool selectingSpecies_ = false;
    bool submitGuard_ = false;
    // Set while a photo of this form's own sheet may come back from the cropper; a cropper
    // return without it is the Submit tab's road.
    bool ownPhotoRoad_ = false;
    double restingHeight_ = 0;
    platform::Clock::Handle guardTimer_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
