#include "pages/code_options.h"

#include <span>
#include <string>

#include "pages/apply_step.h"
#include "pages/shared_page.h"
#include "resources/resources.h"
#include "settings/capabilities.h"
#include "settings/catalogue.h"
#include "settings/settings.h"

namespace pages {
namespace {

using namespace resources::code_options;
using settings::kSymbologyCount;

// A spin position that marks a length the driver does not let be set.
constexpr int kUnsettableLength = 255;

bool MinAboveMax(Lengths lengths) { return lengths.min > lengths.max; }

// The low bytes of the two spins' positions; a typed number within the range counts.
Lengths ReadLengths(Session& session, ui::Hwnd page) {
  return {static_cast<uint8_t>(session.ui.GetUpDownPos(page, kMinLengthSpin)),
          static_cast<uint8_t>(session.ui.GetUpDownPos(page, kMaxLengthSpin))};
}

void ShowLengthWarning(Session& session, ui::Hwnd page) {
  session.ui.MessageBox(page, kSaveFailed, kLengthWarningCaption, ui::MB_OK | ui::MB_ICONHAND);
}

// A wrong pair of lengths is refused with the warning.
bool LengthsAccepted(Session& session, ui::Hwnd page) {
  if (MinAboveMax(ReadLengths(session, page))) {
    ShowLengthWarning(session, page);
    return false;
  }
  return true;
}

void SetLengthRange(Session& session, ui::Hwnd page, int id) {
  const settings::LengthLimits range =
      settings::LengthRange(session.capabilities, session.settings.options.enabledSymbologies, id);
  session.ui.SetUpDownRange(page, kMinLengthSpin, range.lower, range.upper);
  session.ui.SetUpDownRange(page, kMaxLengthSpin, range.lower, range.upper);
}

void SetLengths(Session& session, ui::Hwnd page, Lengths lengths) {
  session.ui.SetUpDownPos(page, kMinLengthSpin, lengths.min);
  session.ui.SetUpDownPos(page, kMaxLengthSpin, lengths.max);
}

// The stored lengths, as far as the range lets the spins hold them; what they show is noted.
void ShowStoredLengths(Session& session, ui::Hwnd page, int id) {
  const settings::SymbologyEdit& edit = session.settings.edits[id];
  SetLengths(session, page, {edit.minLength, edit.maxLength});
  session.symbology.lengthsShown = ReadLengths(session, page);
}

// A length goes into the copy when the driver lets it be set and the person changed it: a spin
// left as shown may hold a clamped number, not the stored one.
uint8_t LengthToStore(bool settable, uint8_t position, uint8_t shown, uint8_t stored) {
  return settable && position != shown ? position : stored;
}

void StoreLengths(Session& session, int id, Lengths lengths, settings::SymbologyEdit& record) {
  const settings::Capabilities& caps = session.capabilities;
  const Lengths shown = session.symbology.lengthsShown;
  record.minLength =
      LengthToStore(caps.minLengthSettable[id] == 1, lengths.min, shown.min, record.minLength);
  record.maxLength =
      LengthToStore(caps.maxLengthSettable[id] == 1, lengths.max, shown.max, record.maxLength);
}

// The list position that shows symbology `id`. Selecting by name would pick "WPC Addon" for
// "WPC" and "UPC-E Addon" for "UPC-E", whose names they begin with.
int DisplayPositionOf(int id) {
  for (int p = 0; p < kSymbologyCount; ++p) {
    if (settings::symbologyDisplayOrder[p] == id) {
      return p;
    }
  }
  return 0;
}

// The symbology the list has selected; the shown one while it has none.
int SelectedSymbology(Session& session, ui::Hwnd page) {
  const int p = session.ui.ListSelection(page, kSymbologyList);
  if (p < 0 || p >= kSymbologyCount) {
    return session.symbology.currentSymbology;
  }
  return settings::symbologyDisplayOrder[p];
}

// The code at the selected position of a list of the first `count` codes; `stored` when the
// list has no selection.
uint8_t SelectedCode(Session& session, ui::Hwnd page, int list, std::span<const int32_t> codes,
                     int count, uint8_t stored) {
  const int p = session.ui.ListSelection(page, list);
  if (p < 0 || p >= count || static_cast<size_t>(p) >= codes.size()) {
    return stored;
  }
  return static_cast<uint8_t>(codes[static_cast<size_t>(p)]);
}

uint8_t SelectedOutputFormat(Session& session, ui::Hwnd page, int id) {
  return SelectedCode(session, page, kOutputFormatList, session.capabilities.outputFormatCodes[id],
                      session.capabilities.outputFormatCount[id],
                      session.settings.edits[id].outputFormat);
}

// What the output-format list stores: a symbology without output formats gets format 0.
uint8_t OutputFormatToStore(Session& session, ui::Hwnd page, int id) {
  return session.capabilities.outputFormatOffered[id] == 1 ? SelectedOutputFormat(session, page, id)
                                                           : 0;
}

uint8_t SelectedCheckCharMode(Session& session, ui::Hwnd page, int id) {
  return SelectedCode(
      session, page, kCheckCharModeList, session.capabilities.checkCharModeCodes[id],
      session.capabilities.checkCharModeCount[id], session.settings.edits[id].checkCharMode);
}

// An output format without a label is shown as its code, so entries stay apart.
std::u16string OutputFormatLabel(const settings::Capabilities& caps, int id, int i) {
  const std::u16string_view label = caps.outputFormatLabels[id][i];
  if (!label.empty()) {
    return std::u16string(label);
  }
  return settings::DecimalText(caps.outputFormatCodes[id][i]);
}

// The offered output formats, with the stored code's position selected. A code the driver does
// not list selects nothing, so that taking the list over keeps it.
void FillOutputFormats(Session& session, ui::Hwnd page, int id) {
  const settings::Capabilities& caps = session.capabilities;
  const uint8_t stored = session.settings.edits[id].outputFormat;
  session.ui.ListReset(page, kOutputFormatList);
  int selection = -1;
  if (caps.outputFormatOffered[id] == 1) {
    for (int i = 0; i < caps.outputFormatCount[id]; ++i) {
      session.ui.ListAppend(page, kOutputFormatList, OutputFormatLabel(caps, id, i));
      if (caps.outputFormatCodes[id][i] == stored) {
        selection = i;
      }
    }
  }
  session.ui.ListSelect(page, kOutputFormatList, selection);
}

// The offered check-character modes labelled by their codes. A single mode is selected as it
// is; otherwise the first slot holding the stored code, or position 0.
void FillCheckCharModes(Session& session, ui::Hwnd page, int id) {
  const settings::Capabilities& caps = session.capabilities;
  session.ui.ListReset(page, kCheckCharModeList);
  const int count = settings::ByteListCount(caps.checkCharModeList[id]);
  for (int i = 0; i < count; ++i) {
    session.ui.ListAppend(page, kCheckCharModeList,
                          settings::CheckCharModeLabel(id, caps.checkCharModeList[id][i]));
  }
  int selection = 0;
  if (count >= 2) {
    const uint8_t stored = session.settings.edits[id].checkCharMode;
    for (int i = 0; i < settings::kValueListSlots; ++i) {
      if (caps.checkCharModeCodes[id][i] == stored) {
        selection = i;
        break;
      }
    }
  }
  session.ui.ListSelect(page, kCheckCharModeList, selection);
}

void Refresh(Session& session, ui::Hwnd page, int id) {
  const settings::Capabilities& caps = session.capabilities;
  const settings::SymbologyEdit& edit = session.settings.edits[id];
  session.ui.ShowControl(page, kMinLengthField, caps.minLengthSettable[id] == 1);
  session.ui.ShowControl(page, kMaxLengthField, caps.maxLengthSettable[id] == 1);
  SetLengthRange(session, page, id);
  session.ui.CheckButton(page, kCheckCharOutputBox, edit.checkCharOutput == 1);
  session.ui.ShowControl(page, kCheckCharOutputBox, caps.checkCharOutputOffered[id] == 1);
  session.ui.CheckButton(page, kReadEnabledBox, session.settings.enableChecks[id] != 0);
  ShowStoredLengths(session, page, id);
  session.ui.ShowControl(page, kOutputFormatList, caps.outputFormatOffered[id] == 1);
  FillOutputFormats(session, page, id);
  session.ui.ShowControl(page, kCheckCharModeList, caps.checkCharModeOffered[id] == 1);
  FillCheckCharModes(session, page, id);
}

void ShowSubtype(Session& session, ui::Hwnd page, int id) {
  std::u16string text;
  if (id >= settings::kFirstDataBar) {
    // By appends: GCC 12 at -O2 sees a false restrict overlap in the concatenation.
    text = u"(";
    text += settings::dataBarSubtypeNames[id - settings::kFirstDataBar];
    text += u")";
  }
  session.ui.SetText(page, kSubtypeText, text);
}

void StoreEnabled(Session& session, ui::Hwnd page, int id) {
  const bool ticked = session.ui.IsButtonChecked(page, kReadEnabledBox);
  session.settings.enableChecks[id] = ticked ? 1 : 0;
  session.settings.edits[id].enabled = ticked ? 1 : 0;
}

void TakeSaveDuty(Session& session) {
  session.symbology.codeOptionsSavesOnApply = 1;
  session.symbology.readCodesSavesOnApply = 0;
}

// The page as created: Code39 shown, with its lists filled as a refresh fills them; the offered
// flags are not consulted and the subtype text stays as the template has it.
void Create(Session& session, ui::Hwnd page) {
  session.apply.defaultsJustRestored = 0;
  TakeSaveDuty(session);
  settings::UnpackSettings(session.settings);
  for (int p = 0; p < kSymbologyCount; ++p) {
    session.ui.ListAppend(page, kSymbologyList,
                          settings::symbologyNames[settings::symbologyDisplayOrder[p]].view());
  }
  constexpr int kCode39 = 0;
  FillOutputFormats(session, page, kCode39);
  FillCheckCharModes(session, page, kCode39);
  const settings::AllOptions& options = session.settings.options;
  session.ui.CheckButton(page, kReadEnabledBox, (options.enabledSymbologies & 1u) != 0);
  session.ui.CheckButton(page, kCheckCharOutputBox,
                         options.symbologies[kCode39].checkCharOutput == 1);
  session.ui.ShowControl(page, kMinLengthField, true);
  session.ui.ShowControl(page, kMaxLengthField, true);
  session.symbology.currentSymbology = kCode39;
  SetLengthRange(session, page, kCode39);
  session.ui.ListSelect(page, kSymbologyList, DisplayPositionOf(kCode39));
  ShowStoredLengths(session, page, kCode39);
}

// Another symbology chosen: the shown one's controls go into its editing copy first. A wrong
// pair of lengths puts the list back and drops the lengths; the rest is stored.
void Switch(Session& session, ui::Hwnd page) {
  session.apply.defaultsJustRestored = 0;
  const settings::Capabilities& caps = session.capabilities;
  const int id = session.symbology.currentSymbology;
  settings::SymbologyEdit& edit = session.settings.edits[id];
  const Lengths lengths = ReadLengths(session, page);
  if (MinAboveMax(lengths)) {
    ShowLengthWarning(session, page);
    session.ui.ListSelect(page, kSymbologyList, DisplayPositionOf(id));
  } else if (caps.minLengthSettable[id] == 1) {
    StoreLengths(session, id, lengths, edit);
  }
  if (caps.outputFormatOffered[id] == 1) {
    edit.outputFormat = SelectedOutputFormat(session, page, id);
  }
  if (caps.checkCharModeOffered[id] == 1) {
    edit.checkCharMode = SelectedCheckCharMode(session, page, id);
  }
  StoreEnabled(session, page, id);
  if (caps.checkCharOutputOffered[id] == 1) {
    edit.checkCharOutput = session.ui.IsButtonChecked(page, kCheckCharOutputBox) ? 1 : 0;
  }
  const int shown = SelectedSymbology(session, page);
  session.symbology.currentSymbology = shown;
  Refresh(session, page, shown);
  ShowSubtype(session, page, shown);
}

void OutputFormatChosen(Session& session, ui::Hwnd page) {
  const int id = session.symbology.currentSymbology;
  session.settings.edits[id].outputFormat = OutputFormatToStore(session, page, id);
  session.apply.defaultsJustRestored = 0;
}

void CheckCharModeChosen(Session& session, ui::Hwnd page) {
  const int id = session.symbology.currentSymbology;
  session.settings.edits[id].checkCharMode = SelectedCheckCharMode(session, page, id);
  session.apply.defaultsJustRestored = 0;
}

// The enable bit follows at once, and with it the length range; the spins keep their numbers,
// and a length the person had not touched stays untouched.
void EnableClicked(Session& session, ui::Hwnd page) {
  const int id = session.symbology.currentSymbology;
  StoreEnabled(session, page, id);
  settings::PackSymbologyEnables(session.settings);
  const Lengths lengths = ReadLengths(session, page);
  SetLengthRange(session, page, id);
  SetLengths(session, page, lengths);
  const Lengths now = ReadLengths(session, page);
  Lengths& shown = session.symbology.lengthsShown;
  shown.min = lengths.min == shown.min ? now.min : shown.min;
  shown.max = lengths.max == shown.max ? now.max : shown.max;
}

// A wrong pair warns on every second scroll notification; an arrow press sends two.
void SpinCheck(Session& session, ui::Hwnd page) {
  session.apply.defaultsJustRestored = 0;
  if (!MinAboveMax(ReadLengths(session, page))) {
    return;
  }
  int32_t& toggle = session.symbology.lengthWarningToggle;
  if (toggle == 0) {
    ShowLengthWarning(session, page);
    toggle = 1;
  } else {
    toggle = 0;
  }
}

// Shown again: the enable states the Read codes page packed come in; the lists, the
// check-character output box, the visibility and the subtype text stay as the page was left.
void Activate(Session& session, ui::Hwnd page) {
  TakeSaveDuty(session);
  const int id = SelectedSymbology(session, page);
  session.symbology.currentSymbology = id;
  settings::UnpackSettings(session.settings);
  session.ui.CheckButton(page, kReadEnabledBox, session.settings.enableChecks[id] != 0);
  SetLengthRange(session, page, id);
  ShowStoredLengths(session, page, id);
}

// The shown symbology's controls into its copy, then the copies into the record. A list without
// a selection keeps the stored code.
void TakeOver(Session& session, ui::Hwnd page) {
  const int id = session.symbology.currentSymbology;
  StoreEnabled(session, page, id);
  const Lengths lengths = ReadLengths(session, page);
  if (lengths.min != kUnsettableLength && lengths.max != kUnsettableLength) {
    StoreLengths(session, id, lengths, session.settings.edits[settings::symbologyRecordIndex[id]]);
  }
  settings::SymbologyEdit& edit = session.settings.edits[id];
  edit.outputFormat = OutputFormatToStore(session, page, id);
  edit.checkCharMode = SelectedCheckCharMode(session, page, id);
  edit.checkCharOutput = session.ui.IsButtonChecked(page, kCheckCharOutputBox) ? 1 : 0;
  settings::PackSymbologyEnables(session.settings);
  settings::PackSymbologySettings(session.settings);
}

Answer Leave(Session& session, ui::Hwnd page) {
  session.apply.defaultsJustRestored = 0;
  if (!LengthsAccepted(session, page)) {
    return Answer::Refuse;
  }
  TakeOver(session, page);
  return Answer::Allow;
}

// The save token stays with this page after its save: it was shown last, so a later apply of
// the same sheet must read its controls again.
Answer Apply(Session& session, ui::Hwnd page) {
  PageHooks hooks;
  hooks.maySave = [&session] { return session.symbology.codeOptionsSavesOnApply == 1; };
  hooks.validate = [&session, page] { return LengthsAccepted(session, page); };
  hooks.readBack = [&session, page] { TakeOver(session, page); };
  return RunApplyStep(session, page, hooks);
}

// Every command of the symbology list is answered handled.
constexpr Command<Session> commands[] = {
    {kSymbologyList, ui::CBN_SELCHANGE, Switch, Answer::Handled},
    {kOutputFormatList, ui::CBN_SELCHANGE, OutputFormatChosen},
    {kCheckCharModeList, ui::CBN_SELCHANGE, CheckCharModeChosen},
    {kReadEnabledBox, ui::BN_CLICKED, EnableClicked},
};
static_assert(OneRowPerControl<Session>(commands));

constexpr PageEvents<Session> events{
    .create = Answering<Create, Answer::Handled>,
    .activate = Answering<Activate, Answer::Allow>,
    .leave = Leave,
    .apply = Apply,
    .commands = commands,
    .scroll = Answering<SpinCheck, Answer::NotHandled>,
};

}  // namespace

ui::WindowProc MakeCodeOptionsPage(Session& session) { return MakePage(session, events); }

}  // namespace pages
