#include <sched.h>
#include <time.h>

#include <cerrno>

#include "platform/kernel/kernel.h"

namespace kernel {

void Sleep(int milliseconds) {
  if (milliseconds <= 0) {
    sched_yield();
    return;
  }
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (!EndingRequested() && nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace kernel
