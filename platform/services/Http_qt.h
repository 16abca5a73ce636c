#pragma once
// Http on QNetworkAccessManager: redirects checked against the address rule, a total
// time-out on the platform clock, downloads through QSaveFile, gzip answers decoded.
#include "platform/services/Http.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <memory>

class QNetworkAccessManager;

namespace platform {

class QtHttp final : public Http {
public:
    QtHttp();
    ~QtHttp() override;
    Handle request(const Request& r, std::function<void(const Response&)> onDone) override;
    Handle download(const Request& r, const QString& filePath,
                    std::function<void(const DownloadEvent&)> listener) override;

    // Downloads by the absolute path they write, the running one first.
    using PathQueues = QHash<QString, QList<QPointer<QObject>>>;

private:
    QNetworkAccessManager* manager_;
    std::unique_ptr<PathQueues> queues_;
};

} // namespace platform
