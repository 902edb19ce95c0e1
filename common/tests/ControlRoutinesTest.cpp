// The routines the dialogs share for combo boxes, list and tree views, rich edits, tooltips,
// numbers in window texts, dialog fonts and remade controls, run against the headless
// window layer.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include <common/ClipboardText.h>
#include <common/ComboBoxes.h>
#include <common/ListViews.h>
#include <common/MeasureUnits.h>
#include <common/PageRangeSelection.h>
#include <common/RichEditText.h>
#include <common/WindowRoutines.h>
#include <platform/Clipboard.h>
#include <platform/Controls.h>
#include <platform/GlobalMemory.h>
#include <platform/Unicode.h>

namespace control_routines_test {

using qs::platform::Utf16ToUtf8;

// Gives each test an empty dialog of 400 by 300 and builds child controls inside it. The windows
// belong to the thread, so they are destroyed both before and after a test, and a test meets only
// its own controls even if an earlier one stopped halfway.
class ControlRoutinesTest : public ::testing::Test {
 protected:
  // Runs once for the suite, because registering the same class name a second time would fail. The
  // class has to exist before SetUp creates the first dialog.
  static void SetUpTestSuite() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = u"QsRoutinesDialog";
    RegisterClassExW(&windowClass);
  }
  void SetUp() override {
    qs::platform::DestroyThreadWindows();
    dialog = CreateWindowExW(0, u"QsRoutinesDialog", u"", WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(dialog, nullptr);
  }
  void TearDown() override { qs::platform::DestroyThreadWindows(); }
  // Creates a visible child of the dialog. For a child window the menu argument carries the
  // control id, which is what GetDlgItem searches for. The check is an EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  HWND Control(LPCWSTR className, DWORD style, int id, RECT r = {0, 0, 100, 20},
               LPCWSTR text = u"") {
    HWND control =
        CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, dialog,
                        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(control, nullptr);
    return control;
  }
  static std::u16string Text(HWND window) {
    // The buffer has one unit more than the text for the terminator, and the resize cuts it to the
    // count that was copied.
    std::u16string text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  struct ComboItems {
    std::vector<std::string> texts;
    std::vector<LPARAM> data;
    LRESULT selected;
  };
  // Reads a combo box back through messages alone, so the tests compare what the control holds and
  // not what the fill routine meant to put there. Texts and data are gathered in item order, so
  // equal indexes in the two vectors belong to the same item.
  static ComboItems ItemsOf(HWND combo) {
    ComboItems items{{}, {}, SendMessageW(combo, CB_GETCURSEL, 0, 0)};
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::u16string text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1,
                          u'\0');
      text.resize(static_cast<std::size_t>(
          SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()))));
      items.texts.push_back(Utf16ToUtf8(text));
      items.data.push_back(SendMessageW(combo, CB_GETITEMDATA, i, 0));
    }
    return items;
  }
  HWND dialog = nullptr;
};

TEST_F(ControlRoutinesTest, CombosAreFilledWithTheirTextsDataAndSelection) {
  struct Case {
    const char* name;
    DWORD style;
    std::function<void(HWND)> fill;
    std::vector<std::string> texts;
    std::vector<LPARAM> data;
    LRESULT selected;
  };
  // Without CBS_SORT the items keep the order they were added in, which is why Impact may follow
  // Verdana. In the sorted combo mm moves to index 2 while its data stays 0, so selecting
  // millimetres must give 2; code taken as an index would select cm. Code 7 matches no item and
  // leaves CB_ERR, and the page subsets are added without selecting one.
  const Case cases[] = {
      {"font names",
       0,
       &FillFontNameCombo,
       {"Arial", "Arial, Bold", "Arial, Bold, Italic", "Arial Black", "Arial Narrow", "Calibri",
        "Century", "Courier New", "Lucida Console", "Verdana", "Verdana, Bold", "Impact",
        "Times New Roman", "Tahoma", "AdobeArabic-Regular", "AdobeHebrew-Regular",
        "Adobe Ming Std L", "AdobeThai-Regular"},
       std::vector<LPARAM>(18, 0),
       0},
      {"units, inches selected",
       0,
       [](HWND c) { FillUnitsCombo(c, kUnitInches); },
       {"mm", "cm", "in", "pt"},
       {0, 1, 2, 3},
       2},
      // Sorted: each code stays with its name, and the item of the code is selected.
      {"units in a sorted combo",
       CBS_SORT,
       [](HWND c) { FillUnitsCombo(c, kUnitMillimetres); },
       {"cm", "in", "mm", "pt"},
       {1, 2, 0, 3},
       2},
      {"units, a code no item has",
       0,
       [](HWND c) { FillUnitsCombo(c, static_cast<MeasureUnit>(7)); },
       {"mm", "cm", "in", "pt"},
       {0, 1, 2, 3},
       CB_ERR},
      {"page subsets",
       0,
       &AddPageSubsetComboItems,
       {"All Pages", "Odd Pages Only", "Even Pages Only"},
       {0, 1, 2},
       CB_ERR},
  };
  // The combos of earlier cases stay alive in the dialog until the test ends, so each one gets an
  // id of its own.
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND combo = Control(WC_COMBOBOXW, CBS_DROPDOWNLIST | c.style, ++id);
    c.fill(combo);
    const ComboItems items = ItemsOf(combo);
    EXPECT_EQ(items.texts, c.texts);
    EXPECT_EQ(items.data, c.data);
    EXPECT_EQ(items.selected, c.selected);
  }
}

