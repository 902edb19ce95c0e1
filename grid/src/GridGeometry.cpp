// CGridCtrl: sizes into pixel positions and back, visibility, repainting areas, fitting and
// auto-sizing, and the scroll ranges.

#include <algorithm>

#include <grid/GridCtrl.h>
#include <grid/GridGdi.h>

using namespace qs::grid;

// The sum is also the y at which the scrolling rows begin. A row of height 0 counts as hidden and
// adds nothing.
int CGridCtrl::GetFixedRowsHeight() const {
  int sum = 0;
  for (int row = 0; row < m_nFixedRows; ++row) sum += GetRowHeight(row);
  return sum;
}

int CGridCtrl::GetFixedColumnsWidth() const {
  int sum = 0;
  for (int col = 0; col < m_nFixedCols; ++col) sum += GetColumnWidth(col);
  return sum;
}

int CGridCtrl::GetVirtualHeight() const {
  int sum = 0;
  for (int row = 0; row < m_nRows; ++row) sum += GetRowHeight(row);
  return sum;
}

int CGridCtrl::GetVirtualWidth() const {
  int sum = 0;
  for (int col = 0; col < m_nCols; ++col) sum += GetColumnWidth(col);
  return sum;
}

// ---- Scroll positions and bars ----

int CGridCtrl::GetScrollPos32(int bar, bool) const {
  return bar == SB_HORZ ? m_nHScrollPos : bar == SB_VERT ? m_nVScrollPos : 0;
}

// A position outside the range is pulled back into it, so callers may add a step without checking
// the end first: with a maximum of 499, 600 is stored as 499 and -20 as 0.
bool CGridCtrl::SetScrollPos32(int bar, int position, bool redraw) {
  // Row -1 marks the cached top-left cell as stale. It has to go before the redraw below, or the
  // cells would be placed by the old position.
  m_idTopLeftCell.row = -1;
  if (bar == SB_HORZ)
    m_nHScrollPos = std::clamp(position, 0, std::max(0, m_nHScrollMax));
  else if (bar == SB_VERT)
    m_nVScrollPos = std::clamp(position, 0, std::max(0, m_nVScrollMax));
  else
    return false;
  // The window's bar shows where the grid is (the grid keeps its own 32-bit position).
  if (IsWindow()) SetScrollPos(m_hWnd, bar, bar == SB_HORZ ? m_nHScrollPos : m_nVScrollPos, 0);
  if (redraw) Refresh();
  return true;
}

// Bit 1 of m_nBarState stands for the horizontal bar and bit 2 for the vertical one, so hiding the
// horizontal bar in state 3 leaves 2. The bits are kept even without a window.
void CGridCtrl::EnableScrollBars(int bar, bool show) {
  if (bar == SB_HORZ || bar == SB_BOTH) m_nBarState = show ? m_nBarState | 1 : m_nBarState & ~1;
  if (bar == SB_VERT || bar == SB_BOTH) m_nBarState = show ? m_nBarState | 2 : m_nBarState & ~2;
  if (IsWindow()) ShowScrollBar(m_hWnd, bar, show);
}

namespace {

// Gives a window's bar the grid's range (0..max), page and position; a bar the grid does not
// show is emptied and hidden.
void KeepScrollBar(HWND window, int bar, bool shown, int max, int page, int position) {
  // The page is raised to at least 1 before the cast: when less than a bar's thickness is left for
  // the cells, ResetScrollBars passes a negative size, which as a UINT would become huge.
  SCROLLINFO info{sizeof(SCROLLINFO),
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  shown ? max : 0,
                  shown ? static_cast<UINT>(std::max(page, 1)) : 0u,
                  shown ? position : 0,
                  0};
  SetScrollInfo(window, bar, &info, 1);
  ShowScrollBar(window, bar, shown);
}

}  // namespace

