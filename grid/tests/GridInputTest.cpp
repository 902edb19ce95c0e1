// The grid driven as a user drives it: keys, clicks, drags with the auto-scroll timer on a
// virtual clock, divider drags, header clicks and in-place editing, with a parent window
// that records the notifications and answers the end-of-edit one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <grid/GridCtrl.h>
#include <platform/Clipboard.h>
#include <platform/GlobalMemory.h>
#include <platform/Unicode.h>
#include <platform/WindowView.h>

namespace grid_input_test {

constexpr int kCell = 60, kRow = 20;  // column width and row height of every test grid

struct ParentLog {
  std::vector<int> codes;
  LRESULT endEditAnswer = 0;
};
ParentLog* g_log = nullptr;

LRESULT ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY && g_log != nullptr) {
    const int code = static_cast<int>(reinterpret_cast<const NMHDR*>(lParam)->code);
    g_log->codes.push_back(code);
    return code == GVN_ENDLABELEDIT ? g_log->endEditAnswer : 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class GridInput : public ::testing::Test {
 protected:
  void SetUp() override {
    qs::platform::SetClock(&clock);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = u"GridInputParent";
    WNDCLASSEXW existing{};
    if (!GetClassInfoExW(nullptr, wc.lpszClassName, &existing)) RegisterClassExW(&wc);
    parent = CreateWindowExW(0, wc.lpszClassName, nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                             nullptr, nullptr, nullptr, nullptr);
    g_log = &log;
  }
  void TearDown() override {
    g_log = nullptr;
    qs::platform::ResetKeyState();
    qs::platform::DestroyThreadWindows();
    qs::platform::SetClock(nullptr);
  }
  // A grid of `rows` × 4 with one fixed row and column, 180 × 200 pixels of cells shown
  // (three columns of 60 and ten rows of 20), and room for a vertical scroll bar beside them.
  void Make(int rows, bool listMode = false) {
    grid = std::make_unique<CGridCtrl>(rows, 4, 1, 1);
    ASSERT_TRUE(grid->Create(RECT{0, 0, 4 * kCell + qs::grid::kScrollBarSize, 10 * kRow}, parent, 5,
                             WS_CHILD | WS_VISIBLE));
    for (int c = 0; c < 4; ++c) grid->SetColumnWidth(c, kCell);
    for (int r = 0; r < rows; ++r) grid->SetRowHeight(r, kRow);
    grid->SetListMode(listMode);
  }
  HWND Hwnd() const { return grid->GetSafeHwnd(); }
  static LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }
  // The middle of a cell as the grid shows it unscrolled.
  static LPARAM Mid(int row, int col) { return At(col * kCell + kCell / 2, row * kRow + kRow / 2); }
  void Click(LPARAM at, WPARAM flags = 0) {
    SendMessageW(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON | flags, at);
    SendMessageW(Hwnd(), WM_LBUTTONUP, flags, at);
  }
  void Key(UINT key, bool control = false, bool shift = false) {
    qs::platform::SetKeyState(VK_CONTROL, control);
    qs::platform::SetKeyState(VK_SHIFT, shift);
    SendMessageW(Hwnd(), WM_KEYDOWN, key, 0);
    qs::platform::ResetKeyState();
  }
  // Types a character into whatever has the focus, then handles what it posted.
  static void Type(char16_t c) {
    SendMessageW(GetFocus(), WM_CHAR, c, 0);
    qs::platform::PumpWaitingMessages();
  }
  std::vector<int> SelectedRows() const {
    std::vector<int> rows;
    for (int r = 1; r < grid->GetRowCount(); ++r)
      if (grid->IsCellSelected(r, 1)) rows.push_back(r);
    return rows;
  }

  qs::platform::VirtualClock clock;
  ParentLog log;
  HWND parent = nullptr;
  std::unique_ptr<CGridCtrl> grid;
};

