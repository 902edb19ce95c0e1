// The grid's mouse handling: the mouse-mode state machine of the left button, double and
// right clicks, the auto-scroll timer of drag selection, divider dragging, header clicks
// and the cursor.

#include <grid/GridCtrl.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The right and bottom edges count as outside, so two rectangles that share an edge never both
// contain the same point.
bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
         point.y < rect.bottom;
}

// The null instance selects the predefined system cursors, which are shared and must not be
// destroyed.
void ShowCursor(LPCWSTR which) { SetCursor(LoadCursorW(nullptr, which)); }

// The hit-test code of a point in the client area (WM_SETCURSOR's low word of lParam).
constexpr UINT kHitClient = 1;

}  // namespace

// Picks the selection shape from m_MouseMode alone, so callers set the mode before calling. In the
// modes without a case, such as MOUSE_NOTHING or the sizing modes, the call does nothing. The cell
// is passed on unchecked.
void CGridCtrl::OnSelecting(const CCellID& cell) {
  if (!m_bEnableSelection) return;
  switch (m_MouseMode) {
    case MOUSE_SELECT_ALL:
      SelectAllCells();
      break;
    case MOUSE_SELECT_COL:
      SelectColumns(cell);
      break;
    case MOUSE_SELECT_ROW:
      SelectRows(cell);
      break;
    case MOUSE_SELECT_CELLS:
      SelectCells(cell);
      break;
    default:
      break;
  }
}

