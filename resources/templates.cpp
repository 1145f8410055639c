// The module's dialog templates, string table and icon. Positions and sizes are dialog units;
// a two-line label has a line feed between its lines and belongs to a multi-line control.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

#include "resources/resources.h"
#include "settings/catalogue.h"

namespace resources {
namespace {

using read_codes::SymbologyBox;
using ui::ControlKind;
using ui::ControlTemplate;
using ui::DialogTemplate;
using ui::kNoControlId;

// Builds the tool's resources entirely as compile-time constants. Style constants feed small
// builder functions, the builders fill one control array per dialog, and kDialogs joins those
// arrays with captions and sizes. kModule then groups dialogs, strings and icons, and SkvsetModule
// hands out that one constant. The checks near the end run in the compiler, so a template that
// breaks a rule stops the build instead of failing when its dialog opens.
constexpr uint32_t kChild = ui::WS_CHILD | ui::WS_VISIBLE;
constexpr uint32_t kCheckStyle = kChild | ui::BS_AUTOCHECKBOX | ui::WS_TABSTOP;
constexpr uint32_t kListStyle = kChild | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP;
constexpr uint32_t kEditStyle = kChild | ui::WS_BORDER | ui::ES_AUTOHSCROLL | ui::WS_TABSTOP;
// UDS_AUTOBUDDY picks the preceding control as the partner, UDS_SETBUDDYINT writes the position
// into its text, and UDS_ALIGNRIGHT moves the arrows to its right edge. That is why an up-down's
// own coordinates need not line up with its field on Windows.
constexpr uint32_t kUpDownStyle =
    kChild | ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT | ui::UDS_ALIGNRIGHT | ui::UDS_ARROWKEYS;
constexpr uint32_t kButtonStyle = 0x50010000;
constexpr uint32_t kLabelStyle = kChild | ui::SS_LEFT;
// SS_NOPREFIX shows an ampersand as it stands instead of underlining the letter after it.
constexpr uint32_t kNoPrefixLabelStyle = kChild | ui::SS_LEFT | ui::SS_NOPREFIX;
constexpr uint32_t kIconStyle = kChild | ui::SS_ICON;
constexpr uint32_t kCalibrationTextStyle = 0x50020000;
constexpr uint32_t kDialogStyle = 0x80C00040;
constexpr std::u16string_view kFont = u"System";
constexpr int16_t kPointSize = 9;
// Shared by the eight pages; ControlsPlaced also uses this size as the limit for a control's
// corner.
constexpr int16_t kPageWidth = 132;
constexpr int16_t kPageHeight = 140;
// The string table's title, also shown on the Version page.
constexpr std::u16string_view kTitle = u"スキャナ設定ツール";

// Ties the literal to its named flags: 0x40000000 child, 0x10000000 visible and 0x00010000 tab
// stop add up to 0x50010000, and BS_PUSHBUTTON is zero.
static_assert(kButtonStyle == (kChild | ui::WS_TABSTOP | ui::BS_PUSHBUTTON));
static_assert(kCalibrationTextStyle == (kChild | ui::WS_GROUP | ui::SS_LEFT));
// 0x80000000 popup, 0x00C00000 caption and 0x40 for the font. DS_SETFONT must be present for a
// dialog template to carry a font name and point size.
static_assert(kDialogStyle == (ui::WS_POPUP | ui::WS_CAPTION | ui::DS_SETFONT));

constexpr bool IsTwoLines(std::u16string_view text) {
  return text.find(u'\n') != std::u16string_view::npos;
}

constexpr ControlTemplate Check(int16_t id, std::u16string_view text, int16_t x, int16_t y,
                                int16_t cx, int16_t cy) {
  // A button draws its text on one line unless it has BS_MULTILINE, so the style follows from the
  // text and a label gaining a line feed needs no other change. Label makes no such choice,
  // because left-aligned static text breaks at a line feed by itself.
  return {id,   ControlKind::Check,
          text, x,
          y,    cx,
          cy,   IsTwoLines(text) ? (kCheckStyle | ui::BS_MULTILINE) : kCheckStyle};
}

// For a drop-down list cy covers the opened list, not just the closed field. Lists 12 units apart
// can therefore have heights of 36 to 60 without colliding while closed.
constexpr ControlTemplate List(int16_t id, int16_t x, int16_t y, int16_t cx, int16_t cy) {
  return {id, ControlKind::List, u"", x, y, cx, cy, kListStyle};
}

constexpr ControlTemplate Edit(int16_t id, int16_t x, int16_t y, int16_t cx, int16_t cy) {
  return {id, ControlKind::Edit, u"", x, y, cx, cy, kEditStyle};
}

constexpr ControlTemplate UpDown(int16_t id, int16_t x, int16_t y, int16_t cx, int16_t cy) {
  return {id, ControlKind::UpDown, u"", x, y, cx, cy, kUpDownStyle};
}

// The style is a parameter because some labels differ from the default: those that show ampersands
// literally, the calibration text, and the notice that starts hidden.
constexpr ControlTemplate Label(int16_t id, std::u16string_view text, int16_t x, int16_t y,
                                int16_t cx, int16_t cy, uint32_t style = kLabelStyle) {
  return {id, ControlKind::Static, text, x, y, cx, cy, style};
}

constexpr ControlTemplate Button(int16_t id, std::u16string_view text, int16_t x, int16_t y,
                                 int16_t cx, int16_t cy) {
  return {id, ControlKind::Button, text, x, y, cx, cy, kButtonStyle};
}

// The controls come as a span, which owns nothing, so pass an array with static storage, as the
// ones here are. Only the version page gives an extended style.
constexpr DialogTemplate Page(int16_t id, std::u16string_view caption,
                              std::span<const ControlTemplate> controls, uint32_t exStyle = 0) {
  return {id, caption, kPageWidth, kPageHeight, kDialogStyle, exStyle, kFont, kPointSize, controls};
}

// 104: one symbology at a time. Each up-down attaches to the edit field just before it.
constexpr std::array kCodeOptions{
    Check(code_options::kReadEnabledBox, u"読取有効", 3, 9, 43, 10),
    List(code_options::kSymbologyList, 49, 7, 81, 42),
    Label(code_options::kSubtypeText, u" ", 49, 20, 120, 8),
    Label(kNoControlId, u"有効桁数", 8, 31, 62, 8),
    Edit(code_options::kMinLengthField, 27, 41, 29, 14),
    UpDown(code_options::kMinLengthSpin, 46, 39, 10, 22),
    Edit(code_options::kMaxLengthField, 86, 41, 31, 14),
    UpDown(code_options::kMaxLengthSpin, 109, 41, 10, 22),
    Label(kNoControlId, u"最小", 8, 43, 18, 8),
    Label(kNoControlId, u"最大", 67, 43, 18, 8),
    List(code_options::kOutputFormatList, 10, 71, 115, 60),
    Label(code_options::kOutputFormatHeading, u"出力ﾌｫｰﾏｯﾄ", 4, 62, 67, 8),
    List(code_options::kCheckCharModeList, 10, 100, 115, 48),
    Label(code_options::kCheckCharModeHeading, u"読取時のﾁｪｯｸｷｬﾗｸﾀ", 4, 91, 64, 8),
    Check(code_options::kCheckCharOutputBox, u"ﾁｪｯｸｷｬﾗｸﾀを出力する", 3, 119, 77, 10),
};

// 105: one box per symbology, labelled by its row of the catalogue, at its place here.
struct Place {
  int16_t x, y, cx, cy;
};
// Two columns, at x 1 and x 66. The position in this table is the symbology's number, so entry 3,
// {66, 11, 31, 10}, becomes the box with ID 1013 + 3 = 1016. The taller entries, 18 and 26, leave
// room for more than one line.
constexpr Place kReadCodesPlaces[] = {
    {1, 1, 42, 10},   {66, 1, 34, 10},   {1, 11, 52, 10},  {66, 11, 31, 10}, {1, 21, 54, 10},
    {66, 21, 33, 10}, {1, 31, 43, 10},   {66, 31, 43, 10}, {1, 41, 42, 18},  {66, 41, 68, 18},
    {1, 59, 27, 10},  {66, 59, 32, 10},  {1, 69, 65, 26},  {66, 69, 68, 26}, {1, 95, 65, 26},
    {66, 95, 68, 26}, {1, 121, 100, 18},
};
// Compares only the counts. Reordering the catalogue still passes, and then labels move to other
// boxes while the places stay as they are.
static_assert(std::size(kReadCodesPlaces) == std::size(settings::symbologies),
              "a place for every symbology's box");

// A lambda called on the spot, so the filled array is itself a constant. One index n picks the
// place, the label and the ID, which keeps the three in step; the last, n = 16, gives ID 1029.
constexpr auto kReadCodes = [] {
  std::array<ControlTemplate, std::size(kReadCodesPlaces)> boxes{};
  for (size_t n = 0; n < boxes.size(); ++n) {
    const Place& at = kReadCodesPlaces[n];
    boxes[n] = Check(SymbologyBox(static_cast<int>(n)),
                     settings::ReadCodesLabel(settings::symbologies[n]), at.x, at.y, at.cx, at.cy);
  }
  return boxes;
}();

// 106: eight lists 12 units apart (the page compacts them), then four numbers with arrows.
constexpr std::array kScannerOperation{
    List(scanner_operation::kReadModeList, 6, 6, 120, 37),
    List(scanner_operation::kSwingAngleList, 6, 18, 120, 46),
    List(scanner_operation::kLaserFocusList, 6, 30, 120, 46),
    List(scanner_operation::kOutputDestinationList, 6, 42, 120, 48),
    List(scanner_operation::kSuffixCodeList, 6, 54, 120, 60),
    List(scanner_operation::kDecodeLevelList, 6, 66, 120, 46),
    List(scanner_operation::kReadMethodList, 6, 78, 120, 36),
    List(scanner_operation::kFilterModeList, 6, 90, 120, 48),
    Label(scanner_operation::kVerifyCountCaption, u"照合\n回数", 6, 105, 28, 16),
    Label(scanner_operation::kReadCountCaption, u"読取\n回数", 41, 105, 25, 17),
    Label(scanner_operation::kReadTimeoutCaption, u"ﾀｲﾑｱｳﾄ時間", 69, 105, 27, 17),
    Label(scanner_operation::kFilterStartCaption, u"ﾌｨﾙﾀ開\n始時間", 98, 105, 30, 16),
    Edit(scanner_operation::kVerifyCountBox, 6, 122, 28, 14),
    UpDown(scanner_operation::kVerifyCountArrows, 24, 111, 10, 17),
    Edit(scanner_operation::kReadCountBox, 40, 122, 24, 14),
    UpDown(scanner_operation::kReadCountArrows, 53, 108, 10, 20),
    Edit(scanner_operation::kReadTimeoutBox, 70, 122, 22, 14),
    UpDown(scanner_operation::kReadTimeoutArrows, 82, 109, 10, 21),
    Edit(scanner_operation::kFilterStartBox, 98, 122, 25, 14),
    UpDown(scanner_operation::kFilterStartArrows, 113, 109, 10, 21),
};

// 107: the notice lies over the lists and starts hidden.
constexpr std::array kScannerOperation2{
    List(scanner_operation2::kGainList, 6, 6, 120, 37),
    List(scanner_operation2::kLearningList, 6, 18, 120, 46),
    Label(scanner_operation2::kNothingToSetText, u"設定可能なパラメータはありません", 2, 9, 123, 8,
          ui::WS_CHILD | ui::SS_CENTER),
};

constexpr std::array kOthers{
    Button(others::kCalibrationButton, u"SKVｷｬﾘﾌﾞﾚｰｼｮﾝ", 14, 13, 105, 34),
    Button(others::kRestoreDefaultsButton, u"ﾃﾞﾌｫﾙﾄ設定に戻す", 14, 53, 105, 34),
    Button(others::kDriverLogButton, u"ﾛｸﾞ情報を取得する", 14, 93, 105, 34),
};

// The icon is written out in full since no builder takes an icon's ID; its last value must name an
// entry of kIcons. Only the two texts with their own IDs can be addressed individually by ID.
constexpr std::array kVersion{
    ControlTemplate{kNoControlId, ControlKind::Icon, u"", 8, 8, 20, 20, kIconStyle, kAppIcon},
    Label(kNoControlId, kTitle, 38, 8, 86, 8, kNoPrefixLabelStyle),
    Label(kNoControlId, u"Version 2.6", 38, 19, 86, 8),
    Label(version::kDriverVersionText, u"Laser Scannerer Driver", 8, 45, 116, 19),
    Label(version::kFirmwareVersionText, u"Farmware", 8, 71, 116, 18),
    Label(kNoControlId, u"Copyright (C) 2026", 8, 113, 116, 8, kNoPrefixLabelStyle),
    Label(kNoControlId, u"Kotonoha Field Tools", 8, 124, 116, 8),
};

constexpr std::array kReadNotification{
    List(read_notification::kLedList, 6, 6, 120, 37),
    List(read_notification::kBuzzerList, 6, 18, 120, 46),
    List(read_notification::kVibratorList, 6, 30, 120, 46),
};

// 111: top to bottom; the centre trigger comes before the grip although its bit is higher.
constexpr std::array kReadKeys{
    Check(read_keys::kLeftTriggerBox, u"左ﾄﾘｶﾞｰｷｰ", 10, 17, 64, 10),
    Check(read_keys::kRightTriggerBox, u"右ﾄﾘｶﾞｰｷｰ", 10, 30, 64, 10),
    Check(read_keys::kLeftKeyBox, u"左ｷｰ", 10, 43, 64, 10),
    Check(read_keys::kRightKeyBox, u"右ｷｰ", 10, 56, 64, 10),
    Check(read_keys::kUpKeyBox, u"上ｷｰ", 10, 69, 64, 10),
    Check(read_keys::kDownKeyBox, u"下ｷｰ", 10, 82, 64, 10),
    Check(read_keys::kCentreTriggerBox, u"ｾﾝﾀｰﾄﾘｶﾞｰ", 10, 95, 64, 10),
    Check(read_keys::kTriggerGripBox, u"ﾄﾘｶﾞｰｸﾞﾘｯﾌﾟ", 10, 108, 64, 10),
};

// The dialog holds nothing but this text. Without a button in the template, closing it is left to
// the code that runs the dialog.
constexpr std::array kCalibration{
    Label(kNoControlId, u"ﾄﾘｶﾞｷｰを押すと、ﾚｰｻﾞｽｷｬﾅの振れ角調整を開始します。", 10, 48, 114, 31,
          kCalibrationTextStyle),
};

// In order of template ID, 104 to 112. The calibration dialog is spelt out because Page would
// force the page size on it, and it is 135 by 156.
constexpr std::array kDialogs{
    Page(kCodeOptionsTemplate, u"ｺｰﾄﾞｵﾌﾟｼｮﾝ", kCodeOptions),
    Page(kReadCodesTemplate, u"読取ｺｰﾄﾞ", kReadCodes),
    Page(kScannerOperationTemplate, u"ｽｷｬﾅ動作", kScannerOperation),
    Page(kScannerOperation2Template, u"ｽｷｬﾅ動作2", kScannerOperation2),
    Page(kOthersTemplate, u"その他", kOthers),
    Page(kVersionTemplate, u"ﾊﾞｰｼﾞｮﾝ情報", kVersion, ui::WS_EX_CAPTIONOKBTN),
    Page(kReadNotificationTemplate, u"読取通知", kReadNotification),
    Page(kReadKeysTemplate, u"読取ｷｰ", kReadKeys),
    DialogTemplate{kCalibrationTemplate, u"SKVｷｬﾘﾌﾞﾚｰｼｮﾝ", 135, 156, kDialogStyle, 0, kFont,
                   kPointSize, kCalibration},
};

constexpr std::array kStrings{
    ui::StringResource{kTitleString, kTitle},
};

// A handheld scanner: the head over its grip.
constexpr std::array<std::u16string_view, 2> kAppIconRows{
    u"┏━━┓",
    u"┗┓┏┛",
};

// Width 4 and height 2 repeat what the rows already show; IconRowsFit stops the build if a redrawn
// icon no longer agrees with them.
constexpr std::array kIcons{
    ui::IconResource{kAppIcon, 4, 2, kAppIconRows},
};

// ---- What the runtime relies on, checked here once.

constexpr bool IdsUnique(std::span<const ControlTemplate> controls) {
  // Starting j after i compares each pair once and never a control with itself.
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      // Controls without an ID are exempt, since several may share a dialog: the version page has
      // five. Testing one side is enough, because the IDs must also be equal.
      if (controls[i].id != kNoControlId && controls[i].id == controls[j].id) {
        return false;
      }
    }
  }
  return true;
}

