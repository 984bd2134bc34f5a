// The control channel's panel commands, the log, the line's life across
// client opens and closes, the S-meter and the pacing of the output.

#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "pty_client.h"

namespace quelm::sim::testing {
namespace {

using ControlTest = SimulatorTest;

// Writes content to a file in the gtest temp directory and returns its path; a second call with
// the same name truncates and rewrites that file, which the bad-bank loop relies on.
std::string tempFile(const std::string& name, const std::string& content)
{
    // The process id suffix keeps separate test processes from sharing one file.
    const std::string path = ::testing::TempDir() + name + "_" + std::to_string(::getpid());
    // Binary mode keeps the "\r\n" line ends exactly as given; the temporary stream flushes and
    // closes at the end of this statement, before the path is handed out.
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

TEST_F(ControlTest, PanelChangesSendTransceiveReportsToEveryone)
{
    // Frequencies go out as BCD with the low byte first: 00 00 05 07 00 is 0 + 0 + 50,000 +
    // 7,000,000 = 7,050,000 Hz, sent to address 00 with command 00.
    ASSERT_EQ(sim.control("dial 7050000"), "ok");
    EXPECT_EQ(client->readFrames(1), std::vector<Bytes>{hex("FE FE 00 56 00 00 00 05 07 00 FD")});
    ASSERT_EQ(sim.control("mode cw"), "ok");
    // Command 01 carries the mode (03) and then the filter byte (01).
    EXPECT_EQ(client->readFrames(1), std::vector<Bytes>{hex("FE FE 00 56 01 03 01 FD")});
    ASSERT_EQ(sim.control("vfo B"), "ok");
    // Switching VFO sends two reports, frequency then mode, so a listener learns all of B's
    // settings at once.
    EXPECT_EQ(client->readFrames(2), (std::vector<Bytes>{hex("FE FE 00 56 00 00 00 05 07 00 FD"),
                                                         hex("FE FE 00 56 01 00 01 FD")}));
    EXPECT_EQ(sim.state().selectedVfo, 1);
    // A keeps the CW set above even though B is now selected.
    EXPECT_EQ(sim.state().vfo[0].mode, 0x03);
}

TEST_F(ControlTest, RefusedPanelCommandsChangeNothingAndSendNothing)
{
    // Each line covers a different failure: out-of-range or malformed dial values, unknown modes,
    // extra arguments, an unknown VFO, a meter above 255, a negative delay, an unsupported baud
    // rate and an unknown command.
    const char* refused[] = {"dial 174000001", "dial 29999", "dial 14.074", "dial", "mode 06", "mode usbx",
                             "mode FM 4", "vfo C", "smeter 256", "late -5", "baud 12", "frobnicate"};
    for (const char* line : refused)
        EXPECT_EQ(sim.control(line).rfind("error: ", 0), 0u) << line;
    // A report sent for any of them would be on the line ahead of this echo.
    EXPECT_EQ(client->ask("FE FE 56 E0 03 FD"), hex("FE FE E0 56 03 00 40 07 14 00 FD"));
    // These are the starting values, so any partial change from a refused command would show here.
    const auto st = sim.state();
    EXPECT_EQ(st.vfo[0].frequencyHz, 14'074'000u);
    EXPECT_EQ(st.vfo[0].mode, 0x01);
    EXPECT_EQ(st.selectedVfo, 0);
}

TEST_F(ControlTest, KeyAndUnkeySwitchTheTransmitter)
{
    sim.control("key");
    // Command 1C 00 reads the transmit switch back; 01 means the panel key took effect.
    EXPECT_EQ(client->ask("FE FE 56 E0 1C 00 FD"), hex("FE FE E0 56 1C 00 01 FD"));
    sim.control("unkey");
    EXPECT_FALSE(sim.state().transmitting);
}

TEST_F(ControlTest, LoadTakesTheProgramsBankFile)
{
    // The all-empty first row counts as channel 1, which answers FF (empty), so only the two
    // filled rows are counted in the reply.
    const std::string bank = tempFile("quelm_sim_bank",
                                      ",,,,,,,,\r\n"
                                      "RPT R6,145750,FM,,,,88.5,DUP-,Yes\r\n"
                                      "Split long name,7050.5,LSB,67.0,7150,CW,none,,No\r\n");
    EXPECT_EQ(sim.control("load " + bank), "ok 2 channels");
    EXPECT_EQ(client->ask("FE FE 56 E0 1A 00 00 01 FD"), hex("FE FE E0 56 1A 00 00 01 FF FD"));
    // Written as the program's own channel write would be: repeater tone flag and
    // DUP-, 88.5 Hz in an unused tone, 144.3 MHz USB for an absent TX side.
    EXPECT_EQ(client->ask("FE FE 56 E0 1A 00 00 02 FD"),
              hex("FE FE E0 56 1A 00 00 02 01 00 00 75 45 01 05 01 11 00 08 85 00 08 85 "
                  "00 00 30 44 01 01 01 10 00 08 85 00 08 85 52 50 54 20 52 36 20 20 20 FD"));
    // 7050.5 kHz becomes 00 05 05 07 00, which is 500 + 50,000 + 7,000,000 Hz, and the 7150 TX
    // side becomes 7,150,000 Hz; the name is cut to nine bytes.
    EXPECT_EQ(client->ask("FE FE 56 E0 1A 00 00 03 FD"),
              hex("FE FE E0 56 1A 00 00 03 02 00 05 05 07 00 00 01 02 00 08 85 00 06 70 "
                  "00 00 15 07 00 03 01 10 00 08 85 00 08 85 53 50 4C 49 54 20 4C 4F 4E FD"));
}

TEST_F(ControlTest, ABadBankFileLoadsNothing)
{
    // This good load fills channel 1; each bad load below must leave it in place.
    sim.control("load " + tempFile("quelm_sim_good", "A,14074,USB\n"));
    // In the first file row B is valid and only row C fails, so a load is either all or nothing:
    // channel 2 must stay empty.
    const char* bad[] = {"B,14074,USB\nC,abc,USB\n", "B,200000,USB\n", "B,14074,XYZ\n", "B,14074,USB,sixty\n"};
    for (const char* content : bad) {
        const auto reply = sim.control("load " + tempFile("quelm_sim_bad", content));
        EXPECT_EQ(reply.rfind("error: line ", 0), 0u) << content << " gave " << reply;
    }
    EXPECT_EQ(sim.control("load /nonexistent/MEM_x.ini").rfind("error: ", 0), 0u);
    const auto st = sim.state();
    ASSERT_TRUE(st.channels[1].has_value());
    EXPECT_FALSE(st.channels[2].has_value());
}

TEST_F(ControlTest, LogHoldsEveryReceivedFrameInOrder)
{
    client->ask("FE FE 56 E0 03 FD");
    client->ask("FE FE 56 E0 06 05 FD");
    // A frame for address 58 gets no answer, but the log still records it.
    client->send("FE FE 58 E0 04 FD");
    ASSERT_TRUE(sim.waitForFrames(3, 1000ms));
    const auto log = sim.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].bytes, hex("FE FE 56 E0 03 FD"));
    EXPECT_EQ(log[1].bytes, hex("FE FE 56 E0 06 05 FD"));
    EXPECT_EQ(log[2].bytes, hex("FE FE 58 E0 04 FD"));
    // Log times never go backwards from one frame to the next.
    EXPECT_LE(log[0].when, log[1].when);
    // The frame is already in the log, so the short 10 ms wait only has to search what is there;
    // byte 4 is the command.
    const auto found = sim.waitForFrame([](const Bytes& b) { return b.size() > 4 && b[4] == 0x06; }, 10ms);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bytes, log[1].bytes);
    sim.clearLog();
    // After clearLog the earlier frames are gone, so the count starts again from zero.
    EXPECT_FALSE(sim.waitForFrames(1, 20ms));
}