// Records the press, then decides which mode the following moves and the release will work in. A
// press outside the cells returns with the button marked as down but m_LeftClickDownCell invalid,
// and OnMouseMove tests that cell before it treats moves as a drag.
void CGridCtrl::OnLButtonDown(UINT flags, POINT point) {
  if (IsWindow()) SetFocus(m_hWnd);
  m_bLMouseButtonDown = true;
  m_LeftClickDownPoint = point;
  m_LeftClickDownCell = GetCellFromPoint(point);
  if (!IsValid(m_LeftClickDownCell)) return;

  // Without Shift the pressed cell becomes the new anchor. With Shift the old one stays: after a
  // click on (2,2), a Shift click on (5,4) leaves the anchor at (2,2). The focus cell stands in
  // when there is no valid anchor yet.
  if ((flags & MK_SHIFT) == 0)
    m_SelectionStartCell = m_LeftClickDownCell;
  else if (!IsValid(m_SelectionStartCell))
    m_SelectionStartCell = m_idCurrentCell;

  EndEditing();

  bool inTextArea = false;
  if (GetCell(m_LeftClickDownCell.row, m_LeftClickDownCell.col) != nullptr) {
    RECT text{};
    inTextArea = GetTextRect(m_LeftClickDownCell, &text) && Contains(text, point);
  }

  // A press on the text of the cell that already has the focus only arms editing; OnLButtonUp
  // opens the editor if the mode is still MOUSE_PREPARE_EDIT by then. This path returns before the
  // capture is taken.
  if (m_LeftClickDownCell == m_idCurrentCell && (flags & MK_CONTROL) == 0 && inTextArea &&
      IsCellEditable(m_LeftClickDownCell)) {
    m_MouseMode = MOUSE_PREPARE_EDIT;
    return;
  }

  if (IsCellSelected(m_LeftClickDownCell)) {
    SetFocusCell(m_LeftClickDownCell);
    if ((flags & MK_CONTROL) != 0) {
      SetFocusCell(m_LeftClickDownCell);
      if (m_bListMode)
        SelectRows(m_LeftClickDownCell, true, false);
      else
        SelectCells(m_LeftClickDownCell, true, false);
      return;
    }
    // A plain press on a selected cell may be the start of a drag, so the selection is left alone
    // until the release. With dragging disallowed the mode stays as it was, and from MOUSE_NOTHING
    // the press goes on to start a new selection below.
    if (m_bAllowDragAndDrop) m_MouseMode = MOUSE_PREPARE_DRAG;
  } else if (m_MouseMode != MOUSE_OVER_COL_DIVIDE && m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
    // A press on a fixed cell clears the focus instead of moving it there. Presses on a divider
    // skip this branch and leave the focus where it is.
    if (!IsCellFixed(m_LeftClickDownCell.row, m_LeftClickDownCell.col))
      SetFocusCell(m_LeftClickDownCell);
    else
      SetFocusCell(-1, -1);
  }

  // With the capture held, moves and the release still arrive when the pointer leaves the window.
  // OnLButtonUp stops the scroll timer only while the grid holds the capture.
  if (IsWindow()) SetCapture(m_hWnd);

  // Hovering in OnMouseMove normally sets the divider modes beforehand; this covers a press that
  // no such move preceded.
  if (m_MouseMode == MOUSE_NOTHING) {
    if (m_bAllowColumnResize && IsOverColumnDivider(point)) {
      ShowCursor(IDC_SIZEWE);
      m_MouseMode = MOUSE_OVER_COL_DIVIDE;
    } else if (m_bAllowRowResize && IsOverRowDivider(point)) {
      ShowCursor(IDC_SIZENS);
      m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
    }
  }

  const int zone = m_nResizeCaptureRange;
  if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
    m_MouseMode = MOUSE_SIZING_COL;
    RECT visibleRect{};
    GetVisibleNonFixedCellRange(&visibleRect);
    // A last column narrower than the grab zone, possibly of zero width, can hardly be hit itself,
    // so a press near the right edge of the visible range selects it directly.
    if (GetColumnWidth(m_nCols - 1) < zone && std::abs(point.x - visibleRect.right) < zone)
      m_LeftClickDownCell.col = m_nCols - 1;
    POINT start{};
    if (!GetCellOrigin(0, m_LeftClickDownCell.col, &start)) return;
    // Hidden columns must not be picked here, so the walk goes left past zero widths. Say column 0
    // is 50 wide, column 1 hidden, column 2 starts at x = 50 and the zone is 5. A press at 52 hits
    // column 2, walks from 1 to 0, then steps back up to 1. The decrement further down ends on
    // column 0. With m_bHiddenColUnhide set, the same press ends on column 1, and the drag opens
    // it.
    if (!m_bHiddenColUnhide) {
      const bool nearLeft = std::abs(point.x - start.x) < zone;
      if (nearLeft || m_LeftClickDownCell.col != m_nCols - 1 || m_LeftClickDownCell.col < 0) {
        int col = m_LeftClickDownCell.col - (nearLeft ? 1 : 0);
        while (col >= 0 && GetColumnWidth(col) == 0) --col;
        // Nothing visible lies to the left, so there is no column to size.
        if (col < 0) return;
        // Undoes one step in advance, because the zone test below subtracts one again for a press
        // just right of a boundary.
        if (nearLeft) col++;
        m_LeftClickDownCell.col = col;
        if (!GetCellOrigin(0, col, &start)) return;
      }
    }
    // The tracking line is the pointer itself here: the window layer draws no inverted band.
    if (std::abs(point.x - start.x) < zone && (m_LeftClickDownCell.col != m_nCols - 1 ||
                                               GetColumnWidth(m_LeftClickDownCell.col) >= zone)) {
      // A press just right of a boundary sizes the column on its left. The condition spares a last
      // column narrower than the zone, whose own left edge would otherwise always be in reach.
      m_LeftClickDownCell.col--;
      if (!GetCellOrigin(0, m_LeftClickDownCell.col, &start)) return;
    }
  } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
    m_MouseMode = MOUSE_SIZING_ROW;
    RECT visibleRect{};
    GetVisibleNonFixedCellRange(&visibleRect);
    if (GetRowHeight(m_nRows - 1) < zone && std::abs(point.y - visibleRect.bottom) < zone)
      m_LeftClickDownCell.row = m_nRows - 1;
    POINT start{};
    if (!GetCellOrigin(m_LeftClickDownCell, &start)) return;
    // Same walk as for columns, upwards past rows of zero height, with the same step back that the
    // zone test below takes off again.
    if (!m_bHiddenRowUnhide) {
      const bool nearTop = std::abs(point.y - start.y) < zone;
      if (nearTop || m_LeftClickDownCell.row != m_nRows - 1 || m_LeftClickDownCell.row < 0) {
        int row = m_LeftClickDownCell.row - (nearTop ? 1 : 0);
        while (row >= 0 && GetRowHeight(row) == 0) --row;
        if (row < 0) return;
        if (nearTop) row++;
        m_LeftClickDownCell.row = row;
        if (!GetCellOrigin(m_LeftClickDownCell, &start)) return;
      }
    }
    // With a zone of 5 and a row 3 that starts at y = 100 and is 20 high, a press at 102 sizes row
    // 2. A press at 97 already hits row 2 and keeps it.
    if (std::abs(point.y - start.y) < zone &&
        (m_LeftClickDownCell.row != m_nRows - 1 || GetRowHeight(m_LeftClickDownCell.row) >= zone)) {
      m_LeftClickDownCell.row--;
      if (!GetCellOrigin(m_LeftClickDownCell, &start)) return;
    }
  } else if (m_MouseMode != MOUSE_PREPARE_DRAG) {
    // The parent hears of the change before the selection is touched.
    SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GVN_SELCHANGING);
    EmptyPreviousSelection();
    if ((flags & MK_CONTROL) != 0) KeepSelectionAsPrevious();
    // Rows are tested first, so a corner cell, fixed in both directions, goes to OnFixedRowClick.
    if (m_LeftClickDownCell.row < m_nFixedRows) {
      OnFixedRowClick(m_LeftClickDownCell);
    } else if (m_LeftClickDownCell.col < m_nFixedCols) {
      OnFixedColumnClick(m_LeftClickDownCell);
    } else {
      // The mode has to be set before OnSelecting, which dispatches on it. The auto-scroll timer
      // starts only for selections that begin in a data cell, not for those begun on a header.
      m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
      OnSelecting(m_LeftClickDownCell);
      if (IsWindow()) m_nTimerID = SetTimer(m_hWnd, kAutoScrollTimer, kAutoScrollInterval, nullptr);
    }
  }
  m_LastMousePoint = point;
}

