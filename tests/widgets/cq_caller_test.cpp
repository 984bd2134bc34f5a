// The CQ caller on the fake wave device and the fake port: the CQ list, one
// cycle of keying, playing, receiving and repeating, the repeat intervals, the
// choices that key nothing, and every way out of a cycle ending in receive
// (SIGTERM included).

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QTest>

#include <gtest/gtest.h>

#include "app/stop_signals.h"
#include "recorder_rig.h"
#include "support/locale_guard.h"

using namespace quelm;
using namespace recorder_rig;

namespace {

// Each test gets a fresh RecorderRig. r and q are taken from it at construction, so they point at
// this rig's recorder and window, never at rigs a test builds for itself.
struct CQCaller : ::testing::Test {
    RecorderRig rig;
    VoiceRecorder* r = rig.r;
    Quelm* q = rig.q;

    // Returns the text of each row of the message list, top to bottom, as standard strings for
    // comparison.
    std::vector<std::string> listed() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < q->LCDWav->count(); ++i)
            out.push_back(q->LCDWav->item(i)->text().toStdString());
        return out;
    }
};

// These are the strings frames() gives for the transmit and receive commands, so expected frame
// sequences read as TX and RX.
const std::string TX = shown(kTransmit);
const std::string RX = shown(kReceive);

} // namespace

// Rows are read in order, and the first row with an empty title ends the list: with row 2's title
// emptied, row 3 is not listed even though it names a file. Without a [CQ] section the CQ key
// shows no list and sets no Tag.
TEST_F(CQCaller, TheListEndsAtTheFirstEmptyTitle)
{
    RecorderRig gap(QuelmFixture::defaultIni().replace(QStringLiteral("2,cq_long.wav,10\r\n"),
                                                       QStringLiteral("2,,10\r\n3,cq_third.wav,5\r\n")));
    gap.r->cmCQ_Click();
    ASSERT_EQ(gap.q->LCDWav->count(), 1);
    EXPECT_EQ(gap.q->LCDWav->item(0)->text(), QStringLiteral("cq_short.wav"));
    EXPECT_EQ(gap.q->LCDWav->Tag, QStringLiteral("CQ"));
    EXPECT_FALSE(gap.q->LCDWav->isHidden());

    // Keeps the fixture text up to its [CQ] header, not including it.
    RecorderRig none(QuelmFixture::defaultIni().left(QuelmFixture::defaultIni().indexOf(QStringLiteral("[CQ]"))));
    none.r->cmCQ_Click();
    EXPECT_TRUE(none.q->LCDWav->isHidden());
    EXPECT_TRUE(none.q->LCDWav->Tag.isEmpty());
}

// While a recording holds the wave device, the CQ key neither opens the list nor changes which
// keys are enabled.
TEST_F(CQCaller, TheCQKeyDoesNothingWhileTheDeviceIsOpen)
{
    r->cmRec_Click();
    r->cmCQ_Click();
    EXPECT_TRUE(q->LCDWav->isHidden());
    EXPECT_TRUE(q->LCDWav->Tag.isEmpty());
    EXPECT_EQ(rig.keys(), kRecording);
}

