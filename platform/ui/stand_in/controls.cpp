/*
 * Builds a window's controls from a dialog template and carries out the calls that read or change
 * them by dialog handle and control id. As a rule, calls that write go through Changing, which
 * touches the control before handing it out, and calls that read go through ControlOf, which does
 * not. Both abort on an id the dialog lacks, so a caller that is unsure asks HasControl first. An
 * up-down and the control beside it share a value, so its position calls deal with two controls.
 */
#include <cstdio>
#include <cstdlib>

#include "platform/ui/stand_in/runtime_impl.h"
#include "platform/ui/ui.h"

namespace ui {

// Keeps a pointer to the template rather than a copy, so the template must outlive the window.
// Earlier controls are dropped, and the new ones follow the template's order, which buddyIndex
// relies on.
void Runtime::Impl::BuildControls(Window& window, const DialogTemplate& dialog) {
  window.dialogTemplate = &dialog;
  window.controls.clear();
  window.controls.reserve(dialog.controls.size());
  for (const ControlTemplate& item : dialog.controls) {
    Control control;
    ControlState& state = control.state;
    state.id = item.id;
    state.kind = item.kind;
    state.style = item.style;
    state.rect = Rect{item.x, item.y, item.cx, item.cy};
    state.visible = (item.style & WS_VISIBLE) != 0;
    switch (item.kind) {
      case ControlKind::Check:
      case ControlKind::Button:
      case ControlKind::Static:
        state.text = item.text;
        break;
      case ControlKind::Icon:
        state.iconId = item.iconId;
        break;
      // The size is read before this control is added: as the third control, with two already
      // there, it gets index 1; as the first it gets -1, which Buddy takes as none.
      case ControlKind::UpDown:
        // Attaches to the control just before it, as the platform's auto-buddy does.
        state.buddyIndex = static_cast<int>(window.controls.size()) - 1;
        break;
      case ControlKind::List:
      case ControlKind::Edit:
        break;
    }
    Touch(control);
    window.controls.push_back(std::move(control));
  }
}

// Yields a pointer into the window's own vector, good until the controls are rebuilt or the window
// is erased. The first match wins when ids repeat, and controls with kNoControlId cannot be
// reached by id.
Control* Runtime::Impl::FindControl(Hwnd dialog, int id) const {
  Window* window = Find(dialog);
  if (window == nullptr || id == kNoControlId) {
    return nullptr;
  }
  for (Control& control : window->controls) {
    if (control.state.id == id) {
      return &control;
    }
  }
  return nullptr;
}

Control& Runtime::Impl::ControlOf(const char* function, Hwnd dialog, int id) const {
  Control* control = FindControl(dialog, id);
  if (control == nullptr) {
    // A page addressing a control its template lacks is a programming error.
    std::fprintf(stderr, "%s: window %u has no control %d\n", function,
                 static_cast<unsigned>(dialog), id);
    std::abort();
  }
  return *control;
}

Control& Runtime::Impl::Changing(const char* function, Hwnd dialog, int id) {
  Control& control = ControlOf(function, dialog, id);
  Touch(control);
  return control;
}

namespace {

Control* Buddy(Window& window, const Control& upDown) {
  int index = upDown.state.buddyIndex;
  if (index < 0 || static_cast<size_t>(index) >= window.controls.size()) {
    return nullptr;
  }
  return &window.controls[static_cast<size_t>(index)];
}

}  // namespace

bool Runtime::HasControl(Hwnd dialog, int id) const {
  return impl_->FindControl(dialog, id) != nullptr;
}

void Runtime::ShowControl(Hwnd dialog, int id, bool show) {
  impl_->Changing("ShowControl", dialog, id).state.visible = show;
}

bool Runtime::IsControlVisible(Hwnd dialog, int id) const {
  return impl_->ControlOf("IsControlVisible", dialog, id).state.visible;
}

void Runtime::CheckButton(Hwnd dialog, int id, bool checked) {
  impl_->Changing("CheckButton", dialog, id).state.checked = checked;
}

bool Runtime::IsButtonChecked(Hwnd dialog, int id) const {
  return impl_->ControlOf("IsButtonChecked", dialog, id).state.checked;
}

void Runtime::ListReset(Hwnd dialog, int id) {
  ControlState& state = impl_->Changing("ListReset", dialog, id).state;
  state.items.clear();
  // The selection has to go with the items, since GetText uses it as an index into them.
  state.selection = -1;
}

int Runtime::ListAppend(Hwnd dialog, int id, std::u16string_view text) {
  ControlState& state = impl_->Changing("ListAppend", dialog, id).state;
  state.items.emplace_back(text);
  return static_cast<int>(state.items.size()) - 1;
}

void Runtime::ListSelect(Hwnd dialog, int id, int position) {
  ControlState& state = impl_->Changing("ListSelect", dialog, id).state;
  bool inList = position >= 0 && static_cast<size_t>(position) < state.items.size();
  // With three items, 2 selects the last one, while 3 or -1 clears the selection.
  state.selection = inList ? position : -1;
}

int Runtime::ListSelectString(Hwnd dialog, int id, std::u16string_view text) {
  ControlState& state = impl_->Changing("ListSelectString", dialog, id).state;
  for (size_t i = 0; i < state.items.size(); ++i) {
    // A case-sensitive prefix match: "co" finds "combo" but not "Combo", and an empty text takes
    // the first item. With no match the selection stays as it was.
    if (std::u16string_view(state.items[i]).starts_with(text)) {
      state.selection = static_cast<int>(i);
      return state.selection;
    }
  }
  return -1;
}

int Runtime::ListSelection(Hwnd dialog, int id) const {
  return impl_->ControlOf("ListSelection", dialog, id).state.selection;
}

int Runtime::ListCount(Hwnd dialog, int id) const {
  return static_cast<int>(impl_->ControlOf("ListCount", dialog, id).state.items.size());
}

void Runtime::SetText(Hwnd dialog, int id, std::u16string_view text) {
  impl_->Changing("SetText", dialog, id).state.text = text;
}

std::u16string Runtime::GetText(Hwnd dialog, int id) const {
  const ControlState& state = impl_->ControlOf("GetText", dialog, id).state;
  if (state.kind == ControlKind::List) {
    // A drop-down list's text is its selected entry.
    if (state.selection < 0) {
      return {};
    }
    return state.items[static_cast<size_t>(state.selection)];
  }
  return state.text;
}

void Runtime::SetUpDownRange(Hwnd dialog, int id, int low, int high) {
  impl_->Changing("SetUpDownRange", dialog, id).upDown.SetRange(low, high);
}

void Runtime::SetUpDownPos(Hwnd dialog, int id, int position) {
  Control& control = impl_->Changing("SetUpDownPos", dialog, id);
  control.upDown.SetPos(position);
  if (Control* buddy = Buddy(*impl_->Find(dialog), control)) {
    // Written from the position read back, not from the argument, so the buddy shows what the
    // up-down really holds.
    buddy->state.text = UpDown::FormatPosition(control.upDown.position());
    impl_->Touch(*buddy);
  }
}

// Reading can change state: the buddy's text is taken over as the position first. That is why this
// uses ControlOf and touches the control itself, only when the position moved, say from 5 to 7.
int Runtime::GetUpDownPos(Hwnd dialog, int id) {
  Control& control = impl_->ControlOf("GetUpDownPos", dialog, id);
  Control* buddy = Buddy(*impl_->Find(dialog), control);
  if (buddy == nullptr) {
    return control.upDown.position();
  }
  const int before = control.upDown.position();
  const int position = control.upDown.TakeBuddyText(buddy->state.text);
  if (position != before) {
    impl_->Touch(control);
  }
  return position;
}

Point Runtime::ControlTopLeft(Hwnd dialog, int id) const {
  const Rect& rect = impl_->ControlOf("ControlTopLeft", dialog, id).state.rect;
  return Point{rect.x, rect.y};
}

void Runtime::MoveControl(Hwnd dialog, int id, Point topLeft) {
  Rect& rect = impl_->Changing("MoveControl", dialog, id).state.rect;
  rect.x = topLeft.x;
  rect.y = topLeft.y;
}

}  // namespace ui
