#pragma once
// Qt's serial port takes a lock file named after the path it is opened by.
// Pseudo-terminal numbers are handed out again the moment a pair closes, and
// ctest runs many test processes at once, so a test opening /dev/pts/N can
// meet the lock another process still holds on that number while it closes.
// Opening through a link of the test's own gives every test its own lock.
// A program killed while it had the port open leaves its lock file behind,
// and process numbers come round again after some tens of thousands: so the
// name also carries a random part, or a later test process with the same
// number would meet that stale lock (one running as another user cannot
// remove it, and the open fails).

#include <atomic>
#include <cstdio>
#include <random>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace testsupport {

// A path no other test process uses, for a symbolic link to a device.
inline std::string uniquePortAlias()
{
    static std::atomic<int> next{0};
    static const std::string once = [] {
        std::random_device random;
        char text[16];
        std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(random()));
        return std::string(text);
    }();
    return ::testing::TempDir() + "quelm_port_" + std::to_string(::getpid()) + "_" + once + "_" +
           std::to_string(next++);
}

} // namespace testsupport