// An up-down control attaches to the control before it, which must be an edit field.
constexpr bool UpDownsHaveFields(std::span<const ControlTemplate> controls) {
  for (size_t i = 0; i < controls.size(); ++i) {
    // The i == 0 test has to come first: it rejects a leading up-down before controls[i - 1] would
    // reach outside the span. A label placed between a field and its arrows fails here too.
    if (controls[i].kind == ControlKind::UpDown &&
        (i == 0 || controls[i - 1].kind != ControlKind::Edit)) {
      return false;
    }
  }
  return true;
}

// Controls and open drop-downs may reach past the edge; their corner may not. Every control is
// a child with a size.
constexpr bool ControlsPlaced(const DialogTemplate& dialog) {
  for (const ControlTemplate& control : dialog.controls) {
    // Only the corner is held inside the dialog. The subtype text at x 49, width 120, ends at 169
    // on a page 132 wide and still passes, while a corner at x 132 would not. WS_VISIBLE is not
    // required, so the hidden notice passes.
    if (control.x < 0 || control.y < 0 || control.x >= dialog.cx || control.y >= dialog.cy ||
        control.cx <= 0 || control.cy <= 0 || (control.style & ui::WS_CHILD) == 0) {
      return false;
    }
  }
  return true;
}

constexpr bool AllTemplatesSound() {
  for (const DialogTemplate& dialog : kDialogs) {
    // The result is a single yes or no, so a failed build does not say which dialog broke which
    // rule; asserting one check on one array narrows it down.
    if (!IdsUnique(dialog.controls) || !UpDownsHaveFields(dialog.controls) ||
        !ControlsPlaced(dialog)) {
      return false;
    }
  }
  return true;
}

