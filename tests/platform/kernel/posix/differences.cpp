#include "tests/platform/kernel/differences.h"

namespace kernel_test {

// The objects are files in the private folder, and a file needs a name.
const Differences kDifferences = {
    .killedHolderLeavesFiles = true,
    .emptyNameRefused = true,
};

}  // namespace kernel_test
