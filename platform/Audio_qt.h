#pragma once
// Audio on QtMultimedia: one QMediaPlayer with a QAudioOutput per channel, fed from the
// sound's bytes in memory. Where the machine has no audio output, play() says so in a toast
// and reports an error completion at once instead of waiting for a player that may never
// finish.
#include "platform/Audio.h"

#include <QObject>
#include <map>
#include <memory>

namespace platform {

class QtAudio : public AudioService {
public:
    QtAudio();
    ~QtAudio() override;
    SoundPtr loadSound(const QString& path) override;
    int play(const SoundPtr& sound, AudioListener onComplete) override;
    void stop(int channel) override;
    void stopAll() override;
    bool isPlaying(int channel) const override;

    // Whether an audio output device is there to play to.
    static bool hasOutputDevice();

private:
    struct Channel;
    void finish(int channel, bool completed, const QString& error);
    std::map<int, std::unique_ptr<Channel>> channels_;
    // Context of queued reports: they die with the service.
    std::unique_ptr<QObject> context_;
    int nextChannel_ = 1;
};

} // namespace platform
