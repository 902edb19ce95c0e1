// The combo box of standard fonts lists the 14 display names with their font numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <docmodel/StandardFontCombo.h>
#include <docmodel/WatermarkSettings.h>
#include <platform/Controls.h>
#include <platform/Unicode.h>

namespace standard_font_combo_test {

TEST(StandardFontCombo, ListsTheFourteenFontsWithTheirNumbers) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &DefWindowProcW;
  windowClass.lpszClassName = u"QsFontComboDialog";
  RegisterClassExW(&windowClass);
  HWND dialog = CreateWindowExW(0, u"QsFontComboDialog", u"", 0, 0, 0, 200, 100, nullptr, nullptr,
                                nullptr, nullptr);
  // Sorted, so the item data must follow each name, not its place.
  HWND combo = CreateWindowExW(0, WC_COMBOBOXW, u"", WS_CHILD | CBS_DROPDOWNLIST | CBS_SORT, 0, 0,
                               100, 20, dialog, reinterpret_cast<HMENU>(1), nullptr, nullptr);
  ASSERT_NE(combo, nullptr);
  FillStandardFontCombo(combo);
  ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 14);
  std::vector<bool> seen(14, false);
  for (int i = 0; i < 14; ++i) {
    char16_t text[64] = {};
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
    const LRESULT font = SendMessageW(combo, CB_GETITEMDATA, i, 0);
    ASSERT_GE(font, 0);
    ASSERT_LT(font, 14);
    EXPECT_EQ(qs::platform::Utf16ToUtf8(text), GetWatermarkFontDisplayName(static_cast<int>(font)));
    seen[font] = true;
  }
  EXPECT_EQ(seen, std::vector<bool>(14, true));
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  char16_t first[64] = {};
  SendMessageW(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
  EXPECT_EQ(std::u16string(first), u"Arial");  // the first name in sorted order
  qs::platform::DestroyThreadWindows();
}

}  // namespace standard_font_combo_test
