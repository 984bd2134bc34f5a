// The real wave device against a private sound server with a null sink and a
// null source: recording into a new file, playback with its completion, pause and
// resume, seeking, the file variants it reads, and the files it refuses.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/wave_device_qt.h"
#include "platform/wave_engine.h"
#include "support/needs.h"
#include "support/sound_server.h"
#include "support/tone_file.h"

using namespace quelm;
using testsupport::SoundServer;

namespace {

bool eventually(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(2);
    }
    return true;
}

// What the null sink plays, heard off its monitor as 16-bit mono at 8 kHz. The
// monitor hands on every sample the sink has played, however late this
// process reads them, so what is heard does not hang on when it is read.
class SinkListener {
public:
    static constexpr int kRate = 8000;

    bool start()
    {
        parec_.start(QStringLiteral("parec"), {QStringLiteral("--device=null.monitor"), QStringLiteral("--raw"),
                                               QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                                               QStringLiteral("--rate=8000"), QStringLiteral("--latency-msec=20")});
        // Heard once the monitor's silence comes in.
        const auto heard = [&] {
            parec_.waitForReadyRead(10);
            return parec_.bytesAvailable() > 0;
        };
        return parec_.waitForStarted(10000) && eventually(heard, 10000);
    }
    // Forgets what has been heard so far; what is heard from now on is kept.
    void forget()
    {
        parec_.readAll();
        heard_.clear();
        sinceForget_.start();
    }
    // Listens until it has heard all the sink played up to now, and after the
    // last sound louder than `loud` a silence of `quietMs`; false if that does
    // not come within `limitMs`.
    bool hearSoundToItsEnd(int loud, int quietMs, int limitMs = 10000)
    {
        const qsizetype playedByNow = qsizetype(sinceForget_.elapsed()) * kRate / 1000;
        const qsizetype quietSamples = qsizetype(quietMs) * kRate / 1000;
        const auto ended = [&] {
            parec_.waitForReadyRead(10);
            const QByteArray bytes = parec_.readAll();
            const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData());
            heard_.insert(heard_.end(), samples, samples + bytes.size() / 2);
            if (qsizetype(heard_.size()) < playedByNow)
                return false;
            const auto lastLoud = std::find_if(heard_.rbegin(), heard_.rend(),
                                               [&](std::int16_t v) { return std::abs(int(v)) > loud; });
            if (lastLoud == heard_.rend() || lastLoud - heard_.rbegin() < quietSamples)
                return false;
            return std::all_of(heard_.rbegin(), heard_.rbegin() + quietSamples,
                               [](std::int16_t v) { return std::abs(int(v)) < 100; });
        };
        return eventually(ended, limitMs);
    }
    // The loudest sample heard.
    int peak() const
    {
        int loudest = 0;
        for (const std::int16_t v : heard_)
            loudest = std::max(loudest, std::abs(int(v)));
        return loudest;
    }
    // How many seconds of the sine heard would carry the sound energy heard:
    // the length of the message, whatever gaps lie in it. The sine's amplitude
    // comes from the median sample of the sound (a sine's median is 0.707 of
    // its amplitude), which the overshoot of a cut-off sound leaves alone.
    double toneSeconds() const
    {
        std::vector<int> sound;
        double energy = 0;
        for (const std::int16_t v : heard_) {
            energy += double(v) * double(v);
            if (std::abs(int(v)) >= 100)
                sound.push_back(std::abs(int(v)));
        }
        if (sound.empty())
            return 0;
        std::nth_element(sound.begin(), sound.begin() + sound.size() / 2, sound.end());
        const double amplitude = sound[sound.size() / 2] / std::sqrt(0.5);
        return energy / (amplitude * amplitude / 2) / kRate;
    }
    ~SinkListener()
    {
        parec_.kill();
        parec_.waitForFinished(2000);
    }

private:
    QProcess parec_;
    std::vector<std::int16_t> heard_;
    QElapsedTimer sinceForget_;
};

