// The band-limit message of the radio's own reports on the real program's
// layers (real message box, serial port, timers) against the simulated radio:
// the dial turned out of every band opens one box, and while it is open the
// reports go on being read and shown instead of piling up in memory. The
// display keeps pace, judged tick by tick against what had reached the port
// before each of the program's own receive ticks, not against a wall clock.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "front_panel/quelm.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/fakes.h"
#include "platform/message_box_qt.h"
#include "platform/serial_port_qt.h"
#include "platform/waits.h"
#include "platform/wave_device.h"
#include "simulator/radio_simulator.h"
#include "support/port_alias.h"

using namespace quelm;

namespace {

QList<QMessageBox*> openBoxes()
{
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes << box;
    }
    return boxes;
}

void closeBoxes()
{
    for (QMessageBox* box : openBoxes())
        box->button(QMessageBox::Ok)->click();
}

// The newest of the radio's frequency reports (FE FE .. 56 00 <five BCD bytes,
// lowest first> FD) among the whole frames in `bytes`, in tens of hertz, the
// display's last digit; nothing when no whole report is there.
std::optional<std::int64_t> newestReport(const QByteArray& bytes)
{
    std::optional<std::int64_t> newest;
    qsizetype start = 0;
    while ((start = bytes.indexOf("\xFE\xFE", start)) >= 0) {
        const qsizetype end = bytes.indexOf('\xFD', start);
        if (end < 0)
            break;
        if (end - start == 10 && bytes[start + 4] == 0x00) {
            std::int64_t hz = 0;
            for (qsizetype i = start + 9; i >= start + 5; --i) {
                const auto b = static_cast<unsigned char>(bytes[i]);
                hz = hz * 100 + (b >> 4) * 10 + (b & 0x0F);
            }
            newest = hz / 10;
        }
        start = end + 1;
    }
    return newest;
}

// The frequency the display shows, in tens of hertz.
std::int64_t shownTensOfHz(const QString& caption)
{
    return qRound64(QLocale().toDouble(caption) * 100);
}

// Runs `before` as each timer event reaches the timer, ahead of its timeout
// and so ahead of every handler of the tick.
class BeforeTicks : public QObject {
public:
    explicit BeforeTicks(std::function<void()> before) : before_(std::move(before)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            before_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> before_;
};

} // namespace

