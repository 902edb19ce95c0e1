// The grid's keyboard: focus movement and selection by keys, scrolling by the scroll bars
// and the wheel, the start and end of in-place editing, select all, and the font and
// system-colour messages. OnInputMessage routes the window's messages here and to the
// mouse handling.

#include <grid/GridCtrl.h>

#include <algorithm>
#include <cstddef>

#include <grid/GridGdi.h>
#include <grid/InPlaceEdit.h>
#include <platform/Clipboard.h>

using qs::grid::SysColor;

namespace {

// The thumb position of WM_HSCROLL/WM_VSCROLL: the message holds its low 16 bits only; the
// bar's track position holds all 32 when its low word agrees (a grid is often taller than
// 65,535 pixels).
UINT ThumbPosition(HWND window, int bar, WPARAM wParam) {
  // A position of 70,000 is 0x11170, so the message carries 0x1170, or 4,464. If the bar's track
  // position ends in the same 16 bits, the full 70,000 is returned; if not, the low part stands.
  const UINT low = HIWORD(static_cast<DWORD>(wParam));
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
  if (GetScrollInfo(window, bar, &info) && info.nTrackPos >= 0 &&
      (static_cast<UINT>(info.nTrackPos) & 0xFFFF) == low)
    return static_cast<UINT>(info.nTrackPos);
  return low;
}

constexpr UINT kEditCut = 0xE123;
constexpr UINT kEditCopy = 0xE122;
constexpr UINT kEditPaste = 0xE125;
constexpr UINT kEditSelectAll = 0xE12A;

bool KeyDown(int key) { return GetKeyState(key) < 0; }

// These macros keep the sign, which matters while the mouse is captured: a point left of or above
// the window is negative.
POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

}  // namespace