struct RealWave : ::testing::Test {
    void SetUp() override
    {
        QUELM_NEEDS(SoundServer::instance().whyNot());
        wave = std::make_unique<QtWaveDevice>();
        done = std::make_unique<QSignalSpy>(wave.get(), &WaveDevice::done);
        failed = std::make_unique<QSignalSpy>(wave.get(), &WaveDevice::failed);
    }

    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // The device's word, which must be carried out.
    void run(const char* word)
    {
        wave->command(QString::fromLatin1(word));
        EXPECT_EQ(wave->errorText(), QString()) << word;
    }

    void openTone(double seconds, const QString& name = QStringLiteral("tone.wav"))
    {
        ASSERT_TRUE(testsupport::writeTone(file(name), seconds));
        wave->setFileName(file(name));
        run("open");
        ASSERT_EQ(wave->mode(), WaveDevice::Stopped);
    }

    // The opened file's output running, so that "play" is heard at once and a
    // word given a moment later finds the sound under way.
    void openToneHeardAtOnce(double seconds)
    {
        openTone(seconds);
        ASSERT_TRUE(eventually([&] { return wave->outputRunning(); }, 10000)) << "the output never ran";
    }

    // Gives `word`, which sets a playback going, and returns the milliseconds
    // from just before it until done() has come once more, or -1. The clock
    // starts before the word, so a late wake of this thread anywhere only makes
    // the time longer, never shorter than the sound.
    qint64 msFromUntilDone(const char* word, int limitMs = 10000)
    {
        const qsizetype before = done->count();
        QElapsedTimer t;
        t.start();
        run(word);
        EXPECT_EQ(wave->mode(), WaveDevice::Playing) << word;
        if (!eventually([&] { return done->count() > before; }, limitMs))
            return -1;
        std::printf("done %lld ms after \"%s\"\n", static_cast<long long>(t.elapsed()), word);
        return t.elapsed();
    }

    QTemporaryDir folder;
    std::unique_ptr<QtWaveDevice> wave;
    std::unique_ptr<QSignalSpy> done;
    std::unique_ptr<QSignalSpy> failed;
};

} // namespace

