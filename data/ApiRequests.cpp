#include "data/ApiRequests.h"
#include "app/Utils.h"

#include "platform/Device.h"

#include <QLocale>

namespace ApiRequests {

QString url(const QString& path) {
    return Utils::joinUrl(platform::device().setting("apiServer"), path);
}

QString coordinateText(double degrees) {
    // QString::number always writes the C locale's "." whatever the device's language.
    return QString::number(degrees, 'g', QLocale::FloatingPointShortest);
}

} // namespace ApiRequests
