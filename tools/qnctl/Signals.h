// Ctrl-C and termination requests for qnctl.
//
// The first SIGINT or SIGTERM (Ctrl-C, Ctrl-Break or closing the console on
// Windows) stops every wait of the core at once: the exchange in progress ends
// within a fraction of a second with -33031, every further register command
// fails at once, and the command ends by its partial-result rules (target
// file untouched, "Stopped.", exit code 1). A second signal ends qnctl at once.
#pragma once

namespace qnctl::signals {

// Installs the handlers for the rest of the run; called once from main.
void install();

// A first signal came.
bool stopRequested();

// An extra action of the first signal, run inside the signal handler (so it
// may only store to atomics); nullptr: none. Returns the previous one.
using Hook = void (*)();
Hook setHook(Hook hook);

} // namespace qnctl::signals