// Works out from the current sizes which bars are needed and how far each one reaches, so it has
// to run after sizes change. While drawing is off or the client area is empty, it only drops the
// cached top-left cell.
void CGridCtrl::ResetScrollBars() {
  m_idTopLeftCell.row = -1;
  if (!m_bAllowDraw || !IsWindow()) return;
  RECT rect{0, 0, ClientWidth(), ClientHeight()};
  if (rect.right <= 0 || rect.bottom <= 0) return;
  // The client area leaves out the bars shown now. Adding them back gives the room there would be
  // without bars, so the outcome does not depend on which bars happen to be up.
  if (m_nBarState & 2) rect.right += kScrollBarSize + kBorderSize;
  if (m_nBarState & 1) rect.bottom += kScrollBarSize + kBorderSize;
  rect.left += GetFixedColumnsWidth();
  rect.top += GetFixedRowsHeight();
  if (rect.left >= rect.right || rect.top >= rect.bottom) {
    EnableScrollBars(SB_BOTH, false);
    m_nHScrollMax = m_nVScrollMax = 0;
    m_nHScrollPos = m_nVScrollPos = 0;
    KeepScrollBar(m_hWnd, SB_HORZ, false, 0, 0, 0);
    KeepScrollBar(m_hWnd, SB_VERT, false, 0, 0, 0);
    return;
  }
  int visibleWidth = rect.right - rect.left, visibleHeight = rect.bottom - rect.top;
  const int virtualWidth = GetVirtualWidth() - GetFixedColumnsWidth();
  const int virtualHeight = GetVirtualHeight() - GetFixedRowsHeight();
  // One bar takes room from the other direction and can make the second one necessary. With 300 by
  // 200 pixels free, cells of 290 by 250 and a bar of 17, the rows do not fit, the width drops to
  // 283, the columns no longer fit either, and both bars appear.
  if (visibleHeight < virtualHeight) visibleWidth -= kScrollBarSize;
  if (visibleWidth < virtualWidth) visibleHeight -= kScrollBarSize;
  if (visibleHeight < virtualHeight) {
    EnableScrollBars(SB_VERT, true);
    m_nVScrollMax = virtualHeight - 1;
  } else {
    EnableScrollBars(SB_VERT, false);
    m_nVScrollMax = 0;
  }
  if (visibleWidth < virtualWidth) {
    EnableScrollBars(SB_HORZ, true);
    m_nHScrollMax = virtualWidth - 1;
  } else {
    EnableScrollBars(SB_HORZ, false);
    m_nHScrollMax = 0;
  }
  m_nHScrollPos = std::clamp(m_nHScrollPos, 0, m_nHScrollMax);
  m_nVScrollPos = std::clamp(m_nVScrollPos, 0, m_nVScrollMax);
  KeepScrollBar(m_hWnd, SB_HORZ, (m_nBarState & 1) != 0, m_nHScrollMax, visibleWidth,
                m_nHScrollPos);
  KeepScrollBar(m_hWnd, SB_VERT, (m_nBarState & 2) != 0, m_nVScrollMax, visibleHeight,
                m_nVScrollPos);
}

// Moves by one cell: forward by the size of the top-left cell, back by that of the cell before it.
// At position 200 with an 80 pixel column at the left edge, a step right gives 280. A hidden cell
// gives no movement.
void CGridCtrl::ScrollLine(int bar, int direction) {
  const CCellID topLeft = GetTopLeftNonFixedCell();
  if (bar == SB_HORZ) {
    const int col = direction > 0 ? topLeft.col : topLeft.col - 1;
    const int step = GetColumnWidth(col);
    if (step > 0) SetScrollPos32(SB_HORZ, m_nHScrollPos + direction * step);
  } else {
    const int row = direction > 0 ? topLeft.row : topLeft.row - 1;
    const int step = GetRowHeight(row);
    if (step > 0) SetScrollPos32(SB_VERT, m_nVScrollPos + direction * step);
  }
}

// ---- Positions ----

CCellID CGridCtrl::GetTopLeftNonFixedCell(bool forceRecalculation) {
  // The cell is cached because many position functions ask for it. Code that changes the scroll
  // position or the sizes has to set the cached row to -1 or pass forceRecalculation.
  if (!forceRecalculation && m_idTopLeftCell.row != -1 && m_idTopLeftCell.col != -1)
    return m_idTopLeftCell;
  int col = m_nFixedCols;
  const int hPos = GetScrollPos32(SB_HORZ);
  if (hPos > 0) {
    // The walk rounds up to whole columns: with columns 50 wide and a position of 60, the sum goes
    // to 50, then 100, and stops at the third column, so a column partly scrolled past is not
    // shown. The bound m_nCols - 1 keeps the last column as the furthest result.
    int sum = 0;
    while (col < m_nCols - 1 && sum < hPos) sum += GetColumnWidth(col++);
  }
  int row = m_nFixedRows;
  const int vPos = GetScrollPos32(SB_VERT);
  if (vPos > 0) {
    int sum = 0;
    while (row < m_nRows - 1 && sum < vPos) sum += GetRowHeight(row++);
  }
  m_idTopLeftCell = CCellID(row, col);
  return m_idTopLeftCell;
}

