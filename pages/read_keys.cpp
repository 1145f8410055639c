#include "pages/read_keys.h"

#include <array>
#include <cstdint>

#include "pages/behaviour_page.h"
#include "resources/resources.h"

namespace pages {
namespace {

using namespace resources::read_keys;

struct KeyBox {
  int id;
  uint32_t bit;  // of triggerKeys
};

// Top to bottom; the centre trigger stands above the grip although its bit is higher. Bit
// 0x0004 and the bits above 0x0100 have no box.
constexpr std::array keyBoxes{
    KeyBox{kLeftTriggerBox, 0x0001},   KeyBox{kRightTriggerBox, 0x0002},
    KeyBox{kLeftKeyBox, 0x0008},       KeyBox{kRightKeyBox, 0x0010},
    KeyBox{kUpKeyBox, 0x0020},         KeyBox{kDownKeyBox, 0x0040},
    KeyBox{kCentreTriggerBox, 0x0100}, KeyBox{kTriggerGripBox, 0x0080},
};

constexpr uint32_t BoxedBits() {
  uint32_t bits = 0;
  for (const KeyBox& box : keyBoxes) {
    bits |= box.bit;
  }
  return bits;
}
static_assert(BoxedBits() == 0x01FB);

// Boxes never move: a key the terminal lacks leaves a gap. Hidden boxes are set too.
void Display(Session& session, ui::Hwnd page) {
  const uint32_t available = session.capabilities.available.triggerKeys;
  const uint32_t chosen = session.settings.options.triggerKeys;
  for (const KeyBox& box : keyBoxes) {
    session.ui.ShowControl(page, box.id, (available & box.bit) != 0);
  }
  for (const KeyBox& box : keyBoxes) {
    session.ui.CheckButton(page, box.id, (chosen & box.bit) != 0);
  }
}

// The mask is the eight boxes alone: bits without a box are cleared.
void ReadBackPage(Session& session, ui::Hwnd page) {
  uint32_t mask = 0;
  for (const KeyBox& box : keyBoxes) {
    if (session.ui.IsButtonChecked(page, box.id)) {
      mask |= box.bit;
    }
  }
  session.settings.options.triggerKeys = mask;
}

}  // namespace

ui::WindowProc MakeReadKeysPage(Session& session) {
  return MakeBehaviourPage(session, {Display, Display, ReadBackPage});
}

}  // namespace pages
