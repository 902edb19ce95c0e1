// What the grid puts out and takes in: clipboard copy, cut and paste, the drop side of a drag,
// separated text files and printing to PDF (read back with pdftotext).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <grid/GridCtrl.h>
#include <platform/Clipboard.h>
#include <platform/CommonDialogs.h>
#include <platform/GdiPrint.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>

namespace grid_output_test {

using qs::platform::Utf16ToUtf8;

// Cells hold UTF-16; converting to UTF-8 lets the tests below compare them with plain string
// literals, Cyrillic and Japanese included, and gives readable failure messages.
std::string Text(const CGridCtrl& grid, int row, int col) {
  return Utf16ToUtf8(grid.GetCellTextW(row, col));
}

// The process id in the name keeps test processes that run at the same time from sharing a file.
// Within one process only `name` tells the paths apart, so each test picks its own. Nothing is
// created here.
std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("qs-grid-" + std::to_string(getpid()) + "-" + name);
}

struct PasteCase {
  const char* name;
  const char16_t* text;
  // The cell the paste starts at, in grid coordinates that count the fixed row and column, so (1,
  // 1) is the first ordinary cell.
  int row, col;
  // Expected texts of rows 1..2, columns 1..2 ("" for empty), and the selection.
  const char* cells[2][2];
  // Inclusive, in the order first row, first column, last row, last column: {1, 1, 1, 2} is row 1,
  // columns 1 to 2.
  CCellRange selected;
};

TEST(GridOutput, PasteSplitsLinesAndFields) {
  // One tab in the text makes tabs the separator and commas ordinary characters; commas split
  // fields only where there is no tab. Input that runs past the edge is cut off: "p\tq\tr" pasted
  // at column 2, the last one, stores "p" there and drops "q" and "r".
  const PasteCase cases[] = {
      {"tabs and CR LF", u"a\tb\r\nc\td\r\n", 1, 1, {{"a", "b"}, {"c", "d"}}, {1, 1, 2, 2}},
      {"comma without tabs", u"x,y", 1, 1, {{"x", "y"}, {"", ""}}, {1, 1, 1, 2}},
      {"commas stay inside tabbed cells",
       u"Smith, John\tIvanov, Ivan",
       1,
       1,
       {{"Smith, John", "Ivanov, Ivan"}, {"", ""}},
       {1, 1, 1, 2}},
      {"fields beyond the last column dropped",
       u"p\tq\tr",
       1,
       2,
       {{"old", "p"}, {"", ""}},
       {1, 2, 1, 2}},
      {"lines beyond the last row dropped", u"1\n2\n3", 1, 1, {{"1", ""}, {"2", ""}}, {1, 1, 2, 1}},
      {"empty first field clears", u",z", 1, 1, {{"", "z"}, {"", ""}}, {1, 1, 1, 2}},
      {"white space trimmed",
       u"  Иванов \t 東京\r",
       2,
       1,
       {{"old", ""}, {"Иванов", "東京"}},
       {2, 1, 2, 2}},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.name);
    CGridCtrl grid(3, 3, 1, 1);
    // A marker that tells an untouched cell from a cleared one: "old" survives where the paste
    // starts elsewhere, while the empty first field of ",z" must wipe it.
    grid.SetCellTextW(1, 1, u"old");
    CGridCtrl::TextData data{c.text};
    ASSERT_TRUE(grid.PasteTextToGrid({c.row, c.col}, &data));
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 2; ++k) EXPECT_EQ(Text(grid, r + 1, k + 1), c.cells[r][k]) << r << k;
    // The selection covers the cells that received text, not the size of the input: "1\n2\n3" from
    // row 1 selects rows 1 to 2 only.
    EXPECT_TRUE(grid.GetSelectedRange() == c.selected);
    // A paste does not add rows to make room for surplus lines.
    EXPECT_EQ(grid.GetRowCount(), 3);
  }
}

TEST(GridOutput, PasteRefusedWhereNothingMayChange) {
  CGridCtrl::TextData data{u"new"};
  CGridCtrl readOnly(3, 3, 1, 1);
  // The flag is added to the current state, because SetItemState replaces the whole state and
  // would otherwise drop the other flags.
  readOnly.SetItemState(1, 1, readOnly.GetItemState(1, 1) | GVIS_READONLY);
  EXPECT_FALSE(readOnly.PasteTextToGrid({1, 1}, &data));
  CGridCtrl locked(3, 3, 1, 1);
  locked.SetEditable(false);
  EXPECT_FALSE(locked.PasteTextToGrid({1, 1}, &data));
  EXPECT_FALSE(locked.PasteTextToGrid({5, 1}, &data));
  // A false result alone would not show that the cells were left as they were, so the texts are
  // checked as well.
  EXPECT_EQ(Text(readOnly, 1, 1), "");
  EXPECT_EQ(Text(locked, 1, 1), "");
}