// Adds sizes from the fixed area on until the client edge is reached, so a cell cut by the edge is
// included. The optional rectangle covers the fixed cells too. With no non-fixed rows, the range
// comes back with its maximum row below its minimum.
CCellRange CGridCtrl::GetVisibleNonFixedCellRange(RECT* rect, bool forceRecalculation) {
  const CCellID topLeft = GetTopLeftNonFixedCell(forceRecalculation);
  const int clientRight = ClientWidth(), clientBottom = ClientHeight();
  int bottom = GetFixedRowsHeight(), row = topLeft.row;
  for (; row < m_nRows; ++row) {
    bottom += GetRowHeight(row);
    if (bottom >= clientBottom) break;
  }
  const int maxRow = std::min(row, m_nRows - 1);
  int right = GetFixedColumnsWidth(), col = topLeft.col;
  for (; col < m_nCols; ++col) {
    right += GetColumnWidth(col);
    if (right >= clientRight) break;
  }
  const int maxCol = std::min(col, m_nCols - 1);
  if (rect != nullptr)
    *rect = RECT{0, 0, std::min(right, clientRight), std::min(bottom, clientBottom)};
  return {topLeft.row, topLeft.col, maxRow, maxCol};
}

CCellRange CGridCtrl::GetUnobstructedNonFixedCellRange(bool forceRecalculation) {
  const CCellID topLeft = GetTopLeftNonFixedCell(forceRecalculation);
  const int clientRight = ClientWidth(), clientBottom = ClientHeight();
  int bottom = GetFixedRowsHeight(), row = topLeft.row;
  for (; row < m_nRows; ++row) {
    bottom += GetRowHeight(row);
    if (bottom >= clientBottom) break;
  }
  int maxRow = std::min(row, m_nRows - 1);
  // Here a cell cut by the edge is dropped. With 20 pixels of fixed rows, rows of 30 and a client
  // height of 100, the sums are 50, 80 and 110, so the third row goes; at a height of 110 it ends
  // exactly on the edge and stays.
  if (row < m_nRows && bottom > clientBottom && maxRow > 0) maxRow--;
  int right = GetFixedColumnsWidth(), col = topLeft.col;
  for (; col < m_nCols; ++col) {
    right += GetColumnWidth(col);
    if (right >= clientRight) break;
  }
  int maxCol = std::min(col, m_nCols - 1);
  if (col < m_nCols && right > clientRight && maxCol > 0) maxCol--;
  return {topLeft.row, topLeft.col, maxRow, maxCol};
}

// Starting reversed lets the first cell set all four limits. With nothing selected the range stays
// reversed, and IsValid rejects it. The result is a bounding box, so it can hold cells that are
// not selected.
CCellRange CGridCtrl::GetSelectedRange() const {
  CCellRange range(m_nRows, m_nCols, -1, -1);
  for (const auto& [key, cell] : m_SelectedCellMap) {
    range.m_nMinRow = std::min(range.m_nMinRow, cell.row);
    range.m_nMinCol = std::min(range.m_nMinCol, cell.col);
    range.m_nMaxRow = std::max(range.m_nMaxRow, cell.row);
    range.m_nMaxCol = std::max(range.m_nMaxCol, cell.col);
  }
  return range;
}

// Gives the cell's corner in client pixels. A cell scrolled off above or to the left has no
// position and yields false, while one past the right or bottom edge still gets its position
// outside the client area.
bool CGridCtrl::GetCellOrigin(int row, int col, POINT* point) {
  if (!IsValid(row, col) || point == nullptr) return false;
  const CCellID topLeft = GetTopLeftNonFixedCell();
  if ((col >= m_nFixedCols && col < topLeft.col) || (row >= m_nFixedRows && row < topLeft.row))
    return false;
  int x = 0;
  if (col < m_nFixedCols) {
    for (int i = 0; i < col; ++i) x += GetColumnWidth(i);
  } else {
    x = GetFixedColumnsWidth();
    for (int i = topLeft.col; i < col; ++i) x += GetColumnWidth(i);
  }
  int y = 0;
  if (row < m_nFixedRows) {
    for (int i = 0; i < row; ++i) y += GetRowHeight(i);
  } else {
    y = GetFixedRowsHeight();
    for (int i = topLeft.row; i < row; ++i) y += GetRowHeight(i);
  }
  *point = POINT{x, y};
  return true;
}

// The right and bottom edges are the cell's own last pixels: a 60 pixel column at x 40 gives 40 to
// 99. A call with exclusive edges needs 1 added.
bool CGridCtrl::GetCellRect(int row, int col, RECT* rect) {
  POINT origin{};
  if (rect == nullptr || !GetCellOrigin(row, col, &origin)) return false;
  *rect = RECT{origin.x, origin.y, origin.x + GetColumnWidth(col) - 1,
               origin.y + GetRowHeight(row) - 1};
  return true;
}

