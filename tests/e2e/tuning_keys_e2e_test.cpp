// The tuning keys of the real program, pressed with the X server's own mouse
// (xdotool) against the simulated radio: the window system decides the order
// in which the release and the repeat timer reach the program, and each step's
// send blocks the window thread as it does for an operator. A click or a short
// press tunes one step; a key held down, or a scan, tunes one step per send;
// nothing goes out after the release or the click that stops a scan.
//
// Every time judged is a frame's own: the moment the program wrote it to the
// port, stamped inside the program, so no thread of this test that wakes late
// moves it. The margins come from the program's own figures (the 0.3 s repeat
// delay, one send) and leave room for a machine that holds the program up for
// 100 ms or more.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include "support/displayed_program.h"

namespace {

using Moment = std::chrono::steady_clock::time_point;

// The middles of the hold key VFOUp and the click key VFOUpClick on the panel.
constexpr QPoint kVfoUp{552, 189};
constexpr QPoint kVfoUpClick{548, 247};

// One send of a step: the frame's 11 bytes on the 9600 baud line, then the
// command pause of 0.1 s.
constexpr double kOneSend = 0.1 + 11 * 10 / 9600.0;
// How long a key must be down before it repeats.
constexpr double kRepeatDelay = 0.3;
// A step whose tick had come due before the release reached the program may
// still be logged just after xdotool has returned; one that comes later than
// this was sent with the release already waiting.
constexpr double kOnItsWay = 0.05;

double seconds(Moment from, Moment to) { return std::chrono::duration<double>(to - from).count(); }

bool isFrequencyFrame(const quelm::sim::Bytes& bytes) { return bytes.size() > 4 && bytes[4] == 0x05; }

class TuningKeysLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        QUELM_NEEDS(p.display.whyNot());
        // The first start tunes VFO A to 50,110.00 kHz at a 10 Hz step.
        ASSERT_TRUE(p.setUp(QStringLiteral("[BAND LIMIT]\r\n6m 50110 50000 52000\r\n")));
        p.stampWrites();
        window = p.startAndPowerOn(quelm);
        ASSERT_FALSE(window.isEmpty()) << quelm.readAllStandardError().toStdString();
        ASSERT_EQ(p.radio.frequencyHz(), 50110000u);
        p.radio.clearLog();
        pushFrames = p.programFrames().size();
        ASSERT_GT(pushFrames, 0u) << "the program's writes were not stamped";
    }

    void TearDown() override
    {
        quelm.terminate();
        quelm.waitForFinished(20000);
    }

    // Moves the pointer once: while a scan runs, a second move to where the
    // pointer already is can stall xdotool for seconds.
    void pointAt(QPoint at) const
    {
        p.display.xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                           QString::number(at.x()), QString::number(at.y())});
    }

    // Runs xdotool where the pointer is; the moment it has returned, by which
    // time the X server has the buttons it sent.
    Moment button(const QStringList& args) const
    {
        p.display.xdotool(args);
        return std::chrono::steady_clock::now();
    }

    // When the program wrote each step's frame, since the push.
    std::vector<Moment> frequencyFrameTimes() const
    {
        std::vector<Moment> times;
        const auto frames = p.programFrames();
        for (std::size_t i = pushFrames; i < frames.size(); ++i)
            if (isFrequencyFrame(frames[i].bytes))
                times.push_back(frames[i].when);
        return times;
    }

    // Until the program has written `n` steps' frames; then at once. Read off
    // the program's own stamps, as the times are: a frame the radio has
    // already read may still wait for its stamp while the program's thread is
    // held up between its write and the log.
    bool stepsAtLeast(std::size_t n) const
    {
        QDeadlineTimer deadline(10000);
        while (frequencyFrameTimes().size() < n) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(2);
        }
        return true;
    }

    // Until the program has written a step's frame after those written so far.
    bool nextFrequencyFrame() const { return stepsAtLeast(frequencyFrameTimes().size() + 1); }

    // Waits `wait` seconds, then until the next step's frame has just come,
    // so that the release or stop that follows meets a send only begun: a step
    // that did not wait for it would come a whole send later.
    void waitThenCatchASend(double wait) const
    {
        QThread::msleep(static_cast<unsigned long>(wait * 1000));
        ASSERT_TRUE(nextFrequencyFrame());
    }

    // Everything the program sends once the keys are still: the press's own
    // step may be handled after xdotool has returned, so the wait for a repeat
    // or a step that should not come begins at the last step.
    std::vector<Moment> framesWhenStill() const
    {
        EXPECT_TRUE(stepsAtLeast(1)) << "no step at all";
        QThread::msleep(800);
        return frequencyFrameTimes();
    }

    void expectEveryFrameOneStep(std::size_t frames) const
    {
        // The radio reads the line on a thread of its own.
        const auto radioSteps = [&] {
            std::size_t n = 0;
            for (const auto& frame : p.radio.log())
                n += isFrequencyFrame(frame.bytes);
            return n;
        };
        EXPECT_TRUE(testsupport::within([&] { return radioSteps() >= frames; }, 10000));
        EXPECT_EQ(p.radio.frequencyHz(), 50110000u + 10u * static_cast<std::uint32_t>(frames));
    }

    testsupport::DisplayedProgram p;
    QProcess quelm;
    QString window;
    std::size_t pushFrames = 0; // the frames the program wrote up to the end of the push
};

