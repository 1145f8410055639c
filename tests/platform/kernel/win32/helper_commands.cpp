// The platform finds its own windows across processes: no registry of ours, no commands beyond
// the shared ones.
#include "tests/platform/kernel/helper_commands.h"

namespace kernel_test {

struct BackendCommands::State {};

BackendCommands::BackendCommands(const kernel::ObjectFolder& /*folder*/) {}

BackendCommands::~BackendCommands() = default;

std::optional<std::string> BackendCommands::Run(const std::string& /*command*/,
                                                std::istream& /*in*/) {
  return std::nullopt;
}

}  // namespace kernel_test