bool CGridCtrl::GetCellRangeRect(const CCellRange& range, RECT* rect) {
  POINT first{}, last{};
  if (rect == nullptr || !GetCellOrigin(range.GetMinRow(), range.GetMinCol(), &first) ||
      !GetCellOrigin(range.GetMaxRow(), range.GetMaxCol(), &last))
    return false;
  *rect = RECT{first.x, first.y, last.x + GetColumnWidth(range.GetMaxCol()) - 1,
               last.y + GetRowHeight(range.GetMaxRow()) - 1};
  return true;
}

// Row and column are found separately, and -1 marks the one the point misses: below the last row
// but over a column gives a valid column with row -1.
CCellID CGridCtrl::GetCellFromPoint(POINT point, bool allowFixedCellCheck) {
  const CCellID topLeft = GetTopLeftNonFixedCell();
  if (!allowFixedCellCheck && !IsValid(topLeft)) return {};
  CCellID cell;
  const int fixedWidth = GetFixedColumnsWidth();
  if (point.x < 0 || (!allowFixedCellCheck && point.x < fixedWidth)) {
    cell.col = -1;
  } else if (point.x < fixedWidth) {
    int x = 0, col = 0;
    for (; col < m_nFixedCols; ++col) {
      x += GetColumnWidth(col);
      // The sum must pass the point, so a shared edge belongs to the cell that starts there: after
      // a first column of 50 pixels, x 49 is in it and x 50 in the next. A hidden cell adds
      // nothing and so is never hit.
      if (x > point.x) break;
    }
    cell.col = col;
  } else {
    int x = fixedWidth, col = topLeft.col;
    for (; col < m_nCols; ++col) {
      x += GetColumnWidth(col);
      if (x > point.x) break;
    }
    cell.col = col >= m_nCols ? -1 : col;
  }
  const int fixedHeight = GetFixedRowsHeight();
  if (point.y < 0 || (!allowFixedCellCheck && point.y < fixedHeight)) {
    cell.row = -1;
  } else if (point.y < fixedHeight) {
    int y = 0, row = 0;
    for (; row < m_nFixedRows; ++row) {
      y += GetRowHeight(row);
      if (y > point.y) break;
    }
    cell.row = row;
  } else {
    int y = fixedHeight, row = topLeft.row;
    for (; row < m_nRows; ++row) {
      y += GetRowHeight(row);
      if (y > point.y) break;
    }
    cell.row = row >= m_nRows ? -1 : row;
  }
  return cell;
}

POINT CGridCtrl::GetCellOffset(int row, int col, POINT point) {
  POINT origin{};
  if (!GetCellOrigin(row, col, &origin)) return {0, 0};
  return {point.x - origin.x, point.y - origin.y};
}

bool CGridCtrl::GetTextRect(int row, int col, RECT* rect) {
  CGridCellBase* cell = GetCell(row, col);
  if (cell == nullptr || rect == nullptr || !GetCellRect(row, col, rect)) return false;
  return cell->GetTextRect(*rect);
}

SIZE CGridCtrl::GetTextExtent(int row, int col, const CStringW& text) {
  CGridCellBase* cell = GetCell(row, col);
  return cell != nullptr ? cell->GetTextExtent(text) : SIZE{0, 0};
}

// ---- Tests ----

bool CGridCtrl::IsValid(int row, int col) const {
  return row >= 0 && row < m_nRows && col >= 0 && col < m_nCols;
}

bool CGridCtrl::IsValid(const CCellRange& range) const {
  return range.GetMinRow() >= 0 && range.GetMinCol() >= 0 && range.GetMaxRow() >= 0 &&
         range.GetMaxCol() >= 0 && range.GetMaxRow() < m_nRows && range.GetMaxCol() < m_nCols &&
         range.GetMinRow() <= range.GetMaxRow() && range.GetMinCol() <= range.GetMaxCol();
}

bool CGridCtrl::IsCellFixed(int row, int col) const {
  return row < m_nFixedRows || col < m_nFixedCols;
}

// A missing cell does not block editing here; OnEditCell makes its own check for one.
bool CGridCtrl::IsCellEditable(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return m_bEditable && (cell == nullptr || !cell->IsReadOnly());
}

bool CGridCtrl::IsCellSelected(int row, int col) const {
  if (!m_bEnableSelection) return false;
  if (m_bVirtualMode) return m_SelectedCellMap.count(SelectionKey(row, col)) != 0;
  const CGridCellBase* cell = GetCell(row, col);
  return cell != nullptr && cell->IsSelected();
}

