// Audio playback: the fake on the stepped clock, and one real playback of a shipped MP3.
#include "platform/services/Audio_fake.h"
#include "platform/services/Audio_qt.h"
#include "platform/runtime/Clock.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace platform;
using testsupport::advance;

namespace {

QString shippedSound() {
    return testsupport::sourceDir() + "/resources/sounds_qf/005501/qf_005501-2.mp3";
}

} // namespace

class TestAudio : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::Scratch> scratch;

private slots:
    void init() { scratch = testsupport::startPlatform(); }

    void fakeCompletesOnTheClockAndOnStop() {
        FakeAudio* fake = &testing::fakeAudio();
        QCOMPARE(&audio(), static_cast<AudioService*>(fake));
        fake->setLength("qf_005501-2.mp3", 1000);
        QVERIFY(!audio().loadSound(scratch->documents() + "/none.mp3"));
        const SoundPtr sound = audio().loadSound(shippedSound());
        QVERIFY(sound);
        QCOMPARE(audio().play(nullptr, {}), 0);

        QList<AudioCompletion> ends;
        const int a = audio().play(sound, [&](const AudioCompletion& e) { ends << e; });
        const int b = audio().play(sound, [&](const AudioCompletion& e) { ends << e; });
        QVERIFY(a > 0 && b > 0 && a != b);
        advance(999);
        QVERIFY(ends.isEmpty());
        audio().stop(b);
        QCOMPARE(ends.size(), 1); // reported before stop returns
        QCOMPARE(ends[0].channel, b);
        QVERIFY(!ends[0].completed);
        advance(1);
        QCOMPARE(ends.size(), 2);
        QCOMPARE(ends[1].channel, a);
        QVERIFY(ends[1].completed);
        QVERIFY(!audio().isPlaying(a));

        audio().play(sound, [&](const AudioCompletion& e) { ends << e; });
        audio().play(sound, [&](const AudioCompletion& e) { ends << e; });
        audio().stopAll();
        QCOMPARE(ends.size(), 4);
        audio().stopAll();
        advance(5000);
        QCOMPARE(ends.size(), 4); // each playback ends once
    }

    // The QtMultimedia player on a real file: it ends with one completion event, or,
    // with no output device, with an error event; it never hangs.
    void realPlayerPlaysAShippedRecordingToItsEnd() {
        testsupport::PlatformOptions o;
        o.services.qtAudio = true;
        scratch = testsupport::startPlatform(o);
        const SoundPtr sound = audio().loadSound(shippedSound());
        QVERIFY(sound);
        QList<AudioCompletion> ends;
        const int channel = audio().play(sound, [&](const AudioCompletion& e) { ends << e; });
        QVERIFY(channel > 0);
        // Real playback runs on real time: wait for its one event.
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1, 15000);
        if (!QtAudio::hasOutputDevice()) {
            QVERIFY(!ends[0].error.isEmpty());
            QSKIP("no audio output device here: the player reported an error, as it should");
        }
        QVERIFY2(ends[0].error.isEmpty(), qPrintable(ends[0].error));
        QVERIFY(ends[0].completed);
        QCoreApplication::processEvents();
        QCOMPARE(ends.size(), 1);
    }
};

QTEST_MAIN(TestAudio)
#include "test_audio.moc"
