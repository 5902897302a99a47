// Stops the server's loop on SIGINT, SIGTERM or SIGHUP, so that qnsim can
// save its articles and remove its link before it exits.
#pragma once

namespace qnsim {
class TSimServer;
void stopOnTerminationSignals(TSimServer &server);
} // namespace qnsim