// Handles hovering first, then dragging. Moves outside the client area are dropped except in
// MOUSE_DRAGGING; during a cell selection OnTimer covers that region by polling the pointer.
void CGridCtrl::OnMouseMove(UINT, POINT point) {
  const RECT client{0, 0, ClientWidth(), ClientHeight()};
  if (m_MouseMode != MOUSE_DRAGGING && !Contains(client, point)) return;

  if (!m_bLMouseButtonDown || m_MouseMode == MOUSE_NOTHING) {
    if (m_bAllowColumnResize && IsOverColumnDivider(point)) {
      // The cursor is set only on entering the zone, when the mode changes, not on every move
      // within it.
      if (m_MouseMode != MOUSE_OVER_COL_DIVIDE) {
        ShowCursor(IDC_SIZEWE);
        m_MouseMode = MOUSE_OVER_COL_DIVIDE;
      }
    } else if (m_bAllowRowResize && IsOverRowDivider(point)) {
      if (m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
        ShowCursor(IDC_SIZENS);
        m_MouseMode = MOUSE_OVER_ROW_DIVIDE;
      }
    } else if (m_MouseMode != MOUSE_NOTHING) {
      ShowCursor(IDC_ARROW);
      m_MouseMode = MOUSE_NOTHING;
    }
    // The whole text of a clipped cell under the pointer shows in the title tip.
    if (m_bTitleTips && !m_bRMouseButtonDown) {
      const CCellID cell = GetCellFromPoint(point);
      // An invalid cell, such as one from a point beyond the last column, never reaches GetCell.
      CGridCellBase* object = IsValid(cell) ? GetCell(cell.row, cell.col) : nullptr;
      RECT cellRect{};
      if (object != nullptr && !object->IsEditing() && object->ShowsTitleTip() &&
          GetCellRect(cell, &cellRect)) {
        const CStringW tipText = object->GetTipText();
        RECT textRect = cellRect;
        if (!tipText.empty() && object->GetTipTextRect(textRect))
          GetTitleTip().Show(textRect, tipText, 0, &cellRect, object->GetFont(), m_crTTipTextClr,
                             m_crTTipBackClr);
      }
    }
  }

  if (m_bLMouseButtonDown && IsValid(m_LeftClickDownCell)) {
    switch (m_MouseMode) {
      case MOUSE_SELECT_COL:
      case MOUSE_SELECT_ROW:
      case MOUSE_SELECT_CELLS: {
        const CCellID cell = GetCellFromPoint(point);
        if (!IsValid(cell)) return;
        // Moves within the focus cell change nothing. While cells are being selected, crossing a
        // header extends the selection but leaves the focus on its data cell; in row and column
        // selection the focus follows onto fixed cells too.
        if (cell != m_idCurrentCell) {
          OnSelecting(cell);
          if (!IsCellFixed(cell.row, cell.col) || m_MouseMode == MOUSE_SELECT_COL ||
              m_MouseMode == MOUSE_SELECT_ROW)
            SetFocusCell(cell);
        }
        break;
      }
      // The new size is worked out once, in OnLButtonUp, from the release point.
      case MOUSE_SIZING_ROW:
      case MOUSE_SIZING_COL:
        // The tracking line follows the pointer (nothing is drawn).
        break;
      // Moving before the release gives up an armed edit: the mode is no longer
      // MOUSE_PREPARE_EDIT, so OnLButtonUp will not open the editor.
      case MOUSE_PREPARE_EDIT:
      case MOUSE_PREPARE_DRAG:
        // Dragging the cells out starts here (it runs until the button goes up).
        m_MouseMode = MOUSE_PREPARE_DRAG;
        OnBeginDrag();
        break;
      default:
        break;
    }
  }
  m_LastMousePoint = point;
}

