// Line faults injected through the control channel, as a client sees them.

#include <sys/stat.h>

#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "pty_client.h"

namespace quelm::sim::testing {
namespace {

using FaultTest = SimulatorTest;

const std::string kQuery = "FE FE 56 E0 03 FD";
const Bytes kEchoAndAnswer = hex("FE FE 56 E0 03 FD FE FE E0 56 03 00 40 07 14 00 FD");

TEST_F(FaultTest, CorruptFlipsOneByteCountedFromTheNextOne)
{
    for (const int skip : {0, 8, 16}) {
        ASSERT_EQ(sim.control("corrupt " + std::to_string(skip)), "ok");
        client->send(kQuery);
        Bytes expected = kEchoAndAnswer;
        expected[static_cast<std::size_t>(skip)] ^= 0xFF;
        EXPECT_EQ(client->readBytes(expected.size()), expected) << "skip " << skip;
    }
    client->send(kQuery);  // the fault was for one byte only
    EXPECT_EQ(client->readBytes(kEchoAndAnswer.size()), kEchoAndAnswer);
}

TEST_F(FaultTest, DropLosesOneByte)
{
    ASSERT_EQ(sim.control("drop 16"), "ok");  // the answer's FD
    client->send(kQuery);
    Bytes expected = kEchoAndAnswer;
    expected.pop_back();
    EXPECT_EQ(client->readBytes(expected.size()), expected);
    // The byte is lost, not late: the next echo follows at once.
    EXPECT_EQ(client->ask(kQuery), hex("FE FE E0 56 03 00 40 07 14 00 FD"));
}

// The moments the radio's frames (each piece of a split one) left by the
// line's own pacing, as the simulator tells them.
class ToldFrames {
public:
    explicit ToldFrames(RadioSimulator& sim)
    {
        sim.onRadioFrameSent([this](const Bytes& frame, SteadyClock::time_point left) {
            std::lock_guard lock(m_);
            told_.push_back({left, frame});
        });
    }
    std::vector<LoggedFrame> frames() const
    {
        std::lock_guard lock(m_);
        return told_;
    }

private:
    mutable std::mutex m_;
    std::vector<LoggedFrame> told_;
};

double seconds(SteadyClock::time_point from, SteadyClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

constexpr double kByteAt38400 = 10.0 / 38400;

TEST_F(FaultTest, SplitSendsTheNextAnswerInTwoPiecesWithAPause)
{
    ToldFrames told(sim);
    ASSERT_EQ(sim.control("split 60"), "ok");
    client->send(kQuery);
    EXPECT_EQ(client->readBytes(6 + 5, 5000ms), hex("FE FE 56 E0 03 FD FE FE E0 56 03"));
    EXPECT_EQ(client->readBytes(6, 5000ms), hex("00 40 07 14 00 FD"));
    const auto tailIn = SteadyClock::now();
    const auto pieces = told.frames();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].bytes, hex("FE FE E0 56 03"));
    EXPECT_EQ(pieces[1].bytes, hex("00 40 07 14 00 FD"));
    // The pause, then the tail's six bytes, by the line's own clock.
    EXPECT_NEAR(seconds(pieces[0].when, pieces[1].when), 0.060 + 6 * kByteAt38400, 1e-6);
    EXPECT_GE(tailIn, pieces[1].when) << "the second piece came without its pause";
}

TEST_F(FaultTest, LateAnswerComesAfterMoreThanATenthOfASecond)
{
    ToldFrames told(sim);
    ASSERT_EQ(sim.control("late 150"), "ok");
    client->send(kQuery);
    EXPECT_EQ(client->readBytes(6, 5000ms), hex(kQuery));  // the echo is the bus itself: never late
    EXPECT_EQ(client->readBytes(11, 5000ms), hex("FE FE E0 56 03 00 40 07 14 00 FD"));
    const auto answerIn = SteadyClock::now();
    const auto log = sim.log();
    const auto answers = told.frames();
    ASSERT_EQ(log.size(), 1u);
    ASSERT_EQ(answers.size(), 1u);
    // Held back 150 ms from the query's arrival, then its own 11 bytes.
    EXPECT_NEAR(seconds(log[0].when, answers[0].when), 0.150 + 11 * kByteAt38400, 1e-6);
    EXPECT_GE(answerIn, answers[0].when) << "the late answer reached the client before its time";
}

// The echo is the bus itself: a frame taken while an answer is held back is
// echoed at once, ahead of that answer; one taken after the answer fell due
// finds it already on the line. Which of the two it was is told by the
// radio's own log, when it took each frame, not by when this thread sent it:
// a radio held up by a busy machine takes the second frame late. The long
// hold keeps the first case the one that happens unless the radio's thread
// is held up for most of a second.
TEST_F(FaultTest, EchoesDoNotWaitBehindALateAnswer)
{
    const Bytes secondQuery = hex("FE FE 56 E0 04 FD");
    const Bytes heldAnswer = hex("FE FE E0 56 03 00 40 07 14 00 FD");
    for (const int lateMs : {150, 1000}) {
        SCOPED_TRACE("late " + std::to_string(lateMs));
        sim.clearLog();
        ASSERT_EQ(sim.control("late " + std::to_string(lateMs)), "ok");
        client->send(kQuery);
        EXPECT_EQ(client->readBytes(6), hex(kQuery));
        client->send(secondQuery);  // asked again while the answer is held back
        const auto frames = client->readFrames(3, 5000ms);
        ASSERT_EQ(frames.size(), 3u);
        const auto log = sim.log();
        ASSERT_EQ(log.size(), 2u);
        const bool takenWhileHeld = log[1].when < log[0].when + std::chrono::milliseconds(lateMs);
        if (takenWhileHeld) {
            EXPECT_EQ(frames[0], secondQuery) << "an echo waited behind the held answer";
            EXPECT_EQ(frames[1], heldAnswer);
        } else {
            EXPECT_EQ(frames[0], heldAnswer) << "taken after the held answer fell due";
            EXPECT_EQ(frames[1], secondQuery);
        }
        EXPECT_EQ(frames[2], hex("FE FE E0 56 04 01 01 FD"));  // answers keep their order
    }
}

TEST_F(FaultTest, GarbageAndForeignFramesGoOutUnasked)
{
    ASSERT_EQ(sim.control("garbage"), "ok");
    EXPECT_EQ(client->readBytes(4), hex("13 37 00 FD"));
    ASSERT_EQ(sim.control("garbage FE 05 FD"), "ok");
    EXPECT_EQ(client->readBytes(3), hex("FE 05 FD"));
    ASSERT_EQ(sim.control("foreign"), "ok");
    EXPECT_EQ(client->readBytes(11), hex("FE FE E0 58 03 00 40 07 14 00 FD"));
    ASSERT_EQ(sim.control("foreign 6A"), "ok");
    EXPECT_EQ(client->readBytes(11), hex("FE FE E0 6A 03 00 40 07 14 00 FD"));
    EXPECT_NE(sim.control("foreign 56"), "ok");
}

// Whatever the radio sends for a frame goes on the line as its thread takes
// the frame, ahead of anything it sends later. So once the log holds the
// silenced frame, the next question's own echo coming back first shows that
// nothing was sent for it, however late the radio's thread woke.
TEST_F(FaultTest, SilentRadioNeitherEchoesNorAnswersNorActs)
{
    const std::string tuneTo5070 = "FE FE 56 E0 05 00 00 05 07 00 FD";
    const Bytes stillOn14074 = hex("FE FE E0 56 03 00 40 07 14 00 FD");

    ASSERT_EQ(sim.control("silent on"), "ok");
    client->send(tuneTo5070);
    ASSERT_TRUE(sim.waitForFrames(1, 5000ms)) << "the radio never took the frame";  // still heard by the log
    EXPECT_EQ(sim.state().vfo[0].frequencyHz, 14'074'000u);
    ASSERT_EQ(sim.control("silent off"), "ok");
    EXPECT_EQ(client->ask(kQuery), stillOn14074);

    ASSERT_EQ(sim.control("silent 1"), "ok");  // for one frame only
    client->send(tuneTo5070);
    ASSERT_TRUE(sim.waitForFrames(3, 5000ms)) << "the radio never took the frame";
    EXPECT_EQ(sim.state().vfo[0].frequencyHz, 14'074'000u);
    EXPECT_EQ(client->ask(kQuery), stillOn14074);
}

TEST_F(FaultTest, UnplugHangsUpTheLineAndPlugGivesANewOne)
{
    ASSERT_EQ(sim.control("unplug"), "ok");
    EXPECT_TRUE(client->readFor(100ms).empty());
    EXPECT_LE(client->lastRead(), 0);  // end of file or EIO: the far end is gone
    const auto reply = sim.control("plug");
    ASSERT_EQ(reply.rfind("ok ", 0), 0u) << reply;
    EXPECT_EQ(reply.substr(3), sim.devicePath());
    PtyClient fresh(sim.devicePath());
    ASSERT_TRUE(fresh.isOpen());
    EXPECT_EQ(fresh.ask(kQuery), hex("FE FE E0 56 03 00 40 07 14 00 FD"));
    EXPECT_EQ(sim.control("plug"), "error: already plugged in");
}

class LinkedFaultTest : public SimulatorTest {
protected:
    LinkedFaultTest() : SimulatorTest(withLink()) {}
    static SimulatorOptions withLink()
    {
        auto o = fastOptions();
        o.symlinkPath = ::testing::TempDir() + "quelm_sim_link_" + std::to_string(::getpid());
        return o;
    }
    static std::string linkTarget(const std::string& link)
    {
        char buf[256] = {};
        const auto n = ::readlink(link.c_str(), buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
};

TEST_F(LinkedFaultTest, TheLinkFollowsTheDeviceAcrossUnplugAndPlug)
{
    const std::string link = withLink().symlinkPath;
    EXPECT_EQ(linkTarget(link), sim.devicePath());
    sim.control("unplug");
    struct stat st{};
    EXPECT_NE(::lstat(link.c_str(), &st), 0) << "the link outlived the device";
    sim.control("plug");
    EXPECT_EQ(linkTarget(link), sim.devicePath());
    PtyClient viaLink(link);
    ASSERT_TRUE(viaLink.isOpen());
    EXPECT_EQ(viaLink.ask(kQuery), hex("FE FE E0 56 03 00 40 07 14 00 FD"));
    sim.stop();
    EXPECT_NE(::lstat(link.c_str(), &st), 0);
}

}  // namespace
}  // namespace quelm::sim::testing
