#pragma once
// The test factory: a fresh platform per test, on the manual clock, with fakes for the
// services (or the Qt ones where a test chooses them). Only tests link this.
#include "platform/Audio_fake.h"
#include "platform/CredentialStore_fake.h"
#include "platform/Geocoder_fake.h"
#include "platform/Http_fake.h"
#include "platform/Location_fake.h"
#include "platform/Native_fake.h"
#include "platform/PhotoSource_fake.h"
#include "platform/Platform.h"
#include "platform/Runtime.h"
#include "platform/Worker_fake.h"

namespace platform::testing {

struct TestOptions {
    // Real requests through the Qt service (wire tests against our local servers); they
    // are still recorded by the fake in front of it.
    bool qtHttp = false;
    // Real playback through QtMultimedia instead of the fake on the clock.
    bool qtAudio = false;
    // A real window with the stage view; otherwise nothing is shown.
    bool showWindow = false;
    // The simulator's camera and photo library instead of the fake the test answers.
    bool qtPhotoSource = false;
    // Background jobs wait for fakeWorker().runAll() instead of running on the Qt pool.
    bool fakeWorker = false;
};

// Ends the platform a previous test left and installs a new one.
void start(const RunOptions& run, const TestOptions& options = {});

// The current platform's fakes.
FakeNative& fakeNative();
FakeHttp& fakeHttp();
FakeAudio& fakeAudio();
FakeCredentialStore& fakeCredentialStore();
FakeLocation& fakeLocation();
FakeGeocoder& fakeGeocoder();
FakePhotoSource& fakePhotoSource();
FakeWorker& fakeWorker();

} // namespace platform::testing