TEST_F(GridInput, KeysMoveTheFocusAndSelect) {
  struct Case {
    const char* name;
    CCellID from;
    UINT key;
    bool control, shift;
    CCellID to;
  };
  const Case cases[] = {
      {"down", {1, 1}, VK_DOWN, false, false, {2, 1}},
      {"up stops at the first non-fixed row", {1, 1}, VK_UP, false, false, {1, 1}},
      {"right stops at the last column", {4, 3}, VK_RIGHT, false, false, {4, 3}},
      {"left stops at the first non-fixed column", {4, 1}, VK_LEFT, false, false, {4, 1}},
      {"tab wraps to the next row", {3, 3}, VK_TAB, false, false, {4, 1}},
      {"tab in the last cell stays", {29, 3}, VK_TAB, false, false, {29, 3}},
      {"shift-tab wraps to the previous row", {4, 1}, VK_TAB, false, true, {3, 3}},
      {"shift-tab in the first cell stays", {1, 1}, VK_TAB, false, true, {1, 1}},
      {"home", {5, 3}, VK_HOME, false, false, {5, 1}},
      {"end", {5, 1}, VK_END, false, false, {5, 3}},
      {"control-home", {25, 3}, VK_HOME, true, false, {1, 1}},
      {"control-end", {1, 1}, VK_END, true, false, {29, 3}},
      {"page down scrolls a page", {1, 2}, VK_NEXT, false, false, {10, 2}},
      {"page up at the top", {5, 2}, VK_PRIOR, false, false, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(30);
    grid->SetFocusCell(c.from);
    grid->SetSelectionStartCell(c.from);
    Key(c.key, c.control, c.shift);
    EXPECT_EQ(grid->GetFocusCell(), c.to);
    if (c.to != c.from) {
      // Plain movement selects the target alone, and the target is shown.
      EXPECT_EQ(grid->GetSelectedCount(), 1u);
      EXPECT_TRUE(grid->IsCellSelected(c.to));
      EXPECT_TRUE(grid->IsCellVisible(c.to));
    }
  }

  // Page down with nothing left to scroll goes to the last row.
  Make(30);
  grid->SetFocusCell(25, 2);
  Key(VK_END, true);
  grid->SetFocusCell(25, 2);
  Key(VK_NEXT);
  EXPECT_EQ(grid->GetFocusCell(), CCellID(29, 2));

  // Without a focus cell keys do nothing, shortcuts included.
  Make(5);
  Key(VK_DOWN);
  Key('A', true);
  EXPECT_EQ(grid->GetFocusCell(), CCellID());
  EXPECT_EQ(grid->GetSelectedCount(), 0u);
}

TEST_F(GridInput, ShiftExtendsAndListModeSelectsRows) {
  Make(10, true);
  Click(Mid(2, 2));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
  EXPECT_EQ(grid->GetSelectedCount(), 3u);  // the whole row
  Key(VK_DOWN, false, true);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 3}));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(3, 2));
}

TEST_F(GridInput, ClicksWithControlAndShift) {
  Make(10, true);
  struct Step {
    int row;
    WPARAM flags;
    std::vector<int> rows;
  };
  const Step steps[] = {
      {2, 0, {2}},
      {5, MK_CONTROL, {2, 5}},   // control keeps the selection
      {7, MK_SHIFT, {5, 6, 7}},  // shift extends from the last start
      {6, MK_CONTROL, {5, 7}},   // control on a selected row deselects it
      {3, 0, {3}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.row);
    Click(Mid(s.row, 2), s.flags);
    EXPECT_EQ(SelectedRows(), s.rows);
    EXPECT_EQ(grid->GetMouseMode(), CGridCtrl::MOUSE_NOTHING);
  }
  // A right click on a fixed cell moves the focus to the nearest non-fixed cell.
  SendMessageW(Hwnd(), WM_RBUTTONUP, 0, Mid(4, 0));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(4, 1));
}

TEST_F(GridInput, DraggingBelowTheGridScrollsOneRowPerTick) {
  Make(30);
  SendMessageW(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Mid(2, 1));
  POINT below{kCell + 10, 10 * kRow + 15};
  ClientToScreen(Hwnd(), &below);
  SetCursorPos(below.x, below.y);
  SendMessageW(Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, Mid(9, 1));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(9, 1));
  EXPECT_EQ(grid->GetScrollPos32(SB_VERT), 0);
  for (int tick = 1; tick <= 4; ++tick) {
    qs::platform::AdvanceClock(CGridCtrl::kAutoScrollInterval);
    qs::platform::PumpWaitingMessages();
    EXPECT_EQ(grid->GetFocusCell(), CCellID(9 + tick, 1)) << tick;
  }
  EXPECT_GT(grid->GetScrollPos32(SB_VERT), 0);
  EXPECT_TRUE(grid->IsCellVisible(13, 1));
  EXPECT_EQ(grid->GetSelectedRange().GetMinRow(), 2);
  // The selection reaches the row at the bottom edge.
  const CCellID bottom = grid->GetCellFromPoint(POINT{kCell + 10, 10 * kRow});
  EXPECT_EQ(grid->GetSelectedRange().GetMaxRow(), bottom.row);

  // The button going up stops the timer.
  SendMessageW(Hwnd(), WM_LBUTTONUP, 0, At(kCell + 10, 10 * kRow - 1));
  qs::platform::AdvanceClock(10 * CGridCtrl::kAutoScrollInterval);
  qs::platform::PumpWaitingMessages();
  EXPECT_EQ(grid->GetFocusCell(), CCellID(13, 1));
}

