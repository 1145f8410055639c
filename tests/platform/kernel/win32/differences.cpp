#include "tests/platform/kernel/differences.h"

namespace kernel_test {

// The objects are the kernel's own, named by the folder's prefix; the kernel closes a killed
// process's handles, and the prefix alone is a name.
const Differences kDifferences = {
    .killedHolderLeavesFiles = false,
    .emptyNameRefused = false,
};

}  // namespace kernel_test
