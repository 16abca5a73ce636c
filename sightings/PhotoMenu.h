#pragma once
// The photo source sheet, in its first form: the backdrop, the sheet's owner values and its
// Cancel and Delete Photo buttons. Taking and picking photos come with the sighting form.
#include "platform/Display.h"

#include <QPointer>
#include <functional>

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
    std::function<void(const QString&)> onComplete_;
    std::function<void()> onDelete_;
    QString photoFile_;
    bool firstPhoto_ = false;
    bool hasDelete_ = false;
    QPointer<platform::Rect> backdrop_;
    QPointer<platform::Group> sheet_;
};
