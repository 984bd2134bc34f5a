// A test binary that dies on a signal tells where every one of its threads
// stood. A small program with the same trap dies in a thread of its own while
// its main thread waits in a function of its own.

#include <csignal>
#include <string>

#include <QProcess>

#include <gtest/gtest.h>

#include "support/needs.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUELM_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELM_TEST_ASAN 1
#endif
#endif

namespace {

struct Death {
    const char* how;
    int signal;
    const char* name;
};

class CrashStacks : public ::testing::TestWithParam<Death> {};

TEST_P(CrashStacks, ADeadlySignalShowsTheStackOfEveryThreadAndStillEndsTheProcess)
{
    QUELM_NEEDS(testsupport::missingPrograms({QStringLiteral("gdb")}, "to show the stacks"));
    const Death d = GetParam();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUELM_CRASH_HOW"), QString::fromLatin1(d.how));
    // The sanitizer's own report of the crash must still come, however it ends.
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    child.setProcessEnvironment(env);
    child.start(QStringLiteral(QUELM_CRASH_STACKS_CHILD), {});
    ASSERT_TRUE(child.waitForFinished(240000)) << "the child did not end";
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    const std::string shown = err.toStdString();

    EXPECT_TRUE(err.contains(QStringLiteral("got signal %1 (%2)").arg(d.signal).arg(QLatin1String(d.name)))) << shown;
    EXPECT_TRUE(err.contains(QStringLiteral("the stack of the thread that got it"))) << shown;
    if (err.contains(QStringLiteral("ptrace: Operation not permitted")))
        GTEST_SKIP() << "this system lets no debugger attach to a process, so only the dying thread is shown";
    EXPECT_TRUE(err.contains(QStringLiteral("secondThreadDiesHere"))) << shown;
    EXPECT_TRUE(err.contains(QStringLiteral("mainThreadWaitsHere"))) << "the other thread is shown too\n" << shown;
    EXPECT_TRUE(err.contains(QStringLiteral("end of the stacks"))) << shown;

#ifdef QUELM_TEST_ASAN
    if (d.signal == SIGSEGV) {
        // The sanitizer reports the crash after the stacks, and ends the process its own way.
        EXPECT_TRUE(err.contains(QStringLiteral("AddressSanitizer: SEGV"))) << shown;
        EXPECT_GT(err.indexOf(QStringLiteral("AddressSanitizer: SEGV")), err.indexOf(QStringLiteral("end of the stacks")));
        EXPECT_FALSE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0);
        return;
    }
#endif
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(child.exitCode(), d.signal) << "ended by the same signal";
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashStacks,
                         ::testing::Values(Death{"abort", SIGABRT, "ABRT"}, Death{"segv", SIGSEGV, "SEGV"}),
                         [](const ::testing::TestParamInfo<Death>& i) { return std::string(i.param.how); });

} // namespace
