/*
 * Simulates playback with timers on the platform clock, holding a map entry for each channel while
 * it plays. A timer running out, stop() and stopAll() all end in finish(), so a channel completes
 * at most once.
 */
#include "platform/services/Audio_fake.h"
#include "platform/runtime/Runtime.h"

#include <QFileInfo>

namespace platform {

SoundPtr FakeAudio::loadSound(const QString& path) {
    ++loads_;
    return readSoundFile(path);
}

int FakeAudio::play(const SoundPtr& sound, AudioListener onComplete) {
    if (!sound)
        return 0;
    const int id = nextChannel_++;
    played_ << sound->path;
    Playback& p = channels_[id];
    p.sound = sound;
    p.listener = std::move(onComplete);
    const int ms = lengths_.value(QFileInfo(sound->path).fileName(), 3000);
    p.timer = clock().after(ms, [this, id] { finish(id, true); });
    return id;
}

void FakeAudio::finish(int channel, bool completed) {
    auto it = channels_.find(channel);
    if (it == channels_.end())
        return;
    // The entry leaves the map before the listener runs: the listener may play or stop sounds, and
    // must already see this channel as ended.
    Playback p = std::move(it->second);
    channels_.erase(it);
    clock().cancel(p.timer);
    if (p.listener) {
        const AudioCompletion e{channel, completed, {}};
        Runtime::guarded("audio", [&] { p.listener(e); });
    }
}

void FakeAudio::stop(int channel) {
    finish(channel, false);
}

void FakeAudio::stopAll() {
    // Starts again from begin() each time because listeners can change the map; a sound started by
    // one of them is stopped too.
    while (!channels_.empty())
        finish(channels_.begin()->first, false);
}

bool FakeAudio::isPlaying(int channel) const {
    return channels_.count(channel) > 0;
}

QStringList FakeAudio::playing() const {
    QStringList out;
    for (const auto& [id, p] : channels_)
        out << p.sound->path;
    return out;
}

} // namespace platform