TEST_F(GridInput, DraggingAColumnDividerResizes) {
  struct Case {
    int releaseX;
    bool allowHide;
    int width;
  };
  // Column 1 spans 60..120 in the header; the press is on its right divider.
  const Case cases[] = {{150, true, 90}, {50, true, 0}, {50, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.releaseX);
    Make(5);
    grid->SetAllowColumnHide(c.allowHide);
    SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, At(2 * kCell, 5));
    EXPECT_EQ(grid->GetMouseMode(), CGridCtrl::MOUSE_OVER_COL_DIVIDE);
    SendMessageW(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(2 * kCell, 5));
    EXPECT_EQ(grid->GetMouseMode(), CGridCtrl::MOUSE_SIZING_COL);
    SendMessageW(Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, At(c.releaseX, 5));
    SendMessageW(Hwnd(), WM_LBUTTONUP, 0, At(c.releaseX, 5));
    EXPECT_EQ(grid->GetColumnWidth(1), c.width);
    EXPECT_EQ(grid->GetColumnWidth(2), kCell);
  }

  // A double click on the divider sizes the column left of it to its contents.
  Make(5);
  grid->SetCellTextW(2, 1, u"a rather long text for one cell");
  SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, At(2 * kCell, 5));
  SendMessageW(Hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, At(2 * kCell, 5));
  const int fitted = grid->GetColumnWidth(1);
  EXPECT_GT(fitted, kCell);
  grid->SetColumnWidth(1, kCell);
  grid->AutoSizeColumn(1, grid->GetAutoSizeStyle());
  EXPECT_EQ(grid->GetColumnWidth(1), fitted);
}

TEST_F(GridInput, HeaderClicksSortAndToggle) {
  Make(4);
  grid->SetHeaderSort(true);
  const char16_t* names[] = {u"b", u"c", u"a"};
  const char16_t* codes[] = {u"2", u"1", u"3"};
  for (int r = 0; r < 3; ++r) {
    grid->SetCellTextW(r + 1, 1, names[r]);
    grid->SetCellTextW(r + 1, 2, codes[r]);
  }
  auto column = [&](int col) {
    std::u16string out;
    for (int r = 1; r < 4; ++r) out += grid->GetCellTextW(r, col);
    return out;
  };
  Click(Mid(0, 1));
  EXPECT_EQ(column(1), u"abc");
  Click(Mid(0, 1));
  EXPECT_EQ(column(1), u"cba");
  Click(Mid(0, 2));  // another header: ascending again
  EXPECT_EQ(column(2), u"123");
  EXPECT_EQ(column(1), u"cba");
}

TEST_F(GridInput, EditingEndsWithTheParentsAnswer) {
  struct Case {
    const char* name;
    LRESULT answer;
    char16_t last;  // the key that ends the edit
    const char16_t* text;
    bool endNotified;
  };
  const Case cases[] = {
      {"enter keeps the typed text", 0, VK_RETURN, u"xy", true},
      {"a refusal keeps the old text", -1, VK_RETURN, u"old", true},
      {"escape puts the old text back", 0, VK_ESCAPE, u"old", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(5);
    log = ParentLog{};
    log.endEditAnswer = c.answer;
    grid->SetCellTextW(2, 2, u"old");
    grid->SetModified(false);
    grid->SetFocusCell(2, 2);
    SendMessageW(Hwnd(), WM_CHAR, u'x', 0);  // the letter replaces the whole text
    qs::platform::PumpWaitingMessages();
    ASSERT_TRUE(grid->GetItemEditing(2, 2));
    Type(u'y');
    Type(c.last);
    qs::platform::PumpWaitingMessages();
    EXPECT_FALSE(grid->GetItemEditing(2, 2));
    EXPECT_EQ(grid->GetCellTextW(2, 2), c.text);
    EXPECT_EQ(GetFocus(), Hwnd());
    const bool notified =
        std::find(log.codes.begin(), log.codes.end(), GVN_ENDLABELEDIT) != log.codes.end();
    EXPECT_EQ(notified, c.endNotified);
    // A refused edit still leaves the cell marked modified.
    EXPECT_EQ(grid->GetModified(2, 2), c.endNotified);
  }
}

TEST_F(GridInput, EditorStartsAndEndsByItsKey) {
  Make(5);
  grid->SetCellTextW(1, 1, u"abc");
  grid->SetCellTextW(1, 2, u"left");
  grid->SetFocusCell(1, 1);
  // Backspace opens the editor with the last character gone.
  SendMessageW(Hwnd(), WM_CHAR, VK_BACK, 0);
  qs::platform::PumpWaitingMessages();
  // Down ends the edit and opens the editor on the cell below.
  SendMessageW(GetFocus(), WM_KEYDOWN, VK_DOWN, 0);
  qs::platform::PumpWaitingMessages();
  EXPECT_EQ(grid->GetCellTextW(1, 1), u"ab");
  EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 1));
  EXPECT_TRUE(grid->GetItemEditing(2, 1));
  Type(VK_ESCAPE);

  // Started by a click, the arrows move the caret; with Control they end the edit.
  grid->SetFocusCell(1, 2);
  Click(Mid(1, 2));
  ASSERT_TRUE(grid->GetItemEditing(1, 2));
  SendMessageW(GetFocus(), WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_TRUE(grid->GetItemEditing(1, 2));
  qs::platform::SetKeyState(VK_CONTROL, true);
  SendMessageW(GetFocus(), WM_KEYDOWN, VK_LEFT, 0);
  qs::platform::ResetKeyState();
  qs::platform::PumpWaitingMessages();
  EXPECT_FALSE(grid->GetItemEditing(1, 2));
  EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 1));
  Type(VK_ESCAPE);

  // With Control held, typing edits nothing.
  qs::platform::SetKeyState(VK_CONTROL, true);
  SendMessageW(Hwnd(), WM_CHAR, u'q', 0);
  qs::platform::ResetKeyState();
  EXPECT_FALSE(grid->GetItemEditing(1, 1));
}