// True means the message is dealt with and result holds the answer; false leaves it to the caller,
// with result 0.
bool CGridCtrl::OnInputMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam), PointOf(lParam));
      return true;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), PointOf(lParam));
      return true;
    case WM_LBUTTONUP:
      OnLButtonUp(static_cast<UINT>(wParam), PointOf(lParam));
      return true;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk(static_cast<UINT>(wParam), PointOf(lParam));
      return true;
    case WM_RBUTTONUP:
      OnRButtonUp(static_cast<UINT>(wParam), PointOf(lParam));
      return true;
    case WM_TIMER:
      OnTimer(static_cast<UINT_PTR>(wParam));
      return true;
    case WM_SETCURSOR:
      if (!OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(static_cast<DWORD>(lParam)),
                       HIWORD(static_cast<DWORD>(lParam))))
        return false;
      result = 1;
      return true;
    case WM_CAPTURECHANGED:
      OnCaptureChanged(reinterpret_cast<HWND>(lParam));
      return true;
    case WM_KEYDOWN:
      OnKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)),
                HIWORD(static_cast<DWORD>(lParam)));
      return true;
    case WM_CHAR:
      OnChar(static_cast<UINT>(wParam), LOWORD(static_cast<DWORD>(lParam)),
             HIWORD(static_cast<DWORD>(lParam)));
      return true;
    case WM_IME_CHAR:
      OnImeChar(static_cast<UINT>(wParam));
      return true;
    case WM_GETDLGCODE:
      result = OnGetDlgCode(static_cast<UINT>(wParam));
      return true;
    case WM_MOUSEWHEEL:
      OnMouseWheel(LOWORD(static_cast<DWORD>(wParam)),
                   static_cast<short>(HIWORD(static_cast<DWORD>(wParam))), PointOf(lParam));
      // The message is reported as not handled even though the grid has acted on it, so the
      // caller's own processing still follows.
      return false;
    case WM_VSCROLL:
      OnVScroll(LOWORD(static_cast<DWORD>(wParam)), ThumbPosition(m_hWnd, SB_VERT, wParam));
      return true;
    case WM_HSCROLL:
      OnHScroll(LOWORD(static_cast<DWORD>(wParam)), ThumbPosition(m_hWnd, SB_HORZ, wParam));
      return true;
    case WM_SIZE: {
      // A size change that comes while another is handled (by any grid) is left alone.
      static bool sizing = false;
      if (sizing || !IsWindow()) return true;
      // ResetScrollBars can show or hide a bar, which changes the client area and brings a new
      // WM_SIZE before this one has returned. The flag stops that from nesting.
      sizing = true;
      m_DropTarget.Register(m_hWnd);  // once: the first size message
      EndEditing();
      DefWindowProcW(m_hWnd, message, wParam, lParam);
      ResetScrollBars();
      sizing = false;
      return true;
    }
    case WM_SETFONT: {
      DefWindowProcW(m_hWnd, message, wParam, lParam);
      // The cells take the font's description, not the handle. If wParam holds no valid font,
      // GetObject returns 0 and the cells keep their fonts.
      LOGFONT font{};
      if (GetObject(reinterpret_cast<HGDIOBJ>(wParam), sizeof(font), &font) == 0) return true;
      for (CGridDefaultCell* cell :
           {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef})
        cell->SetFont(&font);
      if (IsWindow() && m_bAllowDraw) Refresh();
      return true;
    }
    case WM_GETFONT:
      result = reinterpret_cast<LRESULT>(m_cellDefault.GetFontObject());
      return true;
    case WM_SYSCOLORCHANGE:
      DefWindowProcW(m_hWnd, message, wParam, lParam);
      OnSysColorChange();
      return true;
    case WM_COMMAND:
      switch (LOWORD(static_cast<DWORD>(wParam))) {
        case kEditCut:
          OnEditCut();
          return true;
        case kEditCopy:
          OnEditCopy();
          return true;
        case kEditPaste:
          OnEditPaste();
          return true;
        case kEditSelectAll:
          OnEditSelectAll();
          return true;
        default:
          return false;
      }
    case WM_NOTIFY: {
      // Only the in-place editor's end notice is taken here; notices from other controls or with
      // other codes go back to the caller.
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header == nullptr || header->idFrom != kInPlaceEditId ||
          header->code != static_cast<UINT>(GVN_ENDLABELEDIT))
        return false;
      const auto* info = reinterpret_cast<const GV_DISPINFO*>(lParam);
      if (!IsWindow()) return true;
      OnEndEditCell(info->item.row, info->item.col, info->item.strText);
      // The item's lParam carries the key that ended the edit. After one of these keys the next
      // cell opens at once: OnKeyDown runs first because it moves the focus cell, and OnEditCell
      // then reads the new one.
      const auto key = static_cast<UINT>(info->item.lParam);
      switch (key) {
        case VK_TAB:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          OnKeyDown(key, 0, 0);
          OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, POINT{-1, -1}, key);
          break;
        default:
          break;
      }
      return true;
    }
    default:
      return false;
  }
}

// ---- Keys ----

