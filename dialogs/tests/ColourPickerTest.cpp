// The colour picker: its items and their colours, selecting by colour, the "Custom..." entry
// through the colour dialog, and what it draws, both into a memory context and through the
// control's own painting.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <dialogs/ColourPickerCB.h>
#include <platform/AfxDialog.h>
#include <platform/CommonDialogs.h>
#include <platform/Unicode.h>

namespace colour_picker_test {

// Puts one owner-drawn drop-down list into a dialog and checks the colour picker attached to it,
// mostly through combo box messages. The fixture creates the dialog afresh for a test,
// OnInitDialog attaches the picker, and the dialog's two message overrides offer it what the
// control sends to its parent. Answers of the colour dialog are scripted before the selection that
// opens it, and the requests are collected afterwards. Those scripts and records live outside the
// fixture, so it resets them before and after a test.
constexpr int kPicker = 100;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Owner drawing makes the control ask its parent to paint the items; CBS_HASSTRINGS still stores
// their texts, without which CB_GETLBTEXT would return item data instead of names.
const std::array<DialogControlTemplate, 1> kControls = {{
    {"ComboBox", "IDC_PICKER", kPicker, "", 7, 7, 80, 100,
     kChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, 0,
     0},
}};
const DialogTemplate kDialog = {"IDD_PICKER",          901, "Picker", 120, 60, "MS Shell Dlg", 8,
                                WS_POPUP | WS_CAPTION, 0,   kControls};

// A dialog with one picker, handing it the messages the framework reflects.
class CPickerDialog : public CDialog {
 public:
  CPickerDialog() : CDialog(&kDialog) {}
  CColourPickerCB picker;

 protected:
  BOOL OnInitDialog() override {
    picker.SubclassDlgItem(kPicker, m_hWnd);
    return CDialog::OnInitDialog();
  }
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    // A notification the picker handles stops here; otherwise the base class gets it. The
    // reflected result is dropped, because OnCommand can report only handled or not.
    return picker.Reflect(WM_COMMAND, wParam, lParam, &result) ||
           CDialog::OnCommand(wParam, lParam);
  }
  BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // Unlike in OnCommand, the caller's result pointer is passed on, so an answer from the picker
    // can reach the sender.
    return picker.Reflect(message, wParam, lParam, result) ||
           CDialog::OnMessage(message, wParam, lParam, result);
  }
};

// CB_GETLBTEXT carries no buffer size, so a name may have at most 63 UTF-16 units plus the
// terminator.
std::string ItemText(HWND combo, int index) {
  char16_t text[64] = {};
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return qs::platform::Utf16ToUtf8(text);
}

class ColourPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qs::platform::ResetCommonDialogs();
    ASSERT_TRUE(dialog.Create(nullptr));
    combo = dialog.picker.GetSafeHwnd();
    ASSERT_NE(nullptr, combo);
  }
  void TearDown() override {
    dialog.DestroyWindow();
    qs::platform::ResetCommonDialogs();
  }
  int Count() const { return static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0)); }
  int Selected() const { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

  CPickerDialog dialog;
  HWND combo = nullptr;
};

