#include "support/crash_stacks.h"

#include <execinfo.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

namespace {

// Everything the handler needs is made before any signal can come: in the
// handler only async-signal-safe calls are made (write, vfork, execve,
// waitpid, sigaction, raise).
struct Trap {
    std::string gdb;                 // full path; empty where gdb is not installed
    std::vector<std::string> words;  // gdb's arguments but the process number
    std::vector<char*> argv;         // gdb -p <pid> and the words
    char pid[24]{};                  // filled in as the signal comes: a forked child is itself
    struct sigaction previous[NSIG]{};
};

Trap* trap = nullptr;
std::atomic<bool> reporting{false};

constexpr int kSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGILL, SIGFPE};

void say(const char* text)
{
    [[maybe_unused]] const auto n = ::write(STDERR_FILENO, text, std::strlen(text));
}

// The decimal digits of value at the end of buf; returns where they begin.
char* digits(unsigned long value, char* buf, int size)
{
    int i = size;
    buf[--i] = '\0';
    do {
        buf[--i] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && i > 0);
    return buf + i;
}

void sayNumber(unsigned long value)
{
    char buf[24];
    say(digits(value, buf, sizeof buf));
}

std::string onPath(const char* program)
{
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// The dying thread's own stack, from the C library: there even where gdb is
// missing or the system lets no debugger attach. Names only what the binary
// exports; the addresses are for addr2line.
void showThisThread()
{
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    say("the stack of the thread that got it:\n");
    ::backtrace_symbols_fd(frames, n, STDERR_FILENO);
}

void showEveryThread()
{
    if (trap->gdb.empty()) {
        say("crash stacks: gdb is not installed, so no stacks (scripts/install-deps.sh installs it)\n");
        return;
    }
    char pid[24];
    std::strcpy(trap->pid, digits(static_cast<unsigned long>(::getpid()), pid, sizeof pid));
    const pid_t child = ::vfork();
    if (child == 0) {
        // gdb writes to standard error, where the test's own output goes.
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execve(trap->gdb.c_str(), trap->argv.data(), environ);
        ::_exit(127);
    }
    if (child < 0) {
        say("crash stacks: gdb could not be started\n");
        return;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

void onDeadlySignal(int sig, siginfo_t* info, void* context)
{
    // One report, from the first thread that gets here; another thread that
    // dies meanwhile waits for the process to end with the first.
    if (reporting.exchange(true)) {
        for (;;)
            ::pause();
    }
    say("\n*** the test process got signal ");
    sayNumber(static_cast<unsigned long>(sig));
    say(" (");
    say(sigabbrev_np(sig) ? sigabbrev_np(sig) : "?");
    say(") in thread ");
    sayNumber(static_cast<unsigned long>(::gettid()));
    say("; the stacks follow ***\n");
    showThisThread();
    showEveryThread();
    say("*** end of the stacks ***\n");

    // Then as it would have gone without us: a sanitizer's own report, or the
    // default end by the same signal.
    const struct sigaction& before = trap->previous[sig];
    if ((before.sa_flags & SA_SIGINFO) && before.sa_sigaction) {
        ::sigaction(sig, &before, nullptr);
        before.sa_sigaction(sig, info, context);
    } else if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
        ::sigaction(sig, &before, nullptr);
        before.sa_handler(sig);
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    ::raise(sig);
    ::_exit(128 + sig);
}

} // namespace

void showStacksOnDeadlySignals()
{
    if (trap)
        return;
    trap = new Trap;
    // The first backtrace() loads the unwinder, which a signal handler must not do.
    void* warmUp[1];
    ::backtrace(warmUp, 1);
    trap->gdb = onPath("gdb");
    trap->words = {trap->gdb, "-p", "-batch", "-nx", "-q", "-ex", "set pagination off", "-ex", "thread apply all bt 40"};
    for (auto& w : trap->words) {
        trap->argv.push_back(w.data());
        if (w == "-p")
            trap->argv.push_back(trap->pid);
    }
    trap->argv.push_back(nullptr);
    // Where the kernel lets only a process's ancestors trace it, a debugger
    // started from the process itself must be let in.
#ifdef PR_SET_PTRACER
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
#endif
    for (const int sig : kSignals) {
        struct sigaction action {};
        action.sa_sigaction = onDeadlySignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(sig, &action, &trap->previous[sig]);
    }
}

} // namespace testsupport
