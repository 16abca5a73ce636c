/*
 * Builds the set of Qt-backed services that Platform::install takes over, one assignment for each
 * member of Services.
 */
#include "platform/services/Audio_qt.h"
#include "platform/services/CredentialStore.h"
#include "platform/services/Geocoder_qt.h"
#include "platform/services/Http_qt.h"
#include "platform/services/Location.h"
#include "platform/services/Native_qt.h"
#include "platform/services/PhotoSource.h"
#include "platform/runtime/Platform.h"
#include "platform/services/Worker_qt.h"
#include "platform/services/Zip_qt.h"

namespace platform {

// Platform's accessors dereference these pointers without a check, so a service added to Services
// also has to be filled in here before its accessor is used.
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
