#pragma once
// The texts and addresses of the sightings map: a record's date and subtitle, the size of a
// marker's title in the information panel, and the directions address for the outside map
// app of the platform.
#include <QString>
#include <QUrl>
#include <optional>

namespace sightingsmap {

struct Point {
    double latitude = 0, longitude = 0;
};

// "MM/DD/YY" from a record's datetime text that begins with the year, month and day (with
// or without dashes between them); empty without one.
QString dateText(const QString& datetime);
// The date, " - " and " Record".
QString subtitle(const QString& datetime);
// A title longer than 30 bytes is set smaller in a narrower box.
bool isLongTitle(const QString& title);

// Where the directions go: Android the Google Maps web page, iOS the Google Maps app when
// its scheme opens, else Apple Maps; other platforms nothing (an empty address). The
// coordinates are written with "." as the decimal mark and percent-encoded; without a start
// the route's start is left to the map app.
QUrl directionsUrl(const QString& platformName, bool canOpenGoogleMapsApp, const std::optional<Point>& start,
                   const Point& destination, const QString& googleWebAddress, const QString& appleAddress);

} // namespace sightingsmap
