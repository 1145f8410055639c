// A console's Ctrl-C does not break off a read of a pipe here, so the signals keep their own
// handling and end the program at once.
#include "program/ending_signals.h"

namespace program {

void CatchEndingSignals() {}

bool EndingSignalArrived() { return false; }

}  // namespace program