void CGridCtrl::OnKeyDown(UINT key, UINT, UINT) {
  // The method works out the target cell from the key, then updates the selection, the focus cell
  // and the scroll position in that order. Without a valid focus cell there is nothing to start
  // from, so the key goes to the default handling.
  if (!IsValid(m_idCurrentCell)) {
    DefWindowProcW(m_hWnd, WM_KEYDOWN, key, 0);
    return;
  }
  const bool control = KeyDown(VK_CONTROL), shift = KeyDown(VK_SHIFT);
  CCellID next = m_idCurrentCell;
  bool changeLine = false, horzScroll = false, vertScroll = false;

  // Control with C or Insert, X, V and A are the edit commands; Shift with Insert pastes.
  if (control) {
    // These keys are not cases of the switch below, so after the command they reach its default
    // branch and return there.
    if (key == 'C' || key == VK_INSERT) OnEditCopy();
    if (key == 'X') OnEditCut();
    if (key == 'V') OnEditPaste();
    if (key == 'A') OnEditSelectAll();
  }
  if (shift && key == VK_INSERT) {
    OnEditPaste();
    DefWindowProcW(m_hWnd, WM_KEYDOWN, key, 0);
    return;
  }

  const int firstRow = m_nFixedRows, firstCol = m_nFixedCols;
  switch (key) {
    // Hidden rows are stepped over. If no shown row follows, next stays as it is and the method
    // ends at the comparison after the switch.
    case VK_DOWN: {
      int row = next.row + 1;
      while (row < m_nRows && GetRowHeight(row) <= 0) row++;
      if (row < m_nRows) next.row = row;
      break;
    }
    case VK_UP: {
      int row = next.row - 1;
      while (row >= firstRow && GetRowHeight(row) <= 0) row--;
      if (row >= firstRow) next.row = row;
      break;
    }
    case VK_RIGHT:
    case VK_TAB:
      if (key == VK_RIGHT || !shift) {
        int col = next.col + 1;
        while (col < m_nCols && GetColumnWidth(col) <= 0) col++;
        if (col < m_nCols) {
          next.col = col;
        } else if (key == VK_TAB && next.row < m_nRows - 1) {
          // Tab in the last shown column goes on to the first non-fixed column of the next shown
          // row: in a grid of 5 columns with 1 fixed, (3, 4) leads to (4, 1). changeLine tells the
          // scrolling below that the row changed.
          int row = next.row + 1;
          while (row < m_nRows && GetRowHeight(row) <= 0) row++;
          if (row < m_nRows) {
            next.row = row;
            next.col = firstCol;
            changeLine = true;
          }
        }
        if (key == VK_TAB && !changeLine) DefWindowProcW(m_hWnd, WM_KEYDOWN, key, 0);
        break;
      }
      [[fallthrough]];
    case VK_LEFT: {
      int col = next.col - 1;
      while (col >= firstCol && GetColumnWidth(col) <= 0) col--;
      if (col >= firstCol) {
        next.col = col;
      } else if (key == VK_TAB && next.row > firstRow) {
        int row = next.row - 1;
        while (row > firstRow && GetRowHeight(row) <= 0) row--;
        next.row = row;
        next.col = m_nCols - 1;
        changeLine = true;
      }
      if (key == VK_TAB && !changeLine) DefWindowProcW(m_hWnd, WM_KEYDOWN, key, 0);
      break;
    }
    case VK_NEXT:
    case VK_PRIOR: {
      // The focus cell moves by as many rows as the view did: if the top row goes from 10 to 30,
      // row 12 becomes 32. When the view does not move, the focus goes to the last or first row.
      const CCellID oldTopLeft = GetTopLeftNonFixedCell();
      SendMessageW(m_hWnd, WM_VSCROLL, key == VK_NEXT ? SB_PAGEDOWN : SB_PAGEUP, 0);
      vertScroll = true;
      const CCellID newTopLeft = GetTopLeftNonFixedCell();
      const int moved = newTopLeft.row - oldTopLeft.row;
      if (moved != 0)
        next.row = std::clamp(next.row + moved, firstRow, m_nRows - 1);
      else
        next.row = key == VK_NEXT ? m_nRows - 1 : firstRow;
      break;
    }
    case VK_HOME: {
      SendMessageW(m_hWnd, WM_HSCROLL, SB_LEFT, 0);
      horzScroll = true;
      if (control) {
        SendMessageW(m_hWnd, WM_VSCROLL, SB_TOP, 0);
        vertScroll = true;
        next.row = firstRow;
      }
      int col = firstCol;
      while (col < m_nCols && GetColumnWidth(col) <= 0) col++;
      next.col = col < m_nCols ? col : m_nCols - 1;
      int row = next.row;
      while (row < m_nRows && GetRowHeight(row) <= 0) row++;
      next.row = row < m_nRows ? row : m_nRows - 1;
      break;
    }
    case VK_END: {
      SendMessageW(m_hWnd, WM_HSCROLL, SB_RIGHT, 0);
      horzScroll = true;
      if (control) {
        SendMessageW(m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
        vertScroll = true;
        next.row = m_nRows - 1;
      }
      int col = m_nCols - 1;
      while (col > firstCol + 1 && GetColumnWidth(col) <= 0) col--;
      next.col = col;
      int row = next.row;
      while (row > firstRow + 1 && GetRowHeight(row) <= 0) row--;
      next.row = row;
      break;
    }
    case VK_F2:
      OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, POINT{-1, -1}, VK_LBUTTON);
      break;
    case VK_DELETE:
      CutSelectedText();
      break;
    default:
      DefWindowProcW(m_hWnd, WM_KEYDOWN, key, 0);
      return;
  }

  // F2, Delete and a move with nowhere to go end here, before the selection is touched.
  if (next == m_idCurrentCell) return;

  if (m_MouseMode == MOUSE_NOTHING) {
    EmptyPreviousSelection();
    // The mode is borrowed for OnSelecting and set back to MOUSE_NOTHING once the parent has been
    // told.
    m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
    // A plain move takes the start of the selection along, so nothing is extended. With Shift the
    // start stays where it was and the selection runs from there to next. Tab is the exception,
    // because its Shift means backwards.
    if (!shift || key == VK_TAB) m_SelectionStartCell = next;
    SendMessageToParent(next.row, next.col, GVN_SELCHANGING);
    OnSelecting(next);
    SendMessageToParent(next.row, next.col, GVN_SELCHANGED);
    m_MouseMode = MOUSE_NOTHING;
  }

  SetFocusCell(next);

  // One line in the direction of an arrow key or Tab comes first, and EnsureCellVisible then
  // covers what distance is left.
  if (!IsCellVisible(next)) {
    switch (key) {
      case VK_RIGHT:
        SendMessageW(m_hWnd, WM_HSCROLL, SB_LINERIGHT, 0);
        horzScroll = true;
        break;
      case VK_LEFT:
        SendMessageW(m_hWnd, WM_HSCROLL, SB_LINELEFT, 0);
        horzScroll = true;
        break;
      case VK_DOWN:
        SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
        vertScroll = true;
        break;
      case VK_UP:
        SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEUP, 0);
        vertScroll = true;
        break;
      case VK_TAB:
        if (!shift) {
          if (changeLine) {
            SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
            // The new row starts at its first column, so the view returns to the left end.
            SetScrollPos32(SB_HORZ, 0);
            vertScroll = true;
          } else {
            SendMessageW(m_hWnd, WM_HSCROLL, SB_LINERIGHT, 0);
          }
        } else if (changeLine) {
          SendMessageW(m_hWnd, WM_VSCROLL, SB_LINEUP, 0);
          SetScrollPos32(SB_HORZ, m_nHScrollMax);
          vertScroll = true;
        } else {
          SendMessageW(m_hWnd, WM_HSCROLL, SB_LINELEFT, 0);
        }
        horzScroll = true;
        break;
      default:
        break;
    }
    EnsureCellVisible(next.row, next.col);
    Refresh();
  }
  EnsureCellVisible(next.row, next.col);
  if (horzScroll) SendMessageW(m_hWnd, WM_HSCROLL, SB_ENDSCROLL, 0);
  if (vertScroll) SendMessageW(m_hWnd, WM_VSCROLL, SB_ENDSCROLL, 0);
}

