#pragma once

// The real program on an X display of the test's own, against the simulated
// radio, so that its keys can be clicked, dragged and typed at as an operator
// does (Xvfb and xdotool):
//     DisplayedProgram p;
//     QUELM_NEEDS(p.display.whyNot());        // support/needs.h
//     p.setUp(ini, soundEnvironment);         // the program folder and its environment
//     QProcess quelm;
//     const QString window = p.startAndPowerOn(quelm);
//     p.display.click(window, {64, 91});
// With p.display.frameWindows() first, a window manager frames the windows.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "simulator/radio_simulator.h"
#include "support/live_program.h"
#include "support/needs.h"
#include "support/port_alias.h"

namespace testsupport {

// A copy of the program in `root`/program beside a quelm.ini holding `ini`: the
// program reads its settings file from the folder it lies in. Empty on failure.
inline QString programFolder(const QDir& root, const QByteArray& ini)
{
    if (!root.mkpath(QStringLiteral("program")))
        return {};
    const QString program = root.filePath(QStringLiteral("program/quelm"));
    QFile file(root.filePath(QStringLiteral("program/quelm.ini")));
    if (!QFile::copy(QStringLiteral(QUELM_PROGRAM), program) || !file.open(QIODevice::WriteOnly)
        || file.write(ini) != ini.size())
        return {};
    return program;
}

// An X display of the test's own, so that the program's keys can be clicked as
// an operator clicks them; one screen of `screen` pixels.
class VirtualDisplay {
public:
    explicit VirtualDisplay(QSize screen = QSize(1024, 768))
    {
        why_ = missingPrograms({QStringLiteral("Xvfb"), QStringLiteral("xdotool")}, "to click the program's keys");
        if (!why_.empty())
            return;
        // A second Xvfb where the first kept silent or ended: seen, rarely, in
        // loops that started several at once on a loaded machine, and no fault
        // of the program's. Each attempt is told on standard error.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            why_ = startServer(screen);
            if (why_.empty())
                return;
            std::fprintf(stderr, "VirtualDisplay: attempt %d: %s\n", attempt, why_.c_str());
            stop(server_);
        }
    }

    ~VirtualDisplay()
    {
        stop(manager_);
        stop(server_);
    }

    // Starts a window manager (openbox) on the display, so that windows get a
    // frame and a title bar as on a desktop. Empty once it runs, else why not.
    std::string frameWindows()
    {
        if (!why_.empty())
            return why_;
        if (std::string why = missingPrograms({QStringLiteral("openbox")}, "to put frames round the program's windows");
            !why.empty())
            return why;
        // Its cache and settings go to a folder of the test's own, not the user's.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), managerDir_.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), managerDir_.filePath(QStringLiteral("config")));
        manager_.setProcessEnvironment(env);
        // It runs the start-up command once it manages the screen; the word that
        // prints comes after any notes of its own.
        manager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                                   QStringLiteral("echo managing")});
        QDeadlineTimer ready(30000);
        while (!ready.hasExpired() && manager_.state() != QProcess::NotRunning) {
            while (manager_.canReadLine()) {
                if (manager_.readLine().trimmed() == "managing")
                    return {};
            }
            manager_.waitForReadyRead(100);
        }
        return "openbox did not start on the display";
    }

    const std::string& whyNot() const { return why_; }
    const QString& name() const { return name_; }

    // Output of one X client command (xdotool, xwininfo, xprop) on this
    // display; empty when it fails.
    QString run(const QString& program, const QStringList& args) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        tool.setProcessEnvironment(env);
        tool.start(program, args);
        if (!tool.waitForFinished(10000) || tool.exitCode() != 0)
            return {};
        return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    }

    QString xdotool(const QStringList& args) const { return run(QStringLiteral("xdotool"), args); }

    // The program's main window, once it is shown.
    QString windowOf(QProcess& program) const { return shownWindow(program, QStringLiteral("^Quelm$")); }

    // The program's window whose title matches `title`, once it is shown;
    // empty at once when the program has ended.
    QString shownWindow(QProcess& program, const QString& title) const
    {
        QDeadlineTimer shown(20000);
        while (!shown.hasExpired()) {
            const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                                         QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                         QString::number(program.processId()), QStringLiteral("--name"), title});
            if (!ids.isEmpty())
                return ids.split(QLatin1Char('\n')).first();
            // Waiting on the process, not sleeping, notices its end (and keeps
            // its output pipes drained).
            if (program.state() == QProcess::NotRunning || program.waitForFinished(100))
                return {};
        }
        return {};
    }

    void click(const QString& window, QPoint at) const
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
                 QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    // Where the pointer is in the window's own coordinates (a window without a
    // frame); nothing when it cannot be told.
    std::optional<QPoint> pointerIn(const QString& window) const
    {
        const auto field = [](const QString& shell, const char* name) -> std::optional<int> {
            for (const QString& line : shell.split(QLatin1Char('\n'))) {
                if (line.startsWith(QLatin1String(name) + QLatin1Char('='))) {
                    bool ok = false;
                    const int value = line.section(QLatin1Char('='), 1).toInt(&ok);
                    if (ok)
                        return value;
                }
            }
            return std::nullopt;
        };
        const QString pointer = xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
        const QString place = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        const auto px = field(pointer, "X"), py = field(pointer, "Y"), wx = field(place, "X"), wy = field(place, "Y");
        if (!px || !py || !wx || !wy)
            return std::nullopt;
        return QPoint(*px - *wx, *py - *wy);
    }

