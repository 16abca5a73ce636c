#include "data/ApiRequests.h"

#include "platform/Device.h"

#include <QLocale>

namespace ApiRequests {

QString url(const QString& path) {
    QString base = platform::device().setting("apiServer");
    while (base.endsWith('/'))
        base.chop(1);
    QString rest = path;
    while (rest.startsWith('/'))
        rest.remove(0, 1);
    return base + "/" + rest;
}

QString coordinateText(double degrees) {
    // QString::number always writes the C locale's "." whatever the device's language.
    return QString::number(degrees, 'g', QLocale::FloatingPointShortest);
}

} // namespace ApiRequests
