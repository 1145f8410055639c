#pragma once
// The signals that end the program, for the script front-end, which watches for none itself:
// caught, each breaks off a read of standard input, and the front-end then ends the program
// through the runtime's quit, which gives an open dialog its close.

namespace program {

// Catches SIGINT, SIGTERM, SIGHUP and SIGQUIT where the platform has them.
void CatchEndingSignals();
// Whether one of them has arrived since CatchEndingSignals.
bool EndingSignalArrived();

}  // namespace program