TEST_F(ControlRoutinesTest, ItemsAreSelectedAndReadByTheirData) {
  HWND combo = Control(WC_COMBOBOXW, CBS_DROPDOWNLIST, 100);
  EXPECT_FALSE(SelectComboItemByData(combo, 7));  // empty
  // With nothing selected the caller's default comes back, here -5, a value that no item carries.
  EXPECT_EQ(GetComboSelectedData(combo, -5), -5);
  AddComboItem(combo, "Кириллица", 5);
  AddComboItem(combo, "中文", 7);
  EXPECT_EQ(AddComboItem(combo, "again seven", 7), 2);
  EXPECT_EQ(GetComboSelectedData(combo, -5), -5);  // nothing selected yet
  struct Case {
    LPARAM data;
    bool found;
    LRESULT selected;
  };
  // Data 7 sits at indexes 1 and 2, and the first match wins. A value that is not found answers
  // false but still moves the selection to item 0, so the data read afterwards is 5.
  const Case cases[] = {{7, true, 1}, {5, true, 0}, {9, false, 0}, {-1, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    // Index 2 is the result of no case, so every expected selection proves that the call moved it.
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(SelectComboItemByData(combo, c.data), c.found);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), c.selected);
    EXPECT_EQ(GetComboSelectedData(combo, -5), c.found ? c.data : 5);
  }
  // The last case left item 0 selected. Its data 5 is handed back as a unit although the units
  // combo fills in only 0 to 3: the item's data is not checked against the known units.
  EXPECT_EQ(GetUnitsComboSelection(combo, kUnitPoints), static_cast<MeasureUnit>(5));
  // An index of -1 clears the selection, and the default unit is returned.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(GetUnitsComboSelection(combo, kUnitPoints), kUnitPoints);
}

// The third text holds characters that take two UTF-16 units each. The last one separates its
// paragraphs with a bare "\r", the form the control gives back, so it can be compared without
// conversion.
const std::u16string kTexts[] = {
    u"Кириллица: съешь же ещё этих булок",
    u"中文、日本語のかな、한국어",
    u"mixed Ж 字 𝄞 😀 end",
    u"first paragraph\rвторой абзац\r第三段",
};