private:
    // Empty once Xvfb serves a display, whose name is then set; else why not.
    std::string startServer(QSize screen)
    {
        // Xvfb picks a free display and writes its number to the descriptor named.
        // Left to itself it resets each time its last client leaves, and a
        // client that connects during the reset is turned away: a program
        // started just after the test's last xdotool, or after a program the
        // test killed, could not open the display at all. Nothing here needs
        // a fresh server, so it never resets.
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                              QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                                              QStringLiteral("-noreset"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        // It starts in a fraction of a second; the room is for a machine so
        // busy that a test would rather wait than fail for it.
        constexpr int kStartSeconds = 20;
        QDeadlineTimer ready(kStartSeconds * 1000);
        while (!server_.canReadLine() && !ready.hasExpired() && server_.state() != QProcess::NotRunning)
            server_.waitForReadyRead(100);
        const QByteArray number = server_.readLine().trimmed();
        if (number.isEmpty())
            return (server_.state() == QProcess::NotRunning
                        ? std::string("Xvfb ended at its start: ")
                        : "Xvfb told no display number in " + std::to_string(kStartSeconds) + " s: ")
                   + server_.readAllStandardError().trimmed().toStdString();
        name_ = QStringLiteral(":") + QString::fromLatin1(number);
        return {};
    }

    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }

    QProcess server_;
    QProcess manager_;
    QTemporaryDir managerHome_;
    const QDir managerDir_{managerHome_.path()};
    QString name_;
    std::string why_;
};

