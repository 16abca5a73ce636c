/*
 * Keeps each look-up in a map under a rising id until the test finishes it, so map order is the
 * order of asking. The map owns the entries; a handle watches its own through a weak pointer, and
 * cancelling only marks the entry so that pending and finish skip it. Both answer and fail go
 * through finish, which runs the callback before it returns.
 */
#include "platform/services/Geocoder_fake.h"

namespace platform {

struct FakeGeocoder::Entry {
    Lookup lookup;
    Callback done;
    bool active = true;
};

namespace {

class FakeWork final : public Handle::Work {
public:
    explicit FakeWork(std::shared_ptr<FakeGeocoder::Entry> e) : entry_(std::move(e)) {}
    void cancel() override {
        if (auto e = entry_.lock())
            e->active = false;
    }
    bool isActive() const override {
        auto e = entry_.lock();
        return e && e->active;
    }

private:
    std::weak_ptr<FakeGeocoder::Entry> entry_;
};

} // namespace

Handle FakeGeocoder::reverseGeocode(double latitude, double longitude, Callback done) {
    auto e = std::make_shared<Entry>();
    e->lookup = {latitude, longitude};
    e->done = std::move(done);
    // Recorded apart from waiting_, so requests() still lists a look-up after its answer or
    // cancel.
    asked_ << e->lookup;
    waiting_[nextId_++] = e;
    return Handle(std::make_unique<FakeWork>(e));
}

QList<FakeGeocoder::Lookup> FakeGeocoder::pending() const {
    QList<Lookup> out;
    for (const auto& [id, e] : waiting_)
        if (e->active)
            out << e->lookup;
    return out;
}

bool FakeGeocoder::finish(int index, const GeocodeResult& result) {
    int n = 0;
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (!it->second->active)
            continue;
        // Only active entries are counted: with the first of three cancelled, index 1 is the
        // third.
        if (n++ != index)
            continue;
        // Taken out of the map before the callback runs, so the callback may start or finish other
        // look-ups.
        std::shared_ptr<Entry> e = it->second;
        waiting_.erase(it);
        e->active = false;
        e->done(result);
        return true;
    }
    return false;
}

bool FakeGeocoder::answer(int index, const Address& address) {
    GeocodeResult r;
    r.address = address;
    return finish(index, r);
}

bool FakeGeocoder::fail(int index, const QString& message) {
    GeocodeResult r;
    r.isError = true;
    r.errorMessage = message;
    return finish(index, r);
}

} // namespace platform
