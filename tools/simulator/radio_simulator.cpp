/*
 * Runs the simulated radio on its own thread. A loop waits in ppoll on a wake-up pipe and the
 * pseudo-terminal's descriptors, then, under the shared mutex, services the port's watch,
 * assembles the program's input into frames and writes whatever OutputLine has due. Each received
 * frame is logged, then echoed and answered by the model unless silenced. The public methods lock
 * the same mutex and wait on `changed`, which the loop signals after every pass. stop joins the
 * thread before it closes the port and the pipe.
 */
#include "simulator/radio_simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "simulator/simulator_impl.h"

namespace quelm::sim {

namespace {

using Clock = OutputLine::Clock;

// With nothing to send the loop still wakes now and then; every real event
// (input, control, an open or close of the device) wakes it at once.
constexpr auto kIdleWait = std::chrono::milliseconds(50);

std::string wallClockStamp()
{
    const auto now = std::chrono::system_clock::now();
    const auto t = std::chrono::system_clock::to_time_t(now);
    // The microseconds within the current second, for the six-digit fraction of the UTC stamp.
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1'000'000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%06lldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<long long>(us));
    return buf;
}

// For the tests of the tests: QUELM_SIM_WAKE_LATE_MS makes the radio's thread
// sleep that long each time input reaches it, before it reads the input, as a
// busy machine may hold it up. Read from the environment so that a whole
// suite, quelm-sim included, can be run against a slow radio.
std::chrono::milliseconds wakeLateFromEnvironment()
{
    const char* text = std::getenv("QUELM_SIM_WAKE_LATE_MS");
    if (!text || !*text)
        return std::chrono::milliseconds(0);
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    // Only a whole decimal number from 1 to 60000 is taken; text such as "20x", 0 or a negative
    // value gives no delay.
    return std::chrono::milliseconds(*end == '\0' && ms > 0 && ms <= 60'000 ? ms : 0);
}

}  // namespace

RadioSimulator::Impl::Impl(SimulatorOptions opts)
    : options(std::move(opts)),
      model(options),
      line(options.baudRate),
      wakeLateOnInput_(wakeLateFromEnvironment())
{
}

RadioSimulator::Impl::~Impl() { stop(); }

void RadioSimulator::Impl::start()
{
    std::lock_guard lock(mutex);
    if (running)
        return;
    int fds[2];
    // The pipe lets another thread cut the loop's ppoll short by writing a byte to it.
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make the simulator's wake-up pipe");
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    try {
        port.open(options.symlinkPath);
    } catch (...) {
        ::close(wakeRead_);
        ::close(wakeWrite_);
        // If the port fails to open, the pipe is closed and the descriptors are reset, so the
        // object stays stopped and start can be tried again.
        wakeRead_ = wakeWrite_ = -1;
        throw;
    }
    if (!options.logFilePath.empty())
        logFile.open(options.logFilePath, std::ios::app);
    stopping = false;
    running = true;
    thread_ = std::thread([this] { run(); });
}

void RadioSimulator::Impl::stop()
{
    {
        std::lock_guard lock(mutex);
        if (!running)
            return;
        // The flag is set under the lock, and the join happens outside it, because the loop takes
        // the mutex on every pass and would otherwise never get to see the flag.
        stopping = true;
    }
    wake();
    thread_.join();
    std::lock_guard lock(mutex);
    port.close();
    line.clear();
    assembler.reset();
    logFile.close();
    ::close(wakeRead_);
    ::close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
    running = false;
    changed.notify_all();
}

void RadioSimulator::Impl::wake()
{
    if (wakeWrite_ >= 0) {
        const char c = 1;
        [[maybe_unused]] const auto n = ::write(wakeWrite_, &c, 1);
    }
}

void RadioSimulator::Impl::run()
{
    while (!stopping) {
        // Descriptor slots stay at -1, which ppoll ignores, until the port supplies them under the
        // lock.
        pollfd fds[3] = {{wakeRead_, POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        timespec timeout{};
        {
            std::lock_guard lock(mutex);
            fds[1].fd = port.watchFd();
            fds[2].fd = port.masterFd();
            auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(kIdleWait);
            // The wait is cut to when the front frame is due, clamped between zero and kIdleWait.
            // For example, a frame due in 3 ms gives a 3 ms timeout, and one already overdue gives
            // zero.
            if (const auto due = line.nextDue())
                wait = std::clamp(std::chrono::duration_cast<std::chrono::nanoseconds>(*due - Clock::now()),
                                  std::chrono::nanoseconds(0), wait);
            timeout.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
        }
        ppoll(fds, 3, &timeout, nullptr);
        if (wakeLateOnInput_.count() > 0 && (fds[2].revents & POLLIN))
            std::this_thread::sleep_for(wakeLateOnInput_);
        // Every pending wake-up byte is read out, so that several wake() calls lead to one pass
        // and the next ppoll does not return at once.
        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        std::lock_guard lock(mutex);
        const auto now = Clock::now();
        port.serviceWatch();  // before the input: a new opener's first frame gets its answer
        serviceInput(now);
        // Time is read again because reading input may take a while, and the echoes and answers it
        // queued are timed from the earlier `now`.
        serviceOutput(Clock::now());
        changed.notify_all();
    }
}

void RadioSimulator::Impl::serviceInput(Clock::time_point now)
{
    if (!port.isOpen())
        return;
    std::uint8_t buf[512];
    for (;;) {
        // Reads until the master gives no more bytes or fails. A frame split across reads is
        // joined by the assembler.
        const ssize_t n = ::read(port.masterFd(), buf, sizeof buf);
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            if (auto frame = assembler.feed(buf[i]))
                onFrame(*frame, now);
    }
}

void RadioSimulator::Impl::serviceOutput(Clock::time_point now)
{
    // takeDue runs even while the port is closed, so the frames that were due leave the queue and
    // are lost rather than sent later.
    const Bytes due = line.takeDue(now);
    // A closed port loses what the radio sends, as a real line would.
    if (due.empty() || !port.isOpen() || !port.clientOpen())
        return;
    std::size_t off = 0;
    while (off < due.size()) {
        const ssize_t n = ::write(port.masterFd(), due.data() + off, due.size() - off);
        if (n <= 0)
            return;  // nobody reads and the line is full: the rest is lost
        off += static_cast<std::size_t>(n);
    }
}

void RadioSimulator::Impl::onFrame(const Bytes& frame, Clock::time_point now)
{
    // Every received frame is recorded and logged, even the ones the silent settings leave
    // unanswered.
    frames.push_back({now, frame});
    writeLog(frame);
    if (silentForever)
        return;
    if (silentFrames > 0) {
        --silentFrames;
        return;
    }
    // The echo is queued before the answer, so the program hears its own frame back first.
    line.push(frame, OutputLine::Origin::Echo, now);
    if (const auto answer = model.answer(frame))
        line.push(*answer, OutputLine::Origin::Radio, now);
}

void RadioSimulator::Impl::writeLog(const Bytes& frame)
{
    if (logFile.is_open())
        logFile << wallClockStamp() << ' ' << toHex(frame) << std::endl;
}

void RadioSimulator::Impl::sendFromRadio(const Bytes& frame)
{
    // The loop is woken so that it works out its timeout again from the new frame's due time.
    line.push(frame, OutputLine::Origin::Radio, Clock::now());
    wake();
}

// ---- the public face ----

RadioSimulator::RadioSimulator(SimulatorOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

RadioSimulator::~RadioSimulator() = default;

void RadioSimulator::start() { impl_->start(); }
void RadioSimulator::stop() { impl_->stop(); }

bool RadioSimulator::running() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->running;
}

std::string RadioSimulator::devicePath() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->port.path();
}

bool RadioSimulator::clientOpen() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->port.isOpen() && impl_->port.clientOpen();
}

std::string RadioSimulator::control(const std::string& line) { return impl_->control(line); }

std::vector<LoggedFrame> RadioSimulator::log() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->frames;
}

