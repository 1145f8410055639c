/*
 * Compares the dialog templates and strings of the resource module with literal expected values.
 * The checks go from the shape of whole dialogs to the styles, places and order of single
 * controls, and then to the icon and the title string. Templates are fetched through one helper
 * that reports a missing ID and still returns something to read, so a test can go on after such a
 * failure.
 */
#include "resources/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace resources;
using read_codes::SymbologyBox;
using ui::ControlKind;
using ui::ControlTemplate;
using ui::DialogTemplate;

// The style test walks this list, so a template left out here escapes its checks.
constexpr int kAllTemplates[] = {
    kCodeOptionsTemplate,       kReadCodesTemplate, kScannerOperationTemplate,
    kScannerOperation2Template, kOthersTemplate,    kVersionTemplate,
    kReadNotificationTemplate,  kReadKeysTemplate,  kCalibrationTemplate};

// Returns a reference to the template with this ID. A missing one is recorded as a failure and
// replaced by an empty template, whose control list gives loops nothing to do. The check is an
// EXPECT because ASSERT would need a function returning void.
const DialogTemplate& Dialog(int id) {
  const DialogTemplate* dialog = SkvsetModule().FindDialog(id);
  EXPECT_NE(dialog, nullptr) << "template " << id;
  // Static, so that the returned reference stays valid after the call.
  static const DialogTemplate kEmpty{};
  return dialog != nullptr ? *dialog : kEmpty;
}

// Returns the first control with this ID, or null. The pointer leads into the dialog's own list,
// so it lives no longer than that list, and its neighbours can be reached from it.
const ControlTemplate* FindControl(const DialogTemplate& dialog, int id) {
  for (const ControlTemplate& control : dialog.controls) {
    if (control.id == id) {
      return &control;
    }
  }
  return nullptr;
}

