#include "qnsim/SimSignals.h"

#include "qnsim/SimServer.h"

#include <csignal>

namespace qnsim {
namespace {

TSimServer *gServer = nullptr;

void onSignal(int)
{
    if (gServer)
        gServer->requestStop(); // an atomic store and a write(): safe in a handler
}

} // namespace

void stopOnTerminationSignals(TSimServer &server)
{
    gServer = &server;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

} // namespace qnsim
