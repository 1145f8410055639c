#include <sched.h>

#include "platform/kernel/kernel.h"
#include "platform/kernel/posix/signal_wait.h"

namespace kernel {

void Sleep(int milliseconds) {
  if (milliseconds <= 0) {
    sched_yield();
    return;
  }
  detail::WaitReadable(-1, milliseconds);
}

}  // namespace kernel