inline bool within(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Places on the panel, in the window's own coordinates.
namespace panelat {
constexpr QPoint kPower{64, 48};
constexpr QPoint kTransmit{64, 91};
constexpr QPoint kMenu{226, 233};  // its first press brings the recorder keys
constexpr QPoint kCQ{398, 128};
constexpr QPoint kFirstMessage{300, 66};
constexpr QPoint kMemory{616, 92}; // the MEM key: the memory editor
} // namespace panelat

// The simulated radio, a program folder beside it and the program's environment.
struct DisplayedProgram {
    explicit DisplayedProgram(QSize screen = QSize(1024, 768)) : display(screen) {}

    VirtualDisplay display;
    const std::string alias = uniquePortAlias();
    quelm::sim::RadioSimulator radio{steadyRadio(alias, 120)};
    QTemporaryDir dir;
    const QDir root{dir.path()};
    QString program;
    QProcessEnvironment env;

    ~DisplayedProgram() { radio.stop(); }

    // `iniRest` follows the [COMM] section that points at the simulator. With a
    // sound environment the program plays on that server; without, on none.
    // False when the folder cannot be laid out.
    bool setUp(const QString& iniRest, const QProcessEnvironment* sound = nullptr)
    {
        radio.start();
        if (!dir.isValid())
            return false;
        program = programFolder(root, (QStringLiteral("[COMM]\r\nport %1\r\nspeed 9600,n,8,1\r\n")
                                           .arg(QString::fromStdString(alias))
                                       + iniRest)
                                          .toUtf8());
        env = sound ? *sound : QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display.name());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        if (!sound) // never the desktop's own sound server
            env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + root.filePath(QStringLiteral("none")));
        return !program.isEmpty();
    }

    QString programFile(const QString& name) const { return root.filePath(QStringLiteral("program/") + name); }

    // From the next start on, the program's writes to the serial port are
    // stamped as it makes them (programFrames()).
    void stampWrites()
    {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUELM_WRITE_STAMPS_LIBRARY));
        env.insert(QStringLiteral("QUELM_WRITE_STAMPS"), root.filePath(QStringLiteral("writes.log")));
        // The sanitizer's runtime then comes after the preloaded library.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));
    }

    // A frame the program wrote, with the moment it handed it to the port.
    struct ProgramFrame {
        std::chrono::steady_clock::time_point when;
        quelm::sim::Bytes bytes;
    };
    // Every frame the program has written since stampWrites(), oldest first;
    // the frames of one write share its moment.
    std::vector<ProgramFrame> programFrames() const
    {
        std::vector<ProgramFrame> frames;
        QFile log(root.filePath(QStringLiteral("writes.log")));
        if (!log.open(QIODevice::ReadOnly))
            return frames;
        QList<QByteArray> lines = log.readAll().split('\n');
        lines.removeLast(); // empty, or a line still being written
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.split(' ');
            bool ok = false;
            const qint64 ns = fields.value(0).toLongLong(&ok);
            if (!ok)
                continue;
            // The stamps are read off the monotonic clock, which is the steady clock's.
            const std::chrono::steady_clock::time_point when{std::chrono::nanoseconds(ns)};
            quelm::sim::Bytes bytes;
            for (qsizetype i = 1; i < fields.size(); ++i) {
                bytes.push_back(static_cast<std::uint8_t>(fields[i].toUInt(nullptr, 16)));
                if (bytes.back() == 0xFD || i + 1 == fields.size()) {
                    frames.push_back({when, bytes});
                    bytes.clear();
                }
            }
        }
        return frames;
    }

    // Starts the program and opens the link with its power key; the window's id.
    // Empty on failure, with what did not happen written to standard error.
    QString startAndPowerOn(QProcess& quelm)
    {
        startFailure_.clear();
        QElapsedTimer since;
        since.start();
        quelm.setProcessEnvironment(env);
        quelm.start(program, {});
        if (!quelm.waitForStarted(10000))
            return failed(quelm, since, "the program did not start");
        const QString window = display.windowOf(quelm);
        if (window.isEmpty())
            return failed(quelm, since, "the program's main window was not shown");
        radio.clearLog();
        framesBeforeThisStart_ = programFrames().size();
        display.click(window, panelat::kPower);
        // The push's sixteen frames; then the link is open once the receive
        // loop has asked for the S-meter (the push asks for nothing), and the
        // keys that test it answer.
        if (!within([&] { return radio.logSize() >= 16; }, 10000))
            return failed(quelm, since, "the power key's push did not reach the radio");
        const auto sMeterRead = [](const quelm::sim::Bytes& b) { return b.size() > 5 && b[4] == 0x15 && b[5] == 0x02; };
        if (!radio.waitForFrame(sMeterRead, std::chrono::seconds(10)))
            return failed(quelm, since, "the receive loop did not start after the push");
        return window;
    }

    // Presses the CQ key, which opens the list of messages and moves the
    // pointer onto it. True once the pointer has moved: the clicks that follow
    // then meet the list, and the program moves the pointer no more.
    bool openCQList(const QString& window) const
    {
        display.click(window, panelat::kCQ);
        return within(
            [&] {
                const std::optional<QPoint> at = display.pointerIn(window);
                return at && *at != panelat::kCQ;
            },
            10000);
    }

    bool transmitting() const { return radio.state().transmitting; }

    // Until the radio has taken every frame the program had written (and
    // stamped, see stampWrites()) since the last start's power key: what the
    // radio did or did not do with them can be judged then, however late its
    // thread woke. False after 10 s, or when the writes are not stamped.
    bool radioHasCaughtUp() const
    {
        if (!env.contains(QStringLiteral("QUELM_WRITE_STAMPS"))) {
            ADD_FAILURE() << "radioHasCaughtUp() needs stampWrites() before the start";
            return false;
        }
        const std::size_t written = programFrames().size() - framesBeforeThisStart_;
        return within([&] { return radio.logSize() >= written; }, 10000);
    }

    // What the last startAndPowerOn() that failed told; empty after one that worked.
    const std::string& startFailure() const { return startFailure_; }

