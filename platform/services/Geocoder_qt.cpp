/*
 * Builds the look-up request from the device settings and passes it to http(), whose handle goes
 * back to the caller. The response callback turns each outcome into one GeocodeResult and hands it
 * to the caller's callback.
 */
#include "platform/services/Geocoder_qt.h"
#include "platform/runtime/Device.h"
#include "platform/services/Http.h"

#include <QUrlQuery>

namespace platform {

Handle QtGeocoder::reverseGeocode(double latitude, double longitude, Callback done) {
    QString base = device().setting("geocoderURL");
    if (base.isEmpty())
        base = kDefaultURL;
    // Without the final slash, resolving would replace the last path segment: /geo would give
    // /reverse, not /geo/reverse.
    if (!base.endsWith('/'))
        base += '/';
    QUrl url = QUrl(base).resolved(QUrl("reverse"));
    QUrlQuery query;
    query.addQueryItem("format", "jsonv2");
    // Fixed notation keeps small values free of exponents: 0.00001 is sent as 0.0000100.
    query.addQueryItem("lat", QString::number(latitude, 'f', 7));
    query.addQueryItem("lon", QString::number(longitude, 'f', 7));
    url.setQuery(query);

    Http::Request r;
    r.url = url;
    const QString appName =
        device().setting("appName").isEmpty() ? QString("Quillfern") : device().setting("appName");
    r.headers["User-Agent"] = QString("%1/%2").arg(appName, device().appVersion());
    r.headers["Accept"] = "application/json";
    r.timeoutMs = kTimeoutMs;
    r.maxBytes = kMaxAnswerBytes;
    return http().request(r, [done = std::move(done)](const Http::Response& answer) {
        GeocodeResult result;
        // A complete 404 answer arrives without isError, so the status is checked separately.
        if (answer.isError) {
            result.isError = true;
            result.errorMessage = answer.errorMessage;
        } else if (answer.status < 200 || answer.status > 299) {
            result.isError = true;
            result.errorMessage = QString("The address service answered %1.").arg(answer.status);
        } else {
            result = parseReverseGeocodeAnswer(answer.body);
        }
        done(result);
    });
}

} // namespace platform
