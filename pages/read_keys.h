#pragma once
// The Read keys page: one check box per hardware key that can start a read, shown when the
// terminal has the key.

#include <array>
#include <cstdint>

#include "pages/behaviour_page.h"
#include "pages/binding.h"
#include "pages/session.h"
#include "platform/ui/ui.h"
#include "resources/resources.h"
#include "settings/records.h"

namespace pages {
namespace read_keys {

namespace ids = resources::read_keys;

inline constexpr OptionField kMask = &settings::AllOptions::triggerKeys;

constexpr Binding KeyBox(int id, uint32_t bit) {
  return BindCheck(id, kMask, bit)
      .OfferedWhen(BitOffered<&settings::AvailableOptions::triggerKeys>);
}

// Top to bottom; the centre trigger stands above the grip although its bit is higher.
inline constexpr std::array rows{
    KeyBox(ids::kLeftTriggerBox, 0x0001),   KeyBox(ids::kRightTriggerBox, 0x0002),
    KeyBox(ids::kLeftKeyBox, 0x0008),       KeyBox(ids::kRightKeyBox, 0x0010),
    KeyBox(ids::kUpKeyBox, 0x0020),         KeyBox(ids::kDownKeyBox, 0x0040),
    KeyBox(ids::kCentreTriggerBox, 0x0100), KeyBox(ids::kTriggerGripBox, 0x0080),
};
static_assert(RowsSound(rows));
// Bit 0x0004 and the bits above 0x0100 have no box.
static_assert(BoundBits(rows, kMask) == 0x01FB);

// The mask is the eight boxes alone: bits without a box are cleared.
inline void ReadBackKeys(Session& session, ui::Hwnd page) {
  ReadBack(session, page, rows);
  session.settings.options.triggerKeys &= BoundBits(rows, kMask);
}

}  // namespace read_keys

inline ui::WindowProc MakeReadKeysPage(Session& session) {
  return MakeBehaviourPage(session, {.rows = read_keys::rows, .readBack = read_keys::ReadBackKeys});
}

}  // namespace pages
