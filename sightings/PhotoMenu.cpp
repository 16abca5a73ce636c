/*
 * Shows a bottom sheet for taking, selecting or deleting a photo and passes a chosen picture on to
 * the cropper. Camera and library results both arrive in photoReady, and a completed one goes
 * through openCropper into a CropRequest. The cropper answers through that request's callbacks,
 * which lead to deliverPhoto or cancel, and these report to onComplete_ with the file name or an
 * empty string. The menu may be destroyed while the cropper is open, so the callbacks check a
 * shared alive flag before touching it.
 */
#include "sightings/PhotoMenu.h"
#include "core/DisplayFunctions.h"
#include "core/Globals.h"
#include "core/SceneNames.h"
#include "core/Shell.h"
#include "platform/controls/Button.h"
#include "platform/runtime/Device.h"
#include "platform/services/Native.h"
#include "platform/services/PhotoSource.h"
#include "platform/runtime/Scene.h"
#include "platform/display/Stage.h"
#include "platform/runtime/Transition.h"
#include "sightings/CropRequest.h"

using platform::Color;

namespace {

const char* const kAlertTitle = "Quorrel";

void alert(const QString& message) {
    platform::native().showAlert(kAlertTitle, message, {"OK"});
}

platform::Button* sheetButton(platform::Group* parent, const QString& label, double y,
                              std::function<void()> fn) {
    platform::ButtonOptions o = editionButtonOptions(label, 0.95 * S().W, 40, "HelveticaLight", 16);
    o.onRelease = [fn = std::move(fn)](const platform::ButtonEvent&) { fn(); };
    auto* b = new platform::Button(parent, o);
    b->name = "photoMenu." + label;
    b->setPosition(S().W * 0.5, y);
    return b;
}

} // namespace

// hasDelete_ is set from the member because the parameter has been moved from by then, so
// onDelete_ must be declared before hasDelete_ in the class.
PhotoMenu::PhotoMenu(std::function<void(const QString&)> onComplete, bool animate, const QString& photoFile,
                     std::function<void()> onDelete, bool firstPhoto)
    : onComplete_(std::move(onComplete)), onDelete_(std::move(onDelete)), photoFile_(photoFile),
      firstPhoto_(firstPhoto), hasDelete_(bool(onDelete_)) {
    auto& overlay = platform::stage().overlay();
    backdrop_ = DisplayFunctions::createRect(
        {.width = S().W, .height = S().H, .fill = Color::rgb(0, 0, 0, 1), .parent = &overlay});
    backdrop_->setAlpha(0.6);
    backdrop_->name = "photoMenu.backdrop";
    backdrop_->addTouchListener([this](const platform::TouchEvent& e) {
        if (e.phase == platform::TouchEvent::Ended)
            cancel();
        return true;
    });
    sheet_ = new platform::Group(&overlay);
    sheet_->name = "photoMenu";
    // The delete row needs 40 more. With a height of 568 the rows sit at 408, 448 and 488 with it,
    // or at 448 and 488 without it; Cancel is at 538 either way.
    const double top = hasDelete_ ? S().H - 160 : S().H - 120;
    sheetButton(sheet_, "Take Photo", top, [this] { takePhoto(); });
    sheetButton(sheet_, "Select Photo", top + 40, [this] { selectPhoto(); });
    if (hasDelete_) {
        // Deleting hides the sheet without calling onComplete_, so the owner hears of it through
        // onDelete_ alone. The member is read at the press, so a function set later takes effect.
        sheetButton(sheet_, "Delete Photo", S().H - 80, [this] {
            if (onDelete_)
                onDelete_();
            hide();
        });
    }
    sheetButton(sheet_, "Cancel", S().H - 30, [this] { cancel(); });
    show(animate);
}

PhotoMenu::~PhotoMenu() {
    *alive_ = false;
    if (sheet_)
        sheet_->removeSelf();
    if (backdrop_)
        backdrop_->removeSelf();
}

// Ignored when the menu was built without a delete function, since there is then no button to run
// it.
void PhotoMenu::setDeleteFunction(std::function<void()> fn) {
    if (hasDelete_)
        onDelete_ = std::move(fn);
}

void PhotoMenu::hide() {
    if (sheet_)
        sheet_->setVisible(false);
    if (backdrop_)
        backdrop_->setVisible(false);
}