TEST(SimulatorLogFile, WritesEachFrameAsHexWithATime)
{
    const std::string path = tempFile("quelm_sim_log", "");
    SimulatorOptions o;
    o.logFilePath = path;
    o.baudRate = 38400;
    RadioSimulator sim(o);
    sim.start();
    PtyClient c(sim.devicePath());
    c.ask("FE FE 56 E0 03 FD");
    c.ask("FE FE 56 E0 15 02 FD");
    sim.stop();
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_TRUE(first.ends_with(" FE FE 56 E0 03 FD")) << first;
    EXPECT_TRUE(second.ends_with(" FE FE 56 E0 15 02 FD")) << second;
    // The sample date only sets a minimum length for a timestamp in this layout followed by the
    // frame.
    EXPECT_GE(first.size(), std::string("2026-01-01 00:00:00.000000Z FE FE 56 E0 03 FD").size());
}

TEST(SimulatorLine, NothingPilesUpWhileNobodyHasThePortOpen)
{
    SimulatorOptions o;
    o.baudRate = 38400;
    RadioSimulator sim(o);
    sim.start();
    {
        PtyClient first(sim.devicePath());
        // Mode 03 is accepted (FB); leaving the scope closes the port.
        EXPECT_EQ(first.ask("FE FE 56 E0 06 03 FD"), hex("FE FE E0 56 FB FD"));
    }
    // The power key closed the port; the operator turns the dial meanwhile.
    sim.control("dial 3550000");
    // The report for the dial change must be drained before anyone reopens the port; otherwise the
    // new client would get it.
    ASSERT_TRUE(sim.waitForOutputDrained(1000ms));
    PtyClient again(sim.devicePath());
    ASSERT_TRUE(again.isOpen());
    EXPECT_TRUE(again.readFor(40ms).empty()) << "a stale report reached the new opener";
    // 00 00 55 03 00 reads as 550,000 + 3,000,000 = 3,550,000 Hz, the value dialled while the port
    // was closed.
    EXPECT_EQ(again.ask("FE FE 56 E0 03 FD"), hex("FE FE E0 56 03 00 00 55 03 00 FD"));
    EXPECT_TRUE(sim.clientOpen());
    again.close();
    // Polls for up to five seconds until the simulator notices the close.
    const auto deadline = SteadyClock::now() + 5s;
    while (sim.clientOpen() && SteadyClock::now() < deadline)
        std::this_thread::sleep_for(2ms);
    EXPECT_FALSE(sim.clientOpen());
}

