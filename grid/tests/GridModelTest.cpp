// The grid's model: cell storage, insertion and deletion, default cells, focus and selection,
// sorting and sizing, driven through the operations the dictionary editor and the input
// handlers call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <grid/GridCtrl.h>

namespace grid_model_test {

// A grid of `rows` × `cols` with one fixed row and column and the texts given row by row
// from (1, 1) on.
void Fill(CGridCtrl& grid, int col, const std::vector<std::u16string>& texts) {
  for (size_t i = 0; i < texts.size(); ++i)
    grid.SetCellTextW(static_cast<int>(i) + grid.GetFixedRowCount(), col, texts[i].c_str());
}

std::vector<std::u16string> Column(const CGridCtrl& grid, int col) {
  std::vector<std::u16string> out;
  for (int row = grid.GetFixedRowCount(); row < grid.GetRowCount(); ++row)
    out.push_back(grid.GetCellTextW(row, col));
  return out;
}

TEST(GridStorage, EmptyGridHasNoCells) {
  CGridCtrl grid;
  EXPECT_EQ(grid.GetCell(0, 0), nullptr);
  EXPECT_EQ(grid.GetCellText(0, 0), "");
  EXPECT_EQ(grid.GetItemImage(0, 0), -1);
  EXPECT_FALSE(grid.SetCellTextW(0, 0, u"x"));
}

TEST(GridStorage, InsertAndDeleteKeepCellsFocusAndCounts) {
  CGridCtrl grid(3, 3, 1, 1);
  // Appending a column is asked with its index equal to the count; a row so is refused.
  EXPECT_EQ(grid.InsertColumn(u"Code", DT_LEFT, 3), 3);
  EXPECT_EQ(grid.GetCellTextW(0, 3), u"Code");
  EXPECT_EQ(grid.InsertRow(u"", 3), -1);
  EXPECT_EQ(grid.InsertColumn(u"x", DT_LEFT, 0), -1);  // inside the fixed columns
  // An empty heading gives the fixed-row default height; a heading its measured height.
  const int plain = grid.InsertRow(u"");
  EXPECT_EQ(grid.GetRowHeight(plain), grid.GetDefaultCell(true, false)->GetHeight());
  const int headed = grid.InsertRow(u"Row");
  EXPECT_EQ(grid.GetRowHeight(headed), grid.GetCell(headed, 0)->GetTextExtent(u"Row").cy);
  EXPECT_EQ(grid.GetRowCount(), 5);

  grid.SetCellTextW(2, 2, u"kept");
  EXPECT_EQ(grid.InsertRow(u"new", 1), 1);
  EXPECT_EQ(grid.GetCellTextW(3, 2), u"kept");

  grid.SetFocusCell(3, 3);
  ASSERT_TRUE(grid.DeleteColumn(1));  // left of the focus: the focus moves left
  EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 2));
  EXPECT_EQ(grid.GetCellTextW(3, 1), u"kept");
  ASSERT_TRUE(grid.DeleteColumn(2));  // the focus's column: no focus
  EXPECT_EQ(grid.GetFocusCell(), CCellID());
  EXPECT_FALSE(grid.DeleteColumn(7));

  EXPECT_TRUE(grid.DeleteNonFixedRows());
  EXPECT_EQ(grid.GetRowCount(), 1);
  grid.SetModified(false);
  grid.SetSortColumn(1);
  EXPECT_TRUE(grid.DeleteAllItems());
  EXPECT_EQ(grid.GetSortColumn(), -1);
  EXPECT_TRUE(grid.GetModified());
  EXPECT_EQ(grid.GetRowCount() + grid.GetColumnCount() + grid.GetFixedRowCount(), 0);
}

TEST(GridStorage, CountsAndFixedCountsKeepTheirInvariants) {
  CGridCtrl grid(2, 3, 1, 0);
  ASSERT_TRUE(grid.SetColumnSortKind(1, GVSORT_DATE));
  grid.SetColumnCount(5);
  EXPECT_EQ(grid.GetColumnSortKind(1), GVSORT_DATE);
  EXPECT_EQ(grid.GetColumnSortKind(4), GVSORT_TEXT);

  // More fixed rows than rows grows the grid; the new fixed row's cells are fixed.
  ASSERT_TRUE(grid.SetFixedRowCount(3));
  EXPECT_EQ(grid.GetRowCount(), 3);
  EXPECT_EQ(grid.GetItemState(2, 1) & (GVIS_FIXED | GVIS_FIXEDROW), GVIS_FIXED | GVIS_FIXEDROW);
  EXPECT_EQ(grid.GetItemBkColour(2, 1), CLR_DEFAULT);

  grid.SetSortColumn(1);
  ASSERT_TRUE(grid.SetRowCount(0));
  EXPECT_EQ(grid.GetFixedRowCount(), 0);
  EXPECT_EQ(grid.GetSortColumn(), -1);

  EXPECT_FALSE(grid.SetColumnWidth(5, -1));
  EXPECT_FALSE(grid.SetColumnWidth(5, 10));
  EXPECT_TRUE(grid.SetColumnWidth(4, 0));
  EXPECT_EQ(grid.GetColumnWidth(4), 0);
}

