#pragma once
// Web requests on the event loop: plain requests whose answer body comes in memory, and
// downloads that go straight into a file with begin, progress and end events.
// Only https addresses are sent, and plain http only to a loopback address; certificates
// are always checked. Every request has a total time-out on the app's clock.
// A request reaches the server at most once: a connection that closes before the answer
// fails it, and nothing is sent again.
// A request lives as long as its Handle: destroying or cancelling the handle aborts it,
// and no callback arrives after that. The Qt implementation is Http_qt, the fake Http_fake.
#include "platform/Handle.h"
#include "platform/Platform.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QUrl>
#include <functional>

namespace platform {

class Http {
public:
    // Header name -> value, sent as given.
    using Headers = QMap<QString, QString>;

    struct Request {
        QString method = "GET";
        QUrl url;
        Headers headers;
        QByteArray body;
        int timeoutMs = 60000; // for the whole exchange, not per read
        // The most the answer's body may hold once decoded; a longer or longer-announced
        // answer fails as soon as that is known. 0: no cap for a download, 64 MB for a plain
        // request.
        qint64 maxBytes = 0;
        // Off for a request that carries credentials: a redirect then fails the request
        // instead of sending them on to another address.
        bool followRedirects = true;
    };

    struct Response {
        // A transport failure: refused address, no connection, time-out, a cut-off or
        // undecodable answer. An answer with any status code (404, 500...) is not one.
        bool isError = false;
        QString errorMessage;
        int status = 0; // 0 when no status code arrived
        Headers headers;
        // The answer body; for a download, only when the answer did not go into the file.
        QByteArray body;

        // Case-insensitive header look-up.
        QString header(const QString& name) const;
    };

    struct DownloadEvent {
        enum class Phase { Began, Progress, Ended };
        Phase phase = Phase::Began;
        qint64 bytesTransferred = 0;
        qint64 bytesEstimated = -1; // -1 when the server sent no length
        // Status and headers from Began on; the outcome on Ended.
        Response response;
        // Ended: whether the answer was written to the file (a complete 2xx answer with content).
        bool savedToFile = false;
    };

    virtual ~Http() = default;

    // Sends the request; onDone gets the answer once, on the event loop.
    [[nodiscard]] virtual Handle request(const Request& r, std::function<void(const Response&)> onDone) = 0;

    // Sends the request and writes the answer into filePath. The file is written through a
    // temporary file and appears only when a 2xx answer other than 204 arrived complete;
    // other answers keep their body in the Ended event (up to 1 MB) and leave the file alone.
    // One download writes a file at a time: a second one for the same path waits until the
    // first has ended, then runs.
    // Events: Began when the answer's status and headers are in, Progress as bytes arrive,
    // Ended once at the end, also on failure.
    [[nodiscard]] virtual Handle download(const Request& r, const QString& filePath,
                                          std::function<void(const DownloadEvent&)> listener) = 0;

    // https, or http to a loopback address.
    static bool isAllowedUrl(const QUrl& url);
};

} // namespace platform
