#pragma once
// A test double for audio: nothing is heard; a playback completes after its sound's
// length on the app's clock (run by hand in tests), and every call is recorded.
#include "platform/services/Audio.h"
#include "platform/runtime/Clock.h"

#include <QMap>
#include <QStringList>
#include <map>

namespace platform {

class FakeAudio : public AudioService {
public:
    SoundPtr loadSound(const QString& path) override;
    int play(const SoundPtr& sound, AudioListener onComplete) override;
    void stop(int channel) override;
    void stopAll() override;
    bool isPlaying(int channel) const override;

    // Length of a playback in ms, by file name (the last part of the path); default 3000.
    void setLength(const QString& fileName, int ms) { lengths_[fileName] = ms; }
    // Paths of the sounds started, oldest first, and the ones still playing.
    const QStringList& played() const { return played_; }
    QStringList playing() const;
    int loads() const { return loads_; }

private:
    struct Playback {
        SoundPtr sound;
        AudioListener listener;
        Clock::Handle timer = 0;
    };
    void finish(int channel, bool completed);
    std::map<int, Playback> channels_;
    QMap<QString, int> lengths_;
    QStringList played_;
    int nextChannel_ = 1;
    int loads_ = 0;
};

} // namespace platform