// Each word in wave.log is followed by the number of frames on the line when it happened. So
// open@0 then play@1 means the device opened before any frame and played right after the transmit
// frame.
TEST_F(CQCaller, OneCycleKeysPlaysReceivesAndRepeatsUntilStop)
{
    rig.powerOn();
    rig.callCQ(Five);

    EXPECT_EQ(rig.frames(), (std::vector<std::string>{TX}));
    EXPECT_EQ(rig.wave.log, (std::vector<std::string>{"open@0", "play@1"})) << "keyed between open and play";
    EXPECT_EQ(rig.wave.fileName(), rig.path(QStringLiteral("cq_five.wav")));
    EXPECT_EQ(rig.keys(), kOnlyStop);
    EXPECT_FALSE(q->TimerCQ->enabled());
    EXPECT_FALSE(q->LCDTX->isHidden());

    rig.wave.finishPlayback(); // end of the message
    EXPECT_EQ(rig.frames(), (std::vector<std::string>{TX, RX}));
    // The end of the message sends receive and starts TimerCQ with the row's pause in ms; row Five
    // has a 5-second pause, giving 5000.
    EXPECT_TRUE(q->TimerCQ->enabled());
    EXPECT_EQ(q->TimerCQ->interval(), 5000);
    EXPECT_EQ(rig.wave.mode(), WaveDevice::Stopped) << "the message stays loaded";
    EXPECT_EQ(rig.keys(), kOnlyStop);
    EXPECT_FALSE(q->LCDRX->isHidden());

    rig.wave.clearCommands();
    // A tick replays the loaded message from its start: a seek to position 0, then play, with a
    // transmit frame ahead of it.
    r->TimerCQ_Timer();
    EXPECT_EQ(rig.frames(), (std::vector<std::string>{TX, RX, TX}));
    EXPECT_EQ(rig.wave.commands(), (QStringList{"seek", "play"}));
    EXPECT_EQ(rig.wave.to(), 0);
    EXPECT_EQ(rig.keys(), kOnlyStop);

    // A message longer than its pause is started again by the next tick, still keyed.
    r->TimerCQ_Timer();
    EXPECT_EQ(rig.frames(), (std::vector<std::string>{TX, RX, TX, TX}));
    rig.wave.finishPlayback();
    EXPECT_EQ(rig.frames().back(), RX);

    rig.wave.clearCommands();
    // Stop adds no transmit frame; it stops and closes the device without saving, disables the
    // timer and clears the list's Tag.
    r->cmStop_Click();
    EXPECT_EQ(rig.frames().back(), RX);
    EXPECT_EQ(rig.wave.commands(), (QStringList{"stop", "close"})) << "no save after a CQ";
    EXPECT_FALSE(q->TimerCQ->enabled());
    EXPECT_TRUE(q->LCDWav->Tag.isEmpty());
    EXPECT_EQ(rig.keys(), kIdle);
    EXPECT_FALSE(isOn(q->st.TXOn)) << "the transmit key's flag is the operator's own";
}

// With Zero the timer is enabled at interval 0 yet never active, so no repeat comes and the cycle
// rests in receive. Half gives 2500 ms and ticks.
TEST_F(CQCaller, ThePauseBecomesTheTimersInterval)
{
    const struct {
        CQRow row;
        int ms;
        bool ticks;
    } cases[] = {{Five, 5000, true}, {Zero, 0, false}, {Half, 2500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        RecorderRig t;
        t.powerOn();
        t.callCQ(c.row);
        t.wave.finishPlayback();
        EXPECT_EQ(t.q->TimerCQ->interval(), c.ms);
        EXPECT_TRUE(t.q->TimerCQ->enabled());
        EXPECT_EQ(t.q->TimerCQ->isActive(), c.ticks) << "an interval of 0 never ticks";
        EXPECT_EQ(t.frames(), (std::vector<std::string>{TX, RX}));
        EXPECT_EQ(t.keys(), kOnlyStop);
    }
}

// cqPauseMs trims spaces, reads seconds as a number in the current locale and turns them into
// whole ms, rounding a half to the even neighbour. So 0.0005 s is 0.5 ms and gives 0, and 0.0015 s
// is 1.5 ms and gives 2. The result must lie in 0..65535: 65.5355 s is 65535.5 ms, which rounds to
// 65536 and is refused, as is 70 s. Text with a unit, or no text at all, gives no value.
TEST(CQPause, ReadsSecondsInTheUsersFormatRoundingHalvesToEven)
{
    const struct {
        const char* text;
        std::optional<int> ms;
    } cases[] = {
        {"5", 5000},     {"0", 0},         {"2.5", 2500},         {" 3 ", 3000},         {"0.0005", 0},
        {"0.0015", 2},   {"65.535", 65535}, {"65.5355", std::nullopt}, {"70", std::nullopt}, {"-1", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"5s", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cqPauseMs(QString::fromLatin1(c.text)), c.ms) << '"' << c.text << '"';

    // For the guard's lifetime the locale is German, so the comma is the decimal separator and
    // "2,5" reads as 2.5 s.
    LocaleGuard german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(cqPauseMs(QStringLiteral("2,5")), 2500);
}

// Each bad row must leave the line and the wave device untouched. It raises exactly one critical
// message that says why, names the message's title and says the transmitter stays off. A CQRow
// value is also a list row, as item(c.row) finds that title.
TEST_F(CQCaller, AChoiceThatCannotBeCalledShowsWhyAndKeysNothing)
{
    const struct {
        const char* why;
        CQRow row;
        bool linkOpen;
        const char* says;
    } cases[] = {
        {"pause no number", BadText, true, "\"abc\""},
        {"negative pause", Negative, true, "\"-1\""},
        {"pause over 65535 ms", TooLong, true, "\"70\""},
        {"file missing", Missing, true, "cq_missing.wav"},
        {"header promises a second, no data follows", CutOff, true, "holds no sound"},
        {"data chunk empty", NoData, true, "holds no sound"},
        {"link closed", Five, false, "link to the radio is closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each row gets a fresh rig, so the messages and writes counted belong to that row alone.
        RecorderRig t;
        // The link-closed row leaves the power off, so the call is made with no open port.
        if (c.linkOpen)
            t.powerOn();
        t.callCQ(c.row);
        ASSERT_EQ(t.fake.messages.criticals.size(), 1);
        const QString& text = t.fake.messages.criticals[0];
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.says))) << text.toStdString();
        EXPECT_TRUE(text.contains(t.q->LCDWav->item(c.row)->text())) << "names the message: " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("the transmitter stays off"))) << text.toStdString();
        EXPECT_TRUE(t.fake.serial.writes().empty());
        EXPECT_TRUE(t.wave.commands().isEmpty());
        EXPECT_EQ(t.keys(), kIdle);
        EXPECT_TRUE(t.q->LCDWav->Tag.isEmpty());
        EXPECT_TRUE(t.q->LCDWav->isHidden());
    }
}

