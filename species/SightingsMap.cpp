/*
 * Builds a sighting's display texts and its directions address from plain values, keeping no state
 * between calls. directionsUrl writes both points through coordinates, then picks the address by
 * platform name.
 */
#include "species/SightingsMap.h"
#include "core/Utils.h"

namespace sightingsmap {

namespace {

QString coordinates(const std::optional<Point>& p) {
    if (!p)
        return {};
    // QString::number ignores the locale: the decimal mark is always ".".
    const QString text = QString::number(p->latitude, 'f', 6) + "," + QString::number(p->longitude, 'f', 6);
    // The comma becomes %2C: latitude 1.5 and longitude -2.25 give "1.500000%2C-2.250000".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString dateText(const QString& text) {
    if (text.isEmpty())
        return {};
    // The year, month and day digits, whether or not dashes stand between them.
    QString d;
    // The first other character ends the scan, which keeps a time's digits out: "2023-05-14 10:22"
    // leaves "20230514", cut below to "05/14/23".
    for (const QChar c : text) {
        if (c.isDigit())
            d += c;
        else if (c != '-' && c != '/')
            break;
    }
    return d.mid(4, 2) + "/" + d.mid(6, 2) + "/" + d.mid(2, 2);
}

QString subtitle(const QString& datetime) {
    return dateText(datetime) + " - " + " Record";
}

bool isLongTitle(const QString& title) {
    // Bytes are counted in UTF-8, so 16 two-byte letters such as "é" make 32 and already count as
    // long.
    return title.toUtf8().size() > 30;
}

QUrl directionsUrl(const QString& platformName, bool canOpenGoogleMapsApp, const std::optional<Point>& start,
                   const Point& destination, const QString& googleWebAddress, const QString& appleAddress) {
    const QString from = coordinates(start), to = coordinates(destination);
    if (platformName == "android")
        return QUrl(Utils::joinUrl(googleWebAddress, "maps?z=12&saddr=" + from + "&daddr=" + to +
                                                         "&directionsmode=driving&travelmode=driving"),
                    QUrl::StrictMode);
    // This test must come before the plain "ios" one, which would otherwise take every iOS call.
    if (platformName == "ios" && canOpenGoogleMapsApp)
        return QUrl("comgooglemaps://?saddr=" + from + "&daddr=" + to +
                        "&directionsmode=driving&travelmode=driving",
                    QUrl::StrictMode);
    if (platformName == "ios")
        return QUrl(Utils::joinUrl(appleAddress, "?saddr=" + from + "&daddr=" + to + "&dirflg=d"),
                    QUrl::StrictMode);
    return {};
}

} // namespace sightingsmap
