#include "pages/code_options.h"

#include <span>
#include <string>
#include <string_view>

#include "pages/apply_step.h"
#include "pages/binding.h"
#include "pages/shared_page.h"
#include "resources/resources.h"
#include "settings/capabilities.h"
#include "settings/catalogue.h"
#include "settings/settings.h"

namespace pages {
namespace {

using namespace resources::code_options;
using settings::kSymbologyCount;

// The check-character output box is ticked by 1 alone; a box still showing the stored value
// keeps it, which may be neither 1 nor 0.
uint32_t GetCheckCharOutput(const settings::Settings& settings, int symbology) {
  return settings.edits[static_cast<size_t>(symbology)].checkCharOutput == 1 ? 1 : 0;
}

void SetCheckCharOutput(settings::Settings& settings, int symbology, uint32_t value) {
  uint8_t& stored = settings.edits[static_cast<size_t>(symbology)].checkCharOutput;
  if (value != GetCheckCharOutput(settings, symbology)) {
    stored = static_cast<uint8_t>(value);
  }
}

// The two boxes over the shown symbology's editing copy.
constexpr Binding boxes[] = {
    BindCheck(kReadEnabledBox, EnableFlag(kShownSymbology), 1),
    BindCheck(kCheckCharOutputBox,
              OptionField(kShownSymbology, GetCheckCharOutput, SetCheckCharOutput), 1),
};
static_assert(RowsSound(boxes));
constexpr std::span<const Binding> readEnabledRows = std::span(boxes).first<1>();
constexpr std::span<const Binding> checkCharOutputRows = std::span(boxes).subspan<1>();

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

void SetLengthRange(Session& session, ui::Hwnd page, int symbology) {
  const settings::LengthLimits range = settings::LengthRange(
      session.capabilities, session.settings.options.enabledSymbologies, symbology);
  session.ui.SetUpDownRange(page, kMinLengthSpin, range.lower, range.upper);
  session.ui.SetUpDownRange(page, kMaxLengthSpin, range.lower, range.upper);
}

void SetLengths(Session& session, ui::Hwnd page, Lengths lengths) {
  session.ui.SetUpDownPos(page, kMinLengthSpin, lengths.min);
  session.ui.SetUpDownPos(page, kMaxLengthSpin, lengths.max);
}

// The stored lengths, as far as the range lets the spins hold them; what they show is noted.
void ShowStoredLengths(Session& session, ui::Hwnd page, int symbology) {
  const settings::SymbologyEdit& edit = session.settings.edits[symbology];
  SetLengths(session, page, {edit.minLength, edit.maxLength});
  session.symbology.lengthsShown = ReadLengths(session, page);
}

// A length goes into the copy when the driver lets it be set and the person changed it: a spin
// left as shown may hold a clamped number, not the stored one.
uint8_t LengthToStore(bool settable, uint8_t position, uint8_t shown, uint8_t stored) {
  return settable && position != shown ? position : stored;
}

void StoreLengths(Session& session, int symbology, Lengths lengths, settings::SymbologyEdit& edit) {
  const settings::Capabilities& caps = session.capabilities;
  const Lengths shown = session.symbology.lengthsShown;
  edit.minLength =
      LengthToStore(caps.minLengthSettable[symbology] == 1, lengths.min, shown.min, edit.minLength);
  edit.maxLength =
      LengthToStore(caps.maxLengthSettable[symbology] == 1, lengths.max, shown.max, edit.maxLength);
}

// The list position that shows `symbology`. Selecting by name would pick "WPC Addon" for
// "WPC" and "UPC-E Addon" for "UPC-E", whose names they begin with.
int DisplayPositionOf(int symbology) {
  for (int p = 0; p < kSymbologyCount; ++p) {
    if (settings::symbologyDisplayOrder[p] == symbology) {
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

uint8_t SelectedOutputFormat(Session& session, ui::Hwnd page, int symbology, uint8_t stored) {
  const settings::Capabilities& caps = session.capabilities;
  return SelectedCode(session, page, kOutputFormatList, caps.outputFormatCodes[symbology],
                      caps.outputFormatCount[symbology], stored);
}

// What the output-format list stores: a symbology without output formats gets format 0.
uint8_t OutputFormatToStore(Session& session, ui::Hwnd page, int symbology, uint8_t stored) {
  if (session.capabilities.outputFormatOffered[symbology] != 1) {
    return 0;
  }
  return SelectedOutputFormat(session, page, symbology, stored);
}

uint8_t SelectedCheckCharMode(Session& session, ui::Hwnd page, int symbology, uint8_t stored) {
  const settings::Capabilities& caps = session.capabilities;
  return SelectedCode(session, page, kCheckCharModeList, caps.checkCharModeCodes[symbology],
                      caps.checkCharModeCount[symbology], stored);
}

// An output format without a label is shown as its code, so entries stay apart.
std::u16string OutputFormatLabel(const settings::Capabilities& caps, int symbology, int i) {
  const std::u16string_view label = caps.outputFormatLabels[symbology][i];
  if (!label.empty()) {
    return std::u16string(label);
  }
  return settings::DecimalText(caps.outputFormatCodes[symbology][i]);
}

// The offered output formats, with the stored code's position selected. A code the driver does
// not list selects nothing, so that taking the list over keeps it.
void FillOutputFormats(Session& session, ui::Hwnd page, int symbology) {
  const settings::Capabilities& caps = session.capabilities;
  const uint8_t stored = session.settings.edits[symbology].outputFormat;
  session.ui.ListReset(page, kOutputFormatList);
  int selection = -1;
  if (caps.outputFormatOffered[symbology] == 1) {
    for (int i = 0; i < caps.outputFormatCount[symbology]; ++i) {
      session.ui.ListAppend(page, kOutputFormatList, OutputFormatLabel(caps, symbology, i));
      if (caps.outputFormatCodes[symbology][i] == stored) {
        selection = i;
      }
    }
  }
  session.ui.ListSelect(page, kOutputFormatList, selection);
}

// The offered check-character modes, labelled by their codes; returns how many there are.
int FillCheckCharModes(Session& session, ui::Hwnd page, int symbology) {
  const settings::Capabilities& caps = session.capabilities;
  session.ui.ListReset(page, kCheckCharModeList);
  const int count = settings::ByteListCount(caps.checkCharModeList[symbology]);
  for (int i = 0; i < count; ++i) {
    session.ui.ListAppend(
        page, kCheckCharModeList,
        settings::CheckCharModeLabel(symbology, caps.checkCharModeList[symbology][i]));
  }
  return count;
}

// The first of the first `count` positions that holds the stored check-character mode; -1 when
// the driver does not list it, so that taking the list over keeps it.
int StoredCheckCharModePosition(Session& session, int symbology, int count) {
  const settings::Capabilities& caps = session.capabilities;
  const uint8_t stored = session.settings.edits[symbology].checkCharMode;
  for (int i = 0; i < count; ++i) {
    if (caps.checkCharModeCodes[symbology][i] == stored) {
      return i;
    }
  }
  return -1;
}

// A single mode is selected whatever is stored: it is the one the scanner runs.
void ShowCheckCharModes(Session& session, ui::Hwnd page, int symbology) {
  const int count = FillCheckCharModes(session, page, symbology);
  session.ui.ListSelect(page, kCheckCharModeList,
                        count < 2 ? 0 : StoredCheckCharModePosition(session, symbology, count));
}

void Refresh(Session& session, ui::Hwnd page, int symbology) {
  const settings::Capabilities& caps = session.capabilities;
  session.ui.ShowControl(page, kMinLengthField, caps.minLengthSettable[symbology] == 1);
  session.ui.ShowControl(page, kMaxLengthField, caps.maxLengthSettable[symbology] == 1);
  SetLengthRange(session, page, symbology);
  Display(session, page, boxes);
  session.ui.ShowControl(page, kCheckCharOutputBox, caps.checkCharOutputOffered[symbology] == 1);
  ShowStoredLengths(session, page, symbology);
  session.ui.ShowControl(page, kOutputFormatList, caps.outputFormatOffered[symbology] == 1);
  FillOutputFormats(session, page, symbology);
  session.ui.ShowControl(page, kCheckCharModeList, caps.checkCharModeOffered[symbology] == 1);
  ShowCheckCharModes(session, page, symbology);
}

void ShowSubtype(Session& session, ui::Hwnd page, int symbology) {
  const std::u16string_view subtype = settings::symbologies[symbology].subtype;
  std::u16string text;
  if (!subtype.empty()) {
    // By appends: GCC 12 at -O2 sees a false restrict overlap in the concatenation.
    text = u"(";
    text += subtype;
    text += u")";
  }
  session.ui.SetText(page, kSubtypeText, text);
}

void TakeSaveDuty(Session& session) {
  session.symbology.codeOptionsSavesOnApply = 1;
  session.symbology.readCodesSavesOnApply = 0;
}

// The page as created: Code39 shown, with its lists filled as a refresh fills them, but a single
// check-character mode selected only when it is the stored one; the offered flags are not
// consulted and the subtype text stays as the template has it.
void Create(Session& session, ui::Hwnd page) {
  TakeSaveDuty(session);
  settings::UnpackSettings(session.settings);
  constexpr int kCode39 = 0;
  session.symbology.currentSymbology = kCode39;
  for (int p = 0; p < kSymbologyCount; ++p) {
    session.ui.ListAppend(page, kSymbologyList,
                          settings::symbologyNames[settings::symbologyDisplayOrder[p]].view());
  }
  FillOutputFormats(session, page, kCode39);
  const int modes = FillCheckCharModes(session, page, kCode39);
  session.ui.ListSelect(page, kCheckCharModeList,
                        StoredCheckCharModePosition(session, kCode39, modes));
  Display(session, page, boxes);
  session.ui.ShowControl(page, kMinLengthField, true);
  session.ui.ShowControl(page, kMaxLengthField, true);
  SetLengthRange(session, page, kCode39);
  session.ui.ListSelect(page, kSymbologyList, DisplayPositionOf(kCode39));
  ShowStoredLengths(session, page, kCode39);
}

// Another symbology chosen: the shown one's controls go into its editing copy first. A wrong
// pair of lengths puts the list back and drops the lengths; the rest is stored.
void Switch(Session& session, ui::Hwnd page) {
  const settings::Capabilities& caps = session.capabilities;
  const int symbology = session.symbology.currentSymbology;
  settings::SymbologyEdit& edit = session.settings.edits[symbology];
  const Lengths lengths = ReadLengths(session, page);
  if (MinAboveMax(lengths)) {
    ShowLengthWarning(session, page);
    session.ui.ListSelect(page, kSymbologyList, DisplayPositionOf(symbology));
  } else if (caps.minLengthSettable[symbology] == 1) {
    StoreLengths(session, symbology, lengths, edit);
  }
  if (caps.outputFormatOffered[symbology] == 1) {
    edit.outputFormat = SelectedOutputFormat(session, page, symbology, edit.outputFormat);
  }
  if (caps.checkCharModeOffered[symbology] == 1) {
    edit.checkCharMode = SelectedCheckCharMode(session, page, symbology, edit.checkCharMode);
  }
  ReadBack(session, page, readEnabledRows);
  if (caps.checkCharOutputOffered[symbology] == 1) {
    ReadBack(session, page, checkCharOutputRows);
  }
  const int shown = SelectedSymbology(session, page);
  session.symbology.currentSymbology = shown;
  Refresh(session, page, shown);
  ShowSubtype(session, page, shown);
}

void OutputFormatChosen(Session& session, ui::Hwnd page) {
  const int symbology = session.symbology.currentSymbology;
  uint8_t& format = session.settings.edits[symbology].outputFormat;
  format = OutputFormatToStore(session, page, symbology, format);
}

void CheckCharModeChosen(Session& session, ui::Hwnd page) {
  const int symbology = session.symbology.currentSymbology;
  uint8_t& mode = session.settings.edits[symbology].checkCharMode;
  mode = SelectedCheckCharMode(session, page, symbology, mode);
}

// The enable bit follows at once, and with it the length range; the spins keep their numbers,
// and a length the person had not touched stays untouched.
void EnableClicked(Session& session, ui::Hwnd page) {
  const int symbology = session.symbology.currentSymbology;
  ReadBack(session, page, readEnabledRows);
  settings::PackSymbologyEnables(session.settings);
  const Lengths lengths = ReadLengths(session, page);
  SetLengthRange(session, page, symbology);
  SetLengths(session, page, lengths);
  const Lengths now = ReadLengths(session, page);
  Lengths& shown = session.symbology.lengthsShown;
  shown.min = lengths.min == shown.min ? now.min : shown.min;
  shown.max = lengths.max == shown.max ? now.max : shown.max;
}

// A wrong pair warns on every second scroll notification; an arrow press sends two.
void SpinCheck(Session& session, ui::Hwnd page) {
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
  const int symbology = SelectedSymbology(session, page);
  session.symbology.currentSymbology = symbology;
  settings::UnpackSettings(session.settings);
  Display(session, page, readEnabledRows);
  SetLengthRange(session, page, symbology);
  ShowStoredLengths(session, page, symbology);
}

// The shown symbology's controls into its editing copy, the one the record index gives, then
// the copies into the record. A list without a selection keeps the stored code.
void TakeOver(Session& session, ui::Hwnd page) {
  const int symbology = session.symbology.currentSymbology;
  const int index = settings::symbologyRecordIndex[symbology];
  settings::SymbologyEdit& edit = session.settings.edits[index];
  ReadBack(session, page, boxes);
  const Lengths lengths = ReadLengths(session, page);
  if (lengths.min != kUnsettableLength && lengths.max != kUnsettableLength) {
    StoreLengths(session, symbology, lengths, edit);
  }
  edit.outputFormat = OutputFormatToStore(session, page, symbology, edit.outputFormat);
  edit.checkCharMode = SelectedCheckCharMode(session, page, symbology, edit.checkCharMode);
  settings::PackSymbologyEnables(session.settings);
  settings::PackSymbologySettings(session.settings);
}

Answer Leave(Session& session, ui::Hwnd page) {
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

// `handler` after clearing the restore-defaults flag, so that a later apply saves again.
template <auto handler>
auto ClearingRestored(Session& session, ui::Hwnd page) {
  session.apply.defaultsJustRestored = 0;
  return handler(session, page);
}

// Every event clears the restore-defaults flag but two that leave it as it is, ticking 読取有効
// and becoming active, and the apply, which the flag guards. Every command of the symbology
// list is answered handled.
constexpr Command<Session> commands[] = {
    {kSymbologyList, ui::CBN_SELCHANGE, ClearingRestored<Switch>, Answer::Handled},
    {kOutputFormatList, ui::CBN_SELCHANGE, ClearingRestored<OutputFormatChosen>},
    {kCheckCharModeList, ui::CBN_SELCHANGE, ClearingRestored<CheckCharModeChosen>},
    {kReadEnabledBox, ui::BN_CLICKED, EnableClicked},
};
static_assert(OneRowPerControl<Session>(commands));

constexpr PageEvents<Session> events{
    .create = Answering<ClearingRestored<Create>, Answer::Handled>,
    .activate = Answering<Activate, Answer::Allow>,
    .leave = ClearingRestored<Leave>,
    .apply = Apply,
    .commands = commands,
    .scroll = Answering<ClearingRestored<SpinCheck>, Answer::NotHandled>,
};

}  // namespace

ui::WindowProc MakeCodeOptionsPage(Session& session) { return MakePage(session, events); }

}  // namespace pages
