// The desktop's location sources: a fixed fix or a permission refusal on the app's clock,
// or an NMEA log replayed by Qt Positioning.
#include "platform/runtime/Clock.h"
#include "platform/services/Location.h"

#include <QFile>
#include <QNmeaPositionInfoSource>
#include <QPointer>

namespace platform {

namespace {

constexpr int kFixDelayMs = 1000;

// One prepared event, reported a second after each start.
class ClockLocation : public LocationService {
public:
    // Without an event the source stays silent however often it is started. The permission is a
    // fixed answer that a request does not change.
    ClockLocation(std::optional<LocationEvent> event, LocationPermission permission)
        : event_(std::move(event)), permission_(permission) {}
    // Also made and dropped while the command line is read, before any platform exists.
    ~ClockLocation() override {
        // The pending callback holds this object's address, so it must not outlive the object.
        if (timer_)
            clock().cancel(timer_);
    }
    LocationPermission permission() const override { return permission_; }
    void requestPermission(const Native::PermissionRequest& r) override { native().requestPermission(r); }

protected:
    void startUpdates() override {
        // An earlier timer goes first, so two never wait together and the delay counts from the
        // latest start.
        clock().cancel(timer_);
        if (!event_)
            return;
        timer_ = clock().after(kFixDelayMs, [this] {
            // Cleared before delivering, because a listener may detach and attach again during the
            // call. That starts a new timer, and clearing afterwards would lose its handle.
            timer_ = 0;
            deliver(*event_);
        });
    }
    void stopUpdates() override {
        if (timer_)
            clock().cancel(timer_);
        timer_ = 0;
    }

private:
    std::optional<LocationEvent> event_;
    LocationPermission permission_;
    Clock::Handle timer_ = 0;
};

// Replays a log through Qt's NMEA source in simulation mode, which spaces the fixes by the time
// stamps in the log, and translates its two signals into location events.
class NmeaLocation : public LocationService {
public:
    explicit NmeaLocation(const QString& path) {
        file_ = new QFile(path);
        source_ = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
        // The file becomes a child of the source, so the single delete in the destructor frees
        // both.
        file_->setParent(source_);
        source_->setDevice(file_);
        // The source is also the context object of both connections, so they end with it and no
        // callback can reach this object after its destructor.
        QObject::connect(source_, &QGeoPositionInfoSource::positionUpdated, source_,
                         [this](const QGeoPositionInfo& info) {
                             LocationEvent e;
                             // A fix without a valid coordinate is still delivered, with
                             // hasPosition false and no error code. Listeners have to check the
                             // flag before they read the numbers.
                             e.hasPosition = info.coordinate().isValid();
                             e.latitude = info.coordinate().latitude();
                             e.longitude = info.coordinate().longitude();
                             // When the log gives no horizontal accuracy, the event keeps its
                             // default of -1, which stands for unknown.
                             if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
                                 e.accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
                             deliver(e);
                         });
        QObject::connect(source_, &QGeoPositionInfoSource::errorOccurred, source_,
                         [this](QGeoPositionInfoSource::Error err) {
                             if (err == QGeoPositionInfoSource::NoError)
                                 return;
                             LocationEvent e;
                             // An access error is reported with the same code as a refused
                             // permission, so the app takes the same path for both. Other errors
                             // become "unavailable".
                             e.errorCode = err == QGeoPositionInfoSource::AccessError ? "permissionDenied"
                                                                                      : "unavailable";
                             e.errorMessage = "The location log could not be read.";
                             deliver(e);
                         });
    }
    ~NmeaLocation() override { delete source_; }
    LocationPermission permission() const override { return LocationPermission::Granted; }
    void requestPermission(const Native::PermissionRequest& r) override { native().requestPermission(r); }

protected:
    void startUpdates() override { source_->startUpdates(); }
    void stopUpdates() override { source_->stopUpdates(); }

private:
    QPointer<QFile> file_;
    QNmeaPositionInfoSource* source_ = nullptr;
};

} // namespace

// The log file is looked at first, then the words "none" and "denied", and whatever remains must
// be a coordinate pair. The error text is written only on failure and only when the caller passed
// a place for it.
std::unique_ptr<LocationService> makeLocationService(const QString& source, const QString& logFile,
                                                     QString* error) {
    if (!logFile.isEmpty()) {
        // Only the existence of the file is checked here, not whether it holds usable NMEA
        // sentences.
        if (!QFile::exists(logFile)) {
            if (error)
                *error = "--position-log: no file " + logFile;
            return nullptr;
        }
        return std::make_unique<NmeaLocation>(logFile);
    }
    if (source.isEmpty() || source == "none")
        return std::make_unique<ClockLocation>(std::nullopt, LocationPermission::Undetermined);
    if (source == "denied") {
        LocationEvent e;
        e.errorCode = "permissionDenied";
        e.errorMessage = "Location permission missing";
        return std::make_unique<ClockLocation>(e, LocationPermission::Denied);
    }
    const QStringList parts = source.split(',');
    // Both flags start false, so a wrong number of parts fails the same check as a part that is
    // not a number. "48.1, 11.5" gives two parts and passes after trimming, while "48.1" gives one
    // part, leaves both flags false and ends in the error.
    bool okLat = false, okLng = false;
    LocationEvent e;
    if (parts.size() == 2) {
        e.latitude = parts[0].trimmed().toDouble(&okLat);
        e.longitude = parts[1].trimmed().toDouble(&okLng);
    }
    // The limits themselves are allowed, so 90 and -180 are valid.
    if (!okLat || !okLng || e.latitude < -90 || e.latitude > 90 || e.longitude < -180 || e.longitude > 180) {
        if (error)
            *error = "--position takes LAT,LNG in degrees, denied or none";
        return nullptr;
    }
    e.hasPosition = true;
    e.accuracy = 10;
    return std::make_unique<ClockLocation>(e, LocationPermission::Granted);
}

} // namespace platform
