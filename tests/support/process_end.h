#pragma once

// Work a test process does as it ends. The test programs end without the
// exit-time teardown of the libraries' global objects (see test_main.cpp), so
// what a helper of the tests would have done in the destructor of a static
// object is asked for here; it is done latest first.

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

inline std::vector<std::function<void()>>& processEndWork()
{
    static std::vector<std::function<void()>> work;
    return work;
}

inline void atProcessEnd(std::function<void()> work) { processEndWork().push_back(std::move(work)); }

inline void doProcessEndWork()
{
    auto& work = processEndWork();
    while (!work.empty()) {
        std::function<void()> next = std::move(work.back());
        work.pop_back();
        next();
    }
}

} // namespace testsupport