// Copy and cut through the clipboard, then paste into another grid: the same cells, Unicode
// and commas included; the clipboard's narrow text is the UTF-8 of the same.
TEST(GridOutput, CopyCutPasteRoundTripsThroughTheClipboard) {
  const char16_t* texts[2][2] = {{u"Smith, John", u"Иванов"}, {u"東京タワー", u"say \"hi\""}};
  for (bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut" : "copy");
    CGridCtrl source(4, 4, 1, 1);
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 2; ++k) source.SetCellTextW(r + 1, k + 1, texts[r][k]);
    source.SetSelectedRange(1, 1, 2, 2);
    ASSERT_TRUE(cut ? source.OnEditCut() : source.OnEditCopy());

    ASSERT_TRUE(OpenClipboard(nullptr));
    // The clipboard keeps ownership of this handle, so it is locked and unlocked here but not
    // freed.
    HGLOBAL narrow = GetClipboardData(CF_TEXT);
    ASSERT_NE(narrow, nullptr);
    // Fields are joined by a tab and rows by CR LF, with no line end after the last row. Quotes go
    // out unescaped, and the comma in "Smith, John" survives the paste because the text contains
    // tabs.
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(narrow))),
              "Smith, John\tИванов\r\n東京タワー\tsay \"hi\"");
    GlobalUnlock(narrow);
    CloseClipboard();

    CGridCtrl target(4, 4, 1, 1);
    // The paste starts at the focus cell, so the block copied from (1, 1)..(2, 2) lands on (2,
    // 2)..(3, 3), which just fits a 4 × 4 grid. The comparisons below therefore use an offset of 2
    // for the target and 1 for the source.
    target.SetFocusCell(2, 2);
    ASSERT_TRUE(target.OnEditPaste());
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(target.GetCellTextW(r + 2, k + 2), texts[r][k]);
        EXPECT_EQ(source.GetCellTextW(r + 1, k + 1), cut ? u"" : texts[r][k]);
      }
  }
}

TEST(GridOutput, CopyLeavesHiddenColumnsOutAndUnselectedCellsEmpty) {
  CGridCtrl grid(3, 4, 0, 0);
  // Each text encodes its own position as row * 10 + column, so "13" can only come from row 1,
  // column 3.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k)
      grid.SetCellTextW(r, k, qs::platform::Utf8ToUtf16(std::to_string(r * 10 + k)).c_str());
  grid.SetColumnWidth(1, 0);
  grid.SetSelectedRange(0, 0, 1, 3);
  // Taking one cell out of the selected block leaves a selection that is no longer a rectangle.
  grid.SetItemState(1, 2, grid.GetItemState(1, 2) & ~GVIS_SELECTED);
  const auto data = grid.CopyTextFromGrid();
  ASSERT_NE(data, nullptr);
  // The zero-width column 1 disappears together with its separator, while the deselected cell (1,
  // 2) keeps its place as an empty field. Row 1 thus gives "10", nothing, "13", and later columns
  // stay aligned with those of row 0.
  EXPECT_EQ(Utf16ToUtf8(data->text), "0\t2\t3\r\n10\t\t13");
}

TEST(GridOutput, DropHighlightsAndPastesWhereAllowed) {
  CGridCtrl grid(4, 3, 1, 1);
  // The drop handlers find the target cell from a point, so the grid needs a real window with a
  // size before cell rectangles can be asked for.
  ASSERT_TRUE(grid.Create(RECT{0, 0, 300, 200}, nullptr, 1, WS_POPUP | WS_VISIBLE));
  grid.EnableDragAndDrop(true);
  grid.SetItemState(2, 1, grid.GetItemState(2, 1) | GVIS_READONLY);
  RECT editable{}, readOnly{};
  ASSERT_TRUE(grid.GetCellRect(1, 2, &editable));
  ASSERT_TRUE(grid.GetCellRect(2, 1, &readOnly));
  const POINT atEditable{editable.left + 2, editable.top + 2};
  const POINT atReadOnly{readOnly.left + 2, readOnly.top + 2};
  CGridCtrl::TextData data{u"Петров\tx"};

  EXPECT_EQ(grid.OnDragEnter(nullptr, 0, atEditable), DROPEFFECT_NONE);
  EXPECT_EQ(grid.OnDragEnter(&data, 0, atReadOnly), DROPEFFECT_NONE);
  // Over the same cell the key state alone decides the effect: 0x8 gives a copy, 0 a move.
  EXPECT_EQ(grid.OnDragOver(&data, 0x8, atEditable), DROPEFFECT_COPY);
  EXPECT_NE(grid.GetItemState(1, 2) & GVIS_DROPHILITED, 0u);
  EXPECT_EQ(grid.OnDragOver(&data, 0, atEditable), DROPEFFECT_MOVE);
  ASSERT_TRUE(grid.OnDrop(&data, DROPEFFECT_MOVE, atEditable));
  EXPECT_EQ(grid.GetItemState(1, 2) & GVIS_DROPHILITED, 0u);
  EXPECT_EQ(Text(grid, 1, 2), "Петров");  // the field beyond the last column is dropped
  // Unlike a direct PasteTextToGrid, which leaves the pasted cells selected, a drop ends with
  // nothing selected.
  EXPECT_EQ(grid.GetSelectedCount(), 0u);

  grid.EnableDragAndDrop(false);
  EXPECT_EQ(grid.OnDragEnter(&data, 0, atEditable), DROPEFFECT_NONE);
  qs::platform::DestroyThreadWindows();
}

