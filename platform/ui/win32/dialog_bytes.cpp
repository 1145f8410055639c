#include "platform/ui/win32/dialog_bytes.h"

#include <cstring>

namespace ui::win32 {

namespace {

constexpr uint32_t kStaticTypeMask = 0x1F;

// Appends 16-bit units to a byte buffer; the buffer is padded to 32 bits where items begin.
class Writer {
 public:
  void Word(uint16_t value) { Bytes(&value, sizeof value); }
  void Dword(uint32_t value) { Bytes(&value, sizeof value); }
  void Short(int16_t value) { Bytes(&value, sizeof value); }
  void Text(std::u16string_view text) {
    for (char16_t unit : text) {
      Word(static_cast<uint16_t>(unit));
    }
    Word(0);
  }
  void AlignDword() {
    while (bytes_.size() % 4 != 0) {
      bytes_.push_back(0);
    }
  }
  std::vector<uint32_t> Take() {
    AlignDword();
    std::vector<uint32_t> words(bytes_.size() / 4);
    std::memcpy(words.data(), bytes_.data(), bytes_.size());
    return words;
  }

 private:
  void Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    bytes_.insert(bytes_.end(), p, p + size);
  }
  std::vector<unsigned char> bytes_;
};

}  // namespace

uint16_t ClassAtom(ControlKind kind) {
  switch (kind) {
    case ControlKind::Check:
    case ControlKind::Button:
      return 0x0080;
    case ControlKind::Edit:
      return 0x0081;
    case ControlKind::Static:
    case ControlKind::Icon:
      return 0x0082;
    case ControlKind::List:
      return 0x0085;
    case ControlKind::UpDown:
      return 0;
  }
  return 0;
}

std::vector<uint32_t> BuildDialogBytes(const DialogTemplate& dialog) {
  Writer w;
  w.Dword(dialog.style);
  w.Dword(dialog.exStyle & ~kTerminalOnlyExStyles);
  w.Word(static_cast<uint16_t>(dialog.controls.size()));
  w.Short(0);  // x
  w.Short(0);  // y
  w.Short(dialog.cx);
  w.Short(dialog.cy);
  w.Word(0);  // no menu
  w.Word(0);  // the dialog class
  w.Text(dialog.caption);
  if ((dialog.style & DS_SETFONT) != 0) {
    w.Word(static_cast<uint16_t>(dialog.pointSize));
    w.Text(dialog.font == u"System" ? kDesktopFont : dialog.font);
  }
  for (const ControlTemplate& item : dialog.controls) {
    w.AlignDword();
    // The dialog manager would load an icon control's picture from the module's resources,
    // which have none, and refuse the dialog; the control starts as a plain static text.
    w.Dword(item.kind == ControlKind::Icon ? (item.style & ~kStaticTypeMask) : item.style);
    w.Dword(0);  // extended style
    w.Short(item.x);
    w.Short(item.y);
    w.Short(item.cx);
    w.Short(item.cy);
    w.Word(static_cast<uint16_t>(item.id));
    const uint16_t atom = ClassAtom(item.kind);
    if (atom != 0) {
      w.Word(0xFFFF);
      w.Word(atom);
    } else {
      w.Text(kUpDownClass);
    }
    // An icon's picture is set once the control exists; the module has no icon resource.
    w.Text(item.kind == ControlKind::Icon ? std::u16string_view() : item.text);
    w.Word(0);  // no creation data
  }
  return w.Take();
}

}  // namespace ui::win32
