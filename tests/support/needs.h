#pragma once

// Tests that start other programs (Xvfb, xdotool, openbox, xwininfo, xprop,
// pulseaudio, pactl, parec) stand aside where such a program is missing or
// will not start, as on a developer's machine set up by hand:
//     QUELM_NEEDS(p.display.whyNot());
// scripts/test.sh installs every one of them first (scripts/install-deps.sh)
// and says so with QUELM_TOOLS_INSTALLED=1. There a missing or broken program
// is a missing install step, and the test fails instead of skipping, so that
// a suite that would quietly leave its live tests out cannot pass.
//
// A skip for a reason of the machine itself (running as root, a platform
// without window frames) is no missing program and stays a GTEST_SKIP.

#include <string>

#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace testsupport {

inline bool toolsInstalled()
{
    return qEnvironmentVariableIntValue("QUELM_TOOLS_INSTALLED") == 1;
}

inline std::string whyText(const std::string& why) { return why; }
inline std::string whyText(const QString& why) { return why.toStdString(); }
inline std::string whyText(const char* why) { return why ? std::string(why) : std::string(); }

// Empty when every program named is on the path; else which are missing and
// what for ("xwininfo is missing: needed to see where the windows lie").
inline std::string missingPrograms(const QStringList& programs, const char* neededFor)
{
    QStringList missing;
    for (const QString& program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    }
    if (missing.isEmpty())
        return {};
    return (missing.join(QStringLiteral(" and ")) + (missing.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are"))
            + QStringLiteral(" missing: needed ") + QString::fromUtf8(neededFor))
        .toStdString();
}

} // namespace testsupport

// `why` is empty when nothing is missing; else the test skips, or fails where
// every tool is installed. Returns from the calling function as GTEST_SKIP does.
#define QUELM_NEEDS(why)                                                                                     \
    do {                                                                                                     \
        const std::string quelmWhyNot_ = ::testsupport::whyText(why);                                       \
        if (quelmWhyNot_.empty())                                                                            \
            break;                                                                                           \
        if (::testsupport::toolsInstalled())                                                                 \
            GTEST_FAIL() << quelmWhyNot_                                                                     \
                         << " (QUELM_TOOLS_INSTALLED=1: every program the tests start should be installed "  \
                            "by scripts/install-deps.sh and work)";                                          \
        GTEST_SKIP() << quelmWhyNot_;                                                                        \
    } while (false)