// Save writes what Load reads back: commas, quotes, line breaks and Unicode in cells.
TEST(GridOutput, SaveThenLoadGivesTheSameCells) {
  // The texts include what a plain split would break: the separator itself, quotes, a line break
  // inside a cell, and an empty last field on the last row.
  const std::vector<std::vector<std::u16string>> cells = {
      {u"", u"Word", u"Code"},
      {u"1", u"Smith, John", u"b(6)"},
      {u"2", u"say \"hi\"", u"two\nlines"},
      {u"3", u"Иванов 東京", u""},
  };
  for (char separator : {',', '\t'}) {
    SCOPED_TRACE(separator);
    CGridCtrl saved(4, 3, 1, 1);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 3; ++k) saved.SetCellTextW(r, k, cells[r][k].c_str());
    const auto path = TempPath("save.txt");
    ASSERT_TRUE(saved.Save(path.c_str(), separator));
    // Starts without rows or columns, so the counts checked below come from the file alone.
    CGridCtrl loaded;
    ASSERT_TRUE(loaded.Load(path.c_str(), separator));
    ASSERT_EQ(loaded.GetRowCount(), 4);
    ASSERT_EQ(loaded.GetColumnCount(), 3);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(loaded.GetCellTextW(r, k), cells[r][k]) << r << k;
    std::filesystem::remove(path);
  }
}

TEST(GridOutput, LoadReadsPlainSeparatedLines) {
  const auto path = TempPath("plain.txt");
  // Binary mode keeps the mixed CR LF and LF line ends as written. The first line sets three
  // columns, so "c" and "d" of the second are dropped; the blank line becomes an empty row, and
  // the final line end adds no fifth row.
  std::ofstream(path, std::ios::binary) << "#,A,B\r\nr1,a,b,c,d\n\nr3,x,\n";
  CGridCtrl grid;
  ASSERT_TRUE(grid.Load(path.c_str(), ','));
  ASSERT_EQ(grid.GetColumnCount(), 3);
  ASSERT_EQ(grid.GetRowCount(), 4);
  const char* expected[4][3] = {{"#", "A", "B"}, {"r1", "a", "b"}, {"", "", ""}, {"r3", "x", ""}};
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Text(grid, r, k), expected[r][k]) << r << k;
  EXPECT_TRUE(grid.GetModified(1, 2));
  std::filesystem::remove(path);

  // Drops boxes left from earlier, so that the one counted below is from the failed Load.
  qs::platform::ResetMessageBoxes();
  EXPECT_FALSE(grid.Load(TempPath("missing.txt").c_str(), ','));
  EXPECT_EQ(qs::platform::TakeMessageBoxes().size(), 1u);
  EXPECT_EQ(grid.GetRowCount(), 4);  // a file that cannot be opened leaves the grid alone
}

// Runs the command through the shell and returns all it writes to standard output. If it cannot be
// started the result is empty; its exit status is not looked at.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// Printing through the print dialog: a cancel prints nothing and says nothing; a job whose
// file cannot be written says that nothing was printed.
TEST(GridOutput, PrintingThroughTheDialogSaysWhenNothingWasPrinted) {
  using qs::platform::CommonDialogAnswer;
  using qs::platform::CommonDialogKind;
  CGridCtrl grid(3, 2, 1, 1);
  grid.SetCellTextW(1, 1, u"Zoë");
  qs::platform::ResetCommonDialogs();
  qs::platform::ResetMessageBoxes();
  const auto good = TempPath("dialog.pdf");
  struct Case {
    // Empty stands for a cancelled dialog; otherwise it holds the file to print to.
    std::optional<CommonDialogAnswer> answer;
    bool printed;
    const char* says;  // the message box shown, if any
  };
  const Case cases[] = {
      {std::nullopt, false, nullptr},
      {CommonDialogAnswer{u"/nonexistent-folder/x.pdf", {}}, false, "Nothing was printed: "},
      {CommonDialogAnswer{qs::platform::Utf8ToUtf16(good.string()), {}}, true, nullptr},
  };
  for (const Case& c : cases) {
    // The answer has to be in place before Print opens the dialog.
    qs::platform::ScriptCommonDialog(CommonDialogKind::kPrint, c.answer);
    EXPECT_EQ(c.printed, grid.Print());
    // Taking the boxes also clears them; the third case expects none although the second has just
    // shown one.
    const auto boxes = qs::platform::TakeMessageBoxes();
    if (c.says == nullptr) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(1u, boxes.size());
      // Position 0 means the message must begin with this text; what follows it is left open.
      EXPECT_EQ(0u, boxes[0].text.find(c.says)) << boxes[0].text;
    }
  }
  EXPECT_TRUE(std::filesystem::exists(good));
}