private:
    std::size_t framesBeforeThisStart_ = 0; // the stamped frames of earlier starts

    // A start that went wrong, told with what can tell why: how long it took,
    // how the program ended or that it still runs, what it wrote to standard
    // error, and which windows it has on the display.
    QString failed(QProcess& quelm, const QElapsedTimer& since, const char* what)
    {
        // An end the QProcess has not noticed yet (no event was served while
        // the test polled) is noticed by waiting on it: a program that has
        // ended is never told as running.
        if (quelm.state() != QProcess::NotRunning)
            quelm.waitForFinished(2000);
        const bool running = quelm.state() != QProcess::NotRunning;
        std::string report = std::string(what) + " after " + std::to_string(since.elapsed()) + " ms; the program "
                             + howItStands(quelm).toStdString();
        if (running)
            report += "; its windows: ["
                      + display.xdotool({QStringLiteral("search"), QStringLiteral("--pid"),
                                         QString::number(quelm.processId())})
                            .simplified()
                            .toStdString()
                      + "]";
        report += "; frames: " + std::to_string(radio.logSize());
        report += "; its standard error: [" + errorOutput(quelm).trimmed().toStdString() + "]";
        startFailure_ = report;
        std::fprintf(stderr, "startAndPowerOn: %s\n", report.c_str());
        if (running) {
            // Where a program that runs without doing its part stands.
            std::fprintf(stderr, "the display's windows:\n%s\n",
                         qPrintable(display.run(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")})));
            if (!QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) {
                QProcess gdb;
                gdb.setProcessChannelMode(QProcess::MergedChannels);
                gdb.start(QStringLiteral("gdb"), {QStringLiteral("-p"), QString::number(quelm.processId()),
                                                  QStringLiteral("-batch"), QStringLiteral("-ex"),
                                                  QStringLiteral("thread apply all bt 30")});
                gdb.waitForFinished(60000);
                std::fprintf(stderr, "the program's threads:\n%s\n", gdb.readAll().constData());
            }
        }
        return {};
    }

    static QString howItStands(const QProcess& quelm)
    {
        if (quelm.error() == QProcess::FailedToStart)
            return QStringLiteral("could not be started (%1)").arg(quelm.errorString());
        if (quelm.state() != QProcess::NotRunning)
            return QStringLiteral("still runs");
        // Qt gives the signal's number as the exit code of a process a signal ended.
        if (quelm.exitStatus() == QProcess::CrashExit)
            return QStringLiteral("was ended by signal %1 (%2)")
                .arg(quelm.exitCode())
                .arg(QString::fromLocal8Bit(::strsignal(quelm.exitCode())));
        return QStringLiteral("ended with exit code %1").arg(quelm.exitCode());
    }

    // Everything the program has written to standard error so far, left in
    // place for the test's own message.
    static QByteArray errorOutput(QProcess& quelm)
    {
        const QProcess::ProcessChannel channel = quelm.readChannel();
        quelm.setReadChannel(QProcess::StandardError);
        const QByteArray text = quelm.peek(quelm.bytesAvailable());
        quelm.setReadChannel(channel);
        return text;
    }

    std::string startFailure_;
};

} // namespace testsupport
