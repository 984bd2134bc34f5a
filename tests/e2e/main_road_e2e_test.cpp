// The main window on the real serial layer, real clock, real timers and the Qt
// event loop, against the simulated radio on a pseudo-terminal: the power key's
// push, band keys, the radio's own dial and S-meter, a restart, a pulled cable.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "simulator/radio_simulator.h"
#include "support/live_program.h"
#include "support/port_alias.h"
#include "window_support/bar_control.h"

using namespace quelm;
using namespace std::chrono_literals;

namespace {

// Turns raw bytes into upper-case hex pairs split by spaces, so {0xFE, 0x1C} becomes "FE 1C", the
// form the push test's expected frames are written in.
std::string hex(const QByteArray& bytes)
{
    return bytes.toHex(' ').toUpper().toStdString();
}

using testsupport::eventually;
using testsupport::LiveProgram;

// Each test gets its own simulated radio at a fresh port alias, a temporary folder holding the ini
// that names that alias, and a loaded program with the power still off.
class MainRoadLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The radio is started before the ini and the program, so the alias the ini names is in
        // place before the power key opens it.
        radio.start();
        writeIni();
        startProgram();
    }

    void TearDown() override
    {
        // Teardown order: the window is unloaded, then the program is released, and only then is
        // the radio stopped.
        if (program && program->window)
            program->window->Form_Unload();
        program.reset();
        radio.stop();
    }

    // Each band line gives a tuning frequency in kHz that its band key uses. For example, 40m
    // tunes 7050 kHz, which is 7050000 Hz on the radio. The tests read the band row by order in
    // this list: 7050 kHz comes back as row 1 and 14074.56 kHz as row 2.
    void writeIni()
    {
        QFile ini(QDir(folder.path()).filePath(QStringLiteral("quelm.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[COMM]\r\nport %1\r\nspeed 9600,n,8,1\r\n[BAND LIMIT]\r\n"
                                 "40m 7050 7000 7200\r\n20m 14200 14000 14350\r\n6m 50110 50000 52000\r\n")
                      .arg(QString::fromStdString(alias))
                      .toUtf8());
    }

    // The restart test calls this again with the same settings store, so the new window reads what
    // the old one saved on unload. Any warning while loading fails the test.
    void startProgram()
    {
        program = std::make_unique<LiveProgram>(settings, folder.path());
        ASSERT_TRUE(program->load());
        ASSERT_TRUE(program->messages.warnings.isEmpty()) << program->messages.warnings.join(' ').toStdString();
        q = program->window.get();
    }

    void powerOn()
    {
        q->cmPower_Click();
        ASSERT_TRUE(isOn(q->st.PowerOn));
        ASSERT_TRUE(program->messages.criticals.isEmpty())
            << program->messages.criticals.join(' ').toStdString();
    }

    // Returns every frame the radio logged, in arrival order, as hex text for comparing whole
    // lists.
    std::vector<std::string> loggedFrames() const
    {
        std::vector<std::string> out;
        for (const auto& f : radio.log())
            out.push_back(hex(QByteArray(reinterpret_cast<const char*>(f.bytes.data()),
                                         static_cast<qsizetype>(f.bytes.size()))));
        return out;
    }

    const std::string alias = testsupport::uniquePortAlias();
    sim::RadioSimulator radio{testsupport::steadyRadio(alias, 40)};
    QTemporaryDir folder;
    MemorySettingsStore settings;
    std::unique_ptr<LiveProgram> program;
    Quelm* q = nullptr;
};

} // namespace

TEST_F(MainRoadLive, PowerOnPushesTheStoredStateToTheRadioInOrder)
{
    // Both VFOs, the steps, the noise blanker and AGC are set before the power key, so the push
    // has to carry them. VFO A is 14074 kHz USB and VFO B is 7050.5 kHz CW, which the radio holds
    // as 14074000 Hz and 7050500 Hz.
    q->st.VFOQrg = {14074, 7050.5};
    q->st.VFOModo = {QStringLiteral("USB"), QStringLiteral("CW")};
    q->st.VFOStep = {1000, 100};
    q->st.NBOn = kTrue;
    q->st.AGCMode = 2;

    powerOn();

    ASSERT_TRUE(radio.waitForFrames(16, 10s));
    const std::vector<std::string> expected{
        "FE FE 56 E0 1C 00 00 FD", "FE FE 56 E0 07 01 FD", "FE FE 56 E0 05 00 05 05 07 00 FD", "FE FE 56 E0 06 03 FD",
        "FE FE 56 E0 07 00 FD", "FE FE 56 E0 06 01 FD", "FE FE 56 E0 05 00 40 07 14 00 FD",
        "FE FE 56 E0 0F 00 FD", "FE FE 56 E0 10 02 FD", "FE FE 56 E0 16 44 00 FD",
        "FE FE 56 E0 16 45 00 FD", "FE FE 56 E0 16 22 01 FD", "FE FE 56 E0 16 40 00 FD",
        "FE FE 56 E0 16 48 00 FD", "FE FE 56 E0 16 12 02 FD", "FE FE 56 E0 0F 10 FD"};
    std::vector<std::string> pushed = loggedFrames();
    // Cut to the expected length so polling frames after the push don't fail the comparison. If
    // fewer frames came, the shorter list still fails the equality.
    pushed.resize(std::min(pushed.size(), expected.size()));
    EXPECT_EQ(pushed, expected);

    const sim::RadioState s = radio.state();
    EXPECT_EQ(s.selectedVfo, 0);
    EXPECT_EQ(s.vfo[0].frequencyHz, 14074000u);
    EXPECT_EQ(s.vfo[0].mode, 0x01);
    EXPECT_EQ(s.vfo[1].frequencyHz, 7050500u);
    EXPECT_EQ(s.vfo[1].mode, 0x03);
    EXPECT_TRUE(q->Timer1->enabled());
}