// A typed first character is kept whatever key shares its code: "(" is VK_DOWN's code, "%"
// VK_LEFT's, "&" VK_UP's, "'" VK_RIGHT's, "!" VK_PRIOR's, "$" VK_HOME's, "-" VK_INSERT's and
// "." VK_DELETE's. Return on the editable grid opens the editor instead of leaving the key to
// the dialog (which would press its default button).
TEST_F(GridInput, ATypedFirstCharacterIsKeptWhateverKeySharesItsCode) {
  for (const char16_t* typed :
       {u"(b)(6)", u"(555) 123-4567", u"%x", u"&co", u"'quoted'", u"!a", u"$5", u"-12", u".5"}) {
    SCOPED_TRACE(qs::platform::Utf16ToUtf8(typed));
    Make(5);
    grid->SetCellTextW(1, 1, u"old");
    grid->SetFocusCell(1, 1);
    SetFocus(Hwnd());
    for (const char16_t* c = typed; *c != 0; ++c) Type(*c);
    Type(VK_RETURN);
    EXPECT_FALSE(grid->GetItemEditing(1, 1));
    EXPECT_EQ(grid->GetCellTextW(1, 1), typed);
  }
  Make(5);
  grid->SetFocusCell(1, 1);
  EXPECT_NE(0, SendMessageW(Hwnd(), WM_GETDLGCODE, VK_RETURN, 0) & DLGC_WANTALLKEYS);
  EXPECT_EQ(0, SendMessageW(Hwnd(), WM_GETDLGCODE, VK_ESCAPE, 0) & DLGC_WANTALLKEYS);
  grid->SetEditable(false);
  EXPECT_EQ(0, SendMessageW(Hwnd(), WM_GETDLGCODE, VK_RETURN, 0) & DLGC_WANTALLKEYS);
}

TEST_F(GridInput, LongCyrillicAndCjkEditIsReadBackWhole) {
  Make(5);
  // Longer than a rich edit's default limit, with characters outside the basic plane.
  std::u16string text;
  while (text.size() < 40000) text += u"Съешь 東京都 \U0001F600 ";
  grid->SetCellTextW(1, 1, text.c_str());
  grid->SetFocusCell(1, 1);
  Key(VK_F2);  // caret after the last character
  ASSERT_TRUE(grid->GetItemEditing(1, 1));
  Type(u'я');
  Type(VK_RETURN);
  const std::u16string edited = grid->GetCellTextW(1, 1);
  EXPECT_EQ(edited.size(), text.size() + 1);
  EXPECT_TRUE(edited == text + u"я");
}

// The edit keys and commands reach the clipboard: Control+C copies, Control+V and
// Shift+Insert paste at the focus, Control+X and the cut command copy and clear, Delete clears.
TEST_F(GridInput, EditKeysAndCommandsCopyCutPasteAndClear) {
  Make(6);
  grid->SetCellTextW(1, 1, u"Смит, Джон");
  grid->SetCellTextW(1, 2, u"東京");
  const auto text = [&](int r, int c) { return grid->GetCellTextW(r, c); };
  Click(Mid(1, 1));
  Click(Mid(1, 2), MK_SHIFT);  // cells (1,1) and (1,2)
  Key('C', true);
  Click(Mid(3, 1));
  Key('V', true);
  EXPECT_EQ(u"Смит, Джон", text(3, 1));
  EXPECT_EQ(u"東京", text(3, 2));
  Click(Mid(4, 1));
  Key(VK_INSERT, false, true);
  EXPECT_EQ(u"東京", text(4, 2));
  Click(Mid(3, 1));
  Key('X', true);  // the focus cell alone
  EXPECT_EQ(u"", text(3, 1));
  Click(Mid(5, 1));
  SendMessageW(Hwnd(), WM_COMMAND, 0xE125, 0);  // paste
  EXPECT_EQ(u"Смит, Джон", text(5, 1));
  Click(Mid(4, 2));
  Key(VK_DELETE);
  EXPECT_EQ(u"", text(4, 2));
  EXPECT_EQ(u"東京", text(1, 2));  // the source stayed
}