TEST(GridCells, DefaultCellsSupplyWhatACellDoesNotHold) {
  CGridCtrl grid(3, 3, 1, 1);
  CGridCellBase* cell = grid.GetCell(2, 2);
  CGridCellBase* header = grid.GetCell(0, 2);
  ASSERT_NE(cell, nullptr);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(cell->GetDefaultCell(), grid.GetDefaultCell(false, false));
  EXPECT_EQ(header->GetDefaultCell(), grid.GetDefaultCell(true, false));
  EXPECT_EQ(grid.GetCell(0, 0)->GetDefaultCell(), grid.GetDefaultCell(true, true));

  // A cell with the default format follows its default cell's format.
  cell->SetFormat(GRID_DEFAULT_VALUE);
  grid.GetDefaultCell(false, false)->SetFormat(DT_RIGHT | DT_SINGLELINE);
  EXPECT_EQ(cell->GetFormat(), DT_RIGHT | DT_SINGLELINE);
  EXPECT_EQ(cell->GetMargin(), grid.GetDefaultCell(false, false)->GetMargin());

  // Assign copies resolved values, so the copy stops following the default cell.
  CGridCell copy;
  copy.Assign(*cell);
  grid.GetDefaultCell(false, false)->SetFormat(DT_CENTER);
  EXPECT_EQ(cell->GetFormat(), DT_CENTER);
  EXPECT_EQ(copy.GetFormat(), DT_RIGHT | DT_SINGLELINE);

  // A default cell is read-only and keeps no data or state.
  CGridDefaultCell* def = grid.GetDefaultCell(false, false);
  def->SetData(7);
  def->SetState(GVIS_SELECTED);
  EXPECT_EQ(def->GetData(), 0);
  EXPECT_EQ(def->GetState(), GVIS_READONLY);

  // Narrow text is UTF-8 here; a null or empty one empties the text.
  ASSERT_TRUE(grid.SetCellText(1, 1, "Иванов 東京"));
  EXPECT_EQ(grid.GetCellTextW(1, 1), u"Иванов 東京");
  EXPECT_EQ(grid.GetCellText(1, 1), "Иванов 東京");
  EXPECT_TRUE(grid.GetModified(1, 1));
  grid.SetCellText(1, 1, nullptr);
  EXPECT_EQ(grid.GetCellTextW(1, 1), u"");
}

TEST(GridCells, ModifiedMarksFollowTheGridFlag) {
  CGridCtrl grid(3, 3, 1, 1);
  grid.SetCellTextW(1, 1, u"a");
  grid.SetCellTextW(2, 1, u"b");
  grid.SetModified(false, 2, 1);
  EXPECT_FALSE(grid.GetModified(2, 1));
  EXPECT_TRUE(grid.GetModified(1, 1));
  EXPECT_TRUE(grid.GetModified());
  grid.SetModified(false);
  EXPECT_FALSE(grid.GetModified(1, 1));
  EXPECT_FALSE(grid.GetModified());
}

TEST(GridFocus, FocusStaysOutsideTheFixedCells) {
  CGridCtrl grid(4, 4, 1, 1);
  const struct {
    CCellID asked, stored;
  } cases[] = {{{0, 0}, {1, 1}}, {{-1, 5}, {-1, 5}}, {{2, 3}, {2, 3}}, {{-1, -1}, {-1, -1}}};
  for (const auto& c : cases) {
    grid.SetFocusCell(c.asked);
    EXPECT_EQ(grid.GetFocusCell(), c.stored) << c.asked.row << "," << c.asked.col;
  }
  grid.SetFocusCell(2, 2);
  EXPECT_TRUE(grid.GetItemState(2, 2) & GVIS_FOCUSED);
  grid.SetFocusCell(3, 3);
  EXPECT_FALSE(grid.GetItemState(2, 2) & GVIS_FOCUSED);
}

std::vector<CCellID> Selected(const CGridCtrl& grid) {
  std::vector<CCellID> out;
  for (int row = 0; row < grid.GetRowCount(); ++row)
    for (int col = 0; col < grid.GetColumnCount(); ++col)
      if (grid.IsCellSelected(row, col)) out.push_back({row, col});
  return out;
}