TEST_F(ColourPickerTest, TheListHoldsTheNamedColoursThenCustomWithTheFirstSelected) {
  // A COLORREF holds red in its lowest byte: Orange, 0x007FFF, is red 255, green 127, blue 0.
  // "Custom..." starts with the same white as item 1.
  const std::vector<std::pair<std::string, COLORREF>> expected = {
      {"Black", 0x000000},    {"White", 0xFFFFFF},  {"Grey", 0x7F7F7F},  {"Red", 0x0000FF},
      {"Orange", 0x007FFF},   {"Yellow", 0x00FFFF}, {"Green", 0x00FF00}, {"Dark Green", 0x008000},
      {"Lime", 0x2DFF00},     {"Cyan", 0xFFFF00},   {"Blue", 0xFF0000},  {"Magenta", 0xFF00FF},
      {"Custom...", 0xFFFFFF}};
  ASSERT_EQ(static_cast<int>(expected.size()), Count());
  for (int i = 0; i < Count(); ++i) {
    EXPECT_EQ(expected[static_cast<std::size_t>(i)].first, ItemText(combo, i));
    EXPECT_EQ(
        expected[static_cast<std::size_t>(i)].second,
        static_cast<COLORREF>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
  }
  EXPECT_EQ(0, Selected());
  EXPECT_EQ(RGB(0, 0, 0), dialog.picker.GetColour());
  // The selection field is as high as the font plus the border, the items as the font.
  const LRESULT field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  const LRESULT item = SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0);
  EXPECT_GT(item, 0);
  EXPECT_EQ(item + 2 * CColourPickerCB::kBorderHeight, field);
  MEASUREITEMSTRUCT measure{ODT_COMBOBOX, kPicker, 0, 0, 0, 0};
  // Asks the picker directly with a zeroed height, so the value checked next is its own answer and
  // not the font-based height the control reports above.
  dialog.picker.MeasureItem(&measure);
  EXPECT_EQ(static_cast<UINT>(CColourPickerCB::kMenuBarHeight + 4), measure.itemHeight);
}

TEST_F(ColourPickerTest, SelectingAColourFindsItsFirstItemOrAddsCurrent) {
  // The cases share one picker and depend on their order: 13 items at first, 14 after the first
  // unknown colour, still 14 when it is repeated, 15 after the next one.
  const struct {
    COLORREF colour;
    std::string selected;
    int count;
  } cases[] = {
      {RGB(255, 255, 255), "White", 13},  // not "Custom..."
      {RGB(0, 128, 0), "Dark Green", 13},  {RGB(200, 200, 200), "Current", 14},
      {RGB(200, 200, 200), "Current", 14},  // found again, not added twice
      {RGB(1, 2, 3), "Current", 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    dialog.picker.SelectColour(c.colour);
    EXPECT_EQ(c.selected, ItemText(combo, Selected()));
    EXPECT_EQ(c.count, Count());
    EXPECT_EQ(c.colour, dialog.picker.GetColour());
  }
  // The original items have indexes 0 to 12, so the first added colour sits at 13, behind
  // "Custom...". 0xC8 is 200, and adding RGB(1, 2, 3) has not overwritten it.
  EXPECT_EQ(0xC8C8C8u, SendMessageW(combo, CB_GETITEMDATA, 13, 0));
}

TEST_F(ColourPickerTest, CustomAsksTheColourDialogAndKeepsWhiteOnCancel) {
  // "Custom..." is the last item only while no "Current" entry has been added, so no colour may be
  // selected by value before this.
  const int custom = Count() - 1;
  // Cancelled: the entry stays white.
  qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kColor, std::nullopt);
  ASSERT_TRUE(qs::platform::UserSelectItem(combo, custom));
  EXPECT_EQ(RGB(255, 255, 255), dialog.picker.GetColour());
  // Chosen: the entry takes the colour.
  qs::platform::CommonDialogAnswer answer;
  answer.color = RGB(10, 20, 30);
  qs::platform::ScriptCommonDialog(qs::platform::CommonDialogKind::kColor, answer);
  // Moves to Black first, so that picking "Custom..." again is a real change of selection.
  ASSERT_TRUE(qs::platform::UserSelectItem(combo, 0));
  ASSERT_TRUE(qs::platform::UserSelectItem(combo, custom));
  EXPECT_EQ(RGB(10, 20, 30), dialog.picker.GetColour());
  EXPECT_EQ("Custom...", ItemText(combo, Selected()));
  // Two colour dialogs, no more: picking a named colour asks nothing.
  const auto asked = qs::platform::TakeCommonDialogs();
  ASSERT_EQ(2u, asked.size());
  for (const auto& request : asked) EXPECT_EQ(qs::platform::CommonDialogKind::kColor, request.kind);
}