// A cell counts as visible when its starting edge lies in the client area, even if the rest is cut
// off. A negative row or column skips the test in that direction, so -1 asks about the other one
// alone.
bool CGridCtrl::IsCellVisible(int row, int col) {
  if (!IsWindow()) return false;
  const CCellID topLeft = GetTopLeftNonFixedCell();
  if ((row >= m_nFixedRows && row < topLeft.row) || (col >= m_nFixedCols && col < topLeft.col))
    return false;
  if (col >= 0) {
    const int clientRight = ClientWidth();
    int x = col < m_nFixedCols ? 0 : GetFixedColumnsWidth();
    for (int i = col < m_nFixedCols ? 0 : topLeft.col; i < col; ++i) x += GetColumnWidth(i);
    if (x >= clientRight) return false;
  }
  if (row >= 0) {
    const int clientBottom = ClientHeight();
    int y = row < m_nFixedRows ? 0 : GetFixedRowsHeight();
    for (int i = row < m_nFixedRows ? 0 : topLeft.row; i < row; ++i) y += GetRowHeight(i);
    if (y >= clientBottom) return false;
  }
  return true;
}

// Column dividers are found in the fixed rows only, within m_nResizeCaptureRange pixels of either
// edge. For a range of 3 and a column from 40 to 99, that is x 40 to 42 and 98 to 99. Column 0 has
// no column before it, so its left edge does not count.
bool CGridCtrl::IsOverColumnDivider(POINT point) {
  if (point.y >= GetFixedRowsHeight()) return false;
  const CCellID cell = GetCellFromPoint(point);
  POINT origin{};
  if (!GetCellOrigin(cell.row, cell.col, &origin)) return false;
  const int left = origin.x, right = origin.x + GetColumnWidth(cell.col);
  return (point.x - left < m_nResizeCaptureRange && cell.col != 0) ||
         right - point.x < m_nResizeCaptureRange;
}

bool CGridCtrl::IsOverRowDivider(POINT point) {
  if (point.x >= GetFixedColumnsWidth()) return false;
  const CCellID cell = GetCellFromPoint(point);
  POINT origin{};
  if (!GetCellOrigin(cell.row, cell.col, &origin)) return false;
  const int top = origin.y, bottom = origin.y + GetRowHeight(cell.row);
  return (point.y - top < m_nResizeCaptureRange && cell.row != 0) ||
         bottom - point.y < m_nResizeCaptureRange;
}

// ---- Repainting areas ----

bool CGridCtrl::InvalidateCellRect(int row, int col) {
  if (!IsWindow() || !m_bAllowDraw || !IsValid(row, col) || !IsCellVisible(row, col)) return false;
  RECT rect{};
  if (!GetCellRect(row, col, &rect)) return false;
  // InvalidateRect leaves out the right and bottom edges, while GetCellRect's are inclusive.
  rect.right++;
  rect.bottom++;
  InvalidateRect(m_hWnd, &rect, 1);
  return true;
}

bool CGridCtrl::InvalidateCellRangeRect(const CCellRange& range) {
  if (!IsWindow() || !m_bAllowDraw) return false;
  const CCellID topLeft = GetTopLeftNonFixedCell();
  const CCellRange visible = GetVisibleNonFixedCellRange();
  // The range is cut to the scrolling cells on show, because GetCellOrigin cannot place a corner
  // that is scrolled off. Fixed rows and columns in the range are left out of the repaint.
  const CCellRange clipped(std::max(range.GetMinRow(), topLeft.row),
                           std::max(range.GetMinCol(), topLeft.col),
                           std::min(range.GetMaxRow(), visible.GetMaxRow()),
                           std::min(range.GetMaxCol(), visible.GetMaxCol()));
  POINT first{}, last{};
  if (!GetCellOrigin(clipped.GetMinRow(), clipped.GetMinCol(), &first) ||
      !GetCellOrigin(clipped.GetMaxRow(), clipped.GetMaxCol(), &last))
    return false;
  const RECT rect{first.x, first.y, last.x + GetColumnWidth(clipped.GetMaxCol()),
                  last.y + GetRowHeight(clipped.GetMaxRow())};
  InvalidateRect(m_hWnd, &rect, 1);
  return true;
}

