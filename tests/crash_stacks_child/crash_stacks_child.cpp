// Started by the crash stacks test: the test binaries' trap installed as
// their main installs it, then a second thread dies (QUELM_CRASH_HOW: "abort"
// or "segv") while the main thread waits in a function of its own.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/crash_stacks.h"

namespace {

[[gnu::noinline]] void mainThreadWaitsHere()
{
    while (true)
        std::this_thread::yield();
}

[[gnu::noinline]] void secondThreadDiesHere(const std::string& how)
{
    if (how == "abort")
        std::abort();
    // Not null, which the undefined-behaviour checker would stop at first.
    volatile std::uintptr_t address = 16;
    auto* volatile nowhere = reinterpret_cast<volatile int*>(address);
    *nowhere = 1;
}

} // namespace

int main()
{
    testsupport::showStacksOnDeadlySignals();
    const char* how = std::getenv("QUELM_CRASH_HOW");
    if (!how)
        return 2;
    std::thread([how] { secondThreadDiesHere(how); }).detach();
    mainThreadWaitsHere();
}
