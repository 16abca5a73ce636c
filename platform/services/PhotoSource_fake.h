#pragma once
// A photo source for tests: the test says which sources exist, answers the camera
// permission request and ends the capture or pick, handing the file the user chose (it is
// prepared as the Qt source prepares it).
#include "platform/services/PhotoSource.h"

#include <QList>

namespace platform {

class FakePhotoSource final : public PhotoSource {
public:
    FakePhotoSource();
    ~FakePhotoSource() override;

    bool isSourceAvailable(PhotoSourceKind kind) const override;
    bool hasCamera() const override { return cameraPresent; }
    Handle requestCameraPermission(const Native::PermissionRequest& request,
                                   PermissionCallback done) override;
    Handle capture(PhotoCallback done) override;
    Handle pick(PhotoCallback done) override;

    bool cameraPresent = true;
    bool cameraPermitted = true;
    bool libraryPresent = true;

    QList<Native::PermissionRequest> permissionRequests;
    int captures = 0, picks = 0; // started, in all

    // Whether a permission request, capture or pick waits for its answer (not cancelled).
    bool permissionPending() const;
    bool capturePending() const;
    bool pickPending() const;
    // Answers the open permission request; granting also permits the camera from then on.
    bool answerPermission(bool grant);
    // Ends the open capture or pick with this file, as the user's photo; false when none is open.
    bool finishCapture(const QString& file);
    bool finishPick(const QString& file);
    // The user left the open capture or pick.
    bool abandon();

    // The open requests; shared with their handles.
    struct Pending;

private:
    std::shared_ptr<Pending> pending_;
    bool finish(PhotoResult result, bool camera);
};

} // namespace platform