TEST_F(MainRoadLive, BandKeyTunesTheRadioAndTheDisplayShowsItsReadBack)
{
    powerOn();
    // BandIndex is zeroed first, so reaching 1 can only come from the readback and not from the
    // key itself.
    q->st.BandIndex = 0;

    q->cm40m_Click();

    EXPECT_TRUE(eventually([&] { return radio.frequencyHz() == 7050000u; })) << radio.frequencyHz();
    // Only the receive loop's handling of the radio's answer sets the band row.
    EXPECT_TRUE(eventually([&] { return q->st.BandIndex == 1; }));
    EXPECT_EQ(q->QRG->caption(), QStringLiteral("7,050.00"));
    EXPECT_TRUE(program->messages.criticals.isEmpty());
}

TEST_F(MainRoadLive, TheRadiosOwnDialAndSMeterShowOnThePanel)
{
    powerOn();

    // The radio reports 14074560 Hz, which the panel shows as 14074.56 kHz, "14,074.56", in the
    // 20m row (row 2).
    ASSERT_EQ(radio.control("dial 14074560"), "ok");
    EXPECT_TRUE(eventually([&] { return q->QRG->caption() == QLatin1String("14,074.56"); }));
    EXPECT_DOUBLE_EQ(q->st.VFOQrg[q->st.VFOActive], 14074.56);
    EXPECT_EQ(q->st.BandIndex, 2);

    ASSERT_EQ(radio.control("smeter 200"), "ok");
    EXPECT_TRUE(eventually([&] { return q->LCDS->Value() == 200; }));
    ASSERT_EQ(radio.control("smeter 15"), "ok");
    EXPECT_TRUE(eventually([&] { return q->LCDS->Value() == 15; }));
}

TEST_F(MainRoadLive, PowerOffQuitAndRestartRestoresTheState)
{
    powerOn();
    q->cm20m_Click();
    q->cmRTTY_Click(); // CW
    q->cmStep_Click();
    q->cmbStep->setCurrentRow(2); // 1 KHz
    q->cmbStep_Click();
    ASSERT_TRUE(eventually([&] { return q->st.BandIndex == 2; }));

    // The power goes off before unload, so the state that is saved is the one the restarted window
    // must bring back.
    q->cmPower_Click();
    EXPECT_FALSE(isOn(q->st.PowerOn));
    EXPECT_FALSE(q->Timer1->enabled());
    q->Form_Unload();
    program.reset();

    startProgram();
    EXPECT_DOUBLE_EQ(q->st.VFOQrg[0], 14200);
    EXPECT_EQ(q->st.VFOModo[0], QStringLiteral("CW"));
    EXPECT_DOUBLE_EQ(q->st.VFOStep[0], 1000);

    // The radio is dialled away and its log cleared, so 14200000 Hz after power-on can only have
    // come from the restored state's push.
    radio.control("dial 7000000");
    radio.clearLog();
    powerOn();
    ASSERT_TRUE(radio.waitForFrames(16, 10s)) << "the push's frames";
    EXPECT_EQ(radio.frequencyHz(), 14200000u);
    EXPECT_EQ(radio.modeCode(), 0x03);
    EXPECT_EQ(radio.state().stepCode, 0x02);
}

TEST_F(MainRoadLive, TheRadioGoingAwayMidSessionIsReportedAndClosesTheLink)
{
    powerOn();

    ASSERT_EQ(radio.control("unplug"), "ok");

    ASSERT_TRUE(eventually([&] { return !program->messages.criticals.isEmpty(); }));
    EXPECT_TRUE(program->messages.criticals[0].contains(QString::fromStdString(alias)))
        << program->messages.criticals[0].toStdString();
    EXPECT_FALSE(isOn(q->st.PowerOn));
    EXPECT_FALSE(program->serial.portOpen());
    EXPECT_FALSE(q->Timer1->enabled());
    EXPECT_FALSE(q->TimerS->enabled());
    EXPECT_FALSE(q->LCDOff->isHidden());
    // Nothing more piles up while the link is closed.
    QTest::qWait(400);
    EXPECT_EQ(program->messages.criticals.size(), 1);
}
