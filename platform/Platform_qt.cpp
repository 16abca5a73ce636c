/*
 * Builds the Qt-backed services of a desktop run and returns them as one movable set that owns
 * them. Location starts as "none"; Runtime::start(options) swaps in another service when the run's
 * position yields one.
 */
#include "platform/Audio_qt.h"
#include "platform/CredentialStore.h"
#include "platform/Geocoder_qt.h"
#include "platform/Http_qt.h"
#include "platform/Location.h"
#include "platform/Native_qt.h"
#include "platform/PhotoSource.h"
#include "platform/Platform.h"
#include "platform/Worker_qt.h"
#include "platform/Zip_qt.h"

namespace platform {

Services makeQtServices() {
    Services s;
    s.http = std::make_unique<QtHttp>();
    s.native = std::make_unique<QtNative>();
    s.zip = std::make_unique<QtZip>();
    s.audio = std::make_unique<QtAudio>();
    s.credentialStore = makeQtCredentialStore();
    s.location = makeLocationService("none", {});
    s.geocoder = std::make_unique<QtGeocoder>();
    s.photoSource = makeQtPhotoSource();
    s.worker = std::make_unique<QtWorker>();
    return s;
}

} // namespace platform
