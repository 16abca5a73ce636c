/*
 * Holds the callbacks of camera permission requests, captures and picks until the test answers
 * them. Each request fills a slot in the shared Pending and returns a handle that knows the slot
 * by its id. An answer empties the slot and then calls the function, and cancelling a handle
 * empties it without a call. The answering methods return false when no matching request is open.
 */
#include "platform/services/PhotoSource_fake.h"
#include "platform/runtime/Device.h"

namespace platform {

// At most one of each kind is open at a time, as on a phone.
struct FakePhotoSource::Pending {
    // An empty function means that nothing waits in the slot.
    PermissionCallback permission;
    PhotoCallback photo;
    // Captures and picks share the photo slot; this tells which of the two it holds.
    bool photoFromCamera = false;
    // Which request each slot holds: a handle of an earlier request leaves a later one alone.
    int permissionId = 0, photoId = 0, nextId = 1;
};

namespace {

// The cancelling side of a handle. It refers to the slots weakly, so a handle that outlives the
// source does nothing and reads as inactive.
class FakeWork : public Handle::Work {
public:
    FakeWork(std::weak_ptr<FakePhotoSource::Pending> p, bool permission, int id)
        : pending_(std::move(p)), permission_(permission), id_(id) {}
    void cancel() override;
    bool isActive() const override;

private:
    std::weak_ptr<FakePhotoSource::Pending> pending_;
    bool permission_;
    int id_;
};

} // namespace

void FakeWork::cancel() {
    auto p = pending_.lock();
    if (!p)
        return;
    // If a capture got id 1 and a later pick id 2, cancelling the capture's handle finds photoId 2
    // and leaves the pick open.
    if (permission_ && p->permissionId == id_)
        p->permission = {};
    else if (!permission_ && p->photoId == id_)
        p->photo = {};
}

bool FakeWork::isActive() const {
    auto p = pending_.lock();
    if (!p)
        return false;
    return permission_ ? p->permissionId == id_ && p->permission : p->photoId == id_ && p->photo;
}

FakePhotoSource::FakePhotoSource() : pending_(std::make_shared<Pending>()) {}
FakePhotoSource::~FakePhotoSource() = default;

bool FakePhotoSource::isSourceAvailable(PhotoSourceKind kind) const {
    // The library depends on its presence alone, the camera also on the permission.
    return kind == PhotoSourceKind::Camera ? cameraPresent && cameraPermitted : libraryPresent;
}

Handle FakePhotoSource::requestCameraPermission(const Native::PermissionRequest& request,
                                                PermissionCallback done) {
    permissionRequests << request;
    // A request still open is replaced, and its callback is never called.
    pending_->permission = std::move(done);
    pending_->permissionId = pending_->nextId++;
    return Handle(std::make_unique<FakeWork>(pending_, true, pending_->permissionId));
}

Handle FakePhotoSource::capture(PhotoCallback done) {
    ++captures;
    pending_->photo = std::move(done);
    pending_->photoFromCamera = true;
    // Ids come from one counter for both slots and are not reused, so an old handle cannot match a
    // newer request.
    pending_->photoId = pending_->nextId++;
    return Handle(std::make_unique<FakeWork>(pending_, false, pending_->photoId));
}

Handle FakePhotoSource::pick(PhotoCallback done) {
    ++picks;
    pending_->photo = std::move(done);
    pending_->photoFromCamera = false;
    pending_->photoId = pending_->nextId++;
    return Handle(std::make_unique<FakeWork>(pending_, false, pending_->photoId));
}

bool FakePhotoSource::permissionPending() const {
    return bool(pending_->permission);
}
bool FakePhotoSource::capturePending() const {
    return pending_->photo && pending_->photoFromCamera;
}
bool FakePhotoSource::pickPending() const {
    return pending_->photo && !pending_->photoFromCamera;
}

bool FakePhotoSource::answerPermission(bool grant) {
    // The slot is emptied before the call, so the callback can start a new request at once.
    // Clearing it afterwards would wipe that request out.
    auto fn = std::exchange(pending_->permission, {});
    if (!fn)
        return false;
    // Set before the callback runs, so isSourceAvailable already reflects the grant inside it. A
    // refusal leaves the flag as it was.
    if (grant)
        cameraPermitted = true;
    fn(grant ? QStringList{"Camera"} : QStringList{});
    return true;
}

bool FakePhotoSource::finish(PhotoResult result, bool camera) {
    if (!pending_->photo || pending_->photoFromCamera != camera)
        return false;
    auto fn = std::exchange(pending_->photo, {});
    fn(result);
    return true;
}

bool FakePhotoSource::finishCapture(const QString& file) {
    // Checked before the file is prepared, so that no photo is written to the temporary folder
    // when no capture is open.
    if (!capturePending())
        return false;
    // A file that cannot be prepared still ends the capture: the callback gets the Failed result
    // and the method returns true.
    return finish(preparePhotoFile(file, device().temporaryDir()), true);
}

bool FakePhotoSource::finishPick(const QString& file) {
    if (!pickPending())
        return false;
    return finish(preparePhotoFile(file, device().temporaryDir()), false);
}

bool FakePhotoSource::abandon() {
    if (!pending_->photo)
        return false;
    // A default PhotoResult has the status Abandoned. Passing the slot's own kind makes the check
    // in finish succeed for a capture and a pick alike.
    return finish(PhotoResult{}, pending_->photoFromCamera);
}

} // namespace platform
