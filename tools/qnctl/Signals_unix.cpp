#include "Signals.h"

#include "transport/TWaitControl.h"

#include <atomic>
#include <csignal>

#include <signal.h>

namespace qnctl::signals {

namespace {

std::atomic<int> gSignals{0};
std::atomic<Hook> gHook{nullptr};

extern "C" void onStopSignal(int sig)
{
    if (gSignals.fetch_add(1) > 0) {
        // The second one: end now, as the signal would have without a handler.
        struct sigaction dfl = {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(sig, &dfl, nullptr);
        raise(sig); // delivered when this handler returns
        return;
    }
    TWaitControl::requestStopEverywhere();
    if (const Hook hook = gHook.load())
        hook();
}

} // namespace

void install()
{
    struct sigaction sa = {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a blocking terminal read ends at once
    for (const int sig : {SIGINT, SIGTERM})
        sigaction(sig, &sa, nullptr);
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
