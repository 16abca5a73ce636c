#pragma once
// Http for tests. Every request is recorded. With an inner service (the Qt one, for wire
// tests against our local servers) requests go on to it; without, they wait until the
// test answers them, on the platform clock: refused addresses fail on the next tick and a
// request nobody answers times out after its time-out.
#include "platform/Http.h"

#include <QList>
#include <map>
#include <memory>

namespace platform {

class FakeHttp final : public Http {
public:
    explicit FakeHttp(std::unique_ptr<Http> inner = nullptr);
    ~FakeHttp() override;
    Handle request(const Request& r, std::function<void(const Response&)> onDone) override;
    Handle download(const Request& r, const QString& filePath,
                    std::function<void(const DownloadEvent&)> listener) override;

    // Every request sent, oldest first.
    QList<Request> requests() const { return sent_; }
    void clearRequests() { sent_.clear(); }

    // Plain requests sent and neither answered nor cancelled yet, with or without an inner
    // service: a test waits for 0 instead of for a while.
    int unanswered() const { return int(waiting_.size()) + *innerOpen_; }

    // Without an inner service: the requests waiting for an answer, oldest first.
    QList<Request> pending() const;
    // The place in pending() of the oldest request whose address ends with `tail`, or -1.
    int indexOf(const QString& tail) const;
    // Answers pending request `index`: a plain request gets the response; a download gets
    // Began, one Progress and Ended, and its file is written when the answer is a 2xx
    // other than 204 (else the body stays in the event). False when there is no such request.
    bool respond(int index, const Response& response);

    struct Exchange;

private:
    Handle keep(std::shared_ptr<Exchange> x);
    void finish(quint64 id, const Response& response);

    std::unique_ptr<Http> inner_;
    std::shared_ptr<int> innerOpen_ = std::make_shared<int>(0);
    QList<Request> sent_;
    std::map<quint64, std::shared_ptr<Exchange>> waiting_;
    quint64 nextId_ = 1;
};

} // namespace platform