// Every cell of an icon is one column wide in a terminal (ASCII or box drawing), so the declared
// width is what shows.
constexpr bool IconRowsFit() {
  for (const ui::IconResource& icon : kIcons) {
    // A negative height converts to a huge size_t and so cannot equal the number of rows.
    if (icon.width <= 0 || static_cast<size_t>(icon.height) != icon.rows.size()) {
      return false;
    }
    for (std::u16string_view row : icon.rows) {
      // size() counts UTF-16 units. That equals columns only because the character test below
      // admits nothing that needs two units or two columns.
      if (static_cast<int>(row.size()) != icon.width) {
        return false;
      }
      for (char16_t c : row) {
        // Accepts 0x20 to 0x7E and 0x2500 to 0x259F, which takes in block elements besides box
        // drawing. Control characters fail, and so do kana and kanji, which take two columns.
        if (!((c >= 0x20 && c < 0x7F) || (c >= 0x2500 && c <= 0x259F))) {
          return false;
        }
      }
    }
  }
  return true;
}

// Exact counts, so adding or dropping a dialog, a key box or a version line means changing the
// number here on purpose.
static_assert(kDialogs.size() == 9);
static_assert(kReadKeys.size() == 8);
static_assert(kVersion.size() == 7);
static_assert(AllTemplatesSound());
static_assert(IconRowsFit());

constexpr ui::Module kModule{kDialogs, kStrings, kIcons};

}  // namespace

// The reference stays valid for the whole process, which the runtime depends on: it keeps a
// reference to the module, not a copy.
const ui::Module& SkvsetModule() { return kModule; }

}  // namespace resources
