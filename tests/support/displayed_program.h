#pragma once

// The real program on an X display of the test's own, against the simulated
// radio, so that its keys can be clicked, dragged and typed at as an operator
// does (Xvfb and xdotool):
//     DisplayedProgram p;                     // skip when p.display.whyNot() is set
//     p.setUp(ini, soundEnvironment);         // the program folder and its environment
//     QProcess quelm;
//     const QString window = p.startAndPowerOn(quelm);
//     p.display.click(window, {64, 91});
// With p.display.frameWindows() first, a window manager frames the windows.

#include <chrono>
#include <cstdint>
#include <cstdio>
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
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            why_ = "Xvfb and xdotool are needed to click the program's keys";
            return;
        }
        // Xvfb picks a free display and writes its number to the descriptor named.
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                              QStringLiteral("-screen"), QStringLiteral("0"),
                                              QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                                              QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        QDeadlineTimer ready(10000);
        while (!server_.canReadLine() && !ready.hasExpired() && server_.state() != QProcess::NotRunning)
            server_.waitForReadyRead(100);
        const QByteArray number = server_.readLine().trimmed();
        if (number.isEmpty())
            why_ = "Xvfb did not start";
        else
            name_ = QStringLiteral(":") + QString::fromLatin1(number);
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
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return "openbox is needed to put frames round the program's windows";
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
        QDeadlineTimer ready(10000);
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
    QString windowOf(qint64 pid) const { return shownWindow(pid, QStringLiteral("^Quelm$")); }

    // The program's window whose title matches `title`, once it is shown.
    QString shownWindow(qint64 pid, const QString& title) const
    {
        QDeadlineTimer shown(20000);
        while (!shown.hasExpired()) {
            const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--all"),
                                         QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                         QString::number(pid), QStringLiteral("--name"), title});
            if (!ids.isEmpty())
                return ids.split(QLatin1Char('\n')).first();
            QThread::msleep(100);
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
        QElapsedTimer since;
        since.start();
        quelm.setProcessEnvironment(env);
        quelm.start(program, {});
        if (!quelm.waitForStarted(10000))
            return failed(quelm, since, "the program did not start");
        const QString window = display.windowOf(quelm.processId());
        if (window.isEmpty())
            return failed(quelm, since, "the program's main window was not shown");
        radio.clearLog();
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

private:
    // A start that went wrong, told with what can tell why: how long it took,
    // whether the program still runs, and which windows it has on the display.
    QString failed(const QProcess& quelm, const QElapsedTimer& since, const char* what) const
    {
        const bool running = quelm.state() != QProcess::NotRunning;
        QString state = QStringLiteral("runs");
        QString windows;
        if (running)
            windows = display.xdotool({QStringLiteral("search"), QStringLiteral("--pid"),
                                       QString::number(quelm.processId())});
        else if (quelm.exitStatus() == QProcess::CrashExit)
            state = QStringLiteral("crashed");
        else
            state = QStringLiteral("ended with %1").arg(quelm.exitCode());
        std::fprintf(stderr, "startAndPowerOn: %s after %lld ms; the program %s; its windows: [%s]; frames: %zu\n",
                     what, static_cast<long long>(since.elapsed()), qPrintable(state),
                     qPrintable(windows.simplified()), radio.logSize());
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
};

} // namespace testsupport