// Starts a fresh simulator with the given seed and reads the S-meter n times; the simulator is
// shut down when the function returns.
std::vector<Bytes> sMeterReadings(std::uint32_t seed, int n)
{
    SimulatorOptions o;
    o.baudRate = 38400;
    o.sMeterSeed = seed;
    RadioSimulator sim(o);
    sim.start();
    PtyClient c(sim.devicePath());
    std::vector<Bytes> out;
    for (int i = 0; i < n; ++i)
        out.push_back(c.ask("FE FE 56 E0 15 02 FD"));
    return out;
}

TEST(SimulatorSMeter, WandersTheSameWayForTheSameSeed)
{
    const auto a = sMeterReadings(11, 12);
    EXPECT_EQ(a, sMeterReadings(11, 12));
    EXPECT_NE(a, sMeterReadings(12, 12));
    std::size_t distinct = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), 9u);
        // The answer is FE FE E0 56 15 02 hi lo FD, and the level is the four BCD digits of bytes
        // 6 and 7: 02 55 gives 200 + 50 + 5 = 255.
        const int level = (a[i][6] >> 4) * 1000 + (a[i][6] & 15) * 100 + (a[i][7] >> 4) * 10 + (a[i][7] & 15);
        EXPECT_LE(level, 255);
        distinct += a[i] != a[i - 1];
    }
    // More than 5 of the 11 steps between readings must change, so the meter moves and does not
    // sit at one value.
    EXPECT_GT(distinct, 5u);
}

// A keyer memory's 8-byte echo and 58-byte answer at a baud rate: how long
// after the frame came in the answer's last byte has left by the line's own
// pacing, and that the client got none of it sooner.
struct Paced {
    double lineSeconds = 0;  // from the frame's arrival to the answer's last byte
    bool cameEarly = false;  // the client had the whole answer before that moment
};

// Sends one keyer-memory read and measures, on the simulator's own clock, how long the 8-byte echo
// plus the 58-byte answer took on the line.
Paced keyerAnswerPacing(int baud)
{
    SimulatorOptions o;
    o.baudRate = baud;
    RadioSimulator sim(o);
    std::mutex m;
    std::optional<SteadyClock::time_point> left;
    // The callback runs on the simulator's thread, so the mutex guards the recorded time of the
    // last byte.
    sim.onRadioFrameSent([&](const Bytes&, SteadyClock::time_point lastByteLeft) {
        std::lock_guard lock(m);
        left = lastByteLeft;
    });
    sim.start();
    PtyClient c(sim.devicePath());
    c.send("FE FE 56 E0 1A 02 01 FD");
    // 8 echo bytes plus 58 answer bytes make the 66 bytes awaited here.
    EXPECT_EQ(c.readBytes(66, 5000ms).size(), 66u);
    const auto got = SteadyClock::now();
    const auto log = sim.log();
    std::lock_guard lock(m);
    if (log.size() != 1 || !left) {
        ADD_FAILURE() << "at " << baud << " baud: " << log.size() << " frames logged, answer told: " << left.has_value();
        return {};
    }
    // The time runs from when the log took the query to when the answer's last byte left.
    return {std::chrono::duration<double>(*left - log[0].when).count(), got < *left};
}

TEST(SimulatorPacing, OutputTakesTheByteTimeOfTheBaudRate)
{
    for (const int baud : {4800, 19200}) {
        const Paced p = keyerAnswerPacing(baud);
        // Each byte takes 10 bit times: 66 × 10 / 4800 = 0.1375 s and 66 × 10 / 19200 = 0.034375
        // s. The 1e-6 tolerance holds because the simulator computes these times rather than
        // measuring them.
        EXPECT_NEAR(p.lineSeconds, 66 * 10.0 / baud, 1e-6) << baud << " baud";
        EXPECT_FALSE(p.cameEarly) << "the answer reached the client before the line had carried it, at " << baud;
    }
}

}  // namespace
}  // namespace quelm::sim::testing
