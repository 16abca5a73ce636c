/*
 * Describes the device the app runs on: a profile gives pixels, insets and permissions,
 * ContentArea turns the sizes into layout units, and Device keeps both along with folders and
 * settings. configure derives the area from the profile, so the two change together. loadSettings
 * reads from the resource folder that setDirectories stores, so that folder has to be set first.
 */
#include "platform/runtime/Device.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <cmath>

namespace platform {

DeviceProfile DeviceProfile::android() {
    DeviceProfile p;
    p.platformName = "android";
    p.model = "Simulator";
    p.pixelWidth = 1080;
    p.pixelHeight = 1920;
    p.grantedPermissions = {"Storage", "Location", "Camera"};
    return p;
}

DeviceProfile DeviceProfile::ios() {
    DeviceProfile p;
    p.platformName = "ios";
    p.model = "iPhone Simulator";
    p.architecture = "x86_64";
    p.pixelWidth = 1125;
    p.pixelHeight = 2436;
    // 44 points of status area on top and 34 of home indicator below, at 3 pixels a point.
    p.insetTop = 132;
    p.insetBottom = 102;
    p.grantedPermissions = {"Storage", "Location", "Camera"};
    return p;
}

// The area is at least 320 by 480 units and only one side grows with the screen; both pixel sizes
// must be above zero. At 1080 by 1920, r is about 1.78, which gives 320 by 569 units.
ContentArea ContentArea::forScreen(int pixelWidth, int pixelHeight) {
    ContentArea a;
    const double r = double(pixelHeight) / double(pixelWidth);
    if (r > 1.5) {
        a.width = 320;
        // The small subtraction keeps a product such as 512.0000000001, whole but for rounding
        // noise, from becoming 513.
        a.height = std::ceil(320 * r - 1e-9);
    } else if (r < 1.5) {
        a.width = std::ceil(480 / r - 1e-9);
        a.height = 480;
    } else {
        a.width = 320;
        a.height = 480;
    }
    // Letterbox: the whole area fits the screen.
    a.scale = std::min(pixelWidth / a.width, pixelHeight / a.height);
    a.safeX = 0;
    a.safeY = 0;
    a.safeWidth = a.width;
    a.safeHeight = a.height;
    return a;
}

ContentArea ContentArea::forProfile(const DeviceProfile& p) {
    ContentArea a = forScreen(p.pixelWidth, p.pixelHeight);
    if (p.insetTop || p.insetLeft || p.insetBottom || p.insetRight) {
        // Insets are in pixels, so the scale divides them: 132 pixels at a scale of about 3.515
        // are 37.6 units.
        a.safeX = p.insetLeft / a.scale;
        a.safeY = p.insetTop / a.scale;
        a.safeWidth = a.width - (p.insetLeft + p.insetRight) / a.scale;
        a.safeHeight = a.height - (p.insetTop + p.insetBottom) / a.scale;
    }
    return a;
}

Device::Device() { configure(DeviceProfile::android()); }

// Replaces the whole profile, so permissions granted since the last call are dropped.
void Device::configure(const DeviceProfile& profile) {
    profile_ = profile;
    area_ = ContentArea::forProfile(profile);
}

void Device::grantPermission(const QString& name) {
    if (!profile_.grantedPermissions.contains(name))
        profile_.grantedPermissions.append(name);
}

void Device::setDirectories(const QString& resources, const QString& documents, const QString& temporary) {
    resourceDir_ = QDir(resources).absolutePath();
    documentsDir_ = QDir(documents).absolutePath();
    temporaryDir_ = QDir(temporary).absolutePath();
    QDir().mkpath(documentsDir_);
    QDir().mkpath(temporaryDir_);
}

QString Device::findResourceDir() {
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QStringList candidates = {exeDir + "/resources", exeDir + "/../resources",
                                    QStringLiteral(QUILL_SOURCE_DIR) + "/resources"};
    // The first folder holding the sheet wins; if none does, the source folder is returned
    // unchecked.
    for (const QString& c : candidates)
        if (QFileInfo::exists(c + "/specsSheet.csv"))
            return QDir(c).absolutePath();
    return QStringLiteral(QUILL_SOURCE_DIR) + "/resources";
}

void Device::loadSettings() {
    settings_.clear();
    QFile f(resourceDir_ + "/settings.json");
    if (f.open(QIODevice::ReadOnly)) {
        // Content that is not a JSON object adds nothing, and a value that is not a string is
        // stored as an empty one.
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        for (auto it = o.begin(); it != o.end(); ++it)
            settings_[it.key()] = it.value().toString();
    }
    // Overrides go in last, so they win over the file on each load.
    for (auto it = overrides_.begin(); it != overrides_.end(); ++it)
        settings_[it.key()] = it.value();
}

void Device::overrideSetting(const QString& key, const QString& value) {
    overrides_[key] = value;
    settings_[key] = value;
}

} // namespace platform
