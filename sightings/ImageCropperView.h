#pragma once
// The square cropper: the photo handed over by the photo sheet lies under a half-clear mask
// and is moved and pinched as a bounded zoomable image until the crop box shows the wanted
// part. "Select" saves the box's view as the slot's JPEG in the documents folder, "Cancel"
// drops the photo; both return to the sighting form.
#include "platform/display/Display.h"
#include "platform/runtime/Scene.h"
#include "sightings/CropRequest.h"

#include <QPointer>

class ImageCropperView : public platform::Scene {
public:
    void willShow(const platform::SceneParams& params) override;
    void didHide() override;

    // The crop box on screen, in content points.
    platform::Bounds box() const { return box_; }
    platform::Image* photo() const { return photo_; }

    static constexpr double kBoxWidth = 0.893333;  // of the mask's shown width
    static constexpr double kBoxHeight = 0.446667; // of the mask's shown height

private:
    void select();
    void cancel();
    void backToForm(bool withFirstPhoto);

    CropAction cancel_, select_;
    QString photoFile_;
    bool firstPhoto_ = false;
    QPointer<platform::Image> photo_;
    platform::Bounds box_;
};