// Completes whatever the press and the moves left in m_MouseMode, then returns to MOUSE_NOTHING so
// that hovering starts afresh.
void CGridCtrl::OnLButtonUp(UINT, POINT point) {
  m_bLMouseButtonDown = false;
  if (IsWindow() && GetCapture() == m_hWnd) {
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns, so the timer may already be
    // stopped and its id zero by the next line.
    ReleaseCapture();
    if (m_nTimerID != 0) KillTimer(m_hWnd, m_nTimerID);
    m_nTimerID = 0;
  }
  POINT relative = GetCellOffset(m_idCurrentCell.row, m_idCurrentCell.col, point);

  switch (m_MouseMode) {
    case MOUSE_PREPARE_EDIT:
      OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, relative, VK_LBUTTON);
      break;
    // Still in this mode, the press was on a selected cell. The selection is reset only now, since
    // doing so at the press would have lost the cells to be dragged.
    case MOUSE_PREPARE_DRAG:
      SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, NM_CLICK);
      SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GVN_SELCHANGING);
      ResetSelectedRange();
      SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, GVN_SELCHANGED);
      break;
    case MOUSE_SIZING_COL:
      // A release at the press point leaves the width alone, as does one at exactly (0,0).
      if ((point.x != m_LeftClickDownPoint.x || point.y != m_LeftClickDownPoint.y) &&
          (point.x != 0 || point.y != 0)) {
        POINT start{};
        if (!GetCellOrigin(m_LeftClickDownCell, &start)) return;
        // The width runs from the column's left edge to the release point. With the edge at 100, a
        // release at 160 gives 60; one at 90 gives -10, which is raised to 1, or to 0 where hiding
        // columns is allowed.
        const int width = std::max<int>(point.x - start.x, m_bAllowColHide ? 0 : 1);
        SetColumnWidth(m_LeftClickDownCell.col, width);
        ResetScrollBars();
        Refresh();
      }
      break;
    case MOUSE_SIZING_ROW:
      if ((point.x != m_LeftClickDownPoint.x || point.y != m_LeftClickDownPoint.y) &&
          (point.x != 0 || point.y != 0)) {
        POINT start{};
        if (!GetCellOrigin(m_LeftClickDownCell, &start)) return;
        const int height = std::max<int>(point.y - start.y, m_bAllowRowHide ? 0 : 1);
        SetRowHeight(m_LeftClickDownCell.row, height);
        ResetScrollBars();
        Refresh();
      }
      break;
    default:
      SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, GVN_SELCHANGED);
      SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, NM_CLICK);
      break;
  }
  m_MouseMode = MOUSE_NOTHING;
  ShowCursor(IDC_ARROW);

  // The grid reports a click the way a button does. A child window has no owner, so its parent is
  // used. The message is posted, so the receiver handles it after this method has returned.
  if (IsValid(m_LeftClickDownCell) && IsWindow()) {
    HWND owner = GetWindow(m_hWnd, GW_OWNER);
    if (owner == nullptr) owner = GetParent(m_hWnd);
    if (owner != nullptr && ::IsWindow(owner))
      PostMessageW(owner, WM_COMMAND,
                   MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(m_hWnd)), 0 /* BN_CLICKED */),
                   reinterpret_cast<LPARAM>(m_hWnd));
  }
}

