/*
 * Mail forms become mailto addresses and go through openURL, which tries the subclass's launch and
 * falls back to the address sheet.
 */
#include "platform/Native.h"
#include "platform/AddressSheet.h"

#include <QUrlQuery>

namespace platform {

QUrl Native::mailtoUrl(const QString& to, const QString& subject, const QString& body) {
    QUrl url;
    url.setScheme("mailto");
    url.setPath(to);
    QUrlQuery q;
    // Encoded beforehand, so a subject such as a&b enters the query as a%26b and its ampersand is
    // not taken for a separator.
    q.addQueryItem("subject", QString::fromUtf8(QUrl::toPercentEncoding(subject)));
    q.addQueryItem("body", QString::fromUtf8(QUrl::toPercentEncoding(body)));
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

bool Native::openURL(const QUrl& url) {
    if (launch(url))
        return true;
    AddressSheet::show(url);
    return false;
}

void Native::showMailForm(const QString& to, const QString& subject, const QString& body) {
    openURL(mailtoUrl(to, subject, body));
}

} // namespace platform