// Style, font and point size are the same for all nine templates. Only the calibration page has
// another size, and only the version page has an extended style.
TEST(ResourceTemplates, EachTemplateHasItsCaptionShapeAndFont) {
  struct Case {
    int id;
    std::u16string_view caption;
    int cx, cy;
    uint32_t exStyle;
  };
  const Case cases[] = {
      {kCodeOptionsTemplate, u"ｺｰﾄﾞｵﾌﾟｼｮﾝ", 132, 140, 0},
      {kReadCodesTemplate, u"読取ｺｰﾄﾞ", 132, 140, 0},
      {kScannerOperationTemplate, u"ｽｷｬﾅ動作", 132, 140, 0},
      {kScannerOperation2Template, u"ｽｷｬﾅ動作2", 132, 140, 0},
      {kOthersTemplate, u"その他", 132, 140, 0},
      {kVersionTemplate, u"ﾊﾞｰｼﾞｮﾝ情報", 132, 140, 0x80000000},
      {kReadNotificationTemplate, u"読取通知", 132, 140, 0},
      {kReadKeysTemplate, u"読取ｷｰ", 132, 140, 0},
      {kCalibrationTemplate, u"SKVｷｬﾘﾌﾞﾚｰｼｮﾝ", 135, 156, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const DialogTemplate& dialog = Dialog(c.id);
    EXPECT_EQ(dialog.id, c.id);
    EXPECT_EQ(dialog.caption, c.caption);
    EXPECT_EQ(dialog.cx, c.cx);
    EXPECT_EQ(dialog.cy, c.cy);
    EXPECT_EQ(dialog.style, 0x80C00040u);
    EXPECT_EQ(dialog.exStyle, c.exStyle);
    EXPECT_EQ(dialog.font, u"System");
    EXPECT_EQ(dialog.pointSize, 9);
    EXPECT_FALSE(dialog.controls.empty());
  }
  // An ID without a template must give null, not some other dialog.
  EXPECT_EQ(SkvsetModule().FindDialog(113), nullptr);
}

// Each kind carries the styles its control needs; only the no-parameters notice starts hidden.
TEST(ResourceTemplates, ControlStylesFollowTheirKind) {
  // The styles that a visible child control has in common with the others, whatever its kind.
  constexpr uint32_t kChild = ui::WS_CHILD | ui::WS_VISIBLE;
  struct Case {
    ControlKind kind;
    // The least a control of this kind must have. The test masks with these bits, so further
    // styles on a control do not fail it.
    uint32_t required;
  };
  // Static controls have no row here; their alignment is checked separately below.
  const Case cases[] = {
      {ControlKind::Check, kChild | ui::BS_AUTOCHECKBOX | ui::WS_TABSTOP},
      {ControlKind::List, kChild | ui::CBS_DROPDOWNLIST | ui::WS_VSCROLL | ui::WS_TABSTOP},
      {ControlKind::Edit, kChild | ui::WS_BORDER | ui::ES_AUTOHSCROLL | ui::WS_TABSTOP},
      {ControlKind::UpDown,
       kChild | ui::UDS_AUTOBUDDY | ui::UDS_SETBUDDYINT | ui::UDS_ALIGNRIGHT | ui::UDS_ARROWKEYS},
      {ControlKind::Button, 0x50010000},
      {ControlKind::Icon, kChild | ui::SS_ICON},
  };
  for (int id : kAllTemplates) {
    for (const ControlTemplate& control : Dialog(id).controls) {
      SCOPED_TRACE(testing::Message() << "template " << id << " control " << control.id);
      // An ID is matched together with its template, since control IDs only need to be unique
      // within a dialog.
      const bool hiddenNotice =
          id == kScannerOperation2Template && control.id == scanner_operation2::kNothingToSetText;
      // Comparing the two truth values checks both ways: the notice must be hidden, and no other
      // control may be.
      EXPECT_EQ((control.style & ui::WS_VISIBLE) == 0, hiddenNotice);
      for (const Case& c : cases) {
        if (c.kind == control.kind) {
          EXPECT_EQ(control.style & c.required, c.required);
        }
      }
      if (control.kind == ControlKind::Check) {
        // A label with a line break, such as "Code128\nGS1-128", needs the multiline style to show
        // its second line; a label of one line must not have it.
        const bool twoLines = control.text.find(u'\n') != std::u16string_view::npos;
        EXPECT_EQ((control.style & ui::BS_MULTILINE) != 0, twoLines);
      }
      if (control.kind == ControlKind::Static) {
        // SS_LEFT is 0 and cannot be tested as a bit. SS_ICON is 3 and covers the low bits where
        // SS_CENTER is 1, so the masked value is 1 for the centred notice and 0 for left-aligned
        // text.
        EXPECT_EQ(control.style & ui::SS_ICON, hiddenNotice ? ui::SS_CENTER : ui::SS_LEFT);
      }
    }
  }
}

// The controls the pages address by ID, where a wrong text, kind or place would show.
TEST(ResourceTemplates, ControlsThePagesAddressAreWhereThePagesExpectThem) {
  struct Case {
    int templateId;
    int id;
    ControlKind kind;
    std::u16string_view text;
    int x, y, cx, cy;
  };
  // Texts are compared exactly, including line breaks and the single blank of the subtype text.
  const Case cases[] = {
      {kCodeOptionsTemplate, code_options::kReadEnabledBox, ControlKind::Check, u"読取有効", 3, 9,
       43, 10},
      {kCodeOptionsTemplate, code_options::kSubtypeText, ControlKind::Static, u" ", 49, 20, 120, 8},
      {kCodeOptionsTemplate, code_options::kMinLengthSpin, ControlKind::UpDown, u"", 46, 39, 10,
       22},
      {kCodeOptionsTemplate, code_options::kCheckCharOutputBox, ControlKind::Check,
       u"ﾁｪｯｸｷｬﾗｸﾀを出力する", 3, 119, 77, 10},
      {kReadCodesTemplate, SymbologyBox(9), ControlKind::Check, u"Code128\nGS1-128", 66, 41, 68,
       18},
      {kReadCodesTemplate, SymbologyBox(16), ControlKind::Check,
       u"GS1 DataBar Exp Stacked\n(RSS Expanded Stacked)", 1, 121, 100, 18},
      {kScannerOperationTemplate, scanner_operation::kFilterModeList, ControlKind::List, u"", 6, 90,
       120, 48},
      {kScannerOperationTemplate, scanner_operation::kFilterStartCaption, ControlKind::Static,
       u"ﾌｨﾙﾀ開\n始時間", 98, 105, 30, 16},
      {kScannerOperationTemplate, scanner_operation::kFilterStartArrows, ControlKind::UpDown, u"",
       113, 109, 10, 21},
      {kScannerOperation2Template, scanner_operation2::kNothingToSetText, ControlKind::Static,
       u"設定可能なパラメータはありません", 2, 9, 123, 8},
      {kOthersTemplate, others::kDriverLogButton, ControlKind::Button, u"ﾛｸﾞ情報を取得する", 14, 93,
       105, 34},
      {kVersionTemplate, version::kDriverVersionText, ControlKind::Static,
       u"Laser Scannerer Driver", 8, 45, 116, 19},
      {kVersionTemplate, version::kFirmwareVersionText, ControlKind::Static, u"Farmware", 8, 71,
       116, 18},
      {kReadNotificationTemplate, read_notification::kVibratorList, ControlKind::List, u"", 6, 30,
       120, 46},
      {kReadKeysTemplate, read_keys::kCentreTriggerBox, ControlKind::Check, u"ｾﾝﾀｰﾄﾘｶﾞｰ", 10, 95,
       64, 10},
      {kReadKeysTemplate, read_keys::kTriggerGripBox, ControlKind::Check, u"ﾄﾘｶﾞｰｸﾞﾘｯﾌﾟ", 10, 108,
       64, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "template " << c.templateId << " control " << c.id);
    const ControlTemplate* control = FindControl(Dialog(c.templateId), c.id);
    // Stops the whole test, not just this case, because the lines below read through the pointer.
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kind, c.kind);
    EXPECT_EQ(control->text, c.text);
    EXPECT_EQ(control->x, c.x);
    EXPECT_EQ(control->y, c.y);
    EXPECT_EQ(control->cx, c.cx);
    EXPECT_EQ(control->cy, c.cy);
  }
}