// One item drawn into a memory context: the background, the swatch in the item's colour
// framed in black in the left quarter, and the name to its right.
TEST_F(ColourPickerTest, AnItemDrawsItsSwatchFrameAndName) {
  constexpr int kWidth = 120, kHeight = 23;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context because a new memory context holds a monochrome bitmap, and a
  // bitmap compatible with that would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(nullptr, dc);
  ASSERT_NE(nullptr, bitmap);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // The indexes follow the list order: 3 is Red, 10 is Blue, 6 is Green. The disabled Green item
  // must show the inactive caption text colour in place of its own.
  const struct {
    const char* what;
    int index;
    UINT state;
    COLORREF background;
    COLORREF swatch;
  } cases[] = {
      {"plain", 3, 0, CColourPickerCB::kWindowColour, RGB(255, 0, 0)},
      {"selected", 10, ODS_SELECTED, CColourPickerCB::kHighlightColour, RGB(0, 0, 255)},
      {"disabled", 6, ODS_DISABLED, CColourPickerCB::kWindowColour,
       CColourPickerCB::kInactiveCaptionTextColour},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DRAWITEMSTRUCT draw{ODT_COMBOBOX,
                        kPicker,
                        static_cast<UINT>(c.index),
                        ODA_DRAWENTIRE,
                        c.state,
                        combo,
                        dc,
                        RECT{0, 0, kWidth, kHeight},
                        static_cast<ULONG_PTR>(
                            SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(c.index), 0))};
    dialog.picker.DrawItem(&draw);
    // Pixel (1, 1) lies just outside the frame, which begins at (2, 2).
    EXPECT_EQ(c.background, GetPixel(dc, 1, 1));
    EXPECT_EQ(c.background, GetPixel(dc, kWidth - 2, kHeight - 2));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 2, 2));                         // the frame
    // With a width of 120 the swatch's quarter ends at x = 29; its middle, tested next, is x = 15,
    // y = 11.
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, kWidth / 4 - 1, kHeight / 2));  // its right edge
    EXPECT_EQ(c.swatch, GetPixel(dc, kWidth / 8, kHeight / 2));
    int ink = 0;  // pixels of the name, right of the swatch
    // Scans x from 32 to 119 and y from 2 to 20. The limit is low because the exact number of
    // inked pixels depends on the font.
    for (int x = kWidth / 4 + 2; x < kWidth; ++x) {
      for (int y = 2; y < kHeight - 2; ++y) ink += GetPixel(dc, x, y) != c.background;
    }
    EXPECT_GT(ink, 10);
  }
  // No item (an empty selection field): only the background.
  DRAWITEMSTRUCT none{ODT_COMBOBOX,
                      kPicker,
                      static_cast<UINT>(-1),
                      ODA_DRAWENTIRE,
                      0,
                      combo,
                      dc,
                      RECT{0, 0, kWidth, kHeight},
                      0};
  // The bitmap still shows the disabled item, whose swatch covered (15, 11), so finding the window
  // colour there proves that the background was repainted.
  dialog.picker.DrawItem(&none);
  EXPECT_EQ(CColourPickerCB::kWindowColour, GetPixel(dc, kWidth / 8, kHeight / 2));
  // The bitmap must leave the context before it is deleted, since GDI does not delete a bitmap
  // that is still selected.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// The control paints its selection field through the picker (WM_DRAWITEM to the dialog).
TEST_F(ColourPickerTest, TheControlPaintsTheSelectedColourThroughThePicker) {
  // This is the Cyan item's colour, 0xFFFF00 as a COLORREF, so an existing item is selected and
  // none is added.
  dialog.picker.SelectColour(RGB(0, 255, 255));
  InvalidateRect(combo, nullptr, TRUE);
  // Sends the pending WM_PAINT at once, so the surface is painted before its pixels are read
  // without running a message loop.
  UpdateWindow(combo);
  HDC surface = qs::platform::WindowSurface(combo);
  ASSERT_NE(nullptr, surface);
  RECT client{};
  GetClientRect(combo, &client);
  const LRESULT field = SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0);
  // Samples the middle of the left quarter, at half the selection field's height.
  EXPECT_EQ(RGB(0, 255, 255), GetPixel(surface, client.right / 8, static_cast<int>(field) / 2));
}

}  // namespace colour_picker_test
