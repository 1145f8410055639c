/*
 * Looks up a module's resources by scanning its spans in order, so the first entry with a given ID
 * wins.
 */
#include "platform/ui/dialog_template.h"

namespace ui {

const DialogTemplate* Module::FindDialog(int id) const {
  for (const DialogTemplate& dialog : dialogs) {
    if (dialog.id == id) {
      return &dialog;
    }
  }
  return nullptr;
}

const IconResource* Module::FindIcon(int id) const {
  for (const IconResource& icon : icons) {
    if (icon.id == id) {
      return &icon;
    }
  }
  return nullptr;
}

std::u16string_view Module::FindString(int id) const {
  for (const StringResource& string : strings) {
    if (string.id == id) {
      return string.text;
    }
  }
  return {};
}

// One unit of `size` is kept for the NUL: a six-unit string and size 5 give four units, the NUL
// and a return of 4. An unknown ID still writes the NUL, leaving an empty string.
int Module::LoadString(int id, char16_t* buffer, int size) const {
  if (buffer == nullptr || size <= 0) {
    return 0;
  }
  std::u16string_view text = FindString(id);
  size_t count = text.size();
  if (count > static_cast<size_t>(size - 1)) {
    count = static_cast<size_t>(size - 1);
  }
  text.copy(buffer, count);
  buffer[count] = u'\0';
  return static_cast<int>(count);
}

}  // namespace ui