// The Read codes page addresses its boxes by symbology; the Read keys page relies on its order.
TEST(ResourceTemplates, ControlOrderOfTheCheckBoxPages) {
  const DialogTemplate& readCodes = Dialog(kReadCodesTemplate);
  // The exact count has to hold first: it makes the loop cover boxes 0 to 16, with nothing before,
  // between or after them.
  ASSERT_EQ(readCodes.controls.size(), 17u);
  for (size_t n = 0; n < readCodes.controls.size(); ++n) {
    EXPECT_EQ(readCodes.controls[n].id, SymbologyBox(static_cast<int>(n)));
    EXPECT_EQ(readCodes.controls[n].kind, ControlKind::Check);
  }
  // The expected order of the boxes on the page. Swapping two of them in the template fails here
  // even if each keeps its own ID and text.
  const int keyOrder[] = {read_keys::kLeftTriggerBox,   read_keys::kRightTriggerBox,
                          read_keys::kLeftKeyBox,       read_keys::kRightKeyBox,
                          read_keys::kUpKeyBox,         read_keys::kDownKeyBox,
                          read_keys::kCentreTriggerBox, read_keys::kTriggerGripBox};
  const DialogTemplate& readKeys = Dialog(kReadKeysTemplate);
  // Equal sizes are required before the loop, which indexes both lists with the same counter.
  ASSERT_EQ(readKeys.controls.size(), std::size(keyOrder));
  for (size_t i = 0; i < std::size(keyOrder); ++i) {
    EXPECT_EQ(readKeys.controls[i].id, keyOrder[i]);
  }
  // The Scanner operation page's up-downs must each follow their own field.
  namespace so = scanner_operation;
  // Each pair is the field first and its arrows second.
  const int pairs[][2] = {{so::kVerifyCountBox, so::kVerifyCountArrows},
                          {so::kReadCountBox, so::kReadCountArrows},
                          {so::kReadTimeoutBox, so::kReadTimeoutArrows},
                          {so::kFilterStartBox, so::kFilterStartArrows}};
  const DialogTemplate& operation = Dialog(kScannerOperationTemplate);
  for (const auto& pair : pairs) {
    const ControlTemplate* updown = FindControl(operation, pair[1]);
    ASSERT_NE(updown, nullptr);
    // An up-down with the auto-buddy style takes the control just before it as its buddy. A
    // caption put between the field and its arrows would make the arrows work on the caption.
    EXPECT_EQ((updown - 1)->id, pair[0]);
  }
}

TEST(ResourceTemplates, VersionPageShowsTheIconAndTitle) {
  const DialogTemplate& version = Dialog(kVersionTemplate);
  // Guards the reads of the first two controls below.
  ASSERT_GE(version.controls.size(), 2u);
  EXPECT_EQ(version.controls[0].kind, ControlKind::Icon);
  EXPECT_EQ(version.controls[0].iconId, kAppIcon);
  EXPECT_EQ(version.controls[1].text, u"スキャナ設定ツール");
  EXPECT_NE(version.controls[1].style & ui::SS_NOPREFIX, 0u);
  // The number alone proves little: the module must also hold an icon under it.
  EXPECT_NE(SkvsetModule().FindIcon(version.controls[0].iconId), nullptr);
}

// LoadString returns the characters copied without the terminator, 9 for this title. The view
// built from the buffer ends at the terminator, so the comparison also shows that one was written
// in the right place.
TEST(ResourceStrings, TitleIsStringOne) {
  const ui::Module& module = SkvsetModule();
  EXPECT_EQ(module.FindString(kTitleString), u"スキャナ設定ツール");
  char16_t buffer[50];
  EXPECT_EQ(module.LoadString(kTitleString, buffer, 50), 9);
  EXPECT_EQ(std::u16string_view(buffer), u"スキャナ設定ツール");
  // ID 2 yields an empty string.
  EXPECT_EQ(module.FindString(2), u"");
}

}  // namespace
