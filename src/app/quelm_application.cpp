/*
 * Catches failures that escape event handlers or start-up, then puts the radio in receive, saves
 * the last state, shows the failure and ends the process. watchWindow installs the receive and
 * save callbacks, setMessageBox turns the handler on, and notify or main's start-up step calls
 * fail. fail does its steps in a fixed order: log, receive, save (noted as text), message box,
 * end_. The handling_ flag stops a nested failure from starting that sequence again.
 */
#include "app/quelm_application.h"

#include <cstdio>
#include <cstdlib>

#include <QDebug>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELM_LEAK_CHECKER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUELM_LEAK_CHECKER 1
#endif
#ifdef QUELM_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

#include "front_panel/quelm.h"
#include "platform/errors.h"

namespace quelm {

namespace {

void endProcessNow(int code)
{
    // std::_Exit flushes no stdio buffers, so output still waiting in them would be lost without
    // this.
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace

void endWithoutLibraryTeardown(int code)
{
#ifdef QUELM_LEAK_CHECKER
    __lsan_do_leak_check();
#endif
    endProcessNow(code);
}

QuelmApplication::QuelmApplication(int& argc, char** argv) : QApplication(argc, argv), end_(endProcessNow) {}

QuelmApplication* QuelmApplication::instance()
{
    return dynamic_cast<QuelmApplication*>(QCoreApplication::instance());
}

void QuelmApplication::setEnd(std::function<void(int)> end)
{
    // An empty function falls back to the default, so fail never calls an empty end_.
    end_ = end ? std::move(end) : std::function<void(int)>(endProcessNow);
}

bool QuelmApplication::notify(QObject* receiver, QEvent* event)
{
    if (!box_)
        return QApplication::notify(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        fail(std::current_exception());
    }
    // Reached only when fail returns, as it does under a test's end_ or a nested failure; the
    // event then counts as unhandled.
    return false;
}

QString QuelmApplication::describe(std::exception_ptr failure)
{
    try {
        // Rethrowing is how the failure's type is tested; the catch clauses are tried in order, so
        // a PlatformError gives its own message rather than what().
        std::rethrow_exception(failure);
    } catch (const PlatformError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unknown failure.");
    }
}

void QuelmApplication::fail(std::exception_ptr failure)
{
    fail(describe(failure));
}

void QuelmApplication::watchWindow(Quelm& window)
{
    // Both lambdas capture the window by reference, so it must outlive any later failure that runs
    // them.
    setEndTransmit([&window] { window.endTransmit(); });
    // The state goes before the unload step: a failure inside that step itself
    // would otherwise find the unload already begun and leave the state unwritten.
    setSaveState([&window] {
        window.SaveLastState();
        window.Form_Unload();
    });
}

void QuelmApplication::endTransmit()
{
    if (!endTransmit_)
        return;
    try {
        endTransmit_();
    } catch (...) {
        qCritical().noquote() << "Quelm: the radio could not be put in receive:"
                              << describe(std::current_exception());
    }
}

QString QuelmApplication::saveStateNote()
{
    if (!save_)
        return QStringLiteral("The last radio state was not saved: start-up had not finished.");
    try {
        save_();
        return QStringLiteral("The last radio state has been saved.");
    } catch (...) {
        return QStringLiteral("The last radio state could not be saved: %1").arg(describe(std::current_exception()));
    }
}

void QuelmApplication::fail(const QString& what)
{
    qCritical().noquote() << "Quelm: unexpected failure:" << what;
    // Saving the state and the message box serve events; a failure among them
    // belongs to the one being handled and must not start a second round.
    if (handling_)
        return;
    handling_ = true;
    endTransmit();
    const QString note = saveStateNote();
    if (box_) {
        try {
            box_->critical(QStringLiteral("Quelm has met an unexpected failure and must close.\n\n%1\n\n%2")
                               .arg(what, note));
        } catch (...) {
            qCritical().noquote() << "Quelm: the failure message could not be shown.";
        }
    }
    end_(kFailureExitCode);
    // Reached only when end_ returns, so a later failure is handled from the start.
    handling_ = false;
}

} // namespace quelm
