/*
 * Plays sounds from memory, with a table of channels that maps each id to its player, output,
 * buffer and listener. A channel enters the table in play() and leaves it in finish(), which the
 * end of the media, an error, a stop and a missing output device all go through. Being in the
 * table is what counts as playing. Taking the entry out before reporting is what keeps a listener
 * from being called twice.
 */
#include "platform/Audio_qt.h"
#include "platform/Runtime.h"
#include "platform/Toast.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace platform {

namespace {
const char* const kNoOutput = "No sound: this computer has no audio output.";
} // namespace

SoundPtr readSoundFile(const QString& path) {
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return nullptr;
    auto sound = std::make_shared<Sound>();
    sound->path = path;
    sound->bytes = f.readAll();
    // An empty file counts as a failed load, the same as one that cannot be read.
    if (sound->bytes.isEmpty())
        return nullptr;
    return sound;
}

struct QtAudio::Channel {
    SoundPtr sound;
    AudioListener listener;
    QPointer<QMediaPlayer> player;
    QPointer<QAudioOutput> output;
    QPointer<QBuffer> buffer;
};

QtAudio::QtAudio() : context_(std::make_unique<QObject>()) {}

QtAudio::~QtAudio() {
    // No completion is delivered while the service goes away.
    for (auto& [id, ch] : channels_) {
        // Listeners are dropped and signals cut before the player stops, so that stopping cannot
        // call back into a service that is half gone. The player goes first because it still uses
        // the output and the buffer.
        ch->listener = nullptr;
        if (ch->player) {
            ch->player->disconnect();
            ch->player->stop();
            delete ch->player;
        }
        delete ch->output;
        delete ch->buffer;
    }
}

bool QtAudio::hasOutputDevice() {
    return !QMediaDevices::defaultAudioOutput().isNull();
}

SoundPtr QtAudio::loadSound(const QString& path) {
    return readSoundFile(path);
}

int QtAudio::play(const SoundPtr& sound, AudioListener onComplete) {
    // Ids start at 1, so 0 never names a channel. The listener is not called in this case.
    if (!sound)
        return 0;
    const int id = nextChannel_++;
    auto ch = std::make_unique<Channel>();
    ch->sound = sound;
    ch->listener = std::move(onComplete);
    channels_[id] = std::move(ch);
    Channel& c = *channels_[id];

    // The channel is already in the table, so it counts as playing until the queued report
    // arrives. If it is stopped before that, finish() no longer finds the id and the late report
    // does nothing.
    if (!hasOutputDevice()) {
        // A phone always has a speaker; the simulator says why nothing is heard.
        Toast::show(kNoOutput);
        // Reported from the event loop, like every other completion of a started playback.
        QMetaObject::invokeMethod(
            context_.get(), [this, id] { finish(id, false, "no audio output device"); }, Qt::QueuedConnection);
        return id;
    }
    c.player = new QMediaPlayer();
    c.output = new QAudioOutput();
    c.buffer = new QBuffer();
    // The data has to be set before the buffer is opened: QBuffer ignores setData() while it is
    // open.
    c.buffer->setData(sound->bytes);
    c.buffer->open(QIODevice::ReadOnly);
    c.player->setAudioOutput(c.output);
    QObject::connect(c.player, &QMediaPlayer::mediaStatusChanged, c.player,
                     [this, id](QMediaPlayer::MediaStatus s) {
                         if (s == QMediaPlayer::EndOfMedia)
                             finish(id, true, {});
                         else if (s == QMediaPlayer::InvalidMedia)
                             finish(id, false, "the recording does not decode");
                     });
    // One bad recording can raise both this signal and the InvalidMedia status; the first to
    // arrive ends the channel and the other has no effect.
    QObject::connect(c.player, &QMediaPlayer::errorOccurred, c.player,
                     [this, id](QMediaPlayer::Error, const QString& message) {
                         finish(id, false, message.isEmpty() ? QString("playback failed") : message);
                     });
    c.player->setSourceDevice(c.buffer, QUrl::fromLocalFile(sound->path));
    c.player->play();
    return id;
}

void QtAudio::finish(int channel, bool completed, const QString& error) {
    auto it = channels_.find(channel);
    if (it == channels_.end())
        return;
    // Taken out of the table before the listener runs, so the listener may start or stop sounds
    // without touching this entry.
    std::unique_ptr<Channel> ch = std::move(it->second);
    channels_.erase(it);
    if (ch->player) {
        ch->player->disconnect();
        ch->player->stop();
        // Deleted later because this can run inside one of the player's own signals, where
        // deleting it at once would pull the object away from under its caller.
        ch->player->deleteLater();
    }
    if (ch->output)
        ch->output->deleteLater();
    if (ch->buffer)
        ch->buffer->deleteLater();
    if (auto listener = std::move(ch->listener)) {
        const AudioCompletion e{channel, completed, error};
        Runtime::guarded("audio", [&] { listener(e); });
    }
}

void QtAudio::stop(int channel) {
    // Not completed and with an empty error: that is how a listener tells a stop from a failure.
    // It is called before stop() returns.
    finish(channel, false, {});
}

void QtAudio::stopAll() {
    // Starts from the first entry each time, as a listener may change the table and would
    // invalidate a running iterator.
    while (!channels_.empty())
        finish(channels_.begin()->first, false, {});
}

bool QtAudio::isPlaying(int channel) const {
    return channels_.count(channel) > 0;
}

} // namespace platform