// Relies on the mode that hovering left behind: on a divider the column or row is fitted to its
// contents, elsewhere the cell may open for editing.
void CGridCtrl::OnLButtonDblClk(UINT, POINT point) {
  const CCellID cell = GetCellFromPoint(point);
  if (!IsValid(cell)) return;
  const int zone = m_nResizeCaptureRange;
  if (m_MouseMode == MOUSE_OVER_COL_DIVIDE) {
    POINT start{};
    if (!GetCellOrigin(0, cell.col, &start)) return;
    int col = cell.col;
    // Just right of a boundary the left column is meant. If column 3 starts at 200 and the zone is
    // 5, a double click at 203 fits column 2. Hidden columns are then skipped whatever
    // m_bHiddenColUnhide says.
    if (point.x - start.x < zone) col--;
    while (col >= 0 && GetColumnWidth(col) == 0) col--;
    if (col < 0) return;
    AutoSizeColumn(col, m_nAutoSizeColumnStyle, true);
    Refresh();
  } else if (m_MouseMode == MOUSE_OVER_ROW_DIVIDE) {
    POINT start{};
    if (!GetCellOrigin(cell.row, 0, &start)) return;
    int row = cell.row;
    if (point.y - start.y < zone) row--;
    while (row >= 0 && GetRowHeight(row) == 0) row--;
    if (row < 0) return;
    AutoSizeRow(row, true);
    Refresh();
  } else if (m_MouseMode == MOUSE_NOTHING) {
    const POINT relative = GetCellOffset(cell.row, cell.col, point);
    RECT text{};
    const bool inTextArea = GetTextRect(cell, &text) && Contains(text, point);
    const bool inData = cell.row >= m_nFixedRows && cell.col >= m_nFixedCols && inTextArea;
    if (inData && IsValid(m_LeftClickDownCell))
      OnEditCell(cell.row, cell.col, relative, VK_LBUTTON);
    else if (m_bListMode && inData)
      OnEditCell(cell.row, cell.col, relative, VK_LBUTTON);
    // Sent for fixed cells as well, and after the editor has been opened, but not for double
    // clicks on a divider.
    SendMessageToParent(cell.row, cell.col, NM_DBLCLK);
  }
}

void CGridCtrl::OnRButtonUp(UINT, POINT point) {
  m_bRMouseButtonDown = false;
  const CCellID cell = GetCellFromPoint(point);
  EndEditing();
  // Outside the cells the parent gets -1 for both indices and the focus stays put.
  if (!IsValid(cell)) {
    SendMessageToParent(-1, -1, NM_RCLICK);
    return;
  }
  SetFocusCell(-1, -1);
  // The focus never lands on a header: with one fixed row and one fixed column, a click on (0,4)
  // focuses (1,4). The notification still carries the cell really clicked.
  SetFocusCell(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols));
  SendMessageToParent(cell.row, cell.col, NM_RCLICK);
}