TEST_F(ControlRoutinesTest, RichEditTextGoesInAndOutAsUtf16AndCanBeUndone) {
  HWND edit = Control(MSFTEDIT_CLASS, ES_MULTILINE, 100);
  SendMessageW(edit, EM_EXLIMITTEXT, 0, 0);
  for (const std::u16string& text : kTexts) {
    SCOPED_TRACE(Utf16ToUtf8(text));
    SetWindowTextW(edit, u"before");
    // The selection covers units 1 and 2 of "before". It has to survive the replacement of the
    // whole text, and it then decides what ReplaceRichEditSelection overwrites: unit 0 stays,
    // units 1 and 2 go, and the rest follows from unit 3.
    SendMessageW(edit, EM_SETSEL, 1, 3);
    SetRichEditText(edit, text);
    CStringW got = u"stale";
    GetRichEditText(edit, got);
    EXPECT_EQ(got, text);
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);  // the selection is put back
    EXPECT_EQ(end, 3u);
    ReplaceRichEditSelection(edit, u"«Ω»");
    GetRichEditText(edit, got);
    EXPECT_EQ(got, text.substr(0, 1) + u"«Ω»" + text.substr(3));
    // Each replacement is one step to undo.
    ASSERT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
    GetRichEditText(edit, got);
    EXPECT_EQ(got, text);
    // The second undo takes back SetRichEditText itself. That it lands on "before" shows that
    // putting the selection back added no undo step of its own.
    ASSERT_TRUE(SendMessageW(edit, EM_UNDO, 0, 0));
    GetRichEditText(edit, got);
    EXPECT_EQ(got, u"before");
  }
  // Line ends given as "\r\n" come back as the paragraph ends the control keeps.
  SetRichEditText(edit, u"один\r\nдва\nтри");
  CStringW got;
  GetRichEditText(edit, got);
  EXPECT_EQ(got, u"один\rдва\rтри");
}

// Puts raw bytes on the clipboard under the given format, replacing what was there. Format 0 with
// no bytes only empties it, which gives the tests a clipboard without text.
void PutOnClipboard(UINT format, const std::string& bytes) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  if (!bytes.empty() || format != 0) {
    // Two zero bytes follow the data, enough to end narrow text as well as UTF-16 text.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 2);
    auto* out = static_cast<char*>(GlobalLock(block));
    std::copy(bytes.begin(), bytes.end(), out);
    out[bytes.size()] = out[bytes.size() + 1] = 0;
    GlobalUnlock(block);
    // From here the clipboard owns the block, so it is not freed.
    SetClipboardData(format, block);
  }
  CloseClipboard();
}

TEST_F(ControlRoutinesTest, PasteReplacesTheSelectionWithTheTrimmedClipboardText) {
  HWND edit = Control(MSFTEDIT_CLASS, ES_MULTILINE, 100);
  for (const std::u16string& text : kTexts) {
    SCOPED_TRACE(Utf16ToUtf8(text));
    // The padding mixes ASCII white space, a line end and the ideographic space U+3000; all of it
    // must be trimmed, while the spaces and paragraph ends inside the text stay.
    CopyTextToClipboardW(u" \t" + text + u"\r\n\u3000", dialog);
    SetWindowTextW(edit, u"[old]");
    // Units 1 to 3 are "old", so the brackets on both sides show that nothing but the selection
    // was replaced.
    SendMessageW(edit, EM_SETSEL, 1, 4);
    EXPECT_TRUE(PasteClipboardToRichEdit(edit));
    CStringW got;
    GetRichEditText(edit, got);
    EXPECT_EQ(got, u"[" + text + u"]");
  }
  // Narrow text (UTF-8) that another program put there is pasted whole too.
  PutOnClipboard(CF_TEXT, "  Привет, 世界 ");
  SetWindowTextW(edit, u"");
  EXPECT_TRUE(PasteClipboardToRichEdit(edit));
  CStringW got;
  GetRichEditText(edit, got);
  EXPECT_EQ(got, u"Привет, 世界");
  // With no text on the clipboard the selection stays.
  PutOnClipboard(0, "");
  SetWindowTextW(edit, u"keep me");
  // Everything is selected, so a paste that replaced the selection with empty text would wipe
  // "keep me" and be noticed.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  EXPECT_FALSE(PasteClipboardToRichEdit(edit));
  GetRichEditText(edit, got);
  EXPECT_EQ(got, u"keep me");
}