// Cut and copy need a selection, not a focus cell; paste needs a writable focus cell and text on
// the clipboard.
bool CGridCtrl::IsEditCommandEnabled(UINT command) const {
  switch (command) {
    case kEditCopy:
      return !m_SelectedCellMap.empty();
    case kEditCut:
      return m_bEditable && !m_SelectedCellMap.empty();
    case kEditPaste: {
      if (!IsValid(m_idCurrentCell) || !m_bEditable) return false;
      const CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col);
      if (cell != nullptr && cell->IsReadOnly()) return false;
      return IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_UNICODETEXT);
    }
    case kEditSelectAll:
      return m_bEnableSelection;
    default:
      return false;
  }
}

// A typed character opens the focus cell's editor with itself as the first input. Escape, a Tab
// the grid handles, and characters typed with Control or during a mouse action do not. In these
// cases a waiting first half of a surrogate pair is dropped, so it cannot join a later character.
void CGridCtrl::OnChar(UINT character, UINT, UINT) {
  if (!KeyDown(VK_CONTROL) && m_MouseMode == MOUSE_NOTHING && character != VK_ESCAPE &&
      !(m_bHandleTabKey && character == VK_TAB))
    EditWithCharacter(character, WM_CHAR);
  else
    m_nLeadSurrogate = 0;
  // Opening the editor notifies the parent, whose handler may destroy the grid, hence the test.
  if (IsWindow()) DefWindowProcW(m_hWnd, WM_CHAR, character, 0);
}