// In list mode (as the dictionary editor uses it) a click selects the whole row, yet the
// clicked cell is what the user copies and where a paste starts: a list of names pasted
// after a click in the third column fills that column downwards, one name a row, and leaves
// the columns before it alone. Several rows selected copy as tab-separated rows.
TEST_F(GridInput, ListModeCopiesAndPastesAtTheClickedCell) {
  Make(8, true);
  grid->SetSingleRowSelection(false);
  const auto text = [&](int r, int c) { return grid->GetCellTextW(r, c); };
  const auto clipboard = [] {
    std::u16string out;
    if (!OpenClipboard(nullptr)) return out;
    if (HGLOBAL block = GetClipboardData(CF_UNICODETEXT)) {
      out = static_cast<const char16_t*>(GlobalLock(block));
      GlobalUnlock(block);
    }
    CloseClipboard();
    return out;
  };
  grid->SetCellTextW(1, 2, u"b5");
  grid->SetCellTextW(1, 3, u"Смит, Джон");
  grid->SetCellTextW(2, 3, u"東京");

  Click(Mid(1, 3));
  ASSERT_TRUE(grid->IsCellSelected(1, 2));  // the whole row
  Key('C', true);
  EXPECT_EQ(u"Смит, Джон", clipboard());

  Click(Mid(2, 3), MK_SHIFT);  // rows 1 and 2
  Key('C', true);
  EXPECT_EQ(u"\tb5\tСмит, Джон\r\n\t\t東京", clipboard());

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const std::u16string names = u"Alice Rowe\r\nБорис Петров\r\n李雷\r\n";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (names.size() + 1) * sizeof(char16_t));
  std::memcpy(GlobalLock(block), names.c_str(), (names.size() + 1) * sizeof(char16_t));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  Click(Mid(3, 3));
  Key('V', true);
  EXPECT_EQ(u"Alice Rowe", text(3, 3));
  EXPECT_EQ(u"Борис Петров", text(4, 3));
  EXPECT_EQ(u"李雷", text(5, 3));
  for (int r = 3; r <= 5; ++r) EXPECT_EQ(u"", text(r, 1) + text(r, 2)) << r;
  EXPECT_EQ(u"", text(6, 3));
  EXPECT_EQ(u"Смит, Джон", text(1, 3));
}

