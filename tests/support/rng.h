#pragma once
// The random source of the randomised tests: one seed gives one run, on every platform.

#include <cstdint>
#include <random>

namespace test_support {

class Rng {
 public:
  explicit Rng(uint32_t seed) : gen_(seed) {}
  int Below(int n) { return static_cast<int>(gen_() % static_cast<uint32_t>(n)); }
  bool Percent(int p) { return Below(100) < p; }
  uint8_t Byte() { return static_cast<uint8_t>(gen_()); }
  uint32_t Word() { return gen_(); }

 private:
  std::mt19937 gen_;
};

}  // namespace test_support
