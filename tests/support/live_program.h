#pragma once

// The program's own layers as the real program builds them (real serial port,
// clock, waits and event loop), for end-to-end tests and benchmarks against the
// simulator. The settings store and the message boxes are in memory so a test
// can read them and restart the program on the same state. What the program
// writes to the port is kept with the moment it wrote it (wire.written()).

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>

#include "front_panel/quelm.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/fakes.h"
#include "platform/serial_port.h"
#include "platform/serial_port_qt.h"
#include "platform/waits.h"
#include "platform/wave_device.h"
#include "simulator/radio_simulator.h"

namespace testsupport {

// Runs the Qt event loop for `ms`, sleeping between events as the program does.
inline void serveFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Serves the Qt event loop until `done` holds or `ms` have passed. What is
// waited for must come: the deadline only ends a test that has already failed,
// so it is long enough for a machine that holds the program up.
inline bool eventually(const std::function<bool()>& done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        serveFor(5);
    }
    return true;
}

// A simulated radio behind a link of the test's own, its S-meter standing still
// at `sMeter` so that the polled readings are predictable.
inline quelm::sim::SimulatorOptions steadyRadio(const std::string& alias, int sMeter)
{
    quelm::sim::SimulatorOptions o;
    o.sMeterWanders = false;
    o.sMeterStart = sMeter;
    o.symlinkPath = alias;
    return o;
}

// The program's serial port, with every frame stamped as the program hands it
// over: the program's own moments, which no later hold-up of the radio's
// thread can move.
class StampedPort : public quelm::SerialPort {
public:
    using Moment = std::chrono::steady_clock::time_point;
    struct Written {
        Moment when;
        QByteArray bytes;
    };

    explicit StampedPort(quelm::SerialPort& port) : port_(port) {}

    // Every frame written since the start, oldest first.
    const std::vector<Written>& written() const { return written_; }

    void setCommPort(int number) override { port_.setCommPort(number); }
    void setCommPortPath(const QString& path) override { port_.setCommPortPath(path); }
    QString portName() const override { return port_.portName(); }
    void setSettings(const QString& settings) override { port_.setSettings(settings); }
    QString settings() const override { return port_.settings(); }
    void setPortOpen(bool open) override { port_.setPortOpen(open); }
    bool portOpen() const override { return port_.portOpen(); }
    int inBufferCount() override { return port_.inBufferCount(); }
    int outBufferCount() override { return port_.outBufferCount(); }
    int input() override { return port_.input(); }
    QByteArray peekInput(int maxBytes) override { return port_.peekInput(maxBytes); }
    void output(const QByteArray& bytes) override
    {
        written_.push_back({std::chrono::steady_clock::now(), bytes});
        port_.output(bytes);
    }
    int descriptor() const override { return port_.descriptor(); }

private:
    quelm::SerialPort& port_;
    std::vector<Written> written_;
};

struct LiveProgram {
    // The wave device is the silent fake unless a test brings a real one.
    LiveProgram(quelm::MemorySettingsStore& settings, const QString& folder, quelm::WaveDevice* realWave = nullptr)
        : settings(settings)
        , folder(folder)
        , platform{wire, clock, events, waits, settings, messages, realWave ? *realWave : wave, folder}
    {
    }

    quelm::MemorySettingsStore& settings;
    QString folder;
    quelm::SteadyClock clock;
    quelm::QtEventPump events;
    quelm::Waits waits{clock, events};
    quelm::QtSerialPort serial;
    StampedPort wire{serial}; // what the program uses: the real port, its writes stamped
    quelm::RecordingMessageBox messages;
    quelm::ModeMachineWaveDevice wave;
    quelm::Platform platform;
    std::unique_ptr<quelm::Quelm> window;

    bool load()
    {
        window = std::make_unique<quelm::Quelm>(platform);
        return window->Form_Load();
    }
};

// Until the radio has read every frame the program wrote, but for the first
// `cleared` (written before the radio's log was last cleared): what the radio
// did or did not do with them can be judged then, however late its thread
// woke.
inline bool radioHasCaughtUp(const quelm::sim::RadioSimulator& radio, const LiveProgram& program,
                             std::size_t cleared = 0)
{
    return eventually([&] { return radio.logSize() + cleared >= program.wire.written().size(); });
}

} // namespace testsupport