// Each exit is tried at two points: during the message, and during the pause that follows
// finishPlayback. Clearing the log just before the exit leaves only what the exit itself did to
// the device. Only a device error raises a message, and that message names the file.
TEST_F(CQCaller, EveryWayOutOfACycleEndsInReceive)
{
    using Step = std::function<void(RecorderRig&)>;
    const Step inMessage = [](RecorderRig&) {};
    const Step inPause = [](RecorderRig& t) { t.wave.finishPlayback(); };
    const struct {
        const char* way;
        Step when;
        Step exit;
        int messages;
    } cases[] = {
        {"STOP during the message", inMessage, [](RecorderRig& t) { t.r->cmStop_Click(); }, 0},
        {"STOP during the pause", inPause, [](RecorderRig& t) { t.r->cmStop_Click(); }, 0},
        {"device error during the message", inMessage,
         [](RecorderRig& t) { t.wave.failNow(QStringLiteral("The sound output went away.")); }, 1},
        {"device error during the pause", inPause,
         [](RecorderRig& t) { t.wave.failNow(QStringLiteral("The sound output went away.")); }, 1},
        {"power key during the message", inMessage, [](RecorderRig& t) { t.q->cmPower_Click(); }, 0},
        {"power key during the pause", inPause, [](RecorderRig& t) { t.q->cmPower_Click(); }, 0},
        {"window closed during the message", inMessage, [](RecorderRig& t) { t.q->close(); }, 0},
        {"window closed during the pause", inPause, [](RecorderRig& t) { t.q->close(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        RecorderRig t;
        t.powerOn();
        t.callCQ(Five);
        c.when(t);
        t.wave.log.clear();

        c.exit(t);

        const std::vector<std::string> frames = t.frames();
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames.back(), RX);
        // Receive goes out before the device is closed and while the port is open.
        ASSERT_FALSE(t.wave.log.empty());
        // close@N, with N the total frame count, means the device closed after the last frame, the
        // receive frame, was written.
        EXPECT_EQ(t.wave.log.back(), "close@" + std::to_string(frames.size()));
        EXPECT_FALSE(t.q->TimerCQ->enabled());
        // NotOpen rather than Stopped: unlike a plain end of message, every exit closes the
        // device.
        EXPECT_EQ(t.wave.mode(), WaveDevice::NotOpen);
        EXPECT_EQ(t.keys(), kIdle);
        EXPECT_TRUE(t.q->LCDWav->Tag.isEmpty());
        EXPECT_EQ(t.fake.messages.criticals.size(), c.messages);
        if (c.messages) {
            EXPECT_TRUE(t.fake.messages.criticals[0].contains(QStringLiteral("cq_five.wav")));
        }

        // A late tick or end of message keys nothing.
        const std::size_t sent = frames.size();
        // After the exit, neither a late tick nor an end of playback may write a frame or enable a
        // key.
        t.r->TimerCQ_Timer();
        t.wave.finishPlayback();
        EXPECT_EQ(t.fake.serial.writes().size(), sent);
        EXPECT_EQ(t.keys(), kIdle);
    }
}

// The output reports itself started only when startOutput runs, posted half a second later on the
// fake clock. The frame count at that moment must be 0, which shows callCQ waited for the output
// before keying.
TEST_F(CQCaller, TheSoundOutputRunsBeforeTheFirstKeying)
{
    rig.powerOn();
    rig.wave.setOutputStartsLate(true);
    std::optional<std::size_t> framesAtStart;
    rig.fake.events.post(
        [&] {
            framesAtStart = rig.fake.serial.writes().size();
            rig.wave.startOutput();
        },
        rig.fake.clock.now() + 0.5);

    rig.callCQ(Five);

    ASSERT_TRUE(framesAtStart.has_value());
    EXPECT_EQ(*framesAtStart, 0u) << "keyed while the output was still starting";
    EXPECT_EQ(rig.frames(), (std::vector<std::string>{TX}));
    EXPECT_EQ(rig.wave.log, (std::vector<std::string>{"open@0", "play@1"}));
    EXPECT_EQ(rig.keys(), kOnlyStop);
    EXPECT_TRUE(rig.fake.messages.criticals.isEmpty());
}

// As an idle sound server does: the stream is reported started and its position
// moves at once, then stands for a second before the first sound comes out.
TEST_F(CQCaller, TheFirstKeyingWaitsUntilTheOutputReallyPlays)
{
    rig.powerOn();
    double openedAt = 0;
    rig.wave.beforeWord = [&](const QString& word) {
        if (word == QLatin1String("open"))
            openedAt = rig.fake.clock.now();
    };
    // The position jumps to 0.01 s at once and stands there until second 1, then runs on from 0.01
    // s, meeting the first piece at t = 1. The transmit frame must come 1.1 to 1.5 s after open,
    // so keying follows the position moving again, not its first jump.
    rig.wave.setOutputPlays(rig.fake.clock, [](double t) { return t < 1.0 ? std::min(t, 0.01) : t - 0.99; });

    rig.callCQ(Five);

    ASSERT_EQ(rig.frames(), (std::vector<std::string>{TX}));
    const double keyedAfter = rig.fake.serial.writes()[0].time - openedAt;
    EXPECT_GE(keyedAfter, 1.1) << "keyed on a silent output";
    EXPECT_LT(keyedAfter, 1.5);
    EXPECT_EQ(rig.wave.log, (std::vector<std::string>{"open@0", "play@1"}));
    EXPECT_EQ(rig.keys(), kOnlyStop);
    EXPECT_TRUE(rig.fake.messages.criticals.isEmpty());
}

// No transmit frame goes out in these cases, so the message must not speak of switching back. A
// position stuck at 0.01 s counts as an output that never started and gets the same 3-second
// message.
TEST_F(CQCaller, AFailureBeforeTheKeyingSaysNothingOfSwitchingBackToReceive)
{
    const struct {
        const char* why;
        std::function<void(RecorderRig&)> spoil;
        const char* says;
    } cases[] = {
        {"no sound device", [](RecorderRig& t) { t.wave.setOpenFails(true); }, "could not be opened"},
        {"the output never starts", [](RecorderRig& t) { t.wave.setOutputStartsLate(true); },
         "sound output did not start within 3 seconds"},
        {"the output starts but never plays",
         [](RecorderRig& t) { t.wave.setOutputPlays(t.fake.clock, [](double s) { return std::min(s, 0.01); }); },
         "sound output did not start within 3 seconds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        RecorderRig t;
        t.powerOn();
        c.spoil(t);

        t.callCQ(Five);

        ASSERT_EQ(t.fake.messages.criticals.size(), 1);
        const QString& text = t.fake.messages.criticals[0];
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.says))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("switched back to receive"))) << text.toStdString();
        for (const std::string& f : t.frames())
            EXPECT_NE(f, TX);
        EXPECT_EQ(t.wave.mode(), WaveDevice::NotOpen);
        EXPECT_EQ(t.keys(), kIdle);
    }
}

