// The rig of the displayed-program tests: a program that ends before its
// window shows is told as ended, with how it ended and what it wrote to
// standard error, as soon as it has ended; never as a program that runs.

#include <string>

#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/displayed_program.h"

using ::testing::HasSubstr;
using ::testing::Not;

TEST(DisplayedStart, AProgramThatEndsBeforeItsWindowShowsIsToldWithHowItEndedAndWhatItSaid)
{
    testsupport::DisplayedProgram p;
    QUELM_NEEDS(p.display.whyNot());
    ASSERT_TRUE(p.setUp(QString()));
    // A display nobody serves: the program cannot open it and ends at once,
    // as it did when it met the test display in its reset.
    p.env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":64999"));

    QProcess quelm;
    EXPECT_TRUE(p.startAndPowerOn(quelm).isEmpty());

    const std::string& report = p.startFailure();
    EXPECT_THAT(report, HasSubstr("the program's main window was not shown"));
    EXPECT_THAT(report, HasSubstr("the program was ended by signal 6"));
    EXPECT_THAT(report, HasSubstr("could not connect to display :64999"));
    EXPECT_THAT(report, Not(HasSubstr("still runs")));
}
