// The band-limit message of the radio's own reports on the real program's
// layers (real message box, serial port, timers) against the simulated radio:
// the dial turned out of every band opens one box, and while it is open the
// reports go on being read and shown instead of piling up in memory.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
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

    // Just after each receive tick of the program (connected after its own
    // handler): what it shows, and what still waits in the port. The tick
    // takes every frame that has wholly arrived, so only the rest of one on
    // its way may wait then, however late the tick came.
    bool watching = false;
    std::set<QString> shownWhileOpen;
    int maxWaiting = 0;
    QObject afterTicks; // ends the watching before what it fills goes
    QObject::connect(q->Timer1, &QTimer::timeout, &afterTicks, [&] {
        if (!watching || openBoxes().isEmpty())
            return;
        shownWhileOpen.insert(q->QRG->caption());
        maxWaiting = std::max(maxWaiting, serial.inBufferCount());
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
    // The display followed the reports while the box was open.
    EXPECT_GT(shownWhileOpen.size(), 40u);
    // A tick leaves a frame or two (11 bytes each) at most, not the reports of
    // the watch piled up.
    EXPECT_LT(maxWaiting, 20 * 11);
}