void PhotoMenu::show(bool animate) {
    if (!sheet_ || !backdrop_)
        return;
    backdrop_->setVisible(true);
    // The sheet is raised after the backdrop, or the backdrop would cover it and take its touches.
    backdrop_->toFront();
    sheet_->toFront();
    sheet_->setVisible(true);
    // A slide still running from an earlier show would go on moving the sheet after its position
    // is set below.
    platform::transition::cancelAll(sheet_);
    if (animate) {
        // The buttons have their final places inside the group, so the group rests at y 0. With a
        // height of 568 it starts about 170 lower and slides up.
        sheet_->setY(0.3 * S().H);
        platform::TweenParams p;
        p.y = 0;
        p.time = 300;
        platform::transition::to(sheet_, p);
    } else {
        sheet_->setY(0);
    }
}

bool PhotoMenu::isShown() const {
    return sheet_ && sheet_->isVisible();
}

void PhotoMenu::cancel() {
    hide();
    // The callback is copied before the call, so it stays valid even if it destroys this menu. The
    // empty string tells the owner that no photo was chosen.
    if (auto fn = onComplete_)
        fn(QString());
}

// Hands over the name given at construction; the cropper has already saved its picture under that
// name when it calls this.
void PhotoMenu::deliverPhoto() {
    if (auto fn = onComplete_)
        fn(photoFile_);
}

// An available camera is used at once. On Android, a camera that is present but not available
// leads to a permission request, and capture starts only if "Camera" is among the granted names.
// Everything else ends in the alert.
void PhotoMenu::takePhoto() {
    auto& source = platform::photoSource();
    if (source.isSourceAvailable(platform::PhotoSourceKind::Camera)) {
        startCapture();
    } else if (platform::device().isAndroid() && source.hasCamera()) {
        // Without a camera there is nothing to grant: the alert below says so instead.
        platform::Native::PermissionRequest r;
        r.permission = "Camera";
        r.urgency = "normal";
        r.rationaleTitle = "Camera access required";
        r.rationaleText = "Camera access is required to take photos. Re-request now?";
        r.settingsTitle = "Alert";
        r.settingsText = "Without the ability to take photos, you cannot take photos.";
        permissionJob_ = source.requestCameraPermission(r, [this](const QStringList& granted) {
            if (granted.contains("Camera"))
                startCapture();
        });
    } else {
        alert("Enable camera usage in iPhone Settings to take pictures.");
    }
}

void PhotoMenu::selectPhoto() {
    auto& source = platform::photoSource();
    if (!source.isSourceAvailable(platform::PhotoSourceKind::Library)) {
        alert("This device does not have a photo library.");
        return;
    }
    photoJob_ = source.pick([this](const platform::PhotoResult& r) { photoReady(r); });
}

void PhotoMenu::startCapture() {
    photoJob_ = platform::photoSource().capture([this](const platform::PhotoResult& r) { photoReady(r); });
}

void PhotoMenu::photoReady(const platform::PhotoResult& result) {
    switch (result.status) {
    // Backing out is not an error, so nothing is reported. The sheet is still up, as it is after a
    // failure, and the user can choose again.
    case platform::PhotoResult::Abandoned:
        return;
    case platform::PhotoResult::Failed:
        alert(result.error);
        return;
    case platform::PhotoResult::Completed:
        openCropper(result.file);
        return;
    }
}

void PhotoMenu::openCropper(const QString& file) {
    // The photo waits out of sight until the cropper takes it into its scene.
    auto* holder = new platform::Group(&platform::stage().overlay());
    holder->setVisible(false);
    auto* image = new platform::Image(holder, file);
    if (!image->isLoaded()) {
        holder->removeSelf();
        alert("This photo could not be opened.");
        return;
    }
    image->name = "photoMenu.photo";
    image->setPosition(S().W * 0.5, S().H * 0.5);
    // hide is used instead of cancel because onComplete_ must wait for the cropper's answer.
    hide();
    shell::changeBanner(shell::noBanner);
    // The weak pointer does not keep the flag alive. Once the menu is gone, lock fails or the flag
    // reads false, and the callbacks return without using this.
    std::weak_ptr<bool> alive = alive_;
    CropRequest request;
    request.image = image;
    request.cancel = [this, alive] {
        if (auto a = alive.lock(); a && *a)
            cancel();
    };
    request.select = [this, alive] {
        if (auto a = alive.lock(); a && *a)
            deliverPhoto();
    };
    request.photoFile = photoFile_;
    request.firstPhoto = firstPhoto_;
    // The cropper must have moved the image into its own layer by the time this call returns,
    // because the holder is removed straight afterwards.
    platform::composer().gotoScene(scenes::ImageCropperView, platform::SceneEffect::None, 0,
                                   request.toParams());
    // A photo the cropper did not take goes with the holder.
    holder->removeSelf();
}