// Scrolls in two stages: first one line message for each shown cell between the visible range and
// the target, then further lines while the target is still cut off at the far edge.
void CGridCtrl::EnsureCellVisible(int row, int col) {
  if (!m_bAllowDraw || !IsWindow() || !IsValid(row, col)) return;
  // OnHScroll and OnVScroll end any editing, which can move the focus, so the window that has it
  // now is noted and gets it back at the end.
  HWND focus = GetFocus();
  // Read once, before scrolling: with column 6 the last visible and 9 the target, the first loop
  // sends three messages, for 6, 7 and 8.
  const CCellRange visible = GetVisibleNonFixedCellRange();
  for (int c = visible.GetMaxCol(); c < col; ++c)
    if (GetColumnWidth(c) > 0) SendMessageW(m_hWnd, WM_HSCROLL, SB_LINERIGHT, 0);
  for (int c = visible.GetMinCol(); c > col && c > m_nFixedCols - 1; --c)
    if (GetColumnWidth(c) > 0) SendMessageW(m_hWnd, WM_HSCROLL, SB_LINELEFT, 0);
  for (int r = visible.GetMaxRow(); r < row; ++r)
    if (GetRowHeight(r) > 0) SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  for (int r = visible.GetMinRow(); r > row && r > m_nFixedRows - 1; --r)
    if (GetRowHeight(r) > 0) SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEUP, 0);
  auto restoreFocus = [&] {
    if (focus != nullptr && ::IsWindow(focus) && GetFocus() != focus) SetFocus(focus);
  };
  RECT rect{};
  if (!GetCellRect(row, col, &rect)) {
    restoreFocus();
    return;
  }
  const int clientRight = ClientWidth(), clientBottom = ClientHeight();
  while (rect.right > clientRight && rect.left > GetFixedColumnsWidth() && (m_nBarState & 1)) {
    const int before = m_nHScrollPos;
    SendMessageW(m_hWnd, WM_HSCROLL, SB_LINERIGHT, 0);
    // A message that moves nothing would otherwise keep the loop running forever.
    if (m_nHScrollPos == before || !GetCellRect(row, col, &rect)) break;
  }
  while (rect.bottom > clientBottom && rect.top > GetFixedRowsHeight() && (m_nBarState & 2)) {
    const int before = m_nVScrollPos;
    SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    if (m_nVScrollPos == before || !GetCellRect(row, col, &rect)) break;
  }
  restoreFocus();
}

// Paints the clipped part area by area in the default cells' colours, and then what lies beyond
// the last cells in the grid's background colour.
void CGridCtrl::EraseBackground(HDC dc) {
  RECT clip{};
  if (GetClipBox(dc, &clip) == ERROR) return;
  RECT visibleRect{};
  GetVisibleNonFixedCellRange(&visibleRect);
  const int w = GetFixedColumnsWidth(), h = GetFixedRowsHeight();
  const COLORREF fixedRowCol = m_cellFixedRowColDef.GetBackClr(),
                 fixedRow = m_cellFixedRowDef.GetBackClr(),
                 fixedCol = m_cellFixedColDef.GetBackClr(), normal = m_cellDefault.GetBackClr();
  if (clip.left < w && clip.top < h) FillSolid(dc, {clip.left, clip.top, w, h}, fixedRowCol);
  if (clip.left < w && clip.top < visibleRect.bottom)
    FillSolid(dc, {clip.left, clip.top, w, visibleRect.bottom}, fixedCol);
  if (clip.top < h && clip.right > w && clip.left < visibleRect.right)
    FillSolid(dc, {w - 1, clip.top, visibleRect.right, h}, fixedRow);
  const RECT overlap{std::max(clip.left, visibleRect.left), std::max(clip.top, visibleRect.top),
                     std::min(clip.right, visibleRect.right),
                     std::min(clip.bottom, visibleRect.bottom)};
  if (overlap.left < overlap.right && overlap.top < overlap.bottom)
    FillSolid(dc,
              {std::max<LONG>(w, overlap.left), std::max<LONG>(h, overlap.top), overlap.right,
               overlap.bottom},
              normal);
  if (visibleRect.right < clip.right)
    FillSolid(dc, {visibleRect.right, clip.top, clip.right, clip.bottom}, m_crGridBkColour);
  if (visibleRect.bottom < clip.bottom && clip.left < visibleRect.right)
    FillSolid(dc, {clip.left, visibleRect.bottom, visibleRect.right, clip.bottom},
              m_crGridBkColour);
}

// ---- Auto-sizing ----

