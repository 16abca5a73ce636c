#pragma once
// The photo source sheet: over every scene, a backdrop and the buttons Take Photo, Select
// Photo, Delete Photo (when the owner gave a delete action) and Cancel. A taken or picked
// photo goes to the cropper scene, which saves the crop under the sheet's photo file name.
#include "platform/display/Display.h"
#include "platform/runtime/Handle.h"

#include <QPointer>
#include <functional>
#include <memory>

namespace platform {
struct PhotoResult;
}

class PhotoMenu {
public:
    // onComplete gets the photo file name, or an empty name when the user left without a
    // photo. A sheet built without onDelete has no "Delete Photo" button.
    PhotoMenu(std::function<void(const QString&)> onComplete, bool animate, const QString& photoFile,
              std::function<void()> onDelete, bool firstPhoto);
    ~PhotoMenu();
    PhotoMenu(const PhotoMenu&) = delete;
    PhotoMenu& operator=(const PhotoMenu&) = delete;

    void setCompleteFunction(std::function<void(const QString&)> fn) { onComplete_ = std::move(fn); }
    void setDeleteFunction(std::function<void()> fn);
    void setPhotoFile(const QString& file) { photoFile_ = file; }
    QString photoFile() const { return photoFile_; }
    bool isFirstPhoto() const { return firstPhoto_; }

    void hide();
    void show(bool animate);
    bool isShown() const;
    platform::Group* sheet() const { return sheet_; }

    // Hides the sheet and reports no photo (the Cancel button, the backdrop, the cropper's Cancel).
    void cancel();
    // Reports the photo file current now (the cropper saved it there).
    void deliverPhoto();

private:
    void takePhoto();
    void selectPhoto();
    void startCapture();
    void photoReady(const platform::PhotoResult& result);
    void openCropper(const QString& file);

    std::function<void(const QString&)> onComplete_;
    std::function<void()> onDelete_;
    QString photoFile_;
    bool firstPhoto_ = false;
    bool hasDelete_ = false;
    QPointer<platform::Rect> backdrop_;
    QPointer<platform::Group> sheet_;
    platform::Handle permissionJob_, photoJob_;
    // The cropper's actions outlive no sheet.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
