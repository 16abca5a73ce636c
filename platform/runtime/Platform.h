#pragma once
// The one platform object. It owns one instance of every platform service and of the
// app-wide state the platform keeps (device, clock, stage, scenes, shared variables, app
// events, transitions). Start-up installs it with the Qt services (Runtime::start); every
// test installs a fresh one with fakes or Qt services as it chooses (Platform_fake.h), so
// nothing carries over from one run or test to the next. The app reaches it only through
// the short accessors at the bottom.
//
// Adding a service X:
//   platform/X.h         the interface: an abstract class, its value structs, and a
//                        Handle (platform/Handle.h) for anything asynchronous;
//   platform/X_qt.h/.cpp the Qt implementation;
//   platform/X_fake.h/.cpp the fake with the test hooks (built into quill_platform_fakes,
//                        which only tests link).
// Then: one member in Services, one accessor at the bottom of this file, one line in
// makeQtServices (Platform_qt.cpp) and one in the test factory (Platform_fake.cpp).
#include <memory>

namespace platform {

class AppEvents;
class AudioService;
class CredentialStore;
class Clock;
class Device;
class Geocoder;
class Http;
class LocationService;
class Native;
class PhotoSource;
class SceneManager;
class SceneVariables;
class Stage;
class Worker;
class Zip;
struct RuntimeState;
struct TransitionRegistry;

// The replaceable services.
struct Services {
    std::unique_ptr<Http> http;
    std::unique_ptr<Native> native;
    std::unique_ptr<Zip> zip;
    std::unique_ptr<AudioService> audio;
    std::unique_ptr<CredentialStore> credentialStore;
    std::unique_ptr<LocationService> location;
    std::unique_ptr<Geocoder> geocoder;
    std::unique_ptr<PhotoSource> photoSource;
    std::unique_ptr<Worker> worker;

    Services();
    Services(Services&&) noexcept;
    Services& operator=(Services&&) noexcept;
    ~Services();
};

// The Qt implementation of every service.
Services makeQtServices();

class Platform {
public:
    // Ends the current platform, if any (scenes, display objects and timers go while it is
    // still current), then makes a new one with these services current.
    static Platform& install(Services services);
    // Ends the current platform.
    static void uninstall();
    static bool isInstalled();
    static Platform& current();

    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    Http& http() { return *services_.http; }
    Native& native() { return *services_.native; }
    Zip& zip() { return *services_.zip; }
    AudioService& audio() { return *services_.audio; }
    CredentialStore& credentialStore() { return *services_.credentialStore; }
    LocationService& location() { return *services_.location; }
    Geocoder& geocoder() { return *services_.geocoder; }
    PhotoSource& photoSource() { return *services_.photoSource; }
    Worker& worker() { return *services_.worker; }

    Device& device() { return *device_; }
    Clock& clock() { return *clock_; }
    Stage& stage() { return *stage_; }
    // Null while the platform ends, once the display tree is gone.
    Stage* stageIfAny() { return stage_.get(); }
    SceneManager& scenes() { return *scenes_; }
    SceneVariables& vars() { return *vars_; }
    AppEvents& appEvents() { return *appEvents_; }
    TransitionRegistry& transitions() { return *transitions_; }
    RuntimeState& runtime() { return *runtime_; }

private:
    Platform() = default;
    void build(Services services);
    void tearDown();

    Services services_;
    std::unique_ptr<RuntimeState> runtime_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<Clock> clock_;
    std::unique_ptr<AppEvents> appEvents_;
    std::unique_ptr<TransitionRegistry> transitions_;
    std::unique_ptr<Stage> stage_;
    std::unique_ptr<SceneVariables> vars_;
    std::unique_ptr<SceneManager> scenes_;
};

inline Http& http() {
    return Platform::current().http();
}
inline Native& native() {
    return Platform::current().native();
}
inline Zip& zip() {
    return Platform::current().zip();
}
inline AudioService& audio() {
    return Platform::current().audio();
}
inline CredentialStore& credentialStore() {
    return Platform::current().credentialStore();
}

inline LocationService& location() {
    return Platform::current().location();
}
inline Geocoder& geocoder() {
    return Platform::current().geocoder();
}
inline PhotoSource& photoSource() {
    return Platform::current().photoSource();
}

inline Device& device() {
    return Platform::current().device();
}
inline Clock& clock() {
    return Platform::current().clock();
}
inline Stage& stage() {
    return Platform::current().stage();
}
inline SceneManager& composer() {
    return Platform::current().scenes();
}
inline SceneVariables& vars() {
    return Platform::current().vars();
}
inline AppEvents& appEvents() {
    return Platform::current().appEvents();
}

} // namespace platform