// The device accepts play but never plays. Within kDeviceWait plus one second the radio is sent
// receive, and the device is stopped and closed, both logged at 2 frames, so after the receive
// frame.
TEST_F(CQCaller, ADeviceThatNeverPlaysSwitchesTheRadioBackToReceive)
{
    rig.powerOn();
    rig.wave.beforeWord = [&](const QString& word) {
        if (word == QLatin1String("play"))
            rig.wave.setStuck(true);
    };
    const double t0 = rig.fake.clock.now();

    rig.callCQ(Five);

    EXPECT_LT(rig.fake.clock.now() - t0, VoiceRecorder::kDeviceWait + 1);
    EXPECT_EQ(rig.frames(), (std::vector<std::string>{TX, RX}));
    // Receive first, then the device.
    EXPECT_EQ(rig.wave.log, (std::vector<std::string>{"open@0", "play@1", "stop@2", "close@2"}));
    ASSERT_EQ(rig.fake.messages.criticals.size(), 1);
    EXPECT_TRUE(rig.fake.messages.criticals[0].contains(QStringLiteral("cq_five.wav")));
    EXPECT_TRUE(rig.fake.messages.criticals[0].contains(QStringLiteral("switched back to receive")));
    EXPECT_EQ(rig.keys(), kIdle);
    EXPECT_FALSE(q->TimerCQ->enabled());
}