TEST_F(ControlRoutinesTest, ListColumnsItemsAndTheSelectedItem) {
  // Four rows of 16 pixels fit.
  HWND list = Control(WC_LISTVIEWW, LVS_REPORT, 100, RECT{0, 0, 200, 64});
  EXPECT_EQ(InsertListColumn(list, 0, u"Код", 80), 0);
  EXPECT_EQ(InsertListColumn(list, 1, u"説明", 120), 1);
  // The column structure names title as its buffer, with room for 32 units, and the mask asks for
  // format, width and text together.
  char16_t title[32] = {};
  LVCOLUMNW column{LVCF_FMT | LVCF_WIDTH | LVCF_TEXT, -1, 0, title, 32, 0};
  ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 1, reinterpret_cast<LPARAM>(&column)));
  EXPECT_EQ(std::u16string(title), u"説明");
  EXPECT_EQ(column.fmt, LVCFMT_LEFT);
  EXPECT_EQ(column.cx, 120);

  for (int i = 0; i < 50; ++i) {
    // The item goes in without text. SetListItemText then fills column 0 and column 1, so it is
    // shown to work on the item's own text as well as on a subitem.
    LVITEMW item{};
    item.iItem = i;
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const std::u16string number = qs::platform::Utf8ToUtf16(std::to_string(i));
    ASSERT_TRUE(SetListItemText(list, i, 0, u"b(" + number + u")"));
    ASSERT_TRUE(SetListItemText(list, i, 1, u"Описание " + number));
  }
  // Rows run from 0 to 49, so 50 is the first index past the end.
  EXPECT_FALSE(SetListItemText(list, 50, 0, u"no such item"));
  char16_t text[64] = {};
  LVITEMW read{};
  read.iSubItem = 1;
  read.pszText = text;
  read.cchTextMax = 64;
  SendMessageW(list, LVM_GETITEMTEXTW, 30, reinterpret_cast<LPARAM>(&read));
  EXPECT_EQ(std::u16string(text), u"Описание 30");

  struct Case {
    int item;
    int top;  // the first row shown afterwards
  };
  // The cases build on each other through the scroll position. Item 30 comes in from below and
  // becomes the last of four rows, so the top is 30 - 3 = 27. Item 2 lies above and becomes the
  // top itself. Item 3 is already visible in rows 2 to 5, so nothing scrolls. Item 49 ends at 49 -
  // 3 = 46. Changing the order changes the expected tops.
  const Case cases[] = {{30, 27}, {2, 2}, {3, 2}, {49, 46}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    LVITEMW selected{};
    selected.state = selected.stateMask = LVIS_SELECTED;
    // Three rows are selected beforehand, so a selected count of 1 proves that the others were
    // cleared. Item 3 is also the target of one case and has to stay selected there.
    for (int other : {1, 3, 40})
      SendMessageW(list, LVM_SETITEMSTATE, other, reinterpret_cast<LPARAM>(&selected));
    // The focus is moved away first; otherwise the list might still hold it from the previous
    // case.
    SetFocus(dialog);
    EXPECT_EQ(SelectListItem(list, c.item), c.item);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0), 1);
    // Searching from -1 starts before row 0, so the first selected row of the whole list is found.
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), c.item);
    EXPECT_EQ(SendMessageW(list, LVM_GETSELECTIONMARK, 0, 0), c.item);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), c.top);
    EXPECT_EQ(GetFocus(), list);
  }
}

TEST_F(ControlRoutinesTest, UpdatesHideTheScrollBarsAndRepaintAtTheEnd) {
  for (LPCWSTR className : {WC_LISTVIEWW, WC_TREEVIEWW}) {
    SCOPED_TRACE(Utf16ToUtf8(className));
    HWND control = Control(className, 0, 100);
    // Paints whatever creation left pending, so the only region still to be painted later is the
    // one invalidated during the update.
    UpdateWindow(control);
    BeginListUpdate(control);
    // The style bit is set by BeginListUpdate and cleared by EndListUpdate, so the two calls
    // belong together as a pair.
    EXPECT_NE(GetWindowLongPtrW(control, GWL_STYLE) & 0x2000, 0);
    InvalidateRect(control, nullptr, true);
    EndListUpdate(control);
    EXPECT_EQ(GetWindowLongPtrW(control, GWL_STYLE) & 0x2000, 0);
    EXPECT_FALSE(GetUpdateRect(control, nullptr, false));  // painted at once
    // The next class reuses id 100, so the control is removed before the loop goes on.
    DestroyWindow(control);
  }
}

TEST_F(ControlRoutinesTest, TreeItemTextChangesAndNothingElse) {
  HWND tree = Control(WC_TREEVIEWW, TVS_CHECKBOXES, 100);
  TVINSERTSTRUCTW insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  // The item gets a parameter here and a check mark below. Both must survive the change of text;
  // an update that wrote more than the text could reset them.
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<LPWSTR>(u"old");
  insert.item.lParam = 42;
  HTREEITEM item = TreeView_InsertItem(tree, &insert);
  TreeView_SetCheckState(tree, item, true);
  ASSERT_TRUE(SetTreeItemText(tree, item, u"Группа 中文 𝄞"));
  char16_t text[64] = {};
  TVITEMW read{};
  read.mask = TVIF_TEXT | TVIF_PARAM;
  read.hItem = item;
  read.pszText = text;
  read.cchTextMax = 64;
  ASSERT_TRUE(TreeView_GetItem(tree, &read));
  EXPECT_EQ(std::u16string(text), u"Группа 中文 𝄞");
  EXPECT_EQ(read.lParam, 42);
  EXPECT_EQ(TreeView_GetCheckState(tree, item), 1u);
}

