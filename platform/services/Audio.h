#pragma once
// Audio playback: a sound file is loaded whole, played on a channel, and every playback
// ends with one completion event, whether the recording ran to its end, was stopped, or
// failed (no output device, undecodable file). Events arrive on the event loop; a stop
// reports its completion before it returns.
#include "platform/runtime/Platform.h"

#include <QString>
#include <functional>
#include <memory>

namespace platform {

// A loaded recording; shared by whoever holds it.
struct Sound {
    QString path;
    QByteArray bytes;
};
using SoundPtr = std::shared_ptr<const Sound>;

struct AudioCompletion {
    int channel = 0;
    bool completed = false; // ran to its end
    QString error;          // set when playback failed
};
using AudioListener = std::function<void(const AudioCompletion&)>;

class AudioService {
public:
    virtual ~AudioService() = default;
    // Null when the file is missing, empty or unreadable.
    virtual SoundPtr loadSound(const QString& path) = 0;
    // Starts playback on a new channel (ids from 1); 0 when sound is null.
    virtual int play(const SoundPtr& sound, AudioListener onComplete) = 0;
    virtual void stop(int channel) = 0;
    virtual void stopAll() = 0;
    virtual bool isPlaying(int channel) const = 0;
};

// Reads a file whole into a sound (shared by the implementations).
SoundPtr readSoundFile(const QString& path);

} // namespace platform
