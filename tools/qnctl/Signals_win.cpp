/*
 * Registers a console control handler that treats Ctrl-C, Ctrl-Break and closing the console
 * alike. The first such event asks every wait to stop and runs the hook, a later one exits with
 * code 1, and other events are passed on.
 */
#include "Signals.h"

#include "transport/TWaitControl.h"

#include <atomic>

#include <windows.h>

namespace qnctl::signals {

namespace {

std::atomic<int> gSignals{0};
std::atomic<Hook> gHook{nullptr};

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        break;
    default:
        return FALSE;
    }
    if (gSignals.fetch_add(1) > 0)
        ExitProcess(1); // the second one ends qnctl now
    TWaitControl::requestStopEverywhere();
    if (const Hook hook = gHook.load())
        hook();
    return TRUE;
}

} // namespace

void install()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool stopRequested()
{
    return gSignals.load() > 0;
}

Hook setHook(Hook hook)
{
    return gHook.exchange(hook);
}

} // namespace qnctl::signals