// The median time between frames `from` and on.
double medianGap(const std::vector<Moment>& times, std::size_t from)
{
    std::vector<double> gaps;
    for (std::size_t i = from + 1; i < times.size(); ++i)
        gaps.push_back(seconds(times[i - 1], times[i]));
    if (gaps.empty())
        return 0;
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
    return gaps[gaps.size() / 2];
}

void expectOneStepPerSend(const std::vector<Moment>& times, std::size_t from)
{
    ASSERT_GE(times.size(), from + 6) << "too few steps to judge their pace";
    const double gap = medianGap(times, from);
    EXPECT_GE(gap, 0.8 * kOneSend) << "median gap " << gap << " s";
    EXPECT_LE(gap, 1.2 * kOneSend) << "median gap " << gap << " s";
}

// Nothing left the program once the release or stop had reached the X server
// (by the time xdotool returned), but for a step already on its way then.
void expectNothingAfter(const std::vector<Moment>& times, Moment stop)
{
    ASSERT_FALSE(times.empty());
    EXPECT_LE(seconds(stop, times.back()), kOnItsWay) << "a step " << seconds(stop, times.back())
                                                      << " s after the key was let go";
}

// How a row works the key: a press of VFOUp of a given length (a click when
// 0), a hold of VFOUp for about 3 s, or a scan that a click on VFOUpClick
// starts and a second click stops.
enum class Way { Press, Hold, Scan };

struct PressCase {
    const char* name;
    Way way;
    double seconds; // how long a press keeps the key down
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class PressingVfoUp : public TuningKeysLive, public ::testing::WithParamInterface<PressCase> {
protected:
    // The longest the X server can have had the key down in a press: from
    // before xdotool started to after it returned.
    mutable double pressAtMost = 0;

    // Works the key as the row says; the moment of the release, or of the
    // click that stops the scan.
    Moment work(const PressCase& c) const
    {
        if (c.way == Way::Press) {
            pointAt(kVfoUp);
            QStringList args{QStringLiteral("mousedown"), QStringLiteral("1")};
            if (c.seconds > 0)
                args << QStringLiteral("sleep") << QString::number(c.seconds);
            args << QStringLiteral("mouseup") << QStringLiteral("1");
            const Moment before = std::chrono::steady_clock::now();
            const Moment released = button(args);
            pressAtMost = seconds(before, released);
            return released;
        }
        if (c.way == Way::Hold) {
            pointAt(kVfoUp);
            button({QStringLiteral("mousedown"), QStringLiteral("1")});
            waitThenCatchASend(2.8);
            return button({QStringLiteral("mouseup"), QStringLiteral("1")});
        }
        pointAt(kVfoUpClick);
        button({QStringLiteral("click"), QStringLiteral("1")});
        waitThenCatchASend(2.8);
        // As a press and a release: xdotool's click waits on after its release.
        return button({QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mouseup"),
                       QStringLiteral("1")});
    }
};

} // namespace

// A click, or a press well shorter than the repeat delay, tunes exactly one
// step however the release meets the send of the first one. Held, the key makes its
// step at the press, waits about 300 ms for the first repeat, then steps once
// per send; a scan steps once per send from its start. Nothing goes out once
// the key is let go or the scan is stopped, and every frame is one step.
TEST_P(PressingVfoUp, TunesOneStepAtThePressThenOnePerSendAndNothingAfter)
{
    const PressCase& c = GetParam();
    const Moment released = work(c);
    const std::vector<Moment> times = framesWhenStill();

    if (c.way == Way::Press) {
        // The press's step is the only one; it may come after xdotool returned.
        if (pressAtMost < kRepeatDelay) {
            EXPECT_EQ(times.size(), 1u);
        } else {
            // The machine held xdotool up so long that the key may have been
            // down for the repeat delay: what such a press allows, no more.
            std::printf("the press may have lasted %.3f s\n", pressAtMost);
            const auto repeats = static_cast<std::size_t>((pressAtMost - kRepeatDelay) / kOneSend) + 1;
            EXPECT_LE(times.size(), 1 + repeats);
            if (times.size() > 1) {
                EXPECT_GE(seconds(times[0], times[1]), kRepeatDelay - 0.07) << "the first repeat came too soon";
            }
        }
    } else {
        if (c.way == Way::Hold) {
            ASSERT_GE(times.size(), 2u);
            // From the press's step to the first repeat: the repeat delay, give
            // or take the tick and a thread held up on a busy machine; well
            // apart from a repeat that waits only for the press's send and a
            // tick (0.15 s), and from a repeat delay of twice its length.
            const double firstRepeat = seconds(times[0], times[1]);
            EXPECT_GE(firstRepeat, kRepeatDelay - 0.07) << "the first repeat came too soon";
            EXPECT_LE(firstRepeat, kRepeatDelay + 0.2) << "the first repeat came too late";
        }
        expectOneStepPerSend(times, c.way == Way::Hold ? 1 : 0);
        expectNothingAfter(times, released);
    }
    expectEveryFrameOneStep(times.size());
}

INSTANTIATE_TEST_SUITE_P(Presses, PressingVfoUp,
                         ::testing::Values(PressCase{"AClick", Way::Press, 0},
                                           PressCase{"APressOf120Ms", Way::Press, 0.12},
                                           PressCase{"APressOf150Ms", Way::Press, kRepeatDelay / 2},
                                           PressCase{"AHoldOf3s", Way::Hold, 0},
                                           PressCase{"AScanStoppedByASecondClick", Way::Scan, 0}),
                         [](const ::testing::TestParamInfo<PressCase>& i) { return std::string(i.param.name); });
