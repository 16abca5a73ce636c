#include "sightings/ImageCropperView.h"
#include "app/DisplayFunctions.h"
#include "app/Globals.h"
#include "app/SceneNames.h"
#include "app/SharedKeys.h"
#include "app/Shell.h"
#include "controls/ZoomableImage.h"
#include "platform/Button.h"
#include "platform/Capture.h"
#include "platform/Device.h"
#include "platform/Native.h"

#include <QDebug>

using platform::Color;
using platform::TouchEvent;

namespace {

constexpr double kButtonWidth = 80, kButtonHeight = 40;

// A label-only button whose label's left (alignRight false) or right edge lies on edgeX.
platform::Button* textButton(platform::Group* parent, const QString& label, double edgeX, bool alignRight,
                             std::function<void()> fn) {
    platform::ButtonOptions o;
    o.width = kButtonWidth;
    o.height = kButtonHeight;
    o.label = label;
    o.fontSize = 14;
    o.labelDefault = Color::white();
    o.labelOver = Color::rgb(0.7, 0.7, 0.7);
    o.onRelease = [fn = std::move(fn)](const platform::ButtonEvent&) { fn(); };
    auto* b = new platform::Button(parent, o);
    b->name = "ImageCropperView." + label;
    b->labelText()->setAnchor(alignRight ? 1 : 0, 0.5);
    // The label's x counts from the button's centre. With edgeX = 300 and right alignment the
    // centre lies at 260 and the label's right edge at 260 + 40 = 300.
    b->labelText()->setX(alignRight ? kButtonWidth / 2 : -kButtonWidth / 2);
    b->setPosition(alignRight ? edgeX - kButtonWidth / 2 : edgeX + kButtonWidth / 2, 0.95 * S().H);
    return b;
}

} // namespace

void ImageCropperView::willShow(const platform::SceneParams& params) {
    const CropRequest request = CropRequest::fromParams(params);
    cancel_ = request.cancel;
    select_ = request.select;
    photoFile_ = request.photoFile;
    firstPhoto_ = request.firstPhoto;
    // No banner while cropping: the sheet switched them off, but the scene it left may have
    // shown its own as it went (the settings show the main banner).
    shell::changeBanner(shell::noBanner);
    // Each visit builds the screen around the photo it is given (the last visit's hide
    // removed the rest).
    view()->clear();
    // The scene manager places the view at the screen's top; the scene starts at the safe area's.
    auto* layer = new platform::Group(view());
    layer->setPosition(0, S().TOP);

    const double W = S().W, H = S().H;
    auto* backdrop = DisplayFunctions::createRect(W, H, 0, 0, 0, 0, Color::black(), layer);
    backdrop->name = "ImageCropperView.backdrop";

    photo_ = request.image;
    if (photo_) {
        layer->insert(photo_);
        photo_->setVisible(true);
        photo_->setAnchor(0.5, 0.5);
        const double s = photo_->width() > 0 ? W / photo_->width() : 1;
        photo_->setScale(s, s);
        photo_->setPosition(W / 2, H / 2);
    }

    auto* mask = DisplayFunctions::createDisplayImg("essentialImages/cropMask.png", 0, 0, 0.5, 0.5, W / 2,
                                                    H / 2, layer);
    mask->name = "ImageCropperView.mask";
    const double maskScale = mask->width() > 0 ? W / mask->width() : 1;
    mask->setScale(maskScale, maskScale);
    mask->setAlpha(0.5);

    // The box as the screen shows it: the scene's view sits below the safe area's top.
    const double boxW = kBoxWidth * mask->contentWidth(), boxH = kBoxHeight * mask->contentHeight();
    box_ = {W / 2 - boxW / 2, S().TOP + H / 2 - boxH / 2, W / 2 + boxW / 2, S().TOP + H / 2 + boxH / 2};

    if (photo_) {
        ZoomableImage* z = ZoomableImage::makePinchZoom(photo_);
        z->oX = photo_->x();
        z->oY = photo_->y();
        z->oXS = photo_->xScale();
        z->oYS = photo_->yScale();
        z->wasTwoTouches = false;
        z->notInSlider = true;
        z->xBoundL = box_.xMin;
        z->xBoundR = box_.xMax;
        z->yBoundT = box_.yMin;
        z->yBoundB = box_.yMax;
        const double w = photo_->width(), h = photo_->height();
        if (w > 0 && h > 0)
            z->resetScale = w > h ? boxW / w : boxH / h;
        QPointer<platform::Image> img = photo_;
        photo_->addTouchListener([img](const TouchEvent& e) {
            if (img && e.phase == TouchEvent::Began)
                ZoomableImage::addTouch(img, e);
            return false;
        });
        ZoomableImage::setOnSlide([](const TouchEvent&, int) {});
    }

    DisplayFunctions::createDisplayText("Move and scale", "Helvetica", 14, 0.5, 0.5, W / 2, 0.1 * H, layer,
                                        false, Color::white());
    textButton(layer, "Cancel", 20, false, [this] { cancel(); });
    textButton(layer, "Select", W - 20, true, [this] { select(); });
}

void ImageCropperView::didHide() {
    view()->clear();
}

void ImageCropperView::select() {
    // Captured before anything else, since an alert or the scene change would alter what the box
    // shows.
    const platform::ScreenCapture capture = platform::ScreenCapture::ofRect(box_);
    QString error;
    if (!capture.saveJpeg(platform::device().documentsDir() + "/" + photoFile_, &error)) {
        // Reporting the file would show an old photo or none at all as the new one.
        qWarning() << "cropper: the photo could not be saved:" << error;
        platform::native().showAlert("Photo not saved", "The cropped photo could not be saved.", {"OK"});
        // A failed save must not run select_, so the request is dropped as if the user had
        // cancelled.
        cancel();
        return;
    }
    // Runs a copy, so the action stays alive even if it causes select_ to be replaced. It comes
    // after the save, when the file is already in place.
    if (auto fn = select_)
        fn();
    backToForm(firstPhoto_);
}

void ImageCropperView::cancel() {
    if (auto fn = cancel_)
        fn();
    backToForm(false);
}

// Cancelling passes false whatever firstPhoto_ says, so the form is told of a first photo only
// after a successful save. The key is left out, not set to false, in the other cases.
void ImageCropperView::backToForm(bool withFirstPhoto) {
    platform::SceneParams params{{"update", false}, {"fromCropped", true}};
    if (withFirstPhoto)
        params.insert("firstPhoto", true);
    platform::composer().gotoScene(scenes::SubmitSightingView, platform::SceneEffect::FromLeft, 300, params);
    shell::changeBanner(keys::topBannerSubmit);
}