namespace {

// The span of rows a style measures.
void RowSpan(int style, int fixedRows, int rows, int& first, int& last) {
  // With 1 fixed row out of 10, the header style gives 0 to 0, the data style 1 to 9, and both
  // together 0 to 9. With neither, it gives 1 to 0, which the loops take as empty.
  first = (style & GVS_HEADER) ? 0 : fixedRows;
  last = (style & GVS_DATA) ? rows - 1 : fixedRows - 1;
}

// A device context to measure in, given back at the end.
class MeasureDc {
 public:
  MeasureDc() : dc_(GetDC(nullptr)) {}
  ~MeasureDc() {
    if (dc_ != nullptr) ReleaseDC(nullptr, dc_);
  }
  MeasureDc(const MeasureDc&) = delete;
  MeasureDc& operator=(const MeasureDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

// Sets the column to the widest extent among the measured rows. A hidden column is refused and
// stays hidden. If the style covers no rows, the stored width becomes 0.
bool CGridCtrl::AutoSizeColumn(int col, int autoSizeStyle, bool resetScroll) {
  if (col < 0 || col >= m_nCols || GetColumnWidth(col) <= 0) return false;
  MeasureDc dc;
  if (dc.get() == nullptr) return false;
  if (autoSizeStyle == GVS_DEFAULT) autoSizeStyle = m_nAutoSizeColumnStyle;
  int first = 0, last = -1;
  RowSpan(autoSizeStyle, m_nFixedRows, m_nRows, first, last);
  // The parent hears which cells are about to be asked for, so that it can prepare them; the hint
  // of -1 follows once the loop is done.
  if (m_bVirtualMode) SendCacheHintToParent(CCellRange(first, col, last, col));
  int width = 0;
  for (int row = first; row <= last; ++row)
    if (CGridCellBase* cell = GetCell(row, col); cell != nullptr)
      width = std::max<int>(width, cell->GetCellExtent(dc.get()).cx);
  if (m_bVirtualMode) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
  m_arColWidths[static_cast<size_t>(col)] = static_cast<UINT>(width);
  if (resetScroll) ResetScrollBars();
  return true;
}

void CGridCtrl::AutoSizeColumns(int autoSizeStyle) {
  for (int col = 0; col < m_nCols; ++col)
    if (GetColumnWidth(col) > 0) AutoSizeColumn(col, autoSizeStyle, false);
  ResetScrollBars();
}

bool CGridCtrl::AutoSizeRow(int row, bool resetScroll) {
  if (row < 0 || row >= m_nRows || GetRowHeight(row) <= 0) return false;
  MeasureDc dc;
  if (dc.get() == nullptr) return false;
  if (m_bVirtualMode) SendCacheHintToParent(CCellRange(row, 0, row, m_nCols - 1));
  int height = 0;
  for (int col = 0; col < m_nCols; ++col)
    if (CGridCellBase* cell = GetCell(row, col); cell != nullptr)
      height = std::max<int>(height, cell->GetCellExtent(dc.get()).cy);
  if (m_bVirtualMode) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
  m_arRowHeights[static_cast<size_t>(row)] = static_cast<UINT>(height);
  if (resetScroll) ResetScrollBars();
  return true;
}

void CGridCtrl::AutoSizeRows() {
  for (int row = 0; row < m_nRows; ++row)
    if (GetRowHeight(row) > 0) AutoSizeRow(row, false);
  ResetScrollBars();
}

void CGridCtrl::AutoSize(int autoSizeStyle) {
  MeasureDc dc;
  if (dc.get() == nullptr) return;
  if (autoSizeStyle == GVS_DEFAULT) autoSizeStyle = m_nAutoSizeColumnStyle;
  int first = 0, last = -1;
  RowSpan(autoSizeStyle, m_nFixedRows, m_nRows, first, last);
  // The height starts at 1, not 0, because 0 means hidden and the measuring loop below would skip
  // the row. Rows outside the style's span keep their height.
  for (int row = first; row <= last; ++row)
    if (GetRowHeight(row) > 0) m_arRowHeights[static_cast<size_t>(row)] = 1;
  // Which columns are shown has to be noted before their widths go to 0, since after that a hidden
  // column looks the same as a shown one not yet measured.
  std::vector<bool> shownCols(static_cast<size_t>(m_nCols));
  for (int col = 0; col < m_nCols; ++col) {
    shownCols[static_cast<size_t>(col)] = GetColumnWidth(col) > 0;
    m_arColWidths[static_cast<size_t>(col)] = 0;
  }
  if (m_bVirtualMode) SendCacheHintToParent(CCellRange(first, 0, last, m_nCols - 1));
  for (int row = first; row <= last; ++row) {
    if (GetRowHeight(row) <= 0) continue;
    for (int col = 0; col < m_nCols; ++col) {
      if (!shownCols[static_cast<size_t>(col)]) continue;
      CGridCellBase* cell = GetCell(row, col);
      if (cell == nullptr) continue;
      const SIZE size = cell->GetCellExtent(dc.get());
      UINT& width = m_arColWidths[static_cast<size_t>(col)];
      UINT& height = m_arRowHeights[static_cast<size_t>(row)];
      width = std::max(width, static_cast<UINT>(size.cx));
      height = std::max(height, static_cast<UINT>(size.cy));
    }
  }
  if (m_bVirtualMode) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
  ResetScrollBars();
  Refresh();
}

void CGridCtrl::AutoFill() {
  if (!IsWindow()) return;
  // The extra column fills the part the division leaves over: 640 pixels with columns of 100 give
  // 6 + 1 = 7, which ExpandToFit then narrows to the window. A default width of 0 is treated as 1.
  SetColumnCount(ClientWidth() / std::max(1, m_cellDefault.GetWidth()) + 1);
  SetRowCount(ClientHeight() / std::max(1, m_cellDefault.GetHeight()) + 1);
  SetFixedRowCount(1);
  SetFixedColumnCount(1);
  ExpandToFit(true);
}

// ---- Fitting ----

namespace {

// Spreads `difference` over the sizes at `indexes` (each of non-zero size): the quotient to
// every one, then the remainder a pixel at a time from the first onward (a size that became 0
// is skipped but counted).
void Spread(std::vector<UINT>& sizes, const std::vector<int>& indexes, int difference) {
  const int k = static_cast<int>(indexes.size());
  if (k == 0) return;
  // Division rounds towards zero, and the remainder is handed out through step with the sign of
  // the difference. 10 over three sizes gives 3 each and 1 more to the first; -10 gives -3 each
  // and 1 less for the first.
  const int each = difference / k;
  for (int i : indexes) {
    const int size = static_cast<int>(sizes[static_cast<size_t>(i)]) + each;
    // A shrinking size stops at 0, as a negative value would wrap round to a huge UINT. The sizes
    // may then not take up the whole difference.
    sizes[static_cast<size_t>(i)] = static_cast<UINT>(std::max(0, size));
  }
  const int remainder = difference > 0 ? difference % k : (-difference) % k;
  const int step = difference > 0 ? 1 : -1;
  for (int n = 0; n < remainder; ++n) {
    UINT& size = sizes[static_cast<size_t>(indexes[static_cast<size_t>(n)])];
    if (size == 0) continue;
    size = static_cast<UINT>(static_cast<int>(size) + step);
  }
}

}  // namespace

// Shrinks as well as grows: the difference is negative when the columns are wider than the window.
// Hidden columns stay hidden, and without expandFixed the fixed ones keep their width.
void CGridCtrl::ExpandColumnsToFit(bool expandFixed) {
  if (m_nCols <= 0 || (!expandFixed && m_nFixedCols >= m_nCols)) return;
  EnableScrollBars(SB_HORZ, false);
  std::vector<int> changeable;
  for (int col = expandFixed ? 0 : m_nFixedCols; col < m_nCols; ++col)
    if (GetColumnWidth(col) > 0) changeable.push_back(col);
  if (changeable.empty()) return;
  Spread(m_arColWidths, changeable, ClientWidth() - GetVirtualWidth());
  Refresh();
  ResetScrollBars();
}

void CGridCtrl::ExpandRowsToFit(bool expandFixed) {
  if (m_nRows <= 0 || (!expandFixed && m_nFixedRows >= m_nRows)) return;
  EnableScrollBars(SB_VERT, false);
  std::vector<int> changeable;
  for (int row = expandFixed ? 0 : m_nFixedRows; row < m_nRows; ++row)
    if (GetRowHeight(row) > 0) changeable.push_back(row);
  if (changeable.empty()) return;
  Spread(m_arRowHeights, changeable, ClientHeight() - GetVirtualHeight());
  Refresh();
  ResetScrollBars();
}

void CGridCtrl::ExpandToFit(bool expandFixed) {
  ExpandColumnsToFit(expandFixed);
  ExpandRowsToFit(expandFixed);
  // Fitting the rows can remove the vertical bar and so widen the client area, and this second
  // pass hands the new width to the columns.
  ExpandColumnsToFit(expandFixed);
  Refresh();
}

void CGridCtrl::ExpandLastColumn() {
  if (m_nCols <= 0) return;
  int last = m_nCols - 1;
  while (last >= 0 && GetColumnWidth(last) <= 0) --last;
  if (last <= 0) return;
  EnableScrollBars(SB_HORZ, false);
  const int difference = ClientWidth() - GetVirtualWidth();
  if (difference > 0) {
    m_arColWidths[static_cast<size_t>(last)] += static_cast<UINT>(difference);
    Refresh();
  }
  ResetScrollBars();
}
