#pragma once
// What every reader of the driver's files must hold on any text: it refuses it with a problem
// that names the file, or it accepts it and what it read survives a write and a second read.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/skvread/ini.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", what, detail.c_str());
  std::abort();
}

// Parse(text, file, Value*, Problem*) -> bool; Format(const Value&) -> std::string.
template <typename Value, typename Parse, typename Format>
void CheckReader(std::string_view text, const std::string& file, Parse parse, Format format) {
  Value first{};
  skvread::Problem problem;
  if (!parse(text, file, &first, &problem)) {
    if (problem.file != file || problem.reason.empty()) {
      Fail("a refusal without a reason or with another file's name", problem.Text());
    }
    return;
  }
  const std::string written = format(first);
  Value second{};
  if (!parse(written, file, &second, &problem)) {
    Fail("the reader refuses what was written from what it read", problem.Text() + "\n" + written);
  }
  if (format(second) != written) {
    Fail("a second read of the written text differs", written + "\n----\n" + format(second));
  }
}

}  // namespace fuzz