TEST_F(ControlRoutinesTest, ToolTipsNameTheirControlAndText) {
  HWND control = Control(WC_EDITW, 0, 100);
  // The text goes in as UTF-8 through the narrow tooltip message and is read back below as UTF-16,
  // so the test also covers the conversion.
  HWND tip = AddToolTip(100, dialog, "Введите текст · 入力");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(GetWindow(tip, GW_OWNER), dialog);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(tip, GWL_STYLE));
  EXPECT_EQ(style & (WS_POPUP | TTS_BALLOON | TTS_ALWAYSTIP),
            WS_POPUP | TTS_BALLOON | TTS_ALWAYSTIP);
  ASSERT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  TTTOOLINFOW tool{};
  // Enumerating fills in the window and id of the tool. The same structure then serves
  // TTM_GETTEXTW, which uses those two fields to find the tool, so the order of the two calls
  // matters.
  ASSERT_TRUE(SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&tool)));
  EXPECT_EQ(tool.uFlags, TTF_IDISHWND | TTF_SUBCLASS);
  EXPECT_EQ(tool.hwnd, dialog);
  EXPECT_EQ(tool.uId, reinterpret_cast<UINT_PTR>(control));
  char16_t text[80] = {};
  tool.lpszText = text;
  SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(std::u16string(text), u"Введите текст · 入力");

  struct Case {
    const char* name;
    int id;
    HWND dialog;
    const char* text;
  };
  // Each row spoils one argument. The first three are refused before a window is created; the last
  // gets as far as a tooltip, which has to be destroyed again because the dialog has no control
  // 999.
  const Case refused[] = {{"no id", 0, dialog, "t"},
                          {"no dialog", 100, nullptr, "t"},
                          {"no text", 100, dialog, nullptr},
                          {"no such control", 999, dialog, "t"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AddToolTip(c.id, c.dialog, c.text), nullptr);
  }
}

TEST_F(ControlRoutinesTest, NumbersInWindowTexts) {
  HWND edit = Control(WC_EDITW, 0, 100);
  SetWindowTextInt(edit, -42);
  EXPECT_EQ(Text(edit), u"-42");
  struct Case {
    const char16_t* text;
    int low, high;
    int expected;  // the default is -1
  };
  // The default is returned only when the number lies outside the range. "12abc" reads as 12,
  // which fails for 1 to 10 and passes for 1 to 20. Empty text reads as 0, which 0 to 10 accepts,
  // whereas "abc" also reads as 0 but fails for 1 to 10. The long numbers are first held to the
  // limits of int and then compared with the range.
  const Case cases[] = {
      {u"12abc", 1, 10, -1},
      {u"12abc", 1, 20, 12},
      {u"  -5 pages", -10, 10, -5},
      {u"", 0, 10, 0},
      {u"abc", 1, 10, -1},
      {u"+7", 0, 10, 7},
      {u"99999999999", 0, INT_MAX, INT_MAX},
      {u"-99999999999", INT_MIN, 0, INT_MIN},
      {u"4294967298", 0, 10, -1},  // no wrap to 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.text));
    SetWindowTextW(edit, c.text);
    EXPECT_EQ(GetControlIntInRange(edit, c.low, c.high, -1), c.expected);
  }
}

TEST_F(ControlRoutinesTest, ToolbarIconsFollowTheScreenWidth) {
  const struct {
    int width;
    int size;
  } cases[] = {{1899, 16}, {1900, 32}, {1024, 16}, {3840, 32}};
  // The switch happens at a width of exactly 1900; the height plays no part.
  for (const auto& c : cases) {
    qs::platform::SetScreenSize(c.width, 1080);
    EXPECT_EQ(GetToolbarIconSize(), c.size) << c.width;
  }
  // Leaves 1920 by 1080 behind, not the 3840 of the last row.
  qs::platform::SetScreenSize(1920, 1080);
}

