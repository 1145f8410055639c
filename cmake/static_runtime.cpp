// What the C++ runtime's terminate message calls instead of its demangler (see
// static_runtime.cmake): no name, so the message keeps the type's name as compiled.

#include <cstddef>

extern "C" char* __wrap___cxa_demangle(const char* /*name*/, char* /*buffer*/,
                                       std::size_t* /*length*/, int* status) {
  constexpr int kInvalidName = -2;
  if (status != nullptr) {
    *status = kInvalidName;
  }
  return nullptr;
}
