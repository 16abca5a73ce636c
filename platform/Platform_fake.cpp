/*
 * Sets up a platform for tests and gives typed access to its fakes. start() fills a Services with
 * fakes, or with Qt services where the options ask for them, and passes it to Runtime::start(),
 * which replaces the platform of the previous test. The accessors then look up the current
 * platform's service and cast it to its fake, so they need a start() first.
 */
#include "platform/Platform_fake.h"
#include "platform/Audio_qt.h"
#include "platform/Clock.h"
#include "platform/Http_qt.h"
#include "platform/Worker_qt.h"
#include "platform/Zip_qt.h"

#include <cstdio>
#include <cstdlib>

namespace platform::testing {

namespace {

// Asking for a fake that the options replaced, such as fakeAudio() after qtAudio, prints the
// service's name and aborts instead of returning a wrong reference.
template <typename Fake, typename Service> Fake& fake(Service& s, const char* what) {
    auto* f = dynamic_cast<Fake*>(&s);
    if (!f) {
        fprintf(stderr, "the platform's %s is not the fake\n", what);
        abort();
    }
    return *f;
}

} // namespace

void start(const RunOptions& run, const TestOptions& options) {
    Services s;
    // With qtHttp the fake wraps a real service; otherwise it gets null.
    s.http = std::make_unique<FakeHttp>(options.qtHttp ? std::make_unique<QtHttp>() : nullptr);
    s.native = std::make_unique<FakeNative>();
    s.zip = std::make_unique<QtZip>();
    if (options.qtAudio)
        s.audio = std::make_unique<QtAudio>();
    else
        s.audio = std::make_unique<FakeAudio>();
    s.credentialStore = std::make_unique<FakeCredentialStore>();
    s.location = std::make_unique<FakeLocation>();
    s.geocoder = std::make_unique<FakeGeocoder>();
    if (options.qtPhotoSource)
        s.photoSource = makeQtPhotoSource();
    else
        s.photoSource = std::make_unique<FakePhotoSource>();
    if (options.fakeWorker)
        s.worker = std::make_unique<FakeWorker>();
    else
        s.worker = std::make_unique<QtWorker>();
    Runtime::start(run, std::move(s), options.showWindow);
    // Must follow Runtime::start(), which creates a new Clock; a setting made earlier would be
    // lost with the old one.
    clock().setManual(true);
}

FakeNative& fakeNative() {
    return fake<FakeNative>(native(), "native service");
}
FakeHttp& fakeHttp() {
    return fake<FakeHttp>(http(), "http service");
}
FakeAudio& fakeAudio() {
    return fake<FakeAudio>(audio(), "audio service");
}
FakeLocation& fakeLocation() {
    return fake<FakeLocation>(location(), "location service");
}
FakeGeocoder& fakeGeocoder() {
    return fake<FakeGeocoder>(geocoder(), "geocoder");
}
FakePhotoSource& fakePhotoSource() {
    return fake<FakePhotoSource>(photoSource(), "photo source");
}
FakeWorker& fakeWorker() {
    return fake<FakeWorker>(Platform::current().worker(), "worker");
}
FakeCredentialStore& fakeCredentialStore() {
    return fake<FakeCredentialStore>(credentialStore(), "credential store");
}

} // namespace platform::testing
