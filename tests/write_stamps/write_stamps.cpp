// Preloaded into the program an end-to-end test starts: each write to a
// terminal (the serial port) is logged with the moment the program handed the
// bytes to the kernel, so that a test judges the program's own moments rather
// than when the simulated radio's thread, in the test's process, woke up to
// read them. QUELM_WRITE_STAMPS names the log; each line is the moment on the
// monotonic clock in nanoseconds, a space and the bytes in hex.
//
// The bytes go to the kernel by the system call itself and the log is opened
// before main: nothing here looks a symbol up (under the dynamic loader's
// lock, which a thread loading a plug-in may hold) or waits on another thread.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int logFd = -1;

ssize_t kernelWrite(int fd, const void* bytes, size_t count)
{
    return static_cast<ssize_t>(::syscall(SYS_write, fd, bytes, count));
}

// Before main, while the program has a single thread.
__attribute__((constructor)) void openLog()
{
    const char* path = std::getenv("QUELM_WRITE_STAMPS");
    if (path && *path)
        logFd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

void logWrite(const timespec& at, const void* bytes, size_t count)
{
    // Frames are tens of bytes; a longer write is logged in part.
    char line[4200];
    int n = std::snprintf(line, sizeof line, "%lld", static_cast<long long>(at.tv_sec) * 1000000000LL + at.tv_nsec);
    const auto* b = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < count && n + 4 < static_cast<int>(sizeof line); ++i)
        n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %02X", b[i]);
    line[n++] = '\n';
    // One write with O_APPEND: lines of two threads never mix.
    kernelWrite(logFd, line, static_cast<size_t>(n));
}

} // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count)
{
    if (logFd < 0 || fd == logFd || count == 0)
        return kernelWrite(fd, bytes, count);
    const int callersErrno = errno;
    const bool terminal = ::isatty(fd) == 1;
    timespec at{};
    clock_gettime(CLOCK_MONOTONIC, &at);
    errno = callersErrno;
    const ssize_t written = kernelWrite(fd, bytes, count);
    if (terminal && written > 0) {
        const int writesErrno = errno;
        logWrite(at, bytes, static_cast<size_t>(written));
        errno = writesErrno;
    }
    return written;
}
