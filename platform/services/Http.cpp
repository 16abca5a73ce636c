/*
 * Decides which addresses may be requested and finds response headers whatever their case.
 * Transfer applies the address check to the first request and to redirects it follows.
 */
#include "platform/services/Http.h"

#include <QHostAddress>

namespace platform {

namespace {

bool isLoopbackHost(const QString& host) {
    if (host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace

QString Http::Response::header(const QString& name) const {
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

bool Http::isAllowedUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == "https")
        return true;
    return scheme == "http" && isLoopbackHost(url.host());
}

} // namespace platform
