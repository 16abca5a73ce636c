#include "platform/services/Http_qt.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Runtime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace platform {

namespace {

constexpr qint64 kMaxMemoryBody = 64LL * 1024 * 1024;
constexpr qint64 kMaxKeptErrorBody = 1024 * 1024;
// The answer is taken in passes of at most this many bytes (raw or decoded), each its own
// event, so a fast or inflating answer never holds the event loop for long; Qt buffers at
// most kReadBuffer meanwhile and leaves the rest in the socket.
constexpr qsizetype kReadStep = 256 * 1024;
constexpr qsizetype kPassBytes = 4 * 1024 * 1024;
constexpr qint64 kReadBuffer = 1024 * 1024;
constexpr int kMaxRedirects = 5;

using Request = Http::Request;
using Response = Http::Response;
using DownloadEvent = Http::DownloadEvent;
using Headers = Http::Headers;
using PathQueues = QtHttp::PathQueues;

// Qt's errors that only restate the HTTP status the answer carries.
bool restatesStatus(QNetworkReply::NetworkError e) {
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
           e == QNetworkReply::ProtocolInvalidOperationError ||
           (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

bool hasHeader(const Headers& headers, const QString& name) {
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// gzip or zlib streams, fed as they arrive: every request asks for compressed answers
// itself, so Qt hands over the raw bytes and a stream that stops short is seen. Output comes
// in bounded steps, so a small answer that inflates to gigabytes is stopped at the body cap
// long before, and never holds the event loop.
class Inflater {
public:
    Inflater() {
        std::memset(&z_, 0, sizeof z_);
        ok_ = inflateInit2(&z_, 15 + 32) == Z_OK;
    }
    ~Inflater() { inflateEnd(&z_); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Input is taken only once the previous input has been inflated (hasPending false).
    void push(const QByteArray& in) {
        input_ = in;
        offset_ = 0;
        outputPending_ = !in.isEmpty();
    }
    bool hasPending() const { return ok_ && !ended_ && outputPending_; }

    // Appends at most about maxOut decoded bytes; false on a stream that does not decode.
    bool pull(qsizetype maxOut, QByteArray* out) {
        if (!ok_)
            return false;
        const qsizetype start = out->size();
        while (!ended_ && out->size() - start < maxOut) {
            z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input_.constData() + offset_));
            z_.avail_in = uInt(input_.size() - offset_);
            char buffer[64 * 1024];
            z_.next_out = reinterpret_cast<Bytef*>(buffer);
            z_.avail_out = sizeof buffer;
            const int rc = inflate(&z_, Z_NO_FLUSH);
            offset_ = input_.size() - qsizetype(z_.avail_in);
            out->append(buffer, qsizetype(sizeof buffer - z_.avail_out));
            if (rc == Z_STREAM_END) {
                ended_ = true;
                break;
            }
            if (rc == Z_BUF_ERROR) {
                outputPending_ = false; // needs more input
                break;
            }
            if (rc != Z_OK) {
                ok_ = false;
                return false;
            }
            if (z_.avail_in == 0 && z_.avail_out != 0) {
                outputPending_ = false;
                break;
            }
        }
        if (ended_ || !outputPending_) {
            input_.clear();
            offset_ = 0;
        }
        return true;
    }
    bool ended() const { return ended_; }

private:
    z_stream z_;
    QByteArray input_;
    qsizetype offset_ = 0;
    bool ok_ = false;
    bool ended_ = false;
    bool outputPending_ = false;
};

// A request's body, readable from its start once. Qt sends a request again by itself when
// the connection closes before an answer, rewinding the body for it; refusing that rewind
// fails the request instead (ContentReSendError), so that a request reaches the server at
// most once. Every request but HEAD carries one, an empty one too: without a body Qt
// re-sends unasked. A 307 or 308 redirect carries the body on to its target: one rewind each.
class OnceBody final : public QIODevice {
public:
    OnceBody(QByteArray data, QObject* parent) : QIODevice(parent), data_(std::move(data)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    void allowRewind() { rewindAllowed_ = true; }
    bool isSequential() const override { return false; }
    qint64 size() const override { return data_.size(); }
    qint64 bytesAvailable() const override { return data_.size() - offset_; }
    bool atEnd() const override { return offset_ >= data_.size(); }
    // Qt rewinds a body only to send it again.
    bool reset() override { return seek(0); }
    bool seek(qint64 pos) override {
        if (!rewindAllowed_ || pos != 0)
            return false;
        rewindAllowed_ = false;
        offset_ = 0;
        return QIODevice::seek(0);
    }

protected:
    qint64 readData(char* out, qint64 max) override {
        const qint64 n = std::min<qint64>(max, data_.size() - offset_);
        std::memcpy(out, data_.constData() + offset_, size_t(n));
        offset_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 offset_ = 0;
    bool rewindAllowed_ = false;
};

// One request in flight. Lives until its last callback (or a cancel), then deletes itself.
class Transfer : public QObject {
public:
    enum class Kind { Plain, Download };
    Transfer(QNetworkAccessManager* manager, PathQueues* queues, Kind kind)
        : QObject(manager), manager_(manager), queues_(queues), kind_(kind) {}
    ~Transfer() override {
        releasePath();
        if (reply_) {
            reply_->disconnect(this);
            if (!reply_->isFinished())
                reply_->abort();
            reply_->deleteLater();
        }
    }

    std::function<void(const Response&)> onDone;
    std::function<void(const DownloadEvent&)> onEvent;
    QString filePath;

    void start(const Request& r);
    // Downloads: starts now, or after the download that writes the same file has ended.
    void startDownload(const Request& r);
    void stop();
    bool isDone() const { return done_ || stopped_; }

private:
    void failSoon(const QString& message);
    void onRedirected(const QUrl& to);
    void onMetaData();
    void pump();
    void schedulePump();
    bool chooseTarget();
    void onFinished();
    void complete();
    void onTimeout();
    void collectMeta();
    void takeBytes(const QByteArray& chunk);
    void abortWith(const QString& message);
    void deliver(Response response, bool saved);
    bool emitEvent(const DownloadEvent& e);
    DownloadEvent downloadEvent(DownloadEvent::Phase phase) const;

    QNetworkAccessManager* manager_;
    PathQueues* queues_;
    Kind kind_;
    QPointer<QNetworkReply> reply_;
    QPointer<OnceBody> sentBody_;
    Clock::Handle timeout_ = 0;
    bool stopped_ = false, done_ = false, began_ = false, finished_ = false, pumpQueued_ = false;
    int callbackDepth_ = 0; // inside a listener or a reply signal: no delete now
    // Calls the owner's code, reporting what escapes it; the transfer stays while it runs.
    void callOut(const char* what, const std::function<void()>& fn);
    bool waiting_ = false;
    bool targetChosen_ = false;
    bool followRedirects_ = true;
    QString localError_;
    Response meta_;
    qint64 rawBytes_ = 0;
    qint64 bodyBytes_ = 0; // decoded
    qint64 cap_ = 0;       // the most the decoded body may hold; 0: no cap
    qint64 expected_ = -1;
    QByteArray body_;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<Inflater> inflater_;
    // Downloads waiting for the file they write, by absolute path (the first one runs).
    bool holdsPath_ = false;
    Request waitingRequest_;
    void releasePath();
};

void Transfer::startDownload(const Request& r) {
    const QString key = QFileInfo(filePath).absoluteFilePath();
    auto& queue = (*queues_)[key];
    queue.append(QPointer<QObject>(this));
    holdsPath_ = true;
    if (queue.size() == 1) {
        start(r);
    } else {
        waitingRequest_ = r;
        waiting_ = true;
    }
}

void Transfer::releasePath() {
    if (!holdsPath_)
        return;
    holdsPath_ = false;
    const QString key = QFileInfo(filePath).absoluteFilePath();
    auto it = (*queues_).find(key);
    if (it == (*queues_).end())
        return;
    const bool wasRunning = !it->isEmpty() && it->first() == this;
    it->removeAll(this);
    it->removeAll(nullptr);
    if (it->isEmpty()) {
        (*queues_).erase(it);
        return;
    }
    if (!wasRunning)
        return;
    QPointer<Transfer> next = static_cast<Transfer*>(it->first().data());
    if (next && next->waiting_) {
        next->waiting_ = false;
        // Started from the event loop: the ending download's listener runs first.
        QMetaObject::invokeMethod(
            next,
            [next] {
                if (next && !next->stopped_)
                    next->start(next->waitingRequest_);
            },
            Qt::QueuedConnection);
    }
}

void Transfer::start(const Request& r) {
    if (!Http::isAllowedUrl(r.url)) {
        failSoon(QString("refused address %1: only https, or http to a loopback address")
                     .arg(r.url.toString(QUrl::RemoveUserInfo)));
        return;
    }
    followRedirects_ = r.followRedirects;
    QNetworkRequest q(r.url);
    q.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    q.setMaximumRedirectsAllowed(kMaxRedirects);
    for (auto it = r.headers.begin(); it != r.headers.end(); ++it)
        q.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    // Asked for here rather than by Qt, so that compressed answers come raw and are decoded
    // by the Inflater: Qt's own decoding takes a cut-off stream for a whole answer.
    if (!hasHeader(r.headers, "Accept-Encoding"))
        q.setRawHeader("Accept-Encoding", "gzip, deflate");
    cap_ = r.maxBytes > 0 ? r.maxBytes : 0;
    if (kind_ == Kind::Plain)
        cap_ = cap_ > 0 ? std::min(cap_, kMaxMemoryBody) : kMaxMemoryBody;

    QNetworkAccessManager* m = manager_;
    const QByteArray method = r.method.toUpper().toLatin1();
    // A HEAD takes no body in Qt; the app sends none.
    auto* body = method == "HEAD" ? nullptr : new OnceBody(r.body, this);
    if (method == "HEAD")
        reply_ = m->head(q);
    else if (method == "POST")
        reply_ = m->post(q, body);
    else if (method == "PUT")
        reply_ = m->put(q, body);
    else
        reply_ = m->sendCustomRequest(q, method, body);
    sentBody_ = body;
    if (body)
        body->setParent(reply_); // read by the reply until it is gone

    connect(reply_, &QNetworkReply::redirected, this, &Transfer::onRedirected);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &Transfer::onMetaData);
    reply_->setReadBufferSize(kReadBuffer);
    connect(reply_, &QNetworkReply::readyRead, this, &Transfer::pump);
    connect(reply_, &QNetworkReply::finished, this, &Transfer::onFinished);
    // A total time-out: Qt's own transfer time-out only counts silence.
    QPointer<Transfer> self(this);
    timeout_ = clock().after(r.timeoutMs, [self] {
        if (self)
            self->onTimeout();
    });
}

void Transfer::stop() {
    if (stopped_)
        return;
    stopped_ = true;
    onDone = nullptr;
    onEvent = nullptr;
    clock().cancel(timeout_);
    if (done_)
        return; // already cleaned up and on its way out
    if (file_)
        file_->cancelWriting();
    file_.reset();
    releasePath();
    // Gone at once, so an owner that cancels at teardown leaves nothing for a loop that may
    // never run again; from inside one of its own callbacks, once that has returned.
    if (callbackDepth_ > 0) {
        if (reply_)
            reply_->disconnect(this);
        deleteLater();
    } else {
        delete this;
    }
}

void Transfer::failSoon(const QString& message) {
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (stopped_ || done_)
                return;
            Response r;
            r.isError = true;
            r.errorMessage = message;
            deliver(r, false);
        },
        Qt::QueuedConnection);
}

void Transfer::onRedirected(const QUrl& to) {
    const QUrl target = reply_->url().resolved(to);
    if (!followRedirects_) {
        abortWith(QStringLiteral("refused redirect of a request that must not be redirected"));
        return;
    }
    if (Http::isAllowedUrl(target)) {
        emit reply_->redirectAllowed();
        return;
    }
    abortWith(QString("refused redirect to %1").arg(target.toString(QUrl::RemoveUserInfo)));
}

void Transfer::collectMeta() {
    meta_.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    meta_.headers.clear();
    for (const auto& [name, value] : reply_->rawHeaderPairs())
        meta_.headers.insert(QString::fromUtf8(name), QString::fromUtf8(value));
    bool ok = false;
    const qint64 length = meta_.header("Content-Length").toLongLong(&ok);
    expected_ = ok ? length : -1;
}

void Transfer::onMetaData() {
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    // Qt rewinds the body as soon as a 307 or 308 is in, before the redirect check below.
    if ((status.toInt() == 307 || status.toInt() == 308) && sentBody_)
        sentBody_->allowRewind();
    if (reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid() && status.toInt() >= 300 &&
        status.toInt() < 400)
        return; // a redirect on its way, not the answer
    collectMeta();
    if (kind_ == Kind::Download && !began_) {
        began_ = true;
        if (!emitEvent(downloadEvent(DownloadEvent::Phase::Began)))
            return;
    }
    if (cap_ > 0 && expected_ > cap_)
        abortWith("the answer is too large");
}

// Opens where the answer goes, once its status is known. False when the transfer ended.
bool Transfer::chooseTarget() {
    collectMeta();
    targetChosen_ = true;
    if (kind_ == Kind::Download && !began_) {
        began_ = true;
        if (!emitEvent(downloadEvent(DownloadEvent::Phase::Began)))
            return false;
    }
    if (cap_ > 0 && expected_ > cap_) {
        abortWith("the answer is too large");
        return false;
    }
    const QString encoding = meta_.header("Content-Encoding").trimmed().toLower();
    if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate")
        inflater_ = std::make_unique<Inflater>();
    // A body that grows by appends is copied again and again as it grows (tens of ms on the
    // UI thread near the cap); the announced length, within the cap, is taken at once. Pages
    // the answer never fills are never touched.
    if (kind_ != Kind::Download && !inflater_ && expected_ > 0 && cap_ > 0 && expected_ <= cap_)
        body_.reserve(expected_);
    const bool toFile =
        kind_ == Kind::Download && meta_.status >= 200 && meta_.status < 300 && meta_.status != 204;
    if (toFile) {
        QDir().mkpath(QFileInfo(filePath).absolutePath());
        file_ = std::make_unique<QSaveFile>(filePath);
        if (!file_->open(QIODevice::WriteOnly)) {
            file_.reset();
            abortWith(QString("cannot write %1").arg(filePath));
            return false;
        }
    }
    return true;
}

// One pass over what has arrived, bounded; the rest waits for the next pass.
void Transfer::pump() {
    pumpQueued_ = false;
    auto over = [this] { return stopped_ || done_ || !reply_ || !localError_.isEmpty(); };
    if (over())
        return;
    if (!targetChosen_ && !chooseTarget())
        return;
    qsizetype budget = kPassBytes;
    bool progressed = false;
    while (budget > 0 && !over()) {
        if (inflater_ && inflater_->hasPending()) {
            QByteArray decoded;
            if (!inflater_->pull(std::min(budget, kReadStep), &decoded)) {
                abortWith("the answer's compressed body does not decode");
                return;
            }
            budget -= std::max<qsizetype>(decoded.size(), 1);
            takeBytes(decoded);
            continue;
        }
        const QByteArray chunk = reply_->read(kReadStep);
        if (chunk.isEmpty())
            break;
        progressed = true;
        rawBytes_ += chunk.size();
        budget -= chunk.size();
        if (inflater_)
            inflater_->push(chunk);
        else
            takeBytes(chunk);
    }
    if (over())
        return;
    // Qt's own progress signal is throttled and stays silent on a stalled answer.
    if (progressed && kind_ == Kind::Download && began_ && !emitEvent(downloadEvent(DownloadEvent::Phase::Progress)))
        return;
    if ((inflater_ && inflater_->hasPending()) || reply_->bytesAvailable() > 0)
        schedulePump();
    else if (finished_)
        complete();
}

void Transfer::schedulePump() {
    if (pumpQueued_)
        return;
    pumpQueued_ = true;
    QMetaObject::invokeMethod(this, &Transfer::pump, Qt::QueuedConnection);
}

void Transfer::takeBytes(const QByteArray& chunk) {
    bodyBytes_ += chunk.size();
    if (cap_ > 0 && bodyBytes_ > cap_) {
        abortWith("the answer is too large");
        return;
    }
    if (file_) {
        if (file_->write(chunk) != chunk.size())
            abortWith(QString("cannot write %1").arg(filePath));
        return;
    }
    if (kind_ == Kind::Download) {
        // An answer that does not go into the file is only kept as far as a report needs.
        body_.append(chunk.left(std::max<qint64>(0, kMaxKeptErrorBody - body_.size())));
        return;
    }
    body_.append(chunk);
}

void Transfer::abortWith(const QString& message) {
    if (localError_.isEmpty())
        localError_ = message;
    if (finished_)
        complete(); // the reply is over; only what it had buffered was still being taken
    else if (reply_)
        reply_->abort(); // finishes the reply at once; onFinished reports the error
}

void Transfer::onTimeout() {
    timeout_ = 0;
    abortWith("timed out");
}

void Transfer::onFinished() {
    if (stopped_ || done_ || !reply_)
        return;
    finished_ = true;
    if (localError_.isEmpty() && (reply_->bytesAvailable() > 0 || (inflater_ && inflater_->hasPending()))) {
        pump(); // completes once what is buffered has been taken
        return;
    }
    complete();
}

void Transfer::complete() {
    if (stopped_ || done_ || !reply_)
        return;
    clock().cancel(timeout_);
    if (meta_.status == 0 || !targetChosen_)
        collectMeta();

    Response r = meta_;
    const QNetworkReply::NetworkError err = reply_->error();
    if (!localError_.isEmpty())
        r.errorMessage = localError_;
    else if (err == QNetworkReply::ContentReSendError)
        r.errorMessage = "the connection closed before an answer came; the request is not sent again";
    else if (r.status == 0)
        r.errorMessage = reply_->errorString();
    else if (err != QNetworkReply::NoError && !(restatesStatus(err) && r.status >= 400))
        r.errorMessage = reply_->errorString();
    else if (expected_ >= 0 && rawBytes_ < expected_ &&
             reply_->operation() != QNetworkAccessManager::HeadOperation)
        r.errorMessage = "the answer was cut off";
    else if (inflater_ && rawBytes_ > 0 && !inflater_->ended())
        r.errorMessage = "the answer was cut off";
    r.isError = !r.errorMessage.isEmpty();

    bool saved = false;
    const bool success2xx = meta_.status >= 200 && meta_.status < 300 && meta_.status != 204;
    if (kind_ == Kind::Download && !r.isError && success2xx) {
        if (!file_) {
            QDir().mkpath(QFileInfo(filePath).absolutePath());
            file_ = std::make_unique<QSaveFile>(filePath);
            if (!file_->open(QIODevice::WriteOnly))
                file_.reset();
        }
        // A failed flush must not reach commit, which would rename the short file into place.
        saved = file_ && file_->flush() && file_->commit();
        if (!saved) {
            r.isError = true;
            r.errorMessage = QString("cannot write %1").arg(filePath);
        }
    } else if (file_) {
        file_->cancelWriting();
    }
    file_.reset();
    r.body = body_;
    deliver(r, saved);
}

DownloadEvent Transfer::downloadEvent(DownloadEvent::Phase phase) const {
    DownloadEvent e;
    e.phase = phase;
    e.bytesTransferred = rawBytes_;
    e.bytesEstimated = expected_;
    e.response = meta_;
    return e;
}

bool Transfer::emitEvent(const DownloadEvent& e) {
    if (stopped_ || !onEvent)
        return false;
    auto listener = onEvent; // the listener may cancel this transfer
    callOut("download", [&] { listener(e); });
    return !stopped_;
}

void Transfer::callOut(const char* what, const std::function<void()>& fn) {
    ++callbackDepth_;
    Runtime::guarded(what, fn);
    --callbackDepth_;
}

void Transfer::deliver(Response response, bool saved) {
    done_ = true;
    clock().cancel(timeout_);
    releasePath();
    if (reply_) {
        reply_->disconnect(this);
        reply_->deleteLater();
    }
    deleteLater();
    if (stopped_)
        return;
    if (kind_ == Kind::Plain) {
        auto cb = std::move(onDone);
        onDone = nullptr;
        if (cb)
            callOut("request", [&] { cb(response); });
        return;
    }
    DownloadEvent e = downloadEvent(DownloadEvent::Phase::Ended);
    e.response = response;
    e.savedToFile = saved;
    auto listener = std::move(onEvent);
    onEvent = nullptr;
    if (listener)
        callOut("download", [&] { listener(e); });
}

// What a handle holds: the transfer, which deletes itself after its last callback.
class TransferWork final : public Handle::Work {
public:
    explicit TransferWork(Transfer* t) : transfer_(t) {}
    void cancel() override {
        if (transfer_)
            transfer_->stop();
        transfer_ = nullptr;
    }
    bool isActive() const override { return transfer_ && !transfer_->isDone(); }

private:
    QPointer<Transfer> transfer_;
};

} // namespace

QtHttp::QtHttp() : manager_(new QNetworkAccessManager), queues_(std::make_unique<PathQueues>()) {}

// Transfers still running are children of the manager and go with it, silently.
QtHttp::~QtHttp() {
    // A copy: a stopped transfer may delete itself at once.
    const QObjectList children = manager_->children();
    for (const QPointer<QObject> child : children)
        if (auto* t = dynamic_cast<Transfer*>(child.data()))
            t->stop();
    delete manager_;
}

Handle QtHttp::request(const Request& r, std::function<void(const Response&)> onDone) {
    auto* t = new Transfer(manager_, queues_.get(), Transfer::Kind::Plain);
    t->onDone = std::move(onDone);
    t->start(r);
    return Handle(std::make_unique<TransferWork>(t));
}

Handle QtHttp::download(const Request& r, const QString& filePath,
                        std::function<void(const DownloadEvent&)> listener) {
    auto* t = new Transfer(manager_, queues_.get(), Transfer::Kind::Download);
    t->onEvent = std::move(listener);
    t->filePath = filePath;
    t->startDownload(r);
    return Handle(std::make_unique<TransferWork>(t));
}

} // namespace platform
