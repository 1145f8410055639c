#include "resources/resources.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using ui::ControlKind;
using ui::ControlTemplate;
using ui::DialogTemplate;

constexpr int kAllTemplates[] = {104, 105, 106, 107, 108, 109, 110, 111, 112};

const DialogTemplate& Dialog(int id) {
  const DialogTemplate* dialog = resources::SkvsetModule().FindDialog(id);
  EXPECT_NE(dialog, nullptr) << "template " << id;
  static const DialogTemplate kEmpty{};
  return dialog != nullptr ? *dialog : kEmpty;
}

const ControlTemplate* FindControl(const DialogTemplate& dialog, int id) {
  for (const ControlTemplate& control : dialog.controls) {
    if (control.id == id) {
      return &control;
    }
  }
  return nullptr;
}

TEST(ResourceTemplates, EachTemplateHasItsCaptionShapeAndFont) {
  struct Case {
    int id;
    std::u16string_view caption;
    int cx, cy;
    uint32_t exStyle;
  };
  const Case cases[] = {
      {104, u"ｺｰﾄﾞｵﾌﾟｼｮﾝ", 132, 140, 0},    {105, u"読取ｺｰﾄﾞ", 132, 140, 0},
      {106, u"ｽｷｬﾅ動作", 132, 140, 0},      {107, u"ｽｷｬﾅ動作2", 132, 140, 0},
      {108, u"その他", 132, 140, 0},        {109, u"ﾊﾞｰｼﾞｮﾝ情報", 132, 140, 0x80000000},
      {110, u"読取通知", 132, 140, 0},      {111, u"読取ｷｰ", 132, 140, 0},
      {112, u"SKVｷｬﾘﾌﾞﾚｰｼｮﾝ", 135, 156, 0},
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
  EXPECT_EQ(resources::SkvsetModule().FindDialog(113), nullptr);
}

// Each kind carries the styles its control needs; only the no-parameters notice starts hidden.
TEST(ResourceTemplates, ControlStylesFollowTheirKind) {
  constexpr uint32_t kChild = ui::WS_CHILD | ui::WS_VISIBLE;
  struct Case {
    ControlKind kind;
    uint32_t required;
  };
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
      const bool hiddenNotice = id == 107 && control.id == 1089;
      EXPECT_EQ((control.style & ui::WS_VISIBLE) == 0, hiddenNotice);
      for (const Case& c : cases) {
        if (c.kind == control.kind) {
          EXPECT_EQ(control.style & c.required, c.required);
        }
      }
      if (control.kind == ControlKind::Check) {
        const bool twoLines = control.text.find(u'\n') != std::u16string_view::npos;
        EXPECT_EQ((control.style & ui::BS_MULTILINE) != 0, twoLines);
      }
      if (control.kind == ControlKind::Static) {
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
  const Case cases[] = {
      {104, 1047, ControlKind::Check, u"読取有効", 3, 9, 43, 10},
      {104, 1091, ControlKind::Static, u" ", 49, 20, 120, 8},
      {104, 1065, ControlKind::UpDown, u"", 46, 39, 10, 22},
      {104, 1027, ControlKind::Check, u"ﾁｪｯｸｷｬﾗｸﾀを出力する", 3, 119, 77, 10},
      {105, 1022, ControlKind::Check, u"Code128\nGS1-128", 66, 41, 68, 18},
      {105, 1029, ControlKind::Check, u"GS1 DataBar Exp Stacked\n(RSS Expanded Stacked)", 1, 121,
       100, 18},
      {106, 1072, ControlKind::List, u"", 6, 90, 120, 48},
      {106, 1090, ControlKind::Static, u"ﾌｨﾙﾀ開\n始時間", 98, 105, 30, 16},
      {106, 1010, ControlKind::UpDown, u"", 113, 109, 10, 21},
      {107, 1089, ControlKind::Static, u"設定可能なパラメータはありません", 2, 9, 123, 8},
      {108, 1073, ControlKind::Button, u"ﾛｸﾞ情報を取得する", 14, 93, 105, 34},
      {109, 1087, ControlKind::Static, u"Laser Scannerer Driver", 8, 45, 116, 19},
      {109, 1088, ControlKind::Static, u"Farmware", 8, 71, 116, 18},
      {110, 1074, ControlKind::List, u"", 6, 30, 120, 46},
      {111, 1083, ControlKind::Check, u"ｾﾝﾀｰﾄﾘｶﾞｰ", 10, 95, 64, 10},
      {111, 1082, ControlKind::Check, u"ﾄﾘｶﾞｰｸﾞﾘｯﾌﾟ", 10, 108, 64, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "template " << c.templateId << " control " << c.id);
    const ControlTemplate* control = FindControl(Dialog(c.templateId), c.id);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->kind, c.kind);
    EXPECT_EQ(control->text, c.text);
    EXPECT_EQ(control->x, c.x);
    EXPECT_EQ(control->y, c.y);
    EXPECT_EQ(control->cx, c.cx);
    EXPECT_EQ(control->cy, c.cy);
  }
}

// The Read codes page addresses box 1013 + symbology; the Read keys page relies on its order.
TEST(ResourceTemplates, ControlOrderOfTheCheckBoxPages) {
  const DialogTemplate& readCodes = Dialog(105);
  ASSERT_EQ(readCodes.controls.size(), 17u);
  for (size_t n = 0; n < readCodes.controls.size(); ++n) {
    EXPECT_EQ(readCodes.controls[n].id, static_cast<int>(1013 + n));
    EXPECT_EQ(readCodes.controls[n].kind, ControlKind::Check);
  }
  const int keyOrder[] = {1075, 1076, 1078, 1079, 1080, 1081, 1083, 1082};
  const DialogTemplate& readKeys = Dialog(111);
  ASSERT_EQ(readKeys.controls.size(), std::size(keyOrder));
  for (size_t i = 0; i < std::size(keyOrder); ++i) {
    EXPECT_EQ(readKeys.controls[i].id, keyOrder[i]);
  }
  // The up-downs of 106 must each follow their own field.
  const int pairs[][2] = {{1042, 1059}, {1043, 1061}, {1044, 1062}, {1037, 1010}};
  const DialogTemplate& operation = Dialog(106);
  for (const auto& pair : pairs) {
    const ControlTemplate* updown = FindControl(operation, pair[1]);
    ASSERT_NE(updown, nullptr);
    EXPECT_EQ((updown - 1)->id, pair[0]);
  }
}

TEST(ResourceTemplates, VersionPageShowsTheIconAndTitle) {
  const DialogTemplate& version = Dialog(109);
  ASSERT_GE(version.controls.size(), 2u);
  EXPECT_EQ(version.controls[0].kind, ControlKind::Icon);
  EXPECT_EQ(version.controls[0].iconId, resources::kAppIcon);
  EXPECT_EQ(version.controls[1].text, u"スキャナ設定ツール");
  EXPECT_NE(version.controls[1].style & ui::SS_NOPREFIX, 0u);
  EXPECT_NE(resources::SkvsetModule().FindIcon(version.controls[0].iconId), nullptr);
}

TEST(ResourceStrings, TitleIsStringOne) {
  const ui::Module& module = resources::SkvsetModule();
  EXPECT_EQ(module.FindString(resources::kTitleString), u"スキャナ設定ツール");
  char16_t buffer[50];
  EXPECT_EQ(module.LoadString(resources::kTitleString, buffer, 50), 9);
  EXPECT_EQ(std::u16string_view(buffer), u"スキャナ設定ツール");
  EXPECT_EQ(module.FindString(2), u"");
}

}  // namespace