// A 100-row grid prints over several pages, each with the column headings, its rows and the
// footer "Page n of N"; pdftotext reads them back.
TEST(GridOutput, PrintsAHundredRowsOverNumberedPages) {
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftotext";
  CGridCtrl grid(101, 3, 1, 1);
  grid.SetCellTextW(0, 1, u"Word");
  grid.SetCellTextW(0, 2, u"Code");
  for (int row = 1; row <= 100; ++row) {
    grid.SetCellTextW(row, 0, qs::platform::Utf8ToUtf16(std::to_string(row)).c_str());
    // The closing "x" makes each name unique as a substring: without it, a search for "name1"
    // would also match "name10" and "name100".
    grid.SetCellTextW(row, 1,
                      qs::platform::Utf8ToUtf16("name" + std::to_string(row) + "x").c_str());
  }
  const auto path = TempPath("print.pdf");
  HDC dc = CreateDCA(nullptr, "PDF", path.c_str(), nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(grid.Print(dc));
  // Print leaves the device context to its caller, which deletes it before the file is read back.
  DeleteDC(dc);

  const std::string info = Output("pdfinfo '" + path.string() + "' 2>/dev/null");
  // The 6 is the length of "Pages:"; atoi skips the blanks before the number.
  const int pages = std::atoi(info.substr(info.find("Pages:") + 6).c_str());
  ASSERT_GT(pages, 1);
  // One run per page, so that each text can be tied to its page number.
  std::vector<std::string> pageTexts;
  for (int page = 1; page <= pages; ++page)
    pageTexts.push_back(Output("pdftotext -f " + std::to_string(page) + " -l " +
                               std::to_string(page) + " '" + path.string() + "' -"));
  // Carried across the pages and advanced only when the next row in sequence is found. If row 31
  // were missing, the count would stop at 30 and the check for 100 after the loop would fail.
  int lastRowSeen = 0;
  for (int page = 1; page <= pages; ++page) {
    const std::string& text = pageTexts[static_cast<size_t>(page - 1)];
    SCOPED_TRACE(page);
    EXPECT_NE(text.find("Page " + std::to_string(page) + " of " + std::to_string(pages)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Word"), std::string::npos);
    // Rows follow on from the previous page, none lost.
    while (lastRowSeen < 100 &&
           text.find("name" + std::to_string(lastRowSeen + 1) + "x") != std::string::npos)
      ++lastRowSeen;
  }
  EXPECT_EQ(lastRowSeen, 100);
  EXPECT_NE(pageTexts[0].find("name1x"), std::string::npos);
  // Row 1 on the first page without row 100 shows that the rows are really spread over pages.
  EXPECT_EQ(pageTexts[0].find("name100x"), std::string::npos);
  std::filesystem::remove(path);
}

TEST(GridOutput, TitleTipShowsOnlyClippedText) {
  CGridCtrl grid(2, 2, 0, 0);
  ASSERT_TRUE(grid.Create(RECT{0, 0, 200, 100}, nullptr, 1, WS_POPUP | WS_VISIBLE));
  SetFocus(grid.GetSafeHwnd());
  CTitleTip& tip = grid.GetTitleTip();
  // 30 pixels wide: enough for "a", too little for the long text, whose tip must then come out
  // wider than these 30 pixels.
  const RECT narrow{10, 10, 40, 30};
  tip.Show(narrow, u"a", 0, nullptr);
  EXPECT_FALSE(tip.IsVisible());
  tip.Show(narrow, u"a much longer text than fits", 0, nullptr);
  EXPECT_TRUE(tip.IsVisible());
  EXPECT_GT(tip.GetDisplayRect().right - tip.GetDisplayRect().left, 30);
  tip.Hide();
  EXPECT_FALSE(tip.IsVisible());
  qs::platform::DestroyThreadWindows();
}

}  // namespace grid_output_test