// Nothing is passed to DefWindowProcW here: it would turn the message into WM_CHAR and the
// character would arrive twice.
void CGridCtrl::OnImeChar(UINT character) {
  if (!KeyDown(VK_CONTROL) && m_MouseMode == MOUSE_NOTHING && character != VK_ESCAPE)
    EditWithCharacter(character, WM_IME_CHAR);
  else
    m_nLeadSurrogate = 0;
}

void CGridCtrl::EditWithCharacter(UINT character, UINT message) {
  // A character beyond the 16-bit range comes as two units: the first waits for the second,
  // which follows it into the editor the first one opened.
  if (character >= 0xD800 && character <= 0xDBFF) {
    m_nLeadSurrogate = character;
    return;
  }
  const UINT lead = m_nLeadSurrogate;
  // Cleared before use, so a first half serves once. If no second half follows, it is lost and the
  // new character is handled alone.
  m_nLeadSurrogate = 0;
  if (lead != 0 && character >= 0xDC00 && character <= 0xDFFF) {
    OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, POINT{-1, -1},
               lead | CInPlaceEdit::kTypedCharacter);
    // The focused child of the grid is taken to be the editor just opened. If the edit was refused
    // and the focus is still on the grid itself, the second half is dropped.
    const HWND editor = GetFocus();
    if (editor != nullptr && IsWindow() && ::IsChild(m_hWnd, editor))
      PostMessageW(editor, message, character, 0);
    return;
  }
  // The flag tells a character from a key code, since both travel in the same parameter: '%' and
  // VK_LEFT are both 0x25.
  OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, POINT{-1, -1},
             character | CInPlaceEdit::kTypedCharacter);
}

UINT CGridCtrl::OnGetDlgCode(UINT key) {
  UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // Control with Tab is left to the dialog, so the keyboard can still leave a grid that handles
  // Tab.
  if (m_bHandleTabKey && !KeyDown(VK_CONTROL)) code |= DLGC_WANTTAB;
  // Return on an editable grid opens the focus cell's editor: a person ending one cell's
  // edit with Return and pressing it again must not close the dialog around the grid.
  if (key == VK_RETURN && m_bEditable && IsValid(m_idCurrentCell)) code |= DLGC_WANTALLKEYS;
  return code;
}

// ---- Scrolling ----

