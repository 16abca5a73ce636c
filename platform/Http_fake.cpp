/*
 * Each request is recorded, then either passed to the inner service or kept as an exchange in
 * waiting_ until respond, its timer or a cancel ends it. respond and the timer both lead to
 * finish, which takes the exchange out of the map before calling back. The live flag is shared by
 * the exchange's handle and finish, and it stops a late cancel from reaching back into this
 * object. Callbacks made by finish run under Runtime::guarded.
 */
#include "platform/Http_fake.h"
#include "platform/Clock.h"
#include "platform/Runtime.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

struct FakeHttp::Exchange {
    quint64 id = 0;
    Request request;
    QString filePath; // empty: a plain request
    std::function<void(const Response&)> onDone;
    std::function<void(const DownloadEvent&)> onEvent;
    Clock::Handle timeout = 0;
    bool live = true;
};

namespace {

class ExchangeWork final : public Handle::Work {
public:
    ExchangeWork(std::shared_ptr<FakeHttp::Exchange> x, std::function<void()> drop)
        : x_(std::move(x)), drop_(std::move(drop)) {}
    void cancel() override {
        // live is false once the exchange has ended or the FakeHttp is destroyed. drop_ captures
        // that FakeHttp, so it must not run then.
        if (x_->live) {
            x_->live = false;
            drop_();
        }
    }
    bool isActive() const override { return x_->live; }

private:
    std::shared_ptr<FakeHttp::Exchange> x_;
    std::function<void()> drop_;
};

// A plain request to the inner service, counted as open until it is answered or cancelled.
class InnerWork final : public Handle::Work {
public:
    InnerWork(std::shared_ptr<bool> open, std::shared_ptr<int> count)
        : open_(std::move(open)), count_(std::move(count)) {}
    void cancel() override {
        close(*open_, *count_);
        inner.cancel();
    }
    bool isActive() const override { return inner.isActive(); }
    // The answer and a cancel both come through here; the shared flag lets the first one lower the
    // count and makes the other a no-op.
    static void close(bool& open, int& count) {
        if (open) {
            open = false;
            --count;
        }
    }
    Handle inner;

private:
    std::shared_ptr<bool> open_;
    std::shared_ptr<int> count_;
};

// QSaveFile replaces the target only in commit, so a failed write leaves an earlier file as it
// was. An empty body gives an empty file.
bool writeFile(const QString& path, const QByteArray& body) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(body) == body.size() && f.flush() && f.commit();
}

} // namespace

FakeHttp::FakeHttp(std::unique_ptr<Http> inner) : inner_(std::move(inner)) {}

FakeHttp::~FakeHttp() {
    for (auto& [id, x] : waiting_) {
        x->live = false;
        clock().cancel(x->timeout);
    }
}

Handle FakeHttp::request(const Request& r, std::function<void(const Response&)> onDone) {
    sent_ << r;
    if (inner_) {
        auto open = std::make_shared<bool>(true);
        ++*innerOpen_;
        auto work = std::make_unique<InnerWork>(open, innerOpen_);
        work->inner =
            inner_->request(r, [open, count = innerOpen_, onDone = std::move(onDone)](const Response& a) {
                // Lowered before onDone runs, so unanswered() read inside the callback no longer
                // includes this request.
                InnerWork::close(*open, *count);
                onDone(a);
            });
        return Handle(std::move(work));
    }
    auto x = std::make_shared<Exchange>();
    x->request = r;
    x->onDone = std::move(onDone);
    return keep(std::move(x));
}

Handle FakeHttp::download(const Request& r, const QString& filePath,
                          std::function<void(const DownloadEvent&)> listener) {
    sent_ << r;
    if (inner_)
        return inner_->download(r, filePath, std::move(listener));
    auto x = std::make_shared<Exchange>();
    x->request = r;
    x->filePath = filePath;
    x->onEvent = std::move(listener);
    return keep(std::move(x));
}

Handle FakeHttp::keep(std::shared_ptr<Exchange> x) {
    // Ids only rise, so the map's key order is the sending order that pending, indexOf and respond
    // count on.
    const quint64 id = nextId_++;
    x->id = id;
    waiting_[id] = x;
    if (!isAllowedUrl(x->request.url)) {
        // The refusal comes from the clock, after the caller has its handle, and can still be
        // cancelled.
        x->timeout = clock().after(0, [this, id] {
            Response r;
            r.isError = true;
            r.errorMessage = "refused address";
            finish(id, r);
        });
    } else {
        x->timeout = clock().after(x->request.timeoutMs, [this, id] {
            Response r;
            r.isError = true;
            r.errorMessage = "timed out";
            finish(id, r);
        });
    }
    return Handle(std::make_unique<ExchangeWork>(x, [this, id] {
        auto it = waiting_.find(id);
        if (it != waiting_.end()) {
            clock().cancel(it->second->timeout);
            waiting_.erase(it);
        }
    }));
}

QList<Http::Request> FakeHttp::pending() const {
    QList<Request> out;
    for (auto& [id, x] : waiting_)
        out << x->request;
    return out;
}

int FakeHttp::indexOf(const QString& tail) const {
    int i = 0;
    for (auto& [id, x] : waiting_) {
        if (x->request.url.toString().endsWith(tail))
            return i;
        ++i;
    }
    return -1;
}

bool FakeHttp::respond(int index, const Response& response) {
    if (index < 0 || index >= int(waiting_.size()))
        return false;
    auto it = waiting_.begin();
    // index is a position, not an id: with ids 3, 5 and 8 waiting, index 1 finishes 5.
    std::advance(it, index);
    finish(it->first, response);
    return true;
}

void FakeHttp::finish(quint64 id, const Response& response) {
    auto it = waiting_.find(id);
    if (it == waiting_.end())
        return;
    std::shared_ptr<Exchange> x = it->second;
    // Erased before any callback, so a callback that sends or answers requests cannot finish this
    // one twice.
    waiting_.erase(it);
    clock().cancel(x->timeout);
    if (x->filePath.isEmpty()) {
        x->live = false;
        if (x->onDone)
            Runtime::guarded("request", [&] { x->onDone(response); });
        return;
    }
    // A download: its listener may cancel it between events.
    auto tell = [&](const DownloadEvent& e) {
        if (x->live && x->onEvent)
            Runtime::guarded("download", [&] { x->onEvent(e); });
        return x->live;
    };
    DownloadEvent e;
    // A 10-byte body reports 0 of 10 at Began and 10 of 10 at Progress and Ended; an error
    // response goes straight to Ended with 0 transferred.
    e.bytesEstimated = response.body.size();
    if (!response.isError) {
        e.response = response;
        e.response.body.clear();
        if (!tell(e))
            return;
        e.phase = DownloadEvent::Phase::Progress;
        e.bytesTransferred = response.body.size();
        if (!tell(e))
            return;
    }
    e.phase = DownloadEvent::Phase::Ended;
    e.response = response;
    const bool toFile =
        !response.isError && response.status >= 200 && response.status < 300 && response.status != 204;
    if (toFile) {
        // Reached only if the listener did not cancel at Began or Progress, so a download
        // cancelled there writes nothing.
        e.savedToFile = writeFile(x->filePath, response.body);
        e.response.body.clear();
        if (!e.savedToFile) {
            e.response.isError = true;
            e.response.errorMessage = "cannot write " + x->filePath;
        }
    }
    // Cleared before the last event so that a cancel from the listener does nothing; tell would
    // now skip the event, hence the direct call.
    x->live = false;
    if (x->onEvent)
        Runtime::guarded("download", [&] { x->onEvent(e); });
}

} // namespace platform