TEST_F(RealWave, RecordsAboutASecondAndSavesItAsSixteenBitMono)
{
    const QString target = file(QStringLiteral("200211141530 14074.5.wav"));
    wave->setFileName(target);
    run("open");
    // The take can last no longer than from before "record" to after "stop",
    // and no shorter than from after "record" to before "stop": however late
    // this thread wakes, the sound it holds lies between the two.
    QElapsedTimer outer;
    outer.start();
    run("record");
    QElapsedTimer inner;
    inner.start();
    EXPECT_EQ(wave->mode(), WaveDevice::Recording);
    QTest::qWait(1000);
    const double atLeast = inner.elapsed() / 1000.0;
    run("stop");
    const double atMost = outer.elapsed() / 1000.0;
    EXPECT_EQ(wave->mode(), WaveDevice::Stopped);
    // The take is held until "save".
    EXPECT_FALSE(QFile::exists(target));
    run("save");
    run("close");
    EXPECT_EQ(wave->mode(), WaveDevice::NotOpen);

    const testsupport::SoundInfo info = testsupport::soundInfo(target);
    ASSERT_TRUE(info.ok);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(info.channels, 1);
    EXPECT_GT(info.rate, 0);
    const double seconds = double(info.frames) / info.rate;
    // The slack covers the input's start and what was still on its way at "stop".
    EXPECT_GT(seconds, atLeast - 0.4);
    EXPECT_LT(seconds, atMost + 0.6);
    // Nothing is left behind beside it.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(RealWave, ARecordingClosedWithoutSaveLeavesNoFile)
{
    wave->setFileName(file(QStringLiteral("new.wav")));
    run("open");
    run("record");
    QTest::qWait(200);
    run("stop");
    run("close");
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(RealWave, SaveNeverOverwritesAFileAndKeepsTheTake)
{
    const QString target = file(QStringLiteral("taken.wav"));
    wave->setFileName(target);
    run("open");
    run("record");
    QTest::qWait(200);
    run("stop");
    QFile other(target);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not mine");
    other.close();

    wave->command(QStringLiteral("save"));

    EXPECT_TRUE(wave->errorText().contains(QStringLiteral("kept as"))) << wave->errorText().toStdString();
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("not mine"));
    run("close");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(RealWave, PlaysAToneAndReportsDoneWhenItHasBeenHeard)
{
    // Played at once, while the sound server may still be starting the output.
    openTone(0.5);
    const qint64 ms = msFromUntilDone("play");
    ASSERT_GE(ms, 0) << "no done() within 10 s";
    // Not before the sound has been played.
    EXPECT_GE(ms, 480);
    EXPECT_EQ(wave->mode(), WaveDevice::Stopped);
    EXPECT_EQ(done->count(), 1);
    EXPECT_EQ(failed->count(), 0);

    // Played again from its end, it starts over; the output runs by now, so
    // done() comes soon after the sound, not only after a long while.
    const qint64 again = msFromUntilDone("play");
    EXPECT_GE(again, 480);
    EXPECT_LT(again, 2500);
}

TEST_F(RealWave, PauseHoldsThePlaybackAndPauseAgainResumesIt)
{
    // Long enough that the pause comes while it plays, however late this thread wakes.
    constexpr int kToneMs = 1500;
    openToneHeardAtOnce(kToneMs / 1000.0);
    SinkListener sink;
    ASSERT_TRUE(sink.start()) << "the null sink's monitor cannot be heard";
    sink.forget();
    QElapsedTimer sincePlay;
    sincePlay.start();
    run("play");
    QTest::qWait(400);
    run("pause");
    EXPECT_EQ(wave->mode(), WaveDevice::Paused);
    QElapsedTimer paused;
    paused.start();
    QTest::qWait(600);
    EXPECT_EQ(done->count(), 0);
    EXPECT_EQ(wave->mode(), WaveDevice::Paused);

    const qint64 heldMs = paused.elapsed();
    ASSERT_GE(msFromUntilDone("pause"), 0);
    // A device that held nothing would be done a whole pause sooner.
    EXPECT_GE(sincePlay.elapsed(), kToneMs + heldMs - 20);
    // What remained after the pause, not the whole tone again: the sink played
    // the tone once in all.
    sink.hearSoundToItsEnd(32767 / 4, 300);
    EXPECT_NEAR(sink.toneSeconds(), kToneMs / 1000.0, 0.15);
    EXPECT_EQ(done->count(), 1);
}

TEST_F(RealWave, SeekToTheStartStopsThePlaybackAndPlayStartsItAfresh)
{
    // Long enough that the seek comes while it plays, however late this thread wakes.
    constexpr int kToneMs = 1000;
    openToneHeardAtOnce(kToneMs / 1000.0);
    QElapsedTimer sincePlay;
    sincePlay.start();
    run("play");
    QTest::qWait(300);
    wave->setTo(0);
    run("seek");
    EXPECT_EQ(wave->mode(), WaveDevice::Stopped);
    // The cut-short playback raises nothing, not even when it would have ended.
    QTest::qWait(int(std::max<qint64>(0, kToneMs + 500 - sincePlay.elapsed())));
    EXPECT_EQ(done->count(), 0);

    const qint64 ms = msFromUntilDone("play");
    EXPECT_GE(ms, kToneMs - 20) << "the whole tone again";
    EXPECT_EQ(done->count(), 1);
}

TEST_F(RealWave, StopEndsAPlaybackWithoutDone)
{
    // Long enough that the stop comes while it plays, however late this thread wakes.
    constexpr int kToneMs = 800;
    openToneHeardAtOnce(kToneMs / 1000.0);
    QElapsedTimer sincePlay;
    sincePlay.start();
    run("play");
    QTest::qWait(100);
    run("stop");
    EXPECT_EQ(wave->mode(), WaveDevice::Stopped);
    // Not even when the playback would have ended.
    QTest::qWait(int(std::max<qint64>(0, kToneMs + 500 - sincePlay.elapsed())));
    EXPECT_EQ(done->count(), 0);
    run("close");
    EXPECT_EQ(wave->mode(), WaveDevice::NotOpen);
}

TEST_F(RealWave, ReadsTheCommonWaveVariants)
{
    const struct {
        const char* name;
        int rate;
        int channels;
        int format;
    } cases[] = {
        {"u8-mono.wav", 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
        {"s24-stereo.wav", 48000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"float-stereo.wav", 44100, 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"s16-quad.wav", 22050, 4, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"s32-mono.wav", 11025, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(QString::fromLatin1(c.name));
        ASSERT_TRUE(testsupport::writeTone(path, 0.2, c.rate, c.channels, c.format));
        wave->setFileName(path);
        run("open");
        EXPECT_GE(msFromUntilDone("play"), 180);
        run("close");
    }
    EXPECT_EQ(failed->count(), 0);
}

TEST_F(RealWave, RefusesADamagedFileAndSaysWhy)
{
    const QString path = file(QStringLiteral("damaged.wav"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("RIFF\x10\x00\x00\x00WAVEjunkjunkjunk", 24));
    f.close();

    wave->setFileName(path);
    wave->command(QStringLiteral("open"));
    EXPECT_EQ(wave->mode(), WaveDevice::NotOpen);
    EXPECT_FALSE(wave->errorText().isEmpty());
    wave->command(QStringLiteral("play"));
    EXPECT_EQ(wave->mode(), WaveDevice::NotOpen);
    EXPECT_FALSE(wave->errorText().isEmpty());
}

TEST_F(RealWave, ANewFileHasNothingToPlay)
{
    wave->setFileName(file(QStringLiteral("not-there.wav")));
    run("open");
    wave->command(QStringLiteral("play"));
    EXPECT_EQ(wave->mode(), WaveDevice::Stopped);
    EXPECT_TRUE(wave->errorText().contains(QStringLiteral("does not exist"))) << wave->errorText().toStdString();
}

TEST_F(RealWave, ASaveAfterAPlaybackLeavesThePlayedFileAlone)
{
    openTone(0.3);
    QFile f(file(QStringLiteral("tone.wav")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    run("play");
    run("pause");
    run("stop");
    run("save");
    run("close");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(RealWave, ASoundCardThatGoesAwayUnderAPlaybackIsReportedAsAFailure)
{
    SoundServer& server = SoundServer::instance();
    openTone(5.0);
    run("play");
    QTest::qWait(200);
    ASSERT_TRUE(server.pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-sink")}));

    const bool reported = eventually([&] { return failed->count() > 0; }, 10000);
    // Later tests in this process want their sink back, and seen by Qt.
    EXPECT_TRUE(server.reloadSink());
    EXPECT_TRUE(eventually([] { return !QMediaDevices::audioOutputs().isEmpty(); }, 10000));

    ASSERT_TRUE(reported) << "no failed() within 10 s";
    EXPECT_FALSE(failed->at(0).at(0).toString().isEmpty());
    EXPECT_EQ(wave->mode(), WaveDevice::Stopped);
    EXPECT_EQ(done->count(), 0);
    run("close");
}

TEST_F(RealWave, AnOpenedFileSaysWhenItsOutputRunsAndClosingEndsThat)
{
    openTone(0.3);
    EXPECT_TRUE(eventually([&] { return wave->outputRunning(); }, 10000));
    run("close");
    EXPECT_FALSE(wave->outputRunning());
}

TEST_F(RealWave, AFileChangedAfterItWasOpenedIsPlayedAsItWasOpened)
{
    QUELM_NEEDS(SoundServer::instance().pactl({QStringLiteral("info")}) ? "" : "pactl cannot reach the sound server");
    // A quiet message: noise or a louder file in its place would be heard at once.
    constexpr double kQuiet = 0.2;
    const struct {
        const char* spoiling;
        std::function<void(const QString&)> spoil;
    } cases[] = {
        {"overwritten with other bytes",
         [](const QString& path) {
             QFile f(path);
             const qint64 size = f.size();
             QByteArray noise(size, Qt::Uninitialized);
             for (qint64 i = 0; i < size; ++i)
                 noise[i] = char(std::rand());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(noise);
         }},
        {"cut to nothing", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 0)); }},
        {"cut to 30 bytes", [](const QString& path) { ASSERT_TRUE(QFile::resize(path, 30)); }},
        {"replaced in place by a longer, louder stereo file",
         [](const QString& path) {
             ASSERT_TRUE(testsupport::writeTone(path, 2.0, 22050, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.9));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spoiling);
        const QString path = file(QStringLiteral("cq.wav"));
        ASSERT_TRUE(testsupport::writeTone(path, 0.5, 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kQuiet));
        wave->setFileName(path);
        run("open");
        ASSERT_GE(msFromUntilDone("play"), 0);

        c.spoil(path);
        SinkListener sink;
        ASSERT_TRUE(sink.start()) << "the null sink's monitor cannot be heard";
        sink.forget();
        wave->setTo(0);
        run("seek");
        const qint64 ms = msFromUntilDone("play");
        // All that was played, up to the silence after it.
        sink.hearSoundToItsEnd(int(kQuiet * 32767 * 0.5), 300);
        const int peak = sink.peak();

        EXPECT_GE(ms, 480) << "the whole message";
        EXPECT_GT(peak, kQuiet * 32767 * 0.5) << "the message is heard";
        EXPECT_LT(peak, kQuiet * 32767 * 1.5) << "and nothing else";
        EXPECT_NEAR(sink.toneSeconds(), 0.5, 0.1) << "as long as the message, no longer";
        EXPECT_EQ(failed->count(), 0);
        run("close");
    }
}

TEST_F(RealWave, ATakeThatCannotBeSavedIsKeptUnderANameThePlayListShows)
{
    const struct {
        const char* why;
        bool finishingFails;
        bool nameTaken;
    } cases[] = {
        {"finishing fails, as on a full disk", true, false},
        {"the name has been taken meanwhile", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QTemporaryDir dir;
        const QString target = QDir(dir.path()).filePath(QStringLiteral("200211141530 14074.5.wav"));
        wave::Engine engine;
        auto step = [&](const char* word) {
            return engine.command(QString::fromLatin1(word), target, 0).error;
        };
        ASSERT_EQ(step("open"), QString());
        ASSERT_EQ(step("record"), QString());
        // Until the take beside the file holds sound: it grows past its header.
        const auto take = [&] {
            const QStringList takes = QDir(dir.path()).entryList({QStringLiteral(".recording-*")},
                                                                  QDir::Files | QDir::Hidden);
            return takes.size() == 1 ? QFileInfo(QDir(dir.path()).filePath(takes[0])).size() : qint64(-1);
        };
        const qint64 header = take();
        ASSERT_GT(header, 0) << "no take beside the file";
        ASSERT_TRUE(QTest::qWaitFor([&] { return take() > header; }, 10000)) << "nothing was recorded";
        ASSERT_EQ(step("stop"), QString());
        if (c.finishingFails)
            engine.setFinishingFails(QStringLiteral("No space left on device"));
        if (c.nameTaken) {
            QFile other(target);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        }

        const QString error = step("save");
        step("close");

        const QStringList listed = QDir(dir.path()).entryList({QStringLiteral("*.wav")}, QDir::Files);
        const QStringList kept = listed.filter(QStringLiteral("recording"));
        ASSERT_EQ(kept.size(), 1) << "listed: " << listed.join(QStringLiteral(", ")).toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("kept as"))) << error.toStdString();
        EXPECT_TRUE(error.contains(kept[0])) << error.toStdString();
        EXPECT_GT(testsupport::soundInfo(QDir(dir.path()).filePath(kept[0])).frames, 0);
        EXPECT_TRUE(
            QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".recording")).isEmpty());
    }
}
