// One application object for the whole binary, the locale pinned so that
// number formats are the same on every machine. It is the program's own
// application class, which acts as a plain QApplication until a test switches
// its failure handler on.
//
// The binary ends as the program does, without the libraries' exit-time
// teardown: Qt's sound engine can crash a process that used the sound card
// then, after every test has passed. A binary that dies on a signal shows the
// stacks of all its threads first.

#include <QLocale>

#include <gtest/gtest.h>

#include "app/quelm_application.h"
#include "support/crash_stacks.h"
#include "support/process_end.h"

int main(int argc, char** argv)
{
    testsupport::showStacksOnDeadlySignals();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    int result = 0;
    {
        quelm::QuelmApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Quelm"));
        result = RUN_ALL_TESTS();
    }
    testsupport::doProcessEndWork();
    quelm::endWithoutLibraryTeardown(result);
}
