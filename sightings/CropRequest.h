#pragma once
// What the photo sheet hands the cropper scene.
#include "platform/display/Display.h"
#include "platform/runtime/Scene.h"

#include <QMetaType>
#include <functional>

using CropAction = std::function<void()>;
Q_DECLARE_METATYPE(CropAction)

struct CropRequest {
    platform::Image* image = nullptr; // the photo on screen; the cropper takes it into its scene and owns it
    CropAction cancel;                // the sheet's cancel: hide, report no photo
    CropAction select;                // report the photo file name current at that moment
    QString photoFile;                // documents file for the crop, "selectedPhoto<slot>.jpg"
    bool firstPhoto = false;

    platform::SceneParams toParams() const {
        return {{"image", QVariant::fromValue(static_cast<QObject*>(image))},
                {"cancelFunc", QVariant::fromValue(cancel)},
                {"selectFunc", QVariant::fromValue(select)},
                {"photoFile", photoFile},
                {"firstPhoto", firstPhoto}};
    }

    static CropRequest fromParams(const platform::SceneParams& p) {
        CropRequest r;
        r.image = qobject_cast<platform::Image*>(p.value("image").value<QObject*>());
        r.cancel = p.value("cancelFunc").value<CropAction>();
        r.select = p.value("selectFunc").value<CropAction>();
        r.photoFile = p.value("photoFile").toString();
        r.firstPhoto = p.value("firstPhoto").toBool();
        return r;
    }
};