// Which edit commands a menu may offer, by the grid's state: cut, copy, paste, select all.
TEST_F(GridInput, EditCommandsAreEnabledByTheGridsState) {
  constexpr UINT kCut = 0xE123, kCopy = 0xE122, kPaste = 0xE125, kSelectAll = 0xE12A;
  struct Case {
    const char* name;
    bool select, editable, readOnlyFocus, clipboardText, selection;
    bool cut, copy, paste, selectAll;
  };
  const Case cases[] = {
      {"a selection and text to paste", true, true, false, true, true, true, true, true, true},
      {"nothing selected, empty clipboard", false, true, false, false, true, false, false, false,
       true},
      {"not editable", true, false, false, true, true, false, true, false, true},
      {"a read-only focus cell", true, true, true, true, true, true, true, false, true},
      {"selection off", false, true, false, true, false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(4);
    grid->EnableSelection(c.selection);  // (which clears the selection and the focus)
    grid->SetFocusCell(1, 1);
    if (c.select) grid->SetSelectedRange(1, 1, 1, 2);
    grid->SetEditable(c.editable);
    if (c.readOnlyFocus) grid->SetItemState(1, 1, grid->GetItemState(1, 1) | GVIS_READONLY);
    ASSERT_TRUE(OpenClipboard(parent));
    EmptyClipboard();
    if (c.clipboardText) {
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
      std::memcpy(GlobalLock(block), u"x", 4);
      GlobalUnlock(block);
      SetClipboardData(CF_UNICODETEXT, block);
    }
    CloseClipboard();
    EXPECT_EQ(grid->IsEditCommandEnabled(kCut), c.cut);
    EXPECT_EQ(grid->IsEditCommandEnabled(kCopy), c.copy);
    EXPECT_EQ(grid->IsEditCommandEnabled(kPaste), c.paste);
    EXPECT_EQ(grid->IsEditCommandEnabled(kSelectAll), c.selectAll);
    EXPECT_FALSE(grid->IsEditCommandEnabled(0xE124));
  }
}

TEST_F(GridInput, WindowScrollBarsFollowTheGridAndTheThumbGivesAllBits) {
  // Ten rows fit: no bar.
  Make(8);
  EXPECT_FALSE(qs::platform::ScrollBarShown(Hwnd(), SB_VERT));
  EXPECT_FALSE(qs::platform::ScrollBarShown(Hwnd(), SB_HORZ));

  // 5,000 rows of 20 pixels: 99,980 pixels below the header, more than 16 bits hold.
  Make(5000);
  ASSERT_TRUE(qs::platform::ScrollBarShown(Hwnd(), SB_VERT));
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(Hwnd(), SB_VERT, &info));
  EXPECT_EQ(0, info.nMin);
  EXPECT_EQ(4999 * kRow - 1, info.nMax);
  EXPECT_EQ(static_cast<UINT>(9 * kRow), info.nPage);  // below the header row
  SendMessageW(Hwnd(), WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(grid->GetScrollPos32(SB_VERT), 0);
  EXPECT_EQ(grid->GetScrollPos32(SB_VERT), GetScrollPos(Hwnd(), SB_VERT));

  // The user drags the thumb past 65,535 pixels: the grid goes there, not to the low 16 bits.
  ASSERT_TRUE(qs::platform::UserTrackScrollBar(Hwnd(), SB_VERT, 80'000));
  EXPECT_EQ(80'000, grid->GetScrollPos32(SB_VERT));
  EXPECT_EQ(1 + 80'000 / kRow, grid->GetTopLeftNonFixedCell(true).row);
  ASSERT_TRUE(qs::platform::UserEndScrollTrack(Hwnd(), SB_VERT));
  EXPECT_EQ(80'000, grid->GetScrollPos32(SB_VERT));
  EXPECT_EQ(80'000, GetScrollPos(Hwnd(), SB_VERT));
  // A message that carries only 16 bits, with no drag, is taken as it is.
  SendMessageW(Hwnd(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 200), 0);
  EXPECT_EQ(200, grid->GetScrollPos32(SB_VERT));
}

// On the screen a shown bar lies over the window's right side: a last column stretched to
// the window's width ends before it, and a long text in it, cut to fit with "...", is drawn
// where nothing covers it: the end of a left-to-right one, the start of a right-to-left one.
TEST_F(GridInput, TheLastColumnAndItsTextEndBeforeTheVerticalBar) {
  const struct {
    const char* what;
    const char16_t* text;
  } cases[] = {
      {"left to right", u"a text much too long for the last column of the grid"},
      {"right to left",
       u"\u05DE\u05E9\u05E8\u05D3 \u05D4\u05DE\u05E9\u05E4\u05D8\u05D9\u05DD "
       u"\u05E9\u05DC \u05DE\u05D3\u05D9\u05E0\u05EA \u05D9\u05E9\u05E8\u05D0\u05DC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Make(30);
    ASSERT_TRUE(qs::platform::ScrollBarShown(Hwnd(), SB_VERT));
    grid->SetColumnWidth(3, kCell / 2);
    grid->ExpandLastColumn();
    RECT window{};
    GetClientRect(Hwnd(), &window);
    const int barLeft = window.right - qs::grid::kScrollBarSize;
    EXPECT_EQ(barLeft, grid->GetVirtualWidth());
    EXPECT_FALSE(qs::platform::ScrollBarShown(Hwnd(), SB_HORZ));

    grid->SetCellTextW(2, 3, c.text);
    HDC dc = qs::platform::WindowSurface(Hwnd());
    ASSERT_NE(nullptr, dc);
    grid->OnDraw(dc);
    RECT cell{};
    ASSERT_TRUE(grid->GetCellRect(2, 3, &cell));
    int inkLeft = window.right, inkRight = -1;
    for (int y = cell.top + 2; y < cell.bottom - 2; ++y)
      for (int x = cell.left + 1; x < window.right; ++x)
        if (const COLORREF pixel = GetPixel(dc, x, y);
            GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 3 * 96) {
          inkLeft = std::min(inkLeft, x);
          inkRight = std::max(inkRight, x);
        }
    EXPECT_GT(inkRight - inkLeft, kCell / 2) << "the text is not drawn";
    EXPECT_LT(inkRight, barLeft);
  }
}

TEST_F(GridInput, TitleTipShowsOverClippedTextFromMouseMoves) {
  Make(5);
  grid->SetCellTextW(2, 1, u"a rather long text for one cell");
  grid->SetCellTextW(3, 1, u"short");
  SetFocus(Hwnd());
  CTitleTip& tip = grid->GetTitleTip();
  struct Case {
    const char* what;
    LPARAM at;
    bool shown;
  };
  const Case cases[] = {
      {"text that fits", Mid(3, 1), false},
      {"clipped text", Mid(2, 1), true},
      {"an empty cell", Mid(4, 2), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tip.Hide();
    SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, c.at);
    EXPECT_EQ(c.shown, tip.IsVisible());
  }

  // Shown over the cell's text with the capture; a move off the cell hides it and goes on
  // to the grid.
  tip.Hide();
  SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, Mid(2, 1));
  ASSERT_TRUE(tip.IsVisible());
  EXPECT_EQ(tip.GetSafeHwnd(), GetCapture());
  RECT text{};
  grid->GetTextRect(2, 1, &text);
  POINT corner{text.left, text.top};
  ClientToScreen(Hwnd(), &corner);
  RECT shown{};
  GetWindowRect(tip.GetSafeHwnd(), &shown);
  EXPECT_EQ(corner.x, shown.left);
  EXPECT_EQ(corner.y, shown.top);
  EXPECT_GT(shown.right - shown.left, kCell);
  POINT off{kCell + 5, 4 * kRow + 5};
  MapWindowPoints(Hwnd(), tip.GetSafeHwnd(), &off, 1);
  SendMessageW(tip.GetSafeHwnd(), WM_MOUSEMOVE, 0, At(off.x, off.y));
  EXPECT_FALSE(tip.IsVisible());
  EXPECT_EQ(nullptr, GetCapture());

  // A press on the tip hides it and reaches the cell beneath.
  SendMessageW(Hwnd(), WM_MOUSEMOVE, 0, Mid(2, 1));
  ASSERT_TRUE(tip.IsVisible());
  POINT inside{kCell + 10, 2 * kRow + 5};
  MapWindowPoints(Hwnd(), tip.GetSafeHwnd(), &inside, 1);
  SendMessageW(tip.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, At(inside.x, inside.y));
  EXPECT_FALSE(tip.IsVisible());
  qs::platform::PumpWaitingMessages();
  EXPECT_EQ(CCellID(2, 1), grid->GetFocusCell());
}

// A block of cells dragged with the mouse (posted moves and release, as the drag loop takes
// them) onto another grid or elsewhere in its own grid.
TEST_F(GridInput, DraggingABlockMovesOrCopiesItsText) {
  constexpr int kOtherX = 4 * kCell;  // the second grid lies right of the first
  // Cells 1..4 × 1..3 of a grid, rows separated by "/", cells by ",".
  const auto contents = [](const CGridCtrl& g) {
    std::u16string out;
    for (int r = 1; r <= 4; ++r) {
      if (r > 1) out += u"/";
      for (int c = 1; c <= 3; ++c) out += (c > 1 ? u"," : u"") + g.GetCellTextW(r, c);
    }
    return out;
  };
  struct Case {
    const char* name;
    bool toOther;
    CCellID to;    // the cell the block is released on
    WPARAM keys;   // besides the button
    bool escape;   // Escape before the release
    bool release;  // without it the queue runs dry
    bool readOnlyTarget;
    DWORD effect;
    const char16_t* source;
    const char16_t* other;
  };
  const char16_t* const untouched = u"Мир,東京,/a,b,/,,/,,";
  const char16_t* const empty = u",,/,,/,,/,,";
  const Case cases[] = {
      {"a move empties the source",
       true,
       {3, 2},
       0,
       false,
       true,
       false,
       DROPEFFECT_MOVE,
       empty,
       u",,/,,/,Мир,東京/,a,b"},
      {"Control copies",
       true,
       {3, 2},
       MK_CONTROL,
       false,
       true,
       false,
       DROPEFFECT_COPY,
       untouched,
       u",,/,,/,Мир,東京/,a,b"},
      {"Escape cancels", true, {3, 2}, 0, true, true, false, DROPEFFECT_NONE, untouched, empty},
      {"the queue running dry cancels",
       true,
       {3, 2},
       0,
       false,
       false,
       false,
       DROPEFFECT_NONE,
       untouched,
       empty},
      {"a read-only cell takes no drop",
       true,
       {3, 2},
       0,
       false,
       true,
       true,
       DROPEFFECT_NONE,
       untouched,
       empty},
      {"a move within the grid keeps what the drop wrote",
       false,
       {2, 2},
       0,
       false,
       true,
       false,
       DROPEFFECT_MOVE,
       u",,/,Мир,東京/,a,b/,,",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(6);
    CGridCtrl other(6, 4, 1, 1);
    ASSERT_TRUE(other.Create(RECT{kOtherX, 0, kOtherX + 4 * kCell, 10 * kRow}, parent, 6,
                             WS_CHILD | WS_VISIBLE));
    for (CGridCtrl* g : {grid.get(), &other}) {
      g->EnableDragAndDrop(true);
      for (int col = 0; col < 4; ++col) g->SetColumnWidth(col, kCell);
      for (int row = 0; row < 6; ++row) g->SetRowHeight(row, kRow);
    }
    if (c.readOnlyTarget) other.SetItemState(3, 2, other.GetItemState(3, 2) | GVIS_READONLY);
    grid->SetCellTextW(1, 1, u"Мир");
    grid->SetCellTextW(1, 2, u"東京");
    grid->SetCellTextW(2, 1, u"a");
    grid->SetCellTextW(2, 2, u"b");
    grid->SetFocusCell(2, 2);
    grid->SetSelectedRange(1, 1, 2, 2);
    log = ParentLog{};

    // The release point in the source grid's client coordinates.
    const int x = c.to.col * kCell + kCell / 2 + (c.toOther ? kOtherX : 0);
    const int y = c.to.row * kRow + kRow / 2;
    PostMessageW(Hwnd(), WM_MOUSEMOVE, MK_LBUTTON | c.keys, At(x - 5, y));
    if (c.escape) PostThreadMessageW(GetCurrentThreadId(), WM_KEYDOWN, VK_ESCAPE, 0);
    if (c.release) PostMessageW(Hwnd(), WM_LBUTTONUP, c.keys, At(x, y));
    SendMessageW(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Mid(1, 1));
    EXPECT_EQ(grid->GetMouseMode(), CGridCtrl::MOUSE_PREPARE_DRAG);
    SendMessageW(Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, At(kCell + 35, kRow + 10));  // starts it
    qs::platform::ClearMessageQueue();

    EXPECT_EQ(contents(*grid), c.source);
    if (c.other != nullptr) {
      EXPECT_EQ(contents(other), c.other);
    }
    EXPECT_EQ(std::count(log.codes.begin(), log.codes.end(), GVN_BEGINDRAG), 1);
    EXPECT_EQ(grid->GetMouseMode(), CGridCtrl::MOUSE_NOTHING);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(other.GetItemState(3, 2) & GVIS_DROPHILITED, 0u);
    EXPECT_FALSE(qs::platform::DragInProgress());
  }

  // The grid's drop target answers for its own window only.
  Make(3);
  CGridDropTarget& target = grid->GetDropTarget();
  EXPECT_TRUE(target.IsRegistered());
  EXPECT_FALSE(target.Register(Hwnd()));
  EXPECT_EQ(target.OnDragScroll(Hwnd(), MK_CONTROL, POINT{}), DROPEFFECT_COPY);
  EXPECT_EQ(target.OnDragScroll(Hwnd(), 0, POINT{}), DROPEFFECT_MOVE);
  EXPECT_EQ(target.OnDragScroll(parent, 0, POINT{}), DROPEFFECT_NONE);
  grid->EnableDragAndDrop(true);
  EXPECT_EQ(target.DragEnter(parent, DataObject(u"x"), 0, POINT{kCell + 5, kRow + 5}),
            DROPEFFECT_NONE);
  EXPECT_EQ(target.DragEnter(Hwnd(), DataObject(u"x"), 0, POINT{kCell + 5, kRow + 5}),
            DROPEFFECT_MOVE);
  EXPECT_EQ(target.DragEnter(Hwnd(), DataObject(), 0, POINT{kCell + 5, kRow + 5}), DROPEFFECT_NONE);
  CGridDropTarget second;
  EXPECT_FALSE(second.Register(parent));  // not a grid
}

// Characters an input method composes start the edit as typed ones do, Tab included; a
// character of two UTF-16 units arrives whole.
TEST_F(GridInput, ComposedCharactersStartTheEdit) {
  struct Case {
    const char* name;
    std::u16string units;  // sent to the grid as WM_IME_CHAR
    const char16_t* text;  // the cell's text after Enter
  };
  const Case cases[] = {
      {"a Cyrillic letter", u"ж", u"ж"},
      {"a CJK character", u"漢", u"漢"},
      {"a character outside the basic plane", u"\U0001F600", u"\U0001F600"},
      {"Escape edits nothing", u"\x1b", u"old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(4);
    grid->SetCellTextW(1, 1, u"old");
    grid->SetFocusCell(1, 1);
    SetFocus(Hwnd());
    for (char16_t unit : c.units) SendMessageW(Hwnd(), WM_IME_CHAR, unit, 0);
    qs::platform::PumpWaitingMessages();
    if (GetFocus() != Hwnd()) Type(VK_RETURN);
    EXPECT_EQ(grid->GetCellTextW(1, 1), c.text);
  }
  // Tab, which WM_CHAR leaves to the dialog, opens the editor.
  SendMessageW(Hwnd(), WM_IME_CHAR, VK_TAB, 0);
  EXPECT_TRUE(grid->GetItemEditing(1, 1));
}

// The user turning to another application ends an edit (its text is kept) and a selection
// drag (its auto-scroll timer stops).
TEST_F(GridInput, DeactivationEndsTheEditAndTheMouseMode) {
  Make(30);
  grid->SetFocusCell(1, 1);
  SendMessageW(Hwnd(), WM_CHAR, u'x', 0);
  qs::platform::PumpWaitingMessages();
  ASSERT_TRUE(grid->GetItemEditing(1, 1));
  qs::platform::UserDeactivateApp();
  qs::platform::PumpWaitingMessages();
  EXPECT_FALSE(grid->GetItemEditing(1, 1));
  EXPECT_EQ(grid->GetCellTextW(1, 1), u"x");
  EXPECT_EQ(GetFocus(), nullptr);
  qs::platform::UserActivateApp();
  EXPECT_EQ(GetFocus(), Hwnd());

  SendMessageW(Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, Mid(2, 1));
  POINT below{kCell + 10, 10 * kRow + 15};
  ClientToScreen(Hwnd(), &below);
  SetCursorPos(below.x, below.y);
  SendMessageW(Hwnd(), WM_MOUSEMOVE, MK_LBUTTON, Mid(9, 1));
  qs::platform::UserDeactivateApp();
  EXPECT_EQ(GetCapture(), nullptr);
  qs::platform::AdvanceClock(10 * CGridCtrl::kAutoScrollInterval);
  qs::platform::PumpWaitingMessages();
  EXPECT_EQ(grid->GetFocusCell(), CCellID(9, 1));
  EXPECT_EQ(grid->GetScrollPos32(SB_VERT), 0);
}

}  // namespace grid_input_test