// Scrolls by sending the grid arrow keys while the pointer is past the data area, which includes
// resting over the headers. The two directions are checked separately, so a pointer off a corner
// scrolls both ways.
void CGridCtrl::OnTimer(UINT_PTR id) {
  if (id != kAutoScrollTimer || !IsWindow()) return;
  POINT point{};
  if (!GetCursorPos(&point) || !ScreenToClient(m_hWnd, &point)) return;
  const RECT client{0, 0, ClientWidth(), ClientHeight()};
  const int fixedHeight = GetFixedRowsHeight(), fixedWidth = GetFixedColumnsWidth();

  POINT pt = point;
  if (point.y > client.bottom) {
    // Sent rather than posted, so the key has been handled before the point is turned into a cell
    // below.
    SendMessageW(m_hWnd, WM_KEYDOWN, VK_DOWN, 0);
    pt.x = std::clamp<LONG>(pt.x, client.left, client.right);
    pt.y = client.bottom;
    OnSelecting(GetCellFromPoint(pt));
  } else if (point.y < fixedHeight) {
    SendMessageW(m_hWnd, WM_KEYDOWN, VK_UP, 0);
    pt.x = std::clamp<LONG>(pt.x, client.left, client.right);
    // One pixel past the fixed rows, so the lookup lands on a data row and not on a header.
    pt.y = fixedHeight + 1;
    OnSelecting(GetCellFromPoint(pt));
  }

  // The vertical part may have moved pt, so the horizontal part starts again from the real
  // position.
  pt = point;
  if (point.x > client.right) {
    SendMessageW(m_hWnd, WM_KEYDOWN, VK_RIGHT, 0);
    pt.y = std::clamp<LONG>(pt.y, client.top, client.bottom);
    pt.x = client.right;
    OnSelecting(GetCellFromPoint(pt));
  } else if (point.x < fixedWidth) {
    SendMessageW(m_hWnd, WM_KEYDOWN, VK_LEFT, 0);
    pt.y = std::clamp<LONG>(pt.y, client.top, client.bottom);
    pt.x = fixedWidth + 1;
    OnSelecting(GetCellFromPoint(pt));
  }
}

// Outside the client area, as on borders and scroll bars, false reports the cursor as not handled
// here. During MOUSE_DRAGGING the cursor is left as it is but still reported as handled.
bool CGridCtrl::OnSetCursor(HWND, UINT hitTest, UINT) {
  if (hitTest != kHitClient) return false;
  switch (m_MouseMode) {
    case MOUSE_OVER_COL_DIVIDE:
      ShowCursor(IDC_SIZEWE);
      break;
    case MOUSE_OVER_ROW_DIVIDE:
      ShowCursor(IDC_SIZENS);
      break;
    case MOUSE_DRAGGING:
      break;
    default:
      // Every cell's cursor is the arrow.
      if (!m_bVirtualMode) ShowCursor(IDC_ARROW);
      break;
  }
  return true;
}

// OnLButtonUp releases the capture before it looks at m_MouseMode. Resetting the selection or
// sizing modes here as well would therefore discard the action due at the release; only
// MOUSE_DRAGGING is ended.
void CGridCtrl::OnCaptureChanged(HWND window) {
  if (window == m_hWnd) return;
  if (m_nTimerID != 0 && IsWindow()) KillTimer(m_hWnd, m_nTimerID);
  m_nTimerID = 0;
  if (m_MouseMode == MOUSE_DRAGGING) m_MouseMode = MOUSE_NOTHING;
}

void CGridCtrl::OnFixedRowClick(CCellID& cell) {
  if (!IsValid(cell)) return;
  if (m_bSortOnClick) {
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // A column other than the sorted one starts ascending; the sorted one flips. With column 2
    // sorted ascending, a click on it sorts descending, and a click on column 5 sorts that
    // ascending.
    const bool ascending = cell.col != m_nSortColumn || !m_bAscending;
    SortByColumn(cell.col, ascending);
    SetCursor(previous);
    Refresh();
  }
  // Sorting and selecting are independent, so one click can do both. Once the mode is
  // MOUSE_SELECT_COL, later moves extend the selection by whole columns through OnSelecting.
  if (m_bFixedRowSelection) {
    m_MouseMode = cell.col < m_nFixedCols ? MOUSE_SELECT_ALL : MOUSE_SELECT_COL;
    OnSelecting(cell);
  }
}

void CGridCtrl::OnFixedColumnClick(CCellID& cell) {
  if (!IsValid(cell)) return;
  // With the flag off the mode stays unchanged, so dragging from a row header selects nothing.
  if (m_bFixedColumnSelection) {
    m_MouseMode = cell.row < m_nFixedRows ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
    OnSelecting(cell);
  }
}