TEST(GridSelection, ShiftExtendsFromTheStartAndControlKeepsThePrevious) {
  CGridCtrl grid(6, 3, 1, 1);
  // Shift: rows from the selection start (row 4) to the clicked row 2, all non-fixed columns.
  grid.SetSelectionStartCell({4, 1});
  grid.SelectRows({2, 1});
  EXPECT_EQ(Selected(grid), (std::vector<CCellID>{{2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 2}}));
  EXPECT_EQ(grid.GetSelectedRange(), CCellRange(2, 1, 4, 2));

  // Control: what is selected stays while a new range is added.
  grid.KeepSelectionAsPrevious();
  grid.SetSelectionStartCell({5, 2});
  grid.SelectCells({5, 2});
  EXPECT_EQ(grid.GetSelectedCount(), 7u);
  EXPECT_TRUE(grid.IsCellSelected(5, 2));
  EXPECT_TRUE(grid.IsCellSelected(3, 1));

  // A plain click (no previous selection kept) replaces the selection.
  grid.EmptyPreviousSelection();
  grid.SelectCells({5, 2});
  EXPECT_EQ(Selected(grid), (std::vector<CCellID>{{5, 2}}));

  // Deselecting everything forgets nothing kept and leaves an invalid range.
  grid.KeepSelectionAsPrevious();
  grid.SetSelectedRange(-1, -1, -1, -1);
  EXPECT_EQ(grid.GetSelectedCount(), 0u);
  EXPECT_FALSE(grid.IsValid(grid.GetSelectedRange()));

  // Single-row selection in list mode takes the clicked row only; disabled selection nothing.
  grid.SetListMode(true);
  grid.SetSingleRowSelection(true);
  grid.SetSelectionStartCell({1, 1});
  grid.SelectRows({3, 1});
  EXPECT_EQ(grid.GetSelectedRange(), CCellRange(3, 1, 3, 2));
  grid.EnableSelection(false);
  grid.SelectAllCells();
  EXPECT_EQ(grid.GetSelectedCount(), 0u);
}

TEST(GridSelection, RowsBeyond65535HaveKeysOfTheirOwn) {
  CGridCtrl grid(70001, 2, 1, 1);
  EXPECT_NE(CGridCtrl::SelectionKey(70000, 1), CGridCtrl::SelectionKey(4464, 1));
  EXPECT_NE(CGridCtrl::SelectionKey(0, 1), CGridCtrl::SelectionKey(65536, 1));

  grid.SetSelectedRange(1, 1, 70000, 1);
  EXPECT_EQ(grid.GetSelectedCount(), 70000u);
  EXPECT_EQ(grid.GetSelectedRange(), CCellRange(1, 1, 70000, 1));
  // Deselecting row 70000 leaves row 4464 (the row a 16-bit key would confuse it with).
  grid.SetSelectedRange(70000, 1, 70000, 1, false, false);
  EXPECT_FALSE(grid.IsCellSelected(70000, 1));
  EXPECT_TRUE(grid.IsCellSelected(4464, 1));
  EXPECT_EQ(grid.GetSelectedCount(), 69999u);
  grid.SetSelectedRange(-1, -1, -1, -1);
  EXPECT_EQ(grid.GetSelectedCount(), 0u);
  EXPECT_FALSE(grid.IsCellSelected(4464, 1));
}

TEST(GridSelection, VirtualModeAnswersFromTheMap) {
  CGridCtrl grid;
  grid.SetVirtualMode(true);
  grid.SetRowCount(70001);
  grid.SetColumnCount(2);
  grid.SetCallbackFunc(
      [](GV_DISPINFO* info, LPARAM) {
        info->item.strText =
            u"r" + std::u16string(1, static_cast<char16_t>(u'0' + info->item.row % 10));
        return true;
      },
      0);
  EXPECT_EQ(grid.GetCellTextW(13, 1), u"r3");
  grid.SetSelectedRange(70000, 1, 70000, 1);
  EXPECT_TRUE(grid.IsCellSelected(70000, 1));
  EXPECT_FALSE(grid.IsCellSelected(4464, 1));
  EXPECT_TRUE(grid.GetCell(70000, 1)->IsSelected());
}

struct SortCase {
  const char* name;
  UINT kind;
  bool ascending;
  std::vector<std::u16string> texts, sorted;
};