TEST(BandBoxLive, ReportsGoOnBeingShownWhileTheBoxIsOpenAndNothingPilesUp)
{
    const std::string alias = testsupport::uniquePortAlias();
    sim::SimulatorOptions options;
    options.sMeterWanders = false;
    options.symlinkPath = alias;
    sim::RadioSimulator radio(options);
    radio.start();

    QTemporaryDir folder;
    QFile ini(QDir(folder.path()).filePath(QStringLiteral("quelm.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[COMM]\r\nport %1\r\nspeed 9600,n,8,1\r\n[BAND LIMIT]\r\n20m 14200 14000 14350\r\n")
                  .arg(QString::fromStdString(alias))
                  .toUtf8());
    ini.close();

    SteadyClock clock;
    QtEventPump events;
    Waits waits{clock, events};
    QtSerialPort serial;
    MemorySettingsStore settings;
    QtMessageBox boxes;
    ModeMachineWaveDevice wave;
    Platform platform{serial, clock, events, waits, settings, boxes, wave, folder.path()};
    auto q = std::make_unique<Quelm>(platform);
    ASSERT_TRUE(q->Form_Load());
    q->st.VFOQrg = {14074, 14074};
    q->cmPower_Click();
    ASSERT_TRUE(isOn(q->st.PowerOn));
    q->TimerS->setEnabled(false); // the dial's reports have the line to themselves

    // The operator closes the box after a while in any case, so a tick that
    // waits inside the box cannot hold the test for ever.
    QTimer operatorCloses;
    operatorCloses.setSingleShot(true);
    QObject::connect(&operatorCloses, &QTimer::timeout, [] { closeBoxes(); });
    operatorCloses.start(25000);

    // Just before each receive tick of the program: the newest report that has
    // wholly reached the port. The tick takes every frame that has wholly
    // arrived, so just after it (connected after its own handler) the display
    // shows that report or one that came later, however late the tick came;
    // and only the rest of one frame on its way may still wait in the port.
    bool watching = false;
    std::optional<std::int64_t> waitingBefore;
    std::set<QString> shownWhileOpen;
    int maxWaiting = 0;
    int ticksWithAReport = 0;
    int ticksBehind = 0; // after which an older report showed
    std::string firstBehind;
    std::vector<std::chrono::steady_clock::time_point> tickMoments;
    BeforeTicks beforeTicks([&] {
        waitingBefore.reset();
        if (watching)
            waitingBefore = newestReport(serial.peekInput(serial.inBufferCount()));
    });
    q->Timer1->installEventFilter(&beforeTicks);
    QObject afterTicks; // ends the watching before what it fills goes
    QObject::connect(q->Timer1, &QTimer::timeout, &afterTicks, [&] {
        if (!watching || openBoxes().isEmpty())
            return;
        tickMoments.push_back(std::chrono::steady_clock::now());
        const QString caption = q->QRG->caption();
        shownWhileOpen.insert(caption);
        maxWaiting = std::max(maxWaiting, serial.inBufferCount());
        if (!waitingBefore)
            return;
        ++ticksWithAReport;
        if (shownTensOfHz(caption) < *waitingBefore && ticksBehind++ == 0)
            firstBehind = "showed " + caption.toStdString() + " with " + std::to_string(*waitingBefore * 10)
                          + " Hz waiting before the tick";
    });

    // Fifty reports a second, all outside the one band row, until the test has seen enough.
    std::atomic<bool> stop{false};
    std::thread dial([&] {
        for (int i = 0; i < 3000 && !stop; ++i) {
            radio.control("dial " + std::to_string(13000000 + 10 * i));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    QDeadlineTimer firstBox(10000);
    while (openBoxes().isEmpty() && !firstBox.hasExpired())
        QTest::qWait(5);
    const bool boxOpened = !openBoxes().isEmpty();

    // Until the display has followed forty reports with the box open.
    watching = true;
    int mostBoxes = 0;
    QDeadlineTimer watch(10000);
    while (!watch.hasExpired() && !openBoxes().isEmpty() && shownWhileOpen.size() <= 40) {
        QTest::qWait(20);
        mostBoxes = std::max(mostBoxes, static_cast<int>(openBoxes().size()));
    }
    watching = false;
    q->Timer1->removeEventFilter(&beforeTicks);
    const bool stillOpen = !openBoxes().isEmpty();
    operatorCloses.stop();
    closeBoxes();
    stop = true;
    dial.join();
    q->Form_Unload();
    radio.stop();

    ASSERT_TRUE(boxOpened);
    EXPECT_TRUE(stillOpen) << "the box was closed by the watchdog before the watch ended";
    EXPECT_EQ(mostBoxes, 1);
    // The display followed the reports while the box was open ...
    EXPECT_GT(shownWhileOpen.size(), 40u);
    // ... and kept pace: after every tick it showed the newest report the tick
    // had found waiting (or a later one), never one the tick passed over.
    EXPECT_GE(ticksWithAReport, 30);
    EXPECT_EQ(ticksBehind, 0) << "ticks that fell behind; the first " << firstBehind;
    // The ticks themselves kept their pace of one each 10 ms with the box open:
    // the middle gap between them, from the ticks' own moments, which a few
    // late wake-ups of a busy machine leave alone.
    std::vector<double> gapsMs;
    for (std::size_t i = 1; i < tickMoments.size(); ++i)
        gapsMs.push_back(std::chrono::duration<double, std::milli>(tickMoments[i] - tickMoments[i - 1]).count());
    ASSERT_FALSE(gapsMs.empty());
    std::nth_element(gapsMs.begin(), gapsMs.begin() + gapsMs.size() / 2, gapsMs.end());
    EXPECT_LE(gapsMs[gapsMs.size() / 2], 20.0);
    // A tick leaves a frame or two (11 bytes each) at most, not the reports of
    // the watch piled up.
    EXPECT_LT(maxWaiting, 20 * 11);
}