std::size_t RadioSimulator::logSize() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->frames.size();
}

void RadioSimulator::clearLog()
{
    std::lock_guard lock(impl_->mutex);
    impl_->frames.clear();
}

bool RadioSimulator::waitForFrames(std::size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->frames.size() >= n; });
}

std::optional<LoggedFrame> RadioSimulator::waitForFrame(const std::function<bool(const Bytes&)>& pred,
                                                        std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(impl_->mutex);
    std::optional<LoggedFrame> found;
    // `checked` lives across wake-ups, so each logged frame is tested by the predicate only once.
    std::size_t checked = 0;
    impl_->changed.wait_for(lock, timeout, [&] {
        for (; checked < impl_->frames.size(); ++checked)
            if (pred(impl_->frames[checked].bytes)) {
                found = impl_->frames[checked];
                return true;
            }
        return false;
    });
    return found;
}

bool RadioSimulator::waitForOutputDrained(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(impl_->mutex);
    // It also returns true once the simulator has stopped, since a stopped loop never drains the
    // line.
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->line.empty() || !impl_->running; });
}

void RadioSimulator::onRadioFrameSent(SentHook hook)
{
    std::lock_guard lock(impl_->mutex);
    if (!hook) {
        impl_->line.setSentHook({});
        return;
    }
    impl_->line.setSentHook([hook = std::move(hook)](const Bytes& frame, OutputLine::Origin origin,
                                                     OutputLine::Clock::time_point lastByteLeft) {
        // Echo frames are filtered out, so the caller's hook sees only what the radio itself sent.
        if (origin == OutputLine::Origin::Radio)
            hook(frame, lastByteLeft);
    });
}

RadioState RadioSimulator::state() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->model.state();
}

}  // namespace quelm::sim