TEST_F(ControlRoutinesTest, DialogFontsGrowFromTheWindowsFont) {
  HWND plain = Control(WC_STATICW, 0, 100);
  HFONT font = nullptr;
  EXPECT_EQ(GetWindowFontHeight(nullptr), 0);
  // The static control has been given no font yet, so WM_GETFONT answers null and the height is 0.
  EXPECT_EQ(GetWindowFontHeight(plain), 0);
  EXPECT_FALSE(CreateBoldFont(plain, font, 0, "Arial"));  // no font and no growth: no height
  EXPECT_EQ(font, nullptr);

  HFONT base = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  ASSERT_NE(base, nullptr);
  SendMessageW(plain, WM_SETFONT, reinterpret_cast<WPARAM>(base), false);
  EXPECT_EQ(GetWindowFontHeight(plain), -12);
  struct Case {
    const char* name;
    bool bold;
    int height;
    bool made;
    LONG weight;
  };
  // The sums with the base height of -12 are -16, -14 and 0. The last one is refused even though
  // the window does have a font.
  const Case cases[] = {{"bold, larger", true, -4, true, FW_BOLD},
                        {"normal, larger", false, -2, true, FW_NORMAL},
                        {"cancelled out", true, 12, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The font of the previous round has been deleted, but the variable would still hold its
    // handle, and the makers refuse a handle that is not null.
    font = nullptr;
    const bool made = c.bold ? CreateBoldFont(plain, font, c.height, "Liberation Sans")
                             : CreateNormalFont(plain, font, c.height, "Liberation Sans");
    ASSERT_EQ(made, c.made);
    if (!made) {
      EXPECT_EQ(font, nullptr);
      continue;
    }
    LOGFONTA described{};
    ASSERT_EQ(GetObject(font, sizeof described, &described), static_cast<int>(sizeof described));
    EXPECT_EQ(described.lfHeight, -12 + c.height);
    EXPECT_EQ(described.lfWeight, c.weight);
    EXPECT_EQ(described.lfCharSet, ANSI_CHARSET);
    EXPECT_STREQ(described.lfFaceName, "Liberation Sans");
    HFONT held = font;
    EXPECT_FALSE(CreateBoldFont(plain, font, -4, "Arial"));  // the output holds a font
    EXPECT_EQ(font, held);
    DeleteObject(font);
  }
  // The control still refers to the base font, so it is destroyed before the font is deleted.
  DestroyWindow(plain);
  DeleteObject(base);
}

TEST_F(ControlRoutinesTest, AControlIsMadeAnewWithAnEdge) {
  HWND edit = Control(WC_EDITW, ES_NUMBER | WS_TABSTOP, 100, RECT{10, 20, 110, 45}, u"123");
  // The old handle is kept because the call overwrites edit. Both windows exist for a moment
  // during the call, so their handles must differ.
  HWND before = edit;
  ASSERT_TRUE(RecreateControlWithEdge(edit, dialog, 101));
  EXPECT_NE(edit, before);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_EQ(GetDlgItem(dialog, 101), edit);
  EXPECT_EQ(GetDlgItem(dialog, 100), nullptr);
  char16_t className[32] = {};
  GetClassNameW(edit, className, 32);
  EXPECT_EQ(std::u16string(className), u"Edit");
  EXPECT_EQ(GetWindowLongPtrW(edit, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(edit, GWL_STYLE));
  // The styles given at creation, ES_NUMBER and WS_TABSTOP, have to be carried over. The text
  // "123" is not: the new control starts empty.
  const DWORD wanted = ES_NUMBER | WS_TABSTOP | WS_CHILD | WS_VISIBLE;
  EXPECT_EQ(style & wanted, wanted);
  EXPECT_EQ(Text(edit), u"");
  RECT place{};
  GetWindowRect(edit, &place);
  // GetWindowRect answers in screen coordinates, and a null source window means the screen, so
  // this turns them into the dialog's. The first edit had no border, so its client area equals its
  // whole rectangle and the place is unchanged.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  EXPECT_EQ(place.left, 10);
  EXPECT_EQ(place.top, 20);
  EXPECT_EQ(place.right, 110);
  EXPECT_EQ(place.bottom, 45);
}

}  // namespace control_routines_test