TEST(GridSort, ColumnsSortByTheirKind) {
  const SortCase cases[] = {
      {"logical text",
       GVSORT_TEXT,
       true,
       {u"item10", u"Item9", u"item1"},
       {u"item1", u"Item9", u"item10"}},
      {"case ties keep order",
       GVSORT_TEXT,
       true,
       {u"b", u"ABC", u"a", u"abc"},
       {u"a", u"ABC", u"abc", u"b"}},
      {"descending text", GVSORT_TEXT, false, {u"a", u"c", u"b"}, {u"c", u"b", u"a"}},
      {"numbers",
       GVSORT_NUMERIC,
       true,
       {u"1,000", u"999", u"abc", u"", u"-2.5"},
       {u"-2.5", u"abc", u"", u"999", u"1,000"}},
      {"dates",
       GVSORT_DATE,
       true,
       {u"12/31/2021 23:59:58", u"1/2/2020 00:00:00", u"6/15/2021 12:00:00"},
       {u"1/2/2020 00:00:00", u"6/15/2021 12:00:00", u"12/31/2021 23:59:58"}},
      {"dates with a text",
       GVSORT_DATE,
       true,
       {u"zz", u"1/2/2020 00:00:00", u"AA"},
       {u"1/2/2020 00:00:00", u"AA", u"zz"}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    CGridCtrl grid(static_cast<int>(c.texts.size()) + 1, 3, 1, 1);
    Fill(grid, 1, c.texts);
    ASSERT_TRUE(grid.SetColumnSortKind(1, static_cast<int>(c.kind)));
    ASSERT_TRUE(grid.SortByColumn(1, c.ascending));
    EXPECT_EQ(Column(grid, 1), c.sorted);
    EXPECT_EQ(grid.GetSortColumn(), 1);
  }
}

TEST(GridSort, RowsMoveWholeAndTheSelectionGoes) {
  CGridCtrl grid(4, 3, 1, 1);
  Fill(grid, 1, {u"c", u"a", u"b"});
  Fill(grid, 2, {u"3", u"1", u"2"});
  grid.SetRowHeight(1, 40);  // row "c"
  grid.SetFocusCell(2, 2);
  grid.SelectAllCells();
  ASSERT_TRUE(grid.SortTextItems(1, true));
  EXPECT_EQ(Column(grid, 2), (std::vector<std::u16string>{u"1", u"2", u"3"}));
  EXPECT_EQ(grid.GetRowHeight(3), 40);
  EXPECT_EQ(grid.GetFocusCell(), CCellID());
  EXPECT_EQ(grid.GetSelectedCount(), 0u);
  EXPECT_EQ(grid.GetCellTextW(0, 1), u"");  // the fixed row stays

  // Nothing to sort: one non-fixed row, or a column outside the grid.
  CGridCtrl single(2, 2, 1, 1);
  EXPECT_FALSE(single.SortTextItems(1, true));
  EXPECT_FALSE(grid.SortTextItems(5, true));
}

TEST(GridSort, ACompareFunctionReplacesTheKind) {
  CGridCtrl grid(4, 2, 1, 1);
  Fill(grid, 1, {u"x", u"yyy", u"zz"});
  grid.SetCompareFunction([](const CGridCellBase* a, const CGridCellBase* b, LPARAM) {
    return static_cast<int>(a->GetText().size()) - static_cast<int>(b->GetText().size());
  });
  ASSERT_TRUE(grid.SortByColumn(1, false));
  EXPECT_EQ(Column(grid, 1), (std::vector<std::u16string>{u"yyy", u"zz", u"x"}));
}

TEST(GridSizing, AutoSizeMeasuresTextAndSkipsHiddenColumns) {
  CGridCtrl grid(3, 3, 1, 1);
  grid.SetCellTextW(1, 1, u"a much longer text than the heading");
  grid.SetCellTextW(0, 1, u"H");
  ASSERT_TRUE(grid.AutoSizeColumn(1));
  EXPECT_EQ(grid.GetColumnWidth(1), grid.GetCell(1, 1)->GetCellExtent(nullptr).cx);
  // Only the header rows measured: the heading's width.
  ASSERT_TRUE(grid.AutoSizeColumn(1, GVS_HEADER));
  EXPECT_EQ(grid.GetColumnWidth(1), grid.GetCell(0, 1)->GetCellExtent(nullptr).cx);
  EXPECT_LT(grid.GetColumnWidth(1), grid.GetCell(1, 1)->GetCellExtent(nullptr).cx);

  grid.SetColumnWidth(2, 0);
  EXPECT_FALSE(grid.AutoSizeColumn(2));
  grid.AutoSize();
  EXPECT_EQ(grid.GetColumnWidth(2), 0);
  EXPECT_EQ(grid.GetColumnWidth(1), grid.GetCell(1, 1)->GetCellExtent(nullptr).cx);
  EXPECT_GT(grid.GetRowHeight(1), 0);

  // Measuring no text gives the default cell's size; a fixed cell one pixel more.
  const CGridDefaultCell* def = grid.GetDefaultCell(false, false);
  EXPECT_EQ(grid.GetCell(2, 1)->GetTextExtent(u"").cx, def->GetWidth());
}

}  // namespace grid_model_test
