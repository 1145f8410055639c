#pragma once
// The kernel's own waits beside the signal descriptor (kernel::SignalDescriptor).

namespace kernel::detail {

enum class Woken { kReady, kTimedOut, kEnding };

// Waits until `fd` (-1: none) is readable, at most `timeoutMs` (-1: without limit). The signals
// that come meanwhile are taken; one that ends the program ends the wait (kEnding, also when
// it came before the wait). kReady also when poll fails, for the call on `fd` to say why.
Woken WaitReadable(int fd, int timeoutMs);

}  // namespace kernel::detail