// A failed write closes the link: power off, port closed, timer stopped, device closed. The only
// critical message is the link's own.
TEST_F(CQCaller, APulledCableEndsTheCycleAndNothingIsKeyedAfterwards)
{
    const struct {
        const char* when;
        bool inPause;
    } cases[] = {{"during the message", false}, {"during the pause", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        RecorderRig t;
        t.powerOn();
        t.callCQ(Five);
        if (c.inPause)
            t.wave.finishPlayback();
        t.fake.serial.setWriteFails(QStringLiteral("Input/output error"));

        // The next frame fails: the receive command at the end of the message, or
        // the S-meter poll during the pause.
        c.inPause ? t.q->TimerS_Timer() : t.wave.finishPlayback();

        EXPECT_FALSE(isOn(t.q->st.PowerOn));
        EXPECT_FALSE(t.fake.serial.portOpen());
        EXPECT_FALSE(t.q->TimerCQ->enabled());
        EXPECT_EQ(t.wave.mode(), WaveDevice::NotOpen);
        EXPECT_EQ(t.keys(), kIdle);
        ASSERT_EQ(t.fake.messages.criticals.size(), 1) << "only the link's own message";
        EXPECT_TRUE(t.fake.messages.criticals[0].contains(QStringLiteral("failed")));

        const std::size_t sent = t.fake.serial.writes().size();
        // Writes work again here, yet neither a tick nor an end of playback sends anything, since
        // the cycle ended along with the link.
        t.fake.serial.setWriteFails(QString());
        t.r->TimerCQ_Timer();
        t.wave.finishPlayback();
        EXPECT_EQ(t.fake.serial.writes().size(), sent);
        EXPECT_TRUE(t.q->LCDRX->isHidden()) << "the closed link's indicators stay";
    }
}

// RESU on the play key shows playback paused. The hook runs each time fake events are served and
// records only the first time, which falls in the device wait. By then the caption is back to
// PLAY, the port is closed and the receive timers are stopped, while the off indicator and PowerOn
// change only after the wait.
TEST_F(CQCaller, ClosingTheLinkTakesItsStepsInOrderWithTheCaptionBeforeTheWait)
{
    rig.powerOn();
    r->cmPlay_Click();
    rig.choose(0);
    r->cmPause_Click();
    ASSERT_EQ(q->cmPlay->text(), QStringLiteral("RESU"));
    rig.wave.setStuck(true); // the device never reports closed: the wait runs its course
    struct Seen {
        QString caption;
        bool portOpen;
        bool offShown;
        bool powerOn;
        bool receiveLoop;
    };
    std::optional<Seen> inWait;
    rig.fake.events.setEveryServing([&] {
        if (!inWait)
            inWait = Seen{q->cmPlay->text(), rig.fake.serial.portOpen(), !q->LCDOff->isHidden(),
                          isOn(q->st.PowerOn), q->Timer1->enabled() || q->TimerS->enabled()};
    });
    rig.wave.log.clear();

    q->cmPower_Click();

    ASSERT_TRUE(inWait.has_value());
    EXPECT_EQ(inWait->caption, QStringLiteral("PLAY"));
    EXPECT_FALSE(inWait->portOpen);
    EXPECT_FALSE(inWait->receiveLoop);
    EXPECT_FALSE(inWait->offShown);
    EXPECT_TRUE(inWait->powerOn) << "PowerOn changes last";
    EXPECT_EQ(rig.wave.log, (std::vector<std::string>{"stop@0", "close@0"}));
    EXPECT_FALSE(q->LCDOff->isHidden());
    EXPECT_FALSE(isOn(q->st.PowerOn));
}

// StopSignals calls the lambda on SIGTERM, and the lambda asks the window to exit as the exit key
// does. qWaitFor spins the event loop for up to 10 s until that has run. S-meter polls are left
// out, so the line shows only transmit, then receive.
TEST_F(CQCaller, ASigtermDuringACycleClosesTheWindowInReceive)
{
    rig.powerOn();
    rig.callCQ(Five);
    bool stopped = false;
    StopSignals watch([&](int) {
        stopped = true;
        q->cmExit_Click();
    });

    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped; }, 10000));

    EXPECT_EQ(rig.framesButMeterReads(), (std::vector<std::string>{TX, RX}));
    EXPECT_FALSE(rig.fake.serial.portOpen());
    EXPECT_EQ(rig.wave.mode(), WaveDevice::NotOpen);
    EXPECT_FALSE(q->TimerCQ->enabled());
}