void CGridCtrl::OnMouseWheel(UINT, short delta, POINT) {
  if (!IsWindow()) return;
  // A notch is 120 units, and a positive delta, turned away from the user, scrolls up. The value
  // -1 asks for a page per notch instead of rows.
  if (m_nRowsPerWheelNotch == -1) {
    const int pages = delta / 120;
    for (int i = 0; i < std::abs(pages); ++i)
      PostMessageW(m_hWnd, WM_VSCROLL, pages > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
  } else {
    // Multiplying first keeps part notches: at 3 rows a notch, a delta of 40 gives 1 line up and
    // -120 gives three lines down.
    const int lines = delta * m_nRowsPerWheelNotch / 120;
    for (int i = 0; i < std::abs(lines); ++i)
      PostMessageW(m_hWnd, WM_VSCROLL, lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
  }
}

// An open editor and the title tip are closed first, as they would stay in place while the cells
// move. This also happens for codes that scroll nothing, such as SB_ENDSCROLL. Positions are set
// without a redraw, and each case then repaints what it needs.
void CGridCtrl::OnVScroll(UINT code, UINT position) {
  if (!IsWindow()) return;
  EndEditing();
  if (m_TitleTip != nullptr) m_TitleTip->Hide();
  const int pos = GetScrollPos32(SB_VERT);
  const CCellID topLeft = GetTopLeftNonFixedCell();
  if (code > SB_ENDSCROLL - 1u) return;
  const int fixedHeight = GetFixedRowsHeight();
  const RECT below{0, fixedHeight, ClientWidth(), ClientHeight()};
  auto repaintBelow = [&] {
    if (m_bAllowDraw) InvalidateRect(m_hWnd, &below, 1);
  };
  switch (code) {
    case SB_LINEUP:
      if (pos > 0 && topLeft.row > m_nFixedRows) {
        int row = topLeft.row - 1;
        while (row > m_nFixedRows && GetRowHeight(row) <= 0) row--;
        int step = GetRowHeight(row);
        if (step <= 0) step = GetRowHeight(m_nFixedRows);
        SetScrollPos32(SB_VERT, std::max(0, pos - step), false);
        repaintBelow();
      }
      break;
    case SB_LINEDOWN:
      if (pos < m_nVScrollMax) {
        int row = topLeft.row;
        while (row < m_nRows - 1 && GetRowHeight(row) <= 0) row++;
        SetScrollPos32(SB_VERT, pos + GetRowHeight(row), false);
        if (GetScrollPos32(SB_VERT) != pos) repaintBelow();
      }
      break;
    case SB_PAGEUP:
      if (pos > 0) {
        // A page is the client height without the fixed rows: 400 less 20 takes position 1000 to
        // 620.
        SetScrollPos32(SB_VERT, std::max(0, pos - (ClientHeight() - fixedHeight)), false);
        repaintBelow();
      }
      break;
    case SB_PAGEDOWN:
      if (pos < m_nVScrollMax) {
        SetScrollPos32(SB_VERT, std::min(m_nVScrollMax, pos + ClientHeight() - fixedHeight), false);
        repaintBelow();
      }
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      SetScrollPos32(SB_VERT, static_cast<int>(position), false);
      // Cells are placed from the top-left cell on, in whole rows, so a drag that stays within one
      // row changes nothing in the cell area.
      if (GetTopLeftNonFixedCell() != topLeft) repaintBelow();
      break;
    case SB_TOP:
      if (pos > 0) {
        SetScrollPos32(SB_VERT, 0, false);
        Refresh();
      }
      break;
    case SB_BOTTOM:
      if (pos < m_nVScrollMax) {
        SetScrollPos32(SB_VERT, m_nVScrollMax, false);
        Refresh();
      }
      break;
    default:
      break;
  }
}

// Mirrors OnVScroll with columns: the same closing of editor and tip, the same clamped steps, and
// a repaint that starts right of the fixed columns.
void CGridCtrl::OnHScroll(UINT code, UINT position) {
  if (!IsWindow()) return;
  EndEditing();
  if (m_TitleTip != nullptr) m_TitleTip->Hide();
  const int pos = GetScrollPos32(SB_HORZ);
  const CCellID topLeft = GetTopLeftNonFixedCell();
  if (code > SB_ENDSCROLL - 1u) return;
  const int fixedWidth = GetFixedColumnsWidth();
  const RECT right{fixedWidth, 0, ClientWidth(), ClientHeight()};
  auto repaintRight = [&] {
    if (m_bAllowDraw) InvalidateRect(m_hWnd, &right, 1);
  };
  switch (code) {
    case SB_LINELEFT:
      if (pos > 0 && topLeft.col > m_nFixedCols) {
        int col = topLeft.col - 1;
        while (col > m_nFixedCols && GetColumnWidth(col) <= 0) col--;
        int step = GetColumnWidth(col);
        if (step <= 0) step = GetColumnWidth(m_nFixedCols);
        SetScrollPos32(SB_HORZ, std::max(0, pos - step), false);
        repaintRight();
      }
      break;
    case SB_LINERIGHT:
      if (pos < m_nHScrollMax) {
        int col = topLeft.col;
        while (col < m_nCols - 1 && GetColumnWidth(col) <= 0) col++;
        SetScrollPos32(SB_HORZ, pos + GetColumnWidth(col), false);
        if (GetScrollPos32(SB_HORZ) != pos) repaintRight();
      }
      break;
    case SB_PAGELEFT:
      if (pos > 0) {
        SetScrollPos32(SB_HORZ, std::max(0, pos - (ClientWidth() - fixedWidth)), false);
        repaintRight();
      }
      break;
    case SB_PAGERIGHT:
      if (pos < m_nHScrollMax) {
        SetScrollPos32(SB_HORZ, std::min(m_nHScrollMax, pos + ClientWidth() - fixedWidth), false);
        repaintRight();
      }
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      SetScrollPos32(SB_HORZ, static_cast<int>(position), false);
      if (GetTopLeftNonFixedCell() != topLeft) repaintRight();
      break;
    case SB_LEFT:
      if (pos > 0) {
        SetScrollPos32(SB_HORZ, 0, false);
        Refresh();
      }
      break;
    case SB_RIGHT:
      if (pos < m_nHScrollMax) {
        SetScrollPos32(SB_HORZ, m_nHScrollMax, false);
        Refresh();
      }
      break;
    default:
      break;
  }
}

// ---- Editing ----

// The editor's end-of-edit record is read as the grid's display-information record.
static_assert(sizeof(CInPlaceEdit::EndEditRecord) == sizeof(GV_DISPINFO));
// OnInputMessage casts the editor's notice straight to GV_DISPINFO, so a difference in layout
// would read the wrong fields.
static_assert(offsetof(CInPlaceEdit::EndEditRecord, item) == offsetof(GV_DISPINFO, item));
static_assert(CInPlaceEdit::kEndEditCode == GVN_ENDLABELEDIT);

// Opens an editor over the cell or, if one is already open, hands it the character as ordinary
// typing with the flag taken off. True comes back even when no editor window could be made.
bool CGridCell::Edit(int row, int col, RECT rect, POINT, UINT id, UINT character) {
  if (m_bEditing) {
    if (m_pEditWnd != nullptr)
      SendMessageW(m_pEditWnd, WM_CHAR, character & ~CInPlaceEdit::kTypedCharacter, 0);
    return true;
  }
  CGridCtrl* grid = GetGrid();
  if (grid == nullptr) return false;
  const UINT format = GetFormat();
  // Left has no bit of its own in the format (DT_LEFT is 0), so it is what remains after the other
  // two tests.
  const int align = (format & DT_RIGHT) != 0    ? CInPlaceEdit::kAlignRight
                    : (format & DT_CENTER) != 0 ? CInPlaceEdit::kAlignCenter
                                                : CInPlaceEdit::kAlignLeft;
  // Set before the editor is built, because creating a window sends messages, and one that led
  // back here would otherwise start a second editor.
  m_bEditing = true;
  auto* editor = new CInPlaceEdit(grid->GetSafeHwnd(), rect, static_cast<DWORD>(align), id, row,
                                  col, GetEditText(), character);
  // Without a window the object has to be deleted here. Otherwise only the handle is kept, and
  // EndEdit finds the object through it.
  if (editor->GetSafeHwnd() == nullptr) {
    delete editor;
    m_bEditing = false;
    return true;
  }
  m_pEditWnd = editor->GetSafeHwnd();
  return true;
}

void CGridCell::EndEdit() {
  if (CInPlaceEdit* editor = CInPlaceEdit::FromWindow(m_pEditWnd); editor != nullptr)
    editor->EndEdit();
}

// Only the focus cell's editor is closed. With no valid focus cell, or no cell object there,
// nothing happens.
void CGridCtrl::EndEditing() {
  if (!IsValid(m_idCurrentCell)) return;
  if (CGridCellBase* cell = GetCell(m_idCurrentCell.row, m_idCurrentCell.col)) cell->EndEdit();
}

void CGridCtrl::OnEditCell(int row, int col, POINT point, UINT character) {
  if (m_TitleTip != nullptr) m_TitleTip->Hide();
  if (!IsValid(row, col) || !IsCellEditable(row, col)) return;
  CGridCellBase* cell = GetCell(row, col);
  if (cell == nullptr) return;
  // Scrolling comes before the rectangle is read, because it moves the cell.
  EnsureCellVisible(row, col);
  RECT rect{};
  if (!IsCellVisible(row, col) || !GetCellRect(row, col, &rect)) return;
  if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0) return;
  cell->Edit(row, col, rect, point, kInPlaceEditId, character);
}

// The new text goes into the cell before it is judged, so the parent can read it from the grid
// while answering; a refusal from cell or parent puts the old text back. Unchanged text is neither
// checked nor reported. The cell's OnEndEdit runs in each of these cases.
void CGridCtrl::OnEndEditCell(int row, int col, CStringW text) {
  CGridCellBase* cell = GetCell(row, col);
  if (cell == nullptr) return;
  const CStringW old = GetCellTextW(row, col);
  if (old != text) {
    SetCellTextW(row, col, text.c_str());
    // The cell decides whether its text is acceptable, then the parent.
    if (cell->ValidateEdit(text) && SendMessageToParent(row, col, GVN_ENDLABELEDIT) >= 0) {
      SetModified(true, row, col);
      RedrawCell(row, col);
    } else {
      SetCellTextW(row, col, old.c_str());
    }
  }
  cell->OnEndEdit();
}

void CGridCtrl::OnEditSelectAll() {
  SendMessageToParent(m_LeftClickDownCell.row, m_LeftClickDownCell.col, GVN_SELCHANGING);
  SelectAllCells();
  SendMessageToParent(m_idCurrentCell.row, m_idCurrentCell.col, GVN_SELCHANGED);
}

// ---- System colours ----

void CGridCtrl::OnSysColorChange() {
  const COLORREF text = SysColor(qs::grid::COLOR_WINDOWTEXT),
                 window = SysColor(qs::grid::COLOR_WINDOW);
  for (CGridDefaultCell* cell :
       {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef}) {
    // A default cell follows the system colour only while it still has the old one; a different
    // colour set by the program stays. The old values must therefore be compared here, before the
    // members take the new ones below.
    if (cell->GetTextClr() == m_crWindowText) cell->SetTextClr(text);
    if (cell->GetBackClr() == m_crWindowColour) cell->SetBackClr(window);
  }
  if (m_crGridBkColour == m_crShadow) m_crGridBkColour = SysColor(qs::grid::COLOR_BTNSHADOW);
  m_crWindowText = text;
  m_crWindowColour = window;
  m_cr3DFace = SysColor(qs::grid::COLOR_BTNFACE);
  m_crShadow = SysColor(qs::grid::COLOR_BTNSHADOW);
}
