// The terminal's key decoder on any bytes, read whole and read in pieces: the pieces must give
// the same events, since a terminal's bytes reach us in reads of any size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/round_trip.h"
#include "platform/ui/terminal/keys.h"

namespace {

std::string Show(const std::vector<terminal::InputEvent>& events) {
  std::string out;
  for (const terminal::InputEvent& e : events) {
    out += terminal::Describe(e);
    out += '\n';
  }
  return out;
}

std::vector<terminal::InputEvent> Decode(std::string_view bytes, size_t piece) {
  terminal::KeyDecoder decoder;
  std::vector<terminal::InputEvent> events;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = std::min(bytes.size(), start + piece);
    // A CR that ends a read is an Enter at once (a key must not wait for a LF that may never
    // come), so a split between CR and LF is not one a terminal makes us see as a single key.
    while (end < bytes.size() && bytes[end - 1] == '\r') {
      ++end;
    }
    decoder.Feed(bytes.substr(start, end - start), events);
    start = end;
  }
  decoder.Timeout(events);
  if (decoder.Pending()) {
    fuzz::Fail("bytes still wait after the Esc delay", Show(events));
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) {
    return 0;
  }
  // The first byte chooses the size of the pieces.
  const size_t piece = 1 + data[0] % 8;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<terminal::InputEvent> whole = Decode(bytes, bytes.size() + 1);
  const std::vector<terminal::InputEvent> pieces = Decode(bytes, piece);
  if (whole != pieces) {
    fuzz::Fail("read in pieces the bytes give other events", Show(whole) + "----\n" + Show(pieces));
  }
  return 0;
}
