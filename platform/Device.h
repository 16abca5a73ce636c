#pragma once
// What the app knows of the device it runs on: the profile chosen on the command line
// (the desktop build is the simulator), the content area, the app's directories and the
// build settings.
#include "platform/Platform.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace platform {

struct DeviceProfile {
    QString platformName = "android"; // "android" or "ios"
    QString model = "Simulator";
    QString architecture;             // e.g. "iPhone10,3"
    int pixelWidth = 1080;
    int pixelHeight = 1920;
    // Safe-area insets in pixels (top, left, bottom, right).
    int insetTop = 0, insetLeft = 0, insetBottom = 0, insetRight = 0;
    QString language = "en-US";
    bool simulator = true;
    QString appVersion = "1.1.0";
    QStringList grantedPermissions;

    static DeviceProfile android();
    static DeviceProfile ios();
};

// The content area in points, and the safe area inside it.
struct ContentArea {
    double width = 320, height = 480;
    double scale = 1; // device pixels per point
    double safeX = 0, safeY = 0, safeWidth = 320, safeHeight = 480;

    static ContentArea forScreen(int pixelWidth, int pixelHeight);
    static ContentArea forProfile(const DeviceProfile& p);
};

class Device {
public:
    Device();

    void configure(const DeviceProfile& profile);
    const DeviceProfile& profile() const { return profile_; }
    const ContentArea& content() const { return area_; }
    double contentScale() const { return area_.scale; }
    QString platformName() const { return profile_.platformName; }
    bool isAndroid() const { return profile_.platformName == "android"; }
    bool isIOS() const { return profile_.platformName == "ios"; }
    bool isSimulator() const { return profile_.simulator; }
    QString appVersion() const { return profile_.appVersion; }
    bool hasPermission(const QString& name) const { return profile_.grantedPermissions.contains(name); }
    void grantPermission(const QString& name);

    // Directories. The resource directory is the shipped edition (resources/).
    QString resourceDir() const { return resourceDir_; }
    QString documentsDir() const { return documentsDir_; }
    QString temporaryDir() const { return temporaryDir_; }
    void setDirectories(const QString& resources, const QString& documents, const QString& temporary);
    // The folder the simulator's photo library shows (empty: none).
    QString photoLibraryDir() const { return photoLibraryDir_; }
    void setPhotoLibraryDir(const QString& dir) { photoLibraryDir_ = dir; }
    // Finds resources/ next to the executable or in the source tree.
    static QString findResourceDir();

    // Build settings: resources/settings.json, then overrides of the run.
    QString setting(const QString& key) const { return settings_.value(key); }
    void loadSettings();
    void overrideSetting(const QString& key, const QString& value);
    // Drops the overrides of an earlier run (a new run starts from the shipped settings).
    void clearSettingOverrides() { overrides_.clear(); }

private:
    DeviceProfile profile_;
    ContentArea area_;
    QString resourceDir_, documentsDir_, temporaryDir_, photoLibraryDir_;
    QMap<QString, QString> settings_;
    QMap<QString, QString> overrides_;
};

} // namespace platform
