#pragma once
// Photos from the device: a camera capture and a pick from the photo library. Each ends once,
// on the event loop, with a photo file in the temporary folder (orientation applied, the long
// edge at most kMaxPhotoEdge pixels), with "abandoned" when the user left it, or with a
// failure text for the user. Destroying or cancelling the handle drops the answer and closes
// what the capture or pick showed. The Qt implementation is PhotoSource_qt, the fake (the
// test hands the file) PhotoSource_fake.
#include "platform/runtime/Handle.h"
#include "platform/services/Native.h"
#include "platform/runtime/Platform.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {

enum class PhotoSourceKind { Camera, Library };

struct PhotoResult {
    enum Status { Completed, Abandoned, Failed };
    Status status = Abandoned;
    QString file;  // Completed: absolute path of the prepared photo
    QString error; // Failed: what to tell the user
};

using PhotoCallback = std::function<void(const PhotoResult&)>;
using PermissionCallback = std::function<void(const QStringList& granted)>;

class PhotoSource {
public:
    // Larger photos are scaled down to this long edge before use.
    static constexpr int kMaxPhotoEdge = 4096;
    // Images with more pixels than this are refused before they are decoded.
    static constexpr qint64 kMaxSourcePixels = 200'000'000;

    virtual ~PhotoSource() = default;

    // Whether the source can be used now: it exists and the app may use it.
    virtual bool isSourceAvailable(PhotoSourceKind kind) const = 0;
    // Whether the device has a camera at all, whether or not the app may use it.
    virtual bool hasCamera() const = 0;
    // Asks for the camera permission; the answer lists the permissions granted.
    [[nodiscard]] virtual Handle requestCameraPermission(const Native::PermissionRequest& request,
                                                         PermissionCallback done) = 0;
    [[nodiscard]] virtual Handle capture(PhotoCallback done) = 0;
    [[nodiscard]] virtual Handle pick(PhotoCallback done) = 0;
};

std::unique_ptr<PhotoSource> makeQtPhotoSource();

// Reads an image file bounded in size and memory, applies its orientation, scales it down to
// kMaxPhotoEdge and writes it as a new file in tempDir: Completed with that file, or Failed.
PhotoResult preparePhotoFile(const QString& sourcePath, const QString& tempDir);

} // namespace platform
