// CGridCtrl: construction, the window, cell storage, counts, focus, selection, cell state
// and attributes, redrawing and the notifications to the parent.

#include <grid/GridCtrl.h>

#include <algorithm>
#include <new>

#include <grid/GridGdi.h>
#include <platform/Unicode.h>

using qs::grid::SysColor;
using namespace qs::grid;

namespace {

// Passes a window's messages to the grid stored in its user data. The handle comparison sends
// messages to the default procedure while the grid has not yet taken the window over, or has
// already let go of it.
LRESULT GridWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // Only a creator that passes an object pointer is attached here. Create passes none and stores
    // the pointer after the window exists.
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    if (create != nullptr && create->lpCreateParams != nullptr)
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  CGridCtrl* grid = GridFromWindow(window);
  if (grid != nullptr && grid->GetSafeHwnd() == window)
    return grid->WindowProc(message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// User data means something only for windows of the grid's own class, so the class name is checked
// before the value is treated as a grid pointer. The result is also null for a grid window with no
// object attached.
CGridCtrl* GridFromWindow(HWND window) {
  char16_t name[32] = {};
  if (window == nullptr || GetClassNameW(window, name, 32) == 0) return nullptr;
  if (CStringW(name) != GRIDCTRL_CLASSNAME) return nullptr;
  return reinterpret_cast<CGridCtrl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// ---- Construction and the window ----

CGridCtrl::CGridCtrl(int rows, int cols, int fixedRows, int fixedCols) {
  // The class has to be registered before a window of it can be made, by Create or by a dialog.
  RegisterWindowClass();
  // These colours must be set before SetupDefaultCells, which copies them into the default cells.
  m_crWindowText = SysColor(COLOR_WINDOWTEXT);
  m_crWindowColour = SysColor(COLOR_WINDOW);
  m_cr3DFace = SysColor(COLOR_BTNFACE);
  m_crShadow = SysColor(COLOR_BTNSHADOW);
  m_crGridLineColour = RGB(192, 192, 192);
  SetupDefaultCells();
  m_crGridBkColour = m_crShadow;
  // The totals come before the fixed counts, because a fixed count larger than the total would
  // enlarge the grid. The rows are first made with no columns, and SetColumnCount then creates the
  // cells.
  SetRowCount(rows);
  SetColumnCount(cols);
  SetFixedRowCount(fixedRows);
  SetFixedColumnCount(fixedCols);
  m_crTTipBackClr = CLR_DEFAULT;
  m_crTTipTextClr = CLR_DEFAULT;
  m_SelectedCellMap.clear();
  m_PrevSelectedCellMap.clear();
}

// The window is detached before it is destroyed, so the messages sent during DestroyWindow go to
// the default procedure and not to an object being torn down.
CGridCtrl::~CGridCtrl() {
  DeleteAllItems();
  if (IsWindow()) {
    HWND window = m_hWnd;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    m_hWnd = nullptr;
    DestroyWindow(window);
  }
}

bool CGridCtrl::RegisterWindowClass() {
  WNDCLASSEXW existing{};
  // Every constructed grid comes through here; a class registered earlier counts as success.
  if (GetClassInfoExW(nullptr, GRIDCTRL_CLASSNAME, &existing)) return true;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &GridWindowProc;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // By the Win32 convention a class brush may be a system colour index plus one, cast to a brush
  // handle.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1));
  wc.lpszClassName = GRIDCTRL_CLASSNAME;
  if (RegisterClassExW(&wc) == 0) throw std::bad_alloc();
  return true;
}

// Also asks the system, so a handle whose window is gone does not count as a window.
bool CGridCtrl::IsWindow() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }

bool CGridCtrl::Create(const RECT& rect, HWND parent, UINT id, DWORD style) {
  HWND window =
      CreateWindowExW(0, GRIDCTRL_CLASSNAME, nullptr, style, rect.left, rect.top,
                      rect.right - rect.left, rect.bottom - rect.top, parent,
                      reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  if (window == nullptr) return false;
  // Messages sent during CreateWindowExW found no grid and had default handling; from here on they
  // reach WindowProc.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_hWnd = window;
  m_nID = id;
  try {
    m_arRowHeights.resize(static_cast<size_t>(m_nRows));
    m_arColWidths.resize(static_cast<size_t>(m_nCols));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Heights and widths set before the window existed are replaced by the default cell's measures.
  for (UINT& h : m_arRowHeights) h = static_cast<UINT>(m_cellDefault.GetHeight());
  for (UINT& w : m_arColWidths) w = static_cast<UINT>(m_cellDefault.GetWidth());
  // The size message of the window's creation came before the window was the grid's: it is
  // handled now (the scroll bars, and the first size registers the drop target).
  RECT client{};
  GetClientRect(window, &client);
  SendMessageW(window, WM_SIZE, 0 /* SIZE_RESTORED */,
               MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
  return true;
}

// Takes over an existing window by storing the object in its user data, without replacing the
// window procedure. It therefore works for windows of the grid's class, whose procedure looks the
// object up. A grid that already has a window refuses.
bool CGridCtrl::SubclassWindow(HWND window) {
  if (window == nullptr || m_hWnd != nullptr) return false;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_hWnd = window;
  m_nID = static_cast<UINT>(GetDlgCtrlID(window));
  return Initialise();
}

bool CGridCtrl::Initialise() {
  // One set-up at a time across all grids.
  static bool running = false;
  if (running) return false;
  running = true;
  if (IsWindow()) {
    // The sunken edge is part of the window frame, which is recomputed only when the window's size
    // or frame changes; the two moves below bring that about.
    SetWindowLongW(m_hWnd, GWL_EXSTYLE, GetWindowLongW(m_hWnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    RECT r{};
    GetWindowRect(m_hWnd, &r);
    HWND parent = GetParent(m_hWnd);
    // GetWindowRect gives screen coordinates, while MoveWindow expects a child's position relative
    // to its parent's client area.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    if (parent != nullptr) MapWindowPoints(nullptr, parent, corners, 2);
    const int w = corners[1].x - corners[0].x, h = corners[1].y - corners[0].y;
    // One pixel larger on each side and then back: a window at (10, 10) of 100 by 50 goes to (9,
    // 9) with 102 by 52 and returns. With an unchanged size the new edge would not be laid out.
    MoveWindow(m_hWnd, corners[0].x - 1, corners[0].y - 1, w + 2, h + 2, 1);
    MoveWindow(m_hWnd, corners[0].x, corners[0].y, w, h, 1);
  }
  running = false;
  return true;
}

LRESULT CGridCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Input, scrolling, fonts and colours (GridKeys.cpp and GridMouse.cpp).
  if (LRESULT answer = 0; OnInputMessage(message, wParam, lParam, answer)) return answer;
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      // BeginPaint and EndPaint run even while drawing is switched off. They validate the update
      // region; without them the system would keep sending WM_PAINT.
      HDC dc = BeginPaint(m_hWnd, &ps);
      if (dc != nullptr && m_bAllowDraw) OnDraw(dc);
      EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // A nonzero answer tells the system the background is dealt with, so it is not wiped before
      // each paint and does not flicker.
      return 1;
    case WM_SIZE:
      ResetScrollBars();
      break;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // The left and right line codes have the same values as up and down, so one test serves both
      // bars.
      const WORD code = LOWORD(static_cast<DWORD>(wParam));
      if (code == SB_LINEDOWN || code == SB_LINEUP)
        ScrollLine(message == WM_HSCROLL ? SB_HORZ : SB_VERT, code == SB_LINEDOWN ? 1 : -1);
      return 0;
    }
    case WM_NCDESTROY: {
      // The handle is saved because the default procedure still needs it for this last message,
      // after m_hWnd has been cleared. The drop target is revoked while the window still exists.
      HWND window = m_hWnd;
      m_DropTarget.Revoke();
      m_hWnd = nullptr;
      return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Null without a window; RedrawCell then falls back to invalidating the cell's area.
HDC CGridCtrl::WindowDC() const {
  return IsWindow() ? qs::platform::WindowSurface(m_hWnd) : nullptr;
}

// The part of the window the cells may use: a scroll bar the grid shows lies over the
// window's right (bottom) side on the screen, so the cells end before it, whatever the
// window's client rectangle says. Otherwise the end of the last column's texts, their
// ellipsis, and the start of right-to-left ones would be hidden under the bar.
int CGridCtrl::ClientWidth() const {
  RECT r{};
  if (!IsWindow() || !GetClientRect(m_hWnd, &r)) return 0;
  // Bit 2 of m_nBarState stands for the bar on the right side, bit 1 for the one at the bottom,
  // which ClientHeight subtracts. The result stops at 0 for a window narrower than the bar.
  return std::max(0, static_cast<int>(r.right - r.left) - ((m_nBarState & 2) ? kScrollBarSize : 0));
}

int CGridCtrl::ClientHeight() const {
  RECT r{};
  if (!IsWindow() || !GetClientRect(m_hWnd, &r)) return 0;
  return std::max(0, static_cast<int>(r.bottom - r.top) - ((m_nBarState & 1) ? kScrollBarSize : 0));
}

// ---- Default cells ----

CGridDefaultCell* CGridCtrl::GetDefaultCell(bool fixedRow, bool fixedCol) const {
  // The default cells are handed out for changing even from a const grid, since callers adjust
  // formats and colours through this pointer.
  auto* self = const_cast<CGridCtrl*>(this);
  if (fixedRow && fixedCol) return &self->m_cellFixedRowColDef;
  if (fixedRow) return &self->m_cellFixedRowDef;
  if (fixedCol) return &self->m_cellFixedColDef;
  return &self->m_cellDefault;
}

// Only the ordinary default cell gets the window background; the three fixed kinds get the button
// face colour.
void CGridCtrl::SetupDefaultCells() {
  for (CGridDefaultCell* cell :
       {&m_cellDefault, &m_cellFixedColDef, &m_cellFixedRowDef, &m_cellFixedRowColDef}) {
    cell->SetGrid(this);
    cell->SetTextClr(m_crWindowText);
    cell->SetBackClr(cell == &m_cellDefault ? m_crWindowColour : m_cr3DFace);
  }
}

// Affects only cells created afterwards by CreateCell; cells already in the grid keep their class.
// A class not derived from CGridCellBase is refused and the earlier choice stays.
bool CGridCtrl::SetDefaultCellType(const CRuntimeClass* cellClass) {
  if (cellClass == nullptr || !cellClass->IsDerivedFrom(&CGridCellBase::classCGridCellBase))
    return false;
  m_pRtcDefault = cellClass;
  return true;
}

// Replaces one cell by an object of another class, carrying over its contents. A virtual grid has
// no stored cell to replace.
bool CGridCtrl::SetCellType(int row, int col, const CRuntimeClass* cellClass) {
  if (m_bVirtualMode || !IsValid(row, col) || cellClass == nullptr ||
      !cellClass->IsDerivedFrom(&CGridCellBase::classCGridCellBase))
    return false;
  CGridCellBase* made = cellClass->CreateObject();
  if (made == nullptr) return false;
  CGridCellBase* old = m_RowData[static_cast<size_t>(row)][static_cast<size_t>(col)];
  if (old != nullptr) made->Assign(*old);
  // Grid and position are set after Assign, so they are right whatever Assign takes over from the
  // old cell.
  made->SetGrid(this);
  made->SetCoords(row, col);
  // The new cell is in its slot before the old one is deleted, so the table never holds a pointer
  // to a deleted cell.
  m_RowData[static_cast<size_t>(row)][static_cast<size_t>(col)] = made;
  delete old;
  return true;
}

// ---- Cell storage ----

CGridCellBase* CGridCtrl::GetCell(int row, int col) const {
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols) return nullptr;
  if (!m_bVirtualMode) {
    if (static_cast<size_t>(row) >= m_RowData.size()) return nullptr;
    const auto& cells = m_RowData[static_cast<size_t>(row)];
    // The row's vector may be shorter than m_nCols says while columns are being added or removed,
    // so its own size is checked too. An unfilled slot gives null as well.
    return static_cast<size_t>(col) < cells.size() ? cells[static_cast<size_t>(col)] : nullptr;
  }
  // Virtual mode: one record and one cell for the whole process, filled for each request.
  static GV_DISPINFO info;
  // The returned pointer is good only until the next GetCell of any virtual grid. Callers have to
  // take what they need before asking for another cell.
  static CGridCell cell;
  const bool fixedRow = row < m_nFixedRows, fixedCol = col < m_nFixedCols;
  const CGridDefaultCell* def = GetDefaultCell(fixedRow, fixedCol);
  // The record starts from the default cell's values, then gets the selection, fixed and focus
  // bits, and goes to the callback or the parent last, so their answer overrides whatever they
  // choose to set.
  info = GV_DISPINFO{};
  GV_ITEM& item = info.item;
  item.row = row;
  item.col = col;
  item.mask = GVIF_ALL;
  item.nState = 0;
  item.nFormat = def->GetFormat();
  item.iImage = def->GetImage();
  item.crBkClr = def->GetBackClr();
  item.crFgClr = def->GetTextClr();
  item.lParam = def->GetData();
  if (def->GetFont() != nullptr) item.lfFont = *def->GetFont();
  item.nMargin = def->GetMargin();
  item.strText.clear();
  // Virtual cells keep no state between requests, so selection is looked up in the map and focus
  // is compared with m_idCurrentCell each time.
  if (m_bEnableSelection && m_SelectedCellMap.count(SelectionKey(row, col)) != 0)
    item.nState |= GVIS_SELECTED;
  if (fixedRow) item.nState |= GVIS_FIXED | GVIS_FIXEDROW;
  if (fixedCol) item.nState |= GVIS_FIXED | GVIS_FIXEDCOL;
  if (CCellID(row, col) == m_idCurrentCell) item.nState |= GVIS_FOCUSED;
  // A callback takes the place of the notification; the parent is asked only when none is set.
  if (m_pfnCallback != nullptr)
    m_pfnCallback(&info, m_lParam);
  else
    SendDisplayRequestToParent(&info);
  cell.SetState(item.nState);
  cell.SetFormat(item.nFormat);
  cell.SetImage(item.iImage);
  cell.SetBackClr(item.crBkClr);
  cell.SetTextClr(item.crFgClr);
  cell.SetData(item.lParam);
  cell.SetFont(&item.lfFont);
  cell.SetMargin(item.nMargin);
  cell.SetTextW(item.strText.c_str());
  cell.SetGrid(const_cast<CGridCtrl*>(this));
  return &cell;
}

// Makes a cell but does not store it: the caller puts it into m_RowData, which then owns it. Null,
// when no class is set or creation fails, is left in the slot, and GetCell reports such a cell as
// missing.
CGridCellBase* CGridCtrl::CreateCell(int row, int col) {
  if (m_pRtcDefault == nullptr || !m_pRtcDefault->IsDerivedFrom(&CGridCellBase::classCGridCellBase))
    return nullptr;
  CGridCellBase* cell = m_pRtcDefault->CreateObject();
  if (cell == nullptr) return nullptr;
  cell->SetGrid(this);
  cell->SetCoords(row, col);
  // The fixed bits follow the current fixed counts. SetFixedRowCount and SetFixedColumnCount
  // correct them later when those counts change.
  if (col < m_nFixedCols) cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDCOL);
  if (row < m_nFixedRows) cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDROW);
  const CGridCellBase* def = cell->GetDefaultCell();
  cell->SetFormat(def != nullptr ? def->GetFormat() : 0);
  return cell;
}

void CGridCtrl::DestroyCell(int row, int col) {
  // Clearing the state while the cell still exists takes it out of the selection map; otherwise
  // the map would keep an entry for a deleted cell.
  SetItemState(row, col, 0);
  if (row < 0 || col < 0 || static_cast<size_t>(row) >= m_RowData.size()) return;
  auto& cells = m_RowData[static_cast<size_t>(row)];
  if (static_cast<size_t>(col) >= cells.size()) return;
  delete cells[static_cast<size_t>(col)];
  // The slot itself remains, set to null. Removing it from the row is the caller's job, as
  // DeleteColumn and SetColumnCount do.
  cells[static_cast<size_t>(col)] = nullptr;
}

// A negative column or one equal to the count appends; a position within the fixed columns is
// refused with -1. Otherwise the new column's index is returned.
int CGridCtrl::InsertColumn(const char16_t* heading, UINT format, int column) {
  if (column >= 0 && (column < m_nFixedCols || column > m_nCols)) return -1;
  // The remembered top left cell is made invalid, since column numbers are about to shift.
  m_idTopLeftCell.col = -1;
  ClearSelection();
  // The heading is stored in row 0, so an empty grid first gets one row.
  if (m_nRows < 1) SetRowCount(1);
  const bool append = column < 0 || column == m_nCols;
  const int newCol = append ? m_nCols : column;
  if (append) {
    m_arColWidths.push_back(0);
    m_arColSortKinds.push_back(0);
  } else {
    m_arColWidths.insert(m_arColWidths.begin() + newCol, 0);
    // A sort kind travels with its column.
    m_arColSortKinds.insert(
        m_arColSortKinds.begin() + std::min<int>(newCol, static_cast<int>(m_arColSortKinds.size())),
        0);
  }
  if (!m_bVirtualMode) {
    for (int row = 0; row < m_nRows; ++row) {
      if (static_cast<size_t>(row) >= m_RowData.size()) return -1;
      auto& cells = m_RowData[static_cast<size_t>(row)];
      cells.insert(cells.begin() + newCol, CreateCell(row, newCol));
    }
  }
  // The count rises only after each row has its new slot, and before the text is set, because
  // GetCell rejects a column outside the count.
  m_nCols++;
  if (!m_bVirtualMode) {
    SetCellTextW(0, newCol, heading != nullptr ? heading : u"");
    for (int row = 0; row < m_nRows; ++row) SetItemFormat(row, newCol, format);
  }
  CGridCellBase* head = GetCell(0, newCol);
  // The new column is as wide as its heading; a missing heading is measured as empty text.
  m_arColWidths[static_cast<size_t>(newCol)] =
      head != nullptr
          ? static_cast<UINT>(head->GetTextExtent(heading != nullptr ? heading : u"").cx)
          : 0;
  m_arColSortKinds[static_cast<size_t>(newCol)] = 0;
  // The focus stays with the same cell: inserting at column 2 moves a focus in column 3 to column
  // 4.
  if (m_idCurrentCell.IsValid() && m_idCurrentCell.col >= newCol) m_idCurrentCell.col++;
  ResetScrollBars();
  ClearSortMark();
  SetModified();
  return newCol;
}

// Only a negative row appends. Unlike InsertColumn, a row equal to the count is refused, as is a
// position within the fixed rows.
int CGridCtrl::InsertRow(const char16_t* heading, int row) {
  if (row >= 0 && (row < m_nFixedRows || row >= m_nRows)) return -1;
  m_idTopLeftCell.col = -1;
  ClearSelection();
  if (m_nCols < 1) SetColumnCount(1);
  const int newRow = row < 0 ? m_nRows : row;
  try {
    if (row < 0) {
      m_arRowHeights.push_back(0);
      // The row is added with null slots first; the cells are created below, once the count
      // includes the row.
      if (!m_bVirtualMode) m_RowData.emplace_back(static_cast<size_t>(m_nCols), nullptr);
    } else {
      m_arRowHeights.insert(m_arRowHeights.begin() + newRow, 0);
      if (!m_bVirtualMode)
        m_RowData.insert(m_RowData.begin() + newRow,
                         std::vector<CGridCellBase*>(static_cast<size_t>(m_nCols), nullptr));
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  m_nRows++;
  const CStringW text = heading != nullptr ? heading : u"";
  if (!m_bVirtualMode) {
    for (int col = 0; col < m_nCols; ++col)
      m_RowData[static_cast<size_t>(newRow)][static_cast<size_t>(col)] = CreateCell(newRow, col);
    SetCellTextW(newRow, 0, text.c_str());
  }
  CGridCellBase* head = GetCell(newRow, 0);
  // With a heading the row takes the height of that text, without one the height of the fixed row
  // default.
  m_arRowHeights[static_cast<size_t>(newRow)] =
      static_cast<UINT>(!text.empty() && head != nullptr ? head->GetTextExtent(text).cy
                                                         : m_cellFixedRowDef.GetHeight());
  // A focus cell at or below the new row moves down with its contents.
  if (m_idCurrentCell.IsValid() && m_idCurrentCell.row >= newRow) m_idCurrentCell.row++;
  ResetScrollBars();
  ClearSortMark();
  SetModified();
  return newRow;
}

bool CGridCtrl::DeleteColumn(int column) {
  if (column < 0 || column >= m_nCols) return false;
  // The selection is keyed by row and column, so entries to the right would name the wrong cells
  // once the columns close up.
  ClearSelection();
  if (!m_bVirtualMode) {
    for (int row = 0; row < m_nRows; ++row) {
      if (static_cast<size_t>(row) >= m_RowData.size()) return false;
      // The cell is destroyed before its slot is erased; erasing alone would lose the pointer
      // without freeing the object.
      DestroyCell(row, column);
      auto& cells = m_RowData[static_cast<size_t>(row)];
      cells.erase(cells.begin() + column);
    }
  }
  m_arColWidths.erase(m_arColWidths.begin() + column);
  // The sort kinds stay aligned with their columns.
  if (static_cast<size_t>(column) < m_arColSortKinds.size())
    m_arColSortKinds.erase(m_arColSortKinds.begin() + column);
  m_nCols--;
  // Deleting a fixed column leaves one fixed column fewer rather than turning the next one into a
  // fixed one.
  if (column < m_nFixedCols) m_nFixedCols--;
  // A focus in the deleted column is lost, and one further right follows its cell: deleting column
  // 2 moves a focus in column 5 to column 4.
  if (m_idCurrentCell.col == column)
    m_idCurrentCell = CCellID();
  else if (m_idCurrentCell.col > column)
    m_idCurrentCell.col--;
  ResetScrollBars();
  ClearSortMark();
  SetModified();
  return true;
}

bool CGridCtrl::DeleteRow(int row) {
  if (row < 0 || row >= m_nRows) return false;
  // The map's row numbers would be wrong for every row below the deleted one, so the selection
  // goes first.
  ClearSelection();
  if (!m_bVirtualMode) {
    if (static_cast<size_t>(row) >= m_RowData.size()) return false;
    for (int col = 0; col < m_nCols; ++col) DestroyCell(row, col);
    m_RowData.erase(m_RowData.begin() + row);
  }
  m_arRowHeights.erase(m_arRowHeights.begin() + row);
  m_nRows--;
  if (row < m_nFixedRows) m_nFixedRows--;
  // Same rule as for columns: a focus in this row is dropped, one below it moves up by one.
  if (m_idCurrentCell.row == row)
    m_idCurrentCell = CCellID();
  else if (m_idCurrentCell.row > row)
    m_idCurrentCell.row--;
  ResetScrollBars();
  ClearSortMark();
  SetModified();
  return true;
}

bool CGridCtrl::DeleteNonFixedRows() {
  ClearSelection();
  // Working upwards from the end keeps the numbers of the rows still to be deleted. The first
  // pass, with row equal to the count, is refused by DeleteRow and changes nothing: with 10 rows
  // and 1 fixed, rows 9 to 1 go and row 0 stays.
  for (int row = m_nRows; row >= m_nFixedRows; --row) DeleteRow(row);
  return true;
}

bool CGridCtrl::DeleteAllItems() {
  // This comes first because it clears state bits in cells and redraws the focus cell, which needs
  // cells and counts still in place.
  ResetSelectedRange();
  m_arColWidths.clear();
  m_arRowHeights.clear();
  if (!m_bVirtualMode) {
    for (auto& cells : m_RowData)
      for (CGridCellBase*& cell : cells) {
        delete cell;
        cell = nullptr;
      }
    m_RowData.clear();
  }
  m_idCurrentCell = CCellID();
  // All four counts drop together, so no fixed count can exceed its total when the scroll bars are
  // worked out next.
  m_nRows = m_nFixedRows = m_nCols = m_nFixedCols = 0;
  ResetScrollBars();
  ClearSortMark();
  SetModified();
  return true;
}

bool CGridCtrl::GetModified(int row, int col) const {
  // A negative row or column asks about the grid as a whole.
  if (row < 0 || col < 0) return m_bModified;
  const CGridCellBase* cell = GetCell(row, col);
  return cell != nullptr && cell->IsModified();
}

// ---- Accessors ----

CString CGridCtrl::GetCellText(int row, int col) const {
  return qs::platform::Utf16ToUtf8(GetCellTextW(row, col));
}
// Returned by value, so the text stays good in virtual mode, where the cell behind it is reused. A
// missing cell reads as empty text.
CStringW CGridCtrl::GetCellTextW(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell != nullptr ? cell->GetText() : CStringW();
}
LPARAM CGridCtrl::GetItemData(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell != nullptr ? cell->GetData() : 0;
}
// -1 stands for no image, since 0 may be a real image index.
int CGridCtrl::GetItemImage(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell != nullptr ? cell->GetImage() : -1;
}
UINT CGridCtrl::GetItemState(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell != nullptr ? cell->GetState() : 0;
}
UINT CGridCtrl::GetItemFormat(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell != nullptr ? cell->GetFormat() : 0;
}
COLORREF CGridCtrl::GetItemBkColour(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell != nullptr ? cell->GetBackClr() : 0;
}
COLORREF CGridCtrl::GetItemFgColour(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell != nullptr ? cell->GetTextClr() : 0;
}
const LOGFONT* CGridCtrl::GetItemFont(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  if (cell != nullptr) return cell->GetFont();
  // A missing cell still has a font to measure with, that of the default cell for its area.
  return GetDefaultCell(row < m_nFixedRows, col < m_nFixedCols)->GetFont();
}
bool CGridCtrl::GetItemEditing(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell != nullptr && cell->IsEditing();
}

// The caller fills in row, column and mask beforehand. Fields the mask does not name are left as
// they were, and so is the font when the cell has none.
bool CGridCtrl::GetItem(GV_ITEM* item) const {
  if (item == nullptr) return false;
  const CGridCellBase* cell = GetCell(item->row, item->col);
  if (cell == nullptr) return false;
  if (item->mask & GVIF_TEXT) item->strText = cell->GetText();
  if (item->mask & GVIF_PARAM) item->lParam = cell->GetData();
  if (item->mask & GVIF_IMAGE) item->iImage = cell->GetImage();
  if (item->mask & GVIF_STATE) item->nState = cell->GetState();
  if (item->mask & GVIF_FORMAT) item->nFormat = cell->GetFormat();
  if (item->mask & GVIF_BKCLR) item->crBkClr = cell->GetBackClr();
  if (item->mask & GVIF_FGCLR) item->crFgClr = cell->GetTextClr();
  if ((item->mask & GVIF_FONT) && cell->GetFont() != nullptr) item->lfFont = *cell->GetFont();
  if (item->mask & GVIF_MARGIN) item->nMargin = cell->GetMargin();
  return true;
}

// ---- Settings ----

void CGridCtrl::SetGridLines(int which) {
  m_nGridLines = which;
  Refresh();
}

void CGridCtrl::SetListMode(bool on) {
  // A selection made in one mode does not fit the other: list mode treats a row as one unit, as
  // SelectRows and SelectionIsFocusCellAlone do.
  ResetSelectedRange();
  SetSortColumn(-1);
  m_bListMode = on;
  SetFixedRowSelection(false);
  Refresh();
}

void CGridCtrl::EnableSelection(bool on) {
  // SetSelectedRange does nothing while selection is disabled, so switching off must clear before
  // the flag changes. The second call does the same work when selection is switched on.
  ResetSelectedRange();
  m_bEnableSelection = on;
  ResetSelectedRange();
}

void CGridCtrl::SetVirtualMode(bool on) {
  // The cells must go before the flag changes, because DeleteAllItems frees stored cells only
  // outside virtual mode.
  DeleteAllItems();
  m_bVirtualMode = on;
  if (on) {
    m_nAutoSizeColumnStyle = GVS_HEADER;
    // Editing and sorting on a click need stored cells, so they are switched off. Leaving virtual
    // mode does not switch these settings back on; the caller has to.
    m_bEditable = false;
    m_bFixedColumnSelection = false;
    m_bSortOnClick = false;
    m_bFixedRowSelection = false;
  }
}

void CGridCtrl::SetRedraw(bool allow, bool resetScrollBars) {
  const bool wasForbidden = !m_bAllowDraw;
  m_bAllowDraw = allow;
  // Only the change from forbidden to allowed repaints, to make up for what was not drawn
  // meanwhile; repeated calls with true cost nothing.
  if (allow && wasForbidden && IsWindow()) InvalidateRect(m_hWnd, nullptr, 1);
  if (resetScrollBars) ResetScrollBars();
}

// A negative argument leaves that margin unchanged, so a caller can set a single one by passing -1
// for the others.
void CGridCtrl::SetPrintMarginInfo(int header, int footer, int left, int right, int top, int bottom,
                                   int gap) {
  if (header >= 0) m_nHeaderHeight = header;
  if (footer >= 0) m_nFooterHeight = footer;
  if (left >= 0) m_nLeftMargin = left;
  if (right >= 0) m_nRightMargin = right;
  if (top >= 0) m_nTopMargin = top;
  if (bottom >= 0) m_nBottomMargin = bottom;
  if (gap >= 0) m_nGap = gap;
}

// ---- Counts ----

bool CGridCtrl::SetRowCount(int rows) {
  if (rows == m_nRows) return true;
  if (rows < 0) return false;
  bool result = true;
  m_idTopLeftCell.col = -1;
  // The fixed count may not exceed the total, so it shrinks along with it.
  if (rows < m_nFixedRows) m_nFixedRows = rows;
  // The focus is taken away while its cell still exists, since SetFocusCell clears that cell's
  // focus bit.
  if (m_idCurrentCell.row >= rows) SetFocusCell(-1, -1);
  if (rows < m_nRows) {
    if (!m_bVirtualMode) {
      // The cells are destroyed before m_nRows drops, because the bounds check in GetCell would
      // otherwise hide them from DestroyCell's state clearing.
      for (int row = rows; row < m_nRows; ++row)
        for (int col = 0; col < m_nCols; ++col) DestroyCell(row, col);
      m_RowData.resize(static_cast<size_t>(rows));
    }
    m_nRows = rows;
  }
  try {
    m_arRowHeights.resize(static_cast<size_t>(rows));
    if (m_bVirtualMode) {
      for (int row = m_nRows; row < rows; ++row)
        m_arRowHeights[static_cast<size_t>(row)] = static_cast<UINT>(m_cellDefault.GetHeight());
      m_nRows = rows;
    } else {
      m_RowData.reserve(static_cast<size_t>(rows));
      // The count rises one finished row at a time. If memory runs out while going from 3 to 10
      // rows during row 5, m_nRows is 5 and the handler cuts the heights back to match.
      while (m_nRows < rows) {
        const int row = m_nRows;
        m_arRowHeights[static_cast<size_t>(row)] = static_cast<UINT>(m_cellDefault.GetHeight());
        m_RowData.emplace_back(static_cast<size_t>(m_nCols), nullptr);
        for (int col = 0; col < m_nCols; ++col)
          m_RowData[static_cast<size_t>(row)][static_cast<size_t>(col)] = CreateCell(row, col);
        m_nRows++;
      }
    }
  } catch (const std::bad_alloc&) {
    m_arRowHeights.resize(static_cast<size_t>(m_nRows));
    result = false;
  }
  SetSortColumn(-1);
  SetModified();
  ResetScrollBars();
  Refresh();
  return result;
}

bool CGridCtrl::SetColumnCount(int cols) {
  if (cols == m_nCols) return true;
  if (cols < 0) return false;
  bool result = true;
  m_idTopLeftCell.col = -1;
  if (cols < m_nFixedCols) m_nFixedCols = cols;
  // As with rows, the focus leaves before its column is destroyed.
  if (m_idCurrentCell.col >= cols) SetFocusCell(-1, -1);
  if (cols < m_nCols && !m_bVirtualMode) {
    // This only frees the cells and clears their selection; the slots are cut off by the resize
    // below.
    for (int row = 0; row < m_nRows; ++row)
      for (int col = cols; col < m_nCols; ++col) DestroyCell(row, col);
  }
  // Kept as the start of the new columns. Their cells are stored directly in m_RowData, not
  // through GetCell, so they can be made before m_nCols is raised.
  const int oldCols = m_nCols;
  try {
    m_arColWidths.resize(static_cast<size_t>(cols));
    m_arColSortKinds.resize(static_cast<size_t>(cols), 0);
    if (!m_bVirtualMode)
      for (auto& cells : m_RowData) cells.resize(static_cast<size_t>(cols), nullptr);
    for (int col = oldCols; col < cols; ++col) {
      m_arColWidths[static_cast<size_t>(col)] = static_cast<UINT>(m_cellFixedColDef.GetWidth());
      m_arColSortKinds[static_cast<size_t>(col)] = 0;
      if (!m_bVirtualMode)
        for (int row = 0; row < m_nRows; ++row)
          m_RowData[static_cast<size_t>(row)][static_cast<size_t>(col)] = CreateCell(row, col);
    }
  } catch (const std::bad_alloc&) {
    result = false;
  }
  m_nCols = cols;
  SetSortColumn(-1);
  SetModified();
  ResetScrollBars();
  Refresh();
  return result;
}

bool CGridCtrl::SetFixedRowCount(int rows) {
  if (rows == m_nFixedRows) return true;
  if (rows < 0) return false;
  ResetSelectedRange();
  m_idTopLeftCell.col = -1;
  // Asking for more fixed rows than there are rows enlarges the grid first, so the loops below
  // find every cell.
  if (rows > m_nRows && !SetRowCount(rows)) return false;
  // The focus may not rest on a fixed cell. This is also true of -1, where SetFocusCell returns at
  // once as nothing changes.
  if (m_idCurrentCell.row < rows) SetFocusCell(-1, -1);
  if (!m_bVirtualMode) {
    if (rows > m_nFixedRows) {
      for (int row = m_nFixedRows; row < rows; ++row)
        for (int col = 0; col < m_nCols; ++col) {
          SetItemState(row, col, GetItemState(row, col) | GVIS_FIXED | GVIS_FIXEDROW);
          // A cell changing between fixed and ordinary drops its own colours, so it takes on those
          // of the default cell for its new kind.
          SetItemBkColour(row, col, CLR_DEFAULT);
          SetItemFgColour(row, col, CLR_DEFAULT);
        }
    } else {
      for (int row = rows; row < m_nFixedRows; ++row)
        for (int col = 0; col < m_nCols; ++col) {
          // A cell that is also in a fixed column stays fixed and loses only the row bit. Going
          // from 2 fixed rows to 1 with 1 fixed column, (1,0) keeps GVIS_FIXED while (1,1) becomes
          // an ordinary cell.
          if (col < m_nFixedCols) {
            SetItemState(row, col, GetItemState(row, col) & ~GVIS_FIXEDROW);
          } else {
            SetItemState(row, col, GetItemState(row, col) & ~(GVIS_FIXED | GVIS_FIXEDROW));
            SetItemBkColour(row, col, CLR_DEFAULT);
            SetItemFgColour(row, col, CLR_DEFAULT);
          }
        }
    }
  }
  // Set last, because the loops compare the new count with the old one to find the rows that
  // change.
  m_nFixedRows = rows;
  Refresh();
  return true;
}

bool CGridCtrl::SetFixedColumnCount(int cols) {
  if (cols == m_nFixedCols) return true;
  if (cols < 0) return false;
  // Enlarging the grid comes first, so a failure here leaves focus and selection as they were.
  if (cols > m_nCols && !SetColumnCount(cols)) return false;
  if (m_idCurrentCell.col < cols) SetFocusCell(-1, -1);
  ResetSelectedRange();
  m_idTopLeftCell.col = -1;
  if (!m_bVirtualMode) {
    if (cols > m_nFixedCols) {
      for (int row = 0; row < m_nRows; ++row)
        for (int col = m_nFixedCols; col < cols; ++col) {
          SetItemState(row, col, GetItemState(row, col) | GVIS_FIXED | GVIS_FIXEDCOL);
          SetItemBkColour(row, col, CLR_DEFAULT);
          SetItemFgColour(row, col, CLR_DEFAULT);
        }
    } else {
      for (int row = 0; row < m_nRows; ++row)
        for (int col = cols; col < m_nFixedCols; ++col) {
          // The mirror of the row case: a cell still in a fixed row keeps GVIS_FIXED and its
          // colours.
          if (row < m_nFixedRows) {
            SetItemState(row, col, GetItemState(row, col) & ~GVIS_FIXEDCOL);
          } else {
            SetItemState(row, col, GetItemState(row, col) & ~(GVIS_FIXED | GVIS_FIXEDCOL));
            SetItemBkColour(row, col, CLR_DEFAULT);
            SetItemFgColour(row, col, CLR_DEFAULT);
          }
        }
    }
  }
  m_nFixedCols = cols;
  Refresh();
  return true;
}

int CGridCtrl::GetRowHeight(int row) const {
  // -1 means no such row, while 0 is a hidden row. Copying skips both, and pasting steps over rows
  // of height 0.
  if (row < 0 || row >= m_nRows || static_cast<size_t>(row) >= m_arRowHeights.size()) return -1;
  return static_cast<int>(m_arRowHeights[static_cast<size_t>(row)]);
}

int CGridCtrl::GetColumnWidth(int col) const {
  if (col < 0 || col >= m_nCols || static_cast<size_t>(col) >= m_arColWidths.size()) return -1;
  return static_cast<int>(m_arColWidths[static_cast<size_t>(col)]);
}

// A height of 0 is allowed and hides the row; the scroll range depends on the heights, so the bars
// are worked out again.
bool CGridCtrl::SetRowHeight(int row, int height) {
  if (row < 0 || row >= m_nRows || height < 0) return false;
  m_arRowHeights[static_cast<size_t>(row)] = static_cast<UINT>(height);
  ResetScrollBars();
  return true;
}

bool CGridCtrl::SetColumnWidth(int col, int width) {
  if (col < 0 || col >= m_nCols || width < 0) return false;
  m_arColWidths[static_cast<size_t>(col)] = static_cast<UINT>(width);
  ResetScrollBars();
  return true;
}

// ---- Focus and selection ----

CCellID CGridCtrl::SetFocusCell(CCellID cell) {
  // The return value is the previous focus cell, or the current one when nothing changes.
  if (cell == m_idCurrentCell) return m_idCurrentCell;
  const CCellID old = m_idCurrentCell;
  // -1 is kept, as it means no focus; other positions are pushed out of the fixed area. With 1
  // fixed row a request for row 0 becomes row 1.
  if (cell.row != -1) cell.row = std::max(cell.row, m_nFixedRows);
  if (cell.col != -1) cell.col = std::max(cell.col, m_nFixedCols);
  // Must precede the redraws: in virtual mode GetCell derives the focus bit from this member, so
  // the old cell would otherwise be drawn as still focused.
  m_idCurrentCell = cell;
  if (IsValid(old)) {
    if (CGridCellBase* c = GetCell(old.row, old.col); c != nullptr && !m_bVirtualMode)
      c->SetState(c->GetState() & ~GVIS_FOCUSED);
    RedrawCell(old);
    // With focus tracking the headings show where the focus is, so those of the old column and row
    // are redrawn, but only for the coordinate that changed.
    if (m_bTrackFocusCell) {
      if (old.col != cell.col)
        for (int row = 0; row < m_nFixedRows; ++row) RedrawCell(row, old.col);
      if (old.row != cell.row)
        for (int col = 0; col < m_nFixedCols; ++col) RedrawCell(old.row, col);
    }
  }
  if (IsValid(cell)) {
    if (CGridCellBase* c = GetCell(cell.row, cell.col); c != nullptr && !m_bVirtualMode)
      c->SetState(c->GetState() | GVIS_FOCUSED);
    RedrawCell(cell);
    if (m_bTrackFocusCell) {
      if (old.col != cell.col)
        for (int row = 0; row < m_nFixedRows; ++row) RedrawCell(row, cell.col);
      if (old.row != cell.row)
        for (int col = 0; col < m_nFixedCols; ++col) RedrawCell(cell.row, col);
    }
  }
  return old;
}

// Replaces the whole state, so callers change single bits by combining them with GetItemState. The
// selection map is kept in step with GVIS_SELECTED here, which is why selection changes have to go
// through this method.
bool CGridCtrl::SetItemState(int row, int col, UINT state) {
  const std::uint64_t key = SelectionKey(row, col);
  const bool selected = IsCellSelected(row, col);
  if (selected && (state & GVIS_SELECTED) == 0)
    m_SelectedCellMap.erase(key);
  else if (!selected && (state & GVIS_SELECTED) != 0)
    m_SelectedCellMap[key] = CCellID(row, col);
  // The map has been updated by now, so false in virtual mode does not mean the selection was
  // ignored; there is just no stored cell to write to.
  if (m_bVirtualMode) return false;
  CGridCellBase* cell = GetCell(row, col);
  if (cell == nullptr) return false;
  cell->SetState(state);
  return true;
}

void CGridCtrl::SetSelectedRange(const CCellRange& range, bool forceRepaint, bool selectCells) {
  SetSelectedRange(range.GetMinRow(), range.GetMinCol(), range.GetMaxRow(), range.GetMaxCol(),
                   forceRepaint, selectCells);
}

// With selectCells true the block replaces the selection, together with the cells kept by
// KeepSelectionAsPrevious; with false the block is taken out of it. Coordinates of -1 with
// selectCells true clear the selection.
void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint,
                                 bool selectCells) {
  if (!m_bEnableSelection) return;
  HDC dc = forceRepaint ? WindowDC() : nullptr;
  const CCellRange visible = IsWindow() ? GetVisibleNonFixedCellRange() : CCellRange();
  // -1 is left alone as the mark for clearing. Real coordinates are raised to the first unfixed
  // row or column, so fixed cells are not selected.
  if (minRow >= 0) minRow = std::max(minRow, m_nFixedRows);
  if (maxRow >= 0) maxRow = std::max(maxRow, m_nFixedRows);
  if (minCol >= 0) minCol = std::max(minCol, m_nFixedCols);
  if (maxCol >= 0) maxCol = std::max(maxCol, m_nFixedCols);
  const CCellRange wanted(minRow, minCol, maxRow, maxCol);
  // Cells scrolled out of view are skipped. With a device context the cell is drawn at once,
  // otherwise its area waits for the next paint.
  auto redraw = [&](int row, int col) {
    if (!visible.InRange(row, col)) return;
    if (dc != nullptr)
      RedrawCell(row, col, dc);
    else
      InvalidateCellRect(row, col);
  };

  if (selectCells) {
    // Walk a copy: clearing a cell's bit takes it out of the map.
    std::vector<CCellID> selected;
    selected.reserve(m_SelectedCellMap.size());
    for (const auto& [key, cell] : m_SelectedCellMap) selected.push_back(cell);
    for (const CCellID& cell : selected) {
      // Entries outside the current grid have no cell, so they are simply erased from the map.
      if (!IsValid(cell)) {
        m_SelectedCellMap.erase(SelectionKey(cell.row, cell.col));
        continue;
      }
      SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) & ~GVIS_SELECTED);
      // Cells inside the new block are not redrawn here, as the last loop selects and redraws
      // them; drawing both times would make them flicker.
      if (!wanted.InRange(cell)) redraw(cell.row, cell.col);
    }
    // With single row selection in list mode the kept cells are not brought back, so only one row
    // remains selected.
    if (!(m_bSingleRowSelection && m_bListMode)) {
      if (minRow == -1 || minCol == -1 || maxRow == -1 || maxCol == -1) return;
      // The selection saved before the current gesture is put back, so a new block adds to it and
      // shrinking the block does not lose it.
      for (const auto& [key, cell] : m_PrevSelectedCellMap) {
        if (!IsValid(cell)) continue;
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_SELECTED);
        redraw(cell.row, cell.col);
      }
    }
  }
  // A block reaching beyond the last row or column is ignored as a whole, not cut down to size.
  if (minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && maxRow < m_nRows &&
      maxCol < m_nCols && minRow <= maxRow && minCol <= maxCol) {
    for (int row = minRow; row <= maxRow; ++row)
      for (int col = minCol; col <= maxCol; ++col) {
        const bool isSelected = IsCellSelected(row, col);
        // Cells already as wanted are passed over, which avoids needless repaints when a block
        // grows by one row.
        if (isSelected == selectCells) continue;
        const UINT state = GetItemState(row, col);
        SetItemState(row, col, selectCells ? state | GVIS_SELECTED : state & ~GVIS_SELECTED);
        redraw(row, col);
      }
  }
}

// Unlike ClearSelection this also takes the focus away. The kept cells are dropped too, so a later
// selection does not bring them back.
void CGridCtrl::ResetSelectedRange() {
  m_PrevSelectedCellMap.clear();
  SetSelectedRange(-1, -1, -1, -1);
  SetFocusCell(-1, -1);
}

void CGridCtrl::ClearSelection() {
  m_PrevSelectedCellMap.clear();
  SetSelectedRange(-1, -1, -1, -1);
}

// A snapshot that SetSelectedRange later merges with each new block.
void CGridCtrl::KeepSelectionAsPrevious() { m_PrevSelectedCellMap = m_SelectedCellMap; }

void CGridCtrl::SelectAllCells() {
  if (!m_bEnableSelection) return;
  SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

// Selects the block between m_SelectionStartCell and the given cell in either direction: a start
// of (5, 4) and a cell of (2, 6) give rows 2 to 5 and columns 4 to 6.
void CGridCtrl::SelectCells(CCellID cell, bool forceRepaint, bool selectCells) {
  if (!m_bEnableSelection || !IsValid(cell) || IsCellFixed(cell.row, cell.col)) return;
  const CCellID start = m_SelectionStartCell;
  SetSelectedRange(std::min(start.row, cell.row), std::min(start.col, cell.col),
                   std::max(start.row, cell.row), std::max(start.col, cell.col), forceRepaint,
                   selectCells);
}

void CGridCtrl::SelectRows(CCellID cell, bool forceRepaint, bool selectCells) {
  if (!m_bEnableSelection || !IsValid(cell) || cell.row < m_nFixedRows) return;
  // Single row selection ignores the start cell, so moving on replaces the row instead of
  // extending the block.
  if (m_bSingleRowSelection && m_bListMode) {
    SetSelectedRange(cell.row, m_nFixedCols, cell.row, m_nCols - 1, forceRepaint, selectCells);
    return;
  }
  const int start = m_SelectionStartCell.row;
  SetSelectedRange(std::min(start, cell.row), m_nFixedCols, std::max(start, cell.row), m_nCols - 1,
                   forceRepaint, selectCells);
}

void CGridCtrl::SelectColumns(CCellID cell, bool forceRepaint, bool selectCells) {
  if (!m_bEnableSelection || !IsValid(cell) || cell.col < m_nFixedCols) return;
  // Here the single column setting alone decides; unlike for rows, list mode plays no part.
  if (m_bSingleColSelection) {
    SetSelectedRange(m_nFixedRows, cell.col, m_nRows - 1, cell.col, forceRepaint, selectCells);
    return;
  }
  const int start = m_SelectionStartCell.col;
  SetSelectedRange(m_nFixedRows, std::min(start, cell.col), m_nRows - 1, std::max(start, cell.col),
                   forceRepaint, selectCells);
}

// ---- Modification and attributes ----

void CGridCtrl::SetModified(bool modified, int row, int col) {
  // A change in the sorted column, or one to the whole grid, may break the order, so the sort mark
  // is dropped.
  if (col < 0 || col == m_nSortColumn) SetSortColumn(-1);
  if (row < 0 || col < 0) {
    m_bModified = modified;
  } else if (CGridCellBase* cell = GetCell(row, col); cell != nullptr && !m_bVirtualMode) {
    cell->SetState(modified ? cell->GetState() | GVIS_MODIFIED : cell->GetState() & ~GVIS_MODIFIED);
    // A changed cell marks the whole grid as changed. The reverse does not hold: clearing one
    // cell's bit leaves m_bModified alone.
    if (modified) m_bModified = true;
    // The hook hears only of cells being marked, not of whole-grid changes or of marks being
    // cleared.
    if (modified && m_pfnModifiedHook != nullptr)
      m_pfnModifiedHook(this, row, col, m_lModifiedHookValue);
  }
  // While the grid as a whole is unmodified no cell may carry the bit, so clearing the grid's flag
  // with negative coordinates also clears it in every cell.
  if (!m_bModified && !m_bVirtualMode)
    for (auto& cells : m_RowData)
      for (CGridCellBase* cell : cells)
        if (cell != nullptr) cell->SetState(cell->GetState() & ~GVIS_MODIFIED);
}

namespace {
// The shared body of the single-value setters: it refuses virtual grids and missing cells, applies
// the change, and marks the cell afterwards, so the modified hook already sees the new value.
template <typename Apply>
bool WriteCell(CGridCtrl& grid, bool virtualMode, int row, int col, bool marksModified,
               Apply apply) {
  if (virtualMode) return false;
  CGridCellBase* cell = grid.GetCell(row, col);
  if (cell == nullptr) return false;
  apply(*cell);
  if (marksModified) grid.SetModified(true, row, col);
  return true;
}
}  // namespace

bool CGridCtrl::SetCellText(int row, int col, const char* text) {
  return WriteCell(*this, m_bVirtualMode, row, col, true,
                   [&](CGridCellBase& c) { c.SetText(text); });
}
bool CGridCtrl::SetCellTextW(int row, int col, const char16_t* text) {
  return WriteCell(*this, m_bVirtualMode, row, col, true,
                   [&](CGridCellBase& c) { c.SetTextW(text); });
}
bool CGridCtrl::SetItemData(int row, int col, LPARAM data) {
  return WriteCell(*this, m_bVirtualMode, row, col, true,
                   [&](CGridCellBase& c) { c.SetData(data); });
}
bool CGridCtrl::SetItemImage(int row, int col, int image) {
  return WriteCell(*this, m_bVirtualMode, row, col, true,
                   [&](CGridCellBase& c) { c.SetImage(image); });
}
// Formats, colours and fonts are written without marking the cell, so restyling does not make the
// grid count as changed; text, data and images do.
bool CGridCtrl::SetItemFormat(int row, int col, UINT format) {
  return WriteCell(*this, m_bVirtualMode, row, col, false,
                   [&](CGridCellBase& c) { c.SetFormat(format); });
}
bool CGridCtrl::SetItemBkColour(int row, int col, COLORREF colour) {
  return WriteCell(*this, m_bVirtualMode, row, col, false,
                   [&](CGridCellBase& c) { c.SetBackClr(colour); });
}
bool CGridCtrl::SetItemFgColour(int row, int col, COLORREF colour) {
  return WriteCell(*this, m_bVirtualMode, row, col, false,
                   [&](CGridCellBase& c) { c.SetTextClr(colour); });
}
bool CGridCtrl::SetItemFont(int row, int col, const LOGFONT* font) {
  return WriteCell(*this, m_bVirtualMode, row, col, false,
                   [&](CGridCellBase& c) { c.SetFont(font); });
}

bool CGridCtrl::SetItem(const GV_ITEM* item) {
  if (item == nullptr || m_bVirtualMode) return false;
  CGridCellBase* cell = GetCell(item->row, item->col);
  if (cell == nullptr) return false;
  // Marking comes before the fields, so a state written through GVIF_STATE has the last word on
  // whether the modified bit stays set.
  SetModified(true, item->row, item->col);
  if (item->mask & GVIF_TEXT) cell->SetTextW(item->strText.c_str());
  if (item->mask & GVIF_PARAM) cell->SetData(item->lParam);
  if (item->mask & GVIF_IMAGE) cell->SetImage(item->iImage);
  // The state goes through SetItemState and not straight to the cell, so the selection map follows
  // GVIS_SELECTED.
  if (item->mask & GVIF_STATE) SetItemState(item->row, item->col, item->nState);
  if (item->mask & GVIF_FORMAT) cell->SetFormat(item->nFormat);
  if (item->mask & GVIF_BKCLR) cell->SetBackClr(item->crBkClr);
  if (item->mask & GVIF_FGCLR) cell->SetTextClr(item->crFgClr);
  if (item->mask & GVIF_FONT) cell->SetFont(&item->lfFont);
  if (item->mask & GVIF_MARGIN) cell->SetMargin(item->nMargin);
  return true;
}

// Only records the column and repaints the old and new headings in row 0, so the mark moves; it
// sorts nothing. -1 means no sorted column.
void CGridCtrl::SetSortColumn(int col) {
  if (m_nSortColumn >= 0) InvalidateCellRect(0, m_nSortColumn);
  m_nSortColumn = col;
  if (col >= 0) InvalidateCellRect(0, col);
}

// ---- Redraw ----

bool CGridCtrl::DrawCellWithLines(HDC dc, int row, int col, const RECT& rect) {
  CGridCellBase* cell = GetCell(row, col);
  bool result = true;
  if (cell != nullptr) result = cell->Draw(dc, row, col, rect, true);
  // The lines lie on the rectangle's right and bottom edges, one pixel beyond the cell's own area,
  // and are drawn even for a missing cell. Fixed cells get none here.
  if (!IsCellFixed(row, col)) {
    if (m_nGridLines == GVL_HORZ || m_nGridLines == GVL_BOTH)
      Line(dc, rect.left, rect.bottom, rect.right + 1, rect.bottom, m_crGridLineColour);
    if (m_nGridLines == GVL_VERT || m_nGridLines == GVL_BOTH)
      Line(dc, rect.right, rect.top, rect.right, rect.bottom + 1, m_crGridLineColour);
  }
  return result;
}

bool CGridCtrl::RedrawCell(int row, int col, HDC dc) {
  if (!m_bAllowDraw || !IsCellVisible(row, col)) return false;
  RECT rect{};
  if (!GetCellRect(row, col, &rect)) return false;
  if (dc == nullptr) dc = WindowDC();
  if (dc == nullptr) {
    // Widened by one pixel to take in the grid lines: a cell at (10, 10, 50, 30) invalidates (10,
    // 10, 51, 31).
    RECT r{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    InvalidateRect(m_hWnd, &r, 1);
    return true;
  }
  return DrawCellWithLines(dc, row, col, rect);
}

// Draws the visible cells straight to the window. False also when some cell of the row is out of
// view, so it does not by itself mean that drawing failed.
bool CGridCtrl::RedrawRow(int row) {
  HDC dc = WindowDC();
  if (dc == nullptr || !m_bAllowDraw) return false;
  bool all = true;
  for (int col = 0; col < m_nCols; ++col) {
    RECT rect{};
    if (!IsCellVisible(row, col) || !GetCellRect(row, col, &rect)) {
      all = false;
      continue;
    }
    // The drawing call stands first in the condition, so an earlier failure does not stop the
    // remaining cells from being drawn.
    all = DrawCellWithLines(dc, row, col, rect) && all;
  }
  return all;
}

// Works like RedrawRow, down one column, with the same meaning of false.
bool CGridCtrl::RedrawColumn(int col) {
  HDC dc = WindowDC();
  if (dc == nullptr || !m_bAllowDraw) return false;
  bool all = true;
  for (int row = 0; row < m_nRows; ++row) {
    RECT rect{};
    if (!IsCellVisible(row, col) || !GetCellRect(row, col, &rect)) {
      all = false;
      continue;
    }
    all = DrawCellWithLines(dc, row, col, rect) && all;
  }
  return all;
}

// Only marks the window as needing a paint. Many calls in a row therefore end in a single
// WM_PAINT.
void CGridCtrl::Refresh() {
  if (IsWindow() && m_bAllowDraw) InvalidateRect(m_hWnd, nullptr, 1);
}

// ---- Notifications ----

namespace {
// Notifications go to the window's owner if it has one, otherwise to its parent; null means there
// is nobody to tell.
HWND NotifyTarget(HWND window) {
  if (window == nullptr || !::IsWindow(window)) return nullptr;
  HWND owner = GetWindow(window, GW_OWNER);
  if (owner == nullptr) owner = GetParent(window);
  return owner != nullptr && ::IsWindow(owner) ? owner : nullptr;
}
}  // namespace

// The message is sent, not posted, so the record on the stack lives until the parent has answered.
// Without a target the answer is 0, which the edit path takes as permission.
LRESULT CGridCtrl::SendMessageToParent(int row, int col, int code) const {
  HWND target = NotifyTarget(m_hWnd);
  if (target == nullptr) return 0;
  NM_GRIDVIEW nm{};
  nm.hdr.hwndFrom = m_hWnd;
  nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hWnd));
  nm.hdr.code = static_cast<UINT>(code);
  nm.iRow = row;
  nm.iColumn = col;
  return SendMessageW(target, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

// The parent fills in the caller's record directly, and GetCell reads it afterwards. Without a
// parent the record keeps the defaults it came with.
LRESULT CGridCtrl::SendDisplayRequestToParent(GV_DISPINFO* info) const {
  HWND target = NotifyTarget(m_hWnd);
  if (target == nullptr || info == nullptr) return 0;
  info->hdr.hwndFrom = m_hWnd;
  info->hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hWnd));
  info->hdr.code = static_cast<UINT>(GVN_GETDISPINFO);
  return SendMessageW(target, WM_NOTIFY, info->hdr.idFrom, reinterpret_cast<LPARAM>(info));
}

// Announces cells that will soon be requested one by one in virtual mode. The range is passed on
// as given, including the invalid one CopyTextFromGrid sends when it is done.
LRESULT CGridCtrl::SendCacheHintToParent(const CCellRange& range) const {
  HWND target = NotifyTarget(m_hWnd);
  if (target == nullptr) return 0;
  GV_CACHEHINT hint{};
  hint.hdr.hwndFrom = m_hWnd;
  hint.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(m_hWnd));
  hint.hdr.code = static_cast<UINT>(GVN_ODCACHEHINT);
  hint.range = range;
  return SendMessageW(target, WM_NOTIFY, hint.hdr.idFrom, reinterpret_cast<LPARAM>(&hint));
}
