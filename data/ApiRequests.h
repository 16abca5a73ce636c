#pragma once
// What the requests to the API server share: the address, the form of a coordinate in it,
// and the time-out.
#include <QString>

namespace ApiRequests {

inline constexpr int kTimeoutMs = 30000;

// The address of a request to the API server: the base, one "/", then the path.
QString url(const QString& path);
// A coordinate as it goes into an address: shortest exact form, "." as decimal mark.
QString coordinateText(double degrees);

} // namespace ApiRequests
