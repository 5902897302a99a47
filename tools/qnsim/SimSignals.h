// Ends the application's event loop on SIGINT, SIGTERM or SIGHUP, so that
// qnsim can save its articles and remove its link before it exits.
#pragma once

namespace qnsim {
void quitOnTerminationSignals();
} // namespace qnsim
