#pragma once
// CGridCtrl: a spreadsheet-like child window of class "MFCGridCtrl" over the window layer. It
// holds a rectangle of cells whose first rows and columns may be fixed (headers that do not
// scroll), their sizes, a focus cell and a selection, sorts rows by a column, sizes rows and
// columns to their contents and draws itself through the platform's device contexts. The
// model works without a window; operations that repaint do so only when the window exists
// and drawing is allowed.
//
// Its parent hears of events through WM_NOTIFY with an NM_GRIDVIEW record (GVN_... codes).

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <grid/GridCell.h>
#include <grid/TitleTip.h>
#include <platform/Controls.h>

// Notification codes (NM_CLICK, NM_DBLCLK and NM_RCLICK are the common controls' own).
inline constexpr int GVN_SELCHANGING = -100;
inline constexpr int GVN_SELCHANGED = -101;
inline constexpr int GVN_BEGINLABELEDIT = -105;
inline constexpr int GVN_ENDLABELEDIT = -106;
inline constexpr int GVN_BEGINDRAG = -109;
inline constexpr int GVN_ODCACHEHINT = -113;
inline constexpr int GVN_GETDISPINFO = -150;

// Grid-line settings.
inline constexpr int GVL_NONE = 0;
inline constexpr int GVL_HORZ = 1;
inline constexpr int GVL_VERT = 2;
inline constexpr int GVL_BOTH = 3;

// Auto-size styles: which rows the measuring takes.
inline constexpr int GVS_DEFAULT = 0;
inline constexpr int GVS_HEADER = 1;
inline constexpr int GVS_DATA = 2;
inline constexpr int GVS_BOTH = 3;

// Column sort kinds.
inline constexpr UINT GVSORT_TEXT = 0;
inline constexpr UINT GVSORT_NUMERIC = 1;
inline constexpr UINT GVSORT_DATE = 2;

inline constexpr const char16_t* GRIDCTRL_CLASSNAME = u"MFCGridCtrl";

struct NM_GRIDVIEW {
  NMHDR hdr;
  int iRow;
  int iColumn;
};
struct GV_DISPINFO {
  NMHDR hdr;
  GV_ITEM item;
};
struct GV_CACHEHINT {
  NMHDR hdr;
  CCellRange range;
};

// Compares two cells (either may be null: 0); negative, 0 or positive.
using PFNLVCOMPARE = int (*)(const CGridCellBase* cell1, const CGridCellBase* cell2,
                             LPARAM userValue);
// Fills a virtual-mode item record.
using GRIDCALLBACK = bool (*)(GV_DISPINFO* info, LPARAM value);

// The compare functions of the sort (the last is chosen by no sort kind).
int CompareCellsAsText(const CGridCellBase* cell1, const CGridCellBase* cell2, LPARAM);
int CompareCellsAsNumbers(const CGridCellBase* cell1, const CGridCellBase* cell2, LPARAM);
int CompareCellsAsDates(const CGridCellBase* cell1, const CGridCellBase* cell2, LPARAM);
int CompareCellsAsIntegers(const CGridCellBase* cell1, const CGridCellBase* cell2, LPARAM);

class CGridCtrl {
 public:
  explicit CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
  CGridCtrl(const CGridCtrl&) = delete;
  CGridCtrl& operator=(const CGridCtrl&) = delete;
  virtual ~CGridCtrl();

  // ---- Window ----
  static bool RegisterWindowClass();
  bool Create(const RECT& rect, HWND parent, UINT id,
              DWORD style = WS_CHILD | WS_TABSTOP | WS_VISIBLE);
  // Attaches the grid to a window of class "MFCGridCtrl" made elsewhere (a dialog's custom
  // control) and runs the set-up.
  bool SubclassWindow(HWND window);
  bool Initialise();
  HWND GetSafeHwnd() const { return m_hWnd; }
  bool IsWindow() const;
  // The grid window's procedure: the messages of the core (paint, size, erase, scroll lines).
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  // ---- Cell storage ----
  CGridCellBase* GetCell(int row, int col) const;
  virtual CGridCellBase* CreateCell(int row, int col);
  virtual void DestroyCell(int row, int col);
  int InsertColumn(const char16_t* heading, UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                   int column = -1);
  int InsertRow(const char16_t* heading, int row = -1);
  bool DeleteColumn(int column);
  bool DeleteRow(int row);
  bool DeleteNonFixedRows();
  bool DeleteAllItems();
  bool GetModified(int row = -1, int col = -1) const;

  // ---- Cell accessors ----
  CString GetCellText(int row, int col) const;
  CStringW GetCellTextW(int row, int col) const;
  LPARAM GetItemData(int row, int col) const;
  int GetItemImage(int row, int col) const;
  UINT GetItemState(int row, int col) const;
  UINT GetItemFormat(int row, int col) const;
  COLORREF GetItemBkColour(int row, int col) const;
  COLORREF GetItemFgColour(int row, int col) const;
  const LOGFONT* GetItemFont(int row, int col) const;
  bool GetItemEditing(int row, int col) const;
  bool GetItem(GV_ITEM* item) const;

  // ---- Settings ----
  COLORREF GetGridBkColor() const { return m_crGridBkColour; }
  void SetGridBkColor(COLORREF colour) { m_crGridBkColour = colour; }
  COLORREF GetGridLineColor() const { return m_crGridLineColour; }
  void SetGridLineColor(COLORREF colour) { m_crGridLineColour = colour; }
  int GetGridLines() const { return m_nGridLines; }
  void SetGridLines(int which);
  bool IsEditable() const { return m_bEditable; }
  void SetEditable(bool on) { m_bEditable = on; }
  bool GetListMode() const { return m_bListMode; }
  void SetListMode(bool on);
  bool GetSingleRowSelection() const { return m_bSingleRowSelection; }
  void SetSingleRowSelection(bool on) { m_bSingleRowSelection = on; }
  bool GetSingleColSelection() const { return m_bSingleColSelection; }
  void SetSingleColSelection(bool on) { m_bSingleColSelection = on; }
  bool IsSelectable() const { return m_bEnableSelection; }
  void EnableSelection(bool on);
  bool GetFixedRowSelection() const { return m_bFixedRowSelection; }
  void SetFixedRowSelection(bool on) { m_bFixedRowSelection = on; }
  bool GetFixedColumnSelection() const { return m_bFixedColumnSelection; }
  void SetFixedColumnSelection(bool on) { m_bFixedColumnSelection = on; }
  bool GetHeaderSort() const { return m_bSortOnClick; }
  void SetHeaderSort(bool on) { m_bSortOnClick = on; }
  bool GetTrackFocusCell() const { return m_bTrackFocusCell; }
  void SetTrackFocusCell(bool on) { m_bTrackFocusCell = on; }
  bool GetFrameFocusCell() const { return m_bFrameFocus; }
  void SetFrameFocusCell(bool on) { m_bFrameFocus = on; }
  bool GetTitleTips() const { return m_bTitleTips; }
  void EnableTitleTips(bool on) { m_bTitleTips = on; }
  bool GetDoubleBuffering() const { return m_bDoubleBuffer; }
  void SetDoubleBuffering(bool on) { m_bDoubleBuffer = on; }
  bool GetDragAndDrop() const { return m_bAllowDragAndDrop; }
  void EnableDragAndDrop(bool on) { m_bAllowDragAndDrop = on; }
  bool GetHandleTabKey() const { return m_bHandleTabKey; }
  void SetHandleTabKey(bool on) { m_bHandleTabKey = on; }
  int GetAutoSizeStyle() const { return m_nAutoSizeColumnStyle; }
  void SetAutoSizeStyle(int style) { m_nAutoSizeColumnStyle = style; }
  bool GetVirtualMode() const { return m_bVirtualMode; }
  void SetVirtualMode(bool on);
  void SetCallbackFunc(GRIDCALLBACK function, LPARAM value) {
    m_pfnCallback = function;
    m_lParam = value;
  }
  bool GetShadedPrintOut() const { return m_bShadedPrintOut; }
  int GetRowsPerWheelNotch() const { return m_nRowsPerWheelNotch; }
  void SetImageList(CGridImageList* list) { m_pImageList = list; }
  CGridImageList* GetImageList() const { return m_pImageList; }
  bool IsRedrawAllowed() const { return m_bAllowDraw; }
  void SetRedraw(bool allow, bool resetScrollBars = false);
  void SetPrintMarginInfo(int header, int footer, int left, int right, int top, int bottom,
                          int gap);

  // The four default cells: normal, fixed column, fixed row, fixed row and column.
  CGridDefaultCell* GetDefaultCell(bool fixedRow, bool fixedCol) const;
  void SetupDefaultCells();
  bool SetDefaultCellType(const CRuntimeClass* cellClass);
  bool SetCellType(int row, int col, const CRuntimeClass* cellClass);

  // ---- Counts and sizes ----
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  int GetFixedRowCount() const { return m_nFixedRows; }
  int GetFixedColumnCount() const { return m_nFixedCols; }
  bool SetRowCount(int rows);
  bool SetColumnCount(int cols);
  bool SetFixedRowCount(int rows);
  bool SetFixedColumnCount(int cols);
  int GetRowHeight(int row) const;
  int GetColumnWidth(int col) const;
  bool SetRowHeight(int row, int height);
  bool SetColumnWidth(int col, int width);
  int GetFixedRowsHeight() const;
  int GetFixedColumnsWidth() const;
  int GetVirtualHeight() const;
  int GetVirtualWidth() const;

  // ---- Geometry and visibility ----
  int GetScrollPos32(int bar, bool getTrackPos = false) const;
  bool SetScrollPos32(int bar, int position, bool redraw = true);
  void EnableScrollBars(int bar, bool show);
  int GetScrollBarState() const { return m_nBarState; }
  CCellID GetTopLeftNonFixedCell(bool forceRecalculation = false);
  CCellRange GetVisibleNonFixedCellRange(RECT* rect = nullptr, bool forceRecalculation = false);
  CCellRange GetUnobstructedNonFixedCellRange(bool forceRecalculation = false);
  CCellRange GetCellRange() const { return {0, 0, m_nRows - 1, m_nCols - 1}; }
  CCellRange GetSelectedRange() const;
  bool GetCellOrigin(int row, int col, POINT* point);
  bool GetCellOrigin(const CCellID& cell, POINT* point) {
    return GetCellOrigin(cell.row, cell.col, point);
  }
  bool GetCellRect(int row, int col, RECT* rect);
  bool GetCellRect(const CCellID& cell, RECT* rect) {
    return GetCellRect(cell.row, cell.col, rect);
  }
  bool GetCellRangeRect(const CCellRange& range, RECT* rect);
  CCellID GetCellFromPoint(POINT point, bool allowFixedCellCheck = true);
  POINT GetCellOffset(int row, int col, POINT point);
  bool GetTextRect(int row, int col, RECT* rect);
  bool GetTextRect(const CCellID& cell, RECT* rect) {
    return GetTextRect(cell.row, cell.col, rect);
  }
  SIZE GetTextExtent(int row, int col, const CStringW& text);
  bool IsValid(int row, int col) const;
  bool IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
  bool IsValid(const CCellRange& range) const;
  bool IsCellFixed(int row, int col) const;
  bool IsCellEditable(int row, int col) const;
  bool IsCellEditable(const CCellID& cell) const { return IsCellEditable(cell.row, cell.col); }
  bool IsCellSelected(int row, int col) const;
  bool IsCellSelected(const CCellID& cell) const { return IsCellSelected(cell.row, cell.col); }
  bool IsCellVisible(int row, int col);
  bool IsCellVisible(const CCellID& cell) { return IsCellVisible(cell.row, cell.col); }
  bool IsOverColumnDivider(POINT point);
  bool IsOverRowDivider(POINT point);
  bool InvalidateCellRect(int row, int col);
  bool InvalidateCellRect(const CCellID& cell) { return InvalidateCellRect(cell.row, cell.col); }
  bool InvalidateCellRangeRect(const CCellRange& range);
  void EnsureCellVisible(int row, int col);
  void EraseBackground(HDC dc);

  // ---- Fitting and auto-sizing ----
  bool AutoSizeColumn(int col, int autoSizeStyle = GVS_DEFAULT, bool resetScroll = true);
  void AutoSizeColumns(int autoSizeStyle = GVS_DEFAULT);
  bool AutoSizeRow(int row, bool resetScroll = true);
  void AutoSizeRows();
  void AutoSize(int autoSizeStyle = GVS_DEFAULT);
  void AutoFill();
  void ExpandColumnsToFit(bool expandFixed = true);
  void ExpandRowsToFit(bool expandFixed = true);
  void ExpandToFit(bool expandFixed = true);
  void ExpandLastColumn();

  // ---- Focus and selection ----
  CCellID GetFocusCell() const { return m_idCurrentCell; }
  CCellID SetFocusCell(CCellID cell);
  CCellID SetFocusCell(int row, int col) { return SetFocusCell(CCellID(row, col)); }
  CCellID GetSelectionStartCell() const { return m_SelectionStartCell; }
  void SetSelectionStartCell(CCellID cell) { m_SelectionStartCell = cell; }
  void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol, bool forceRepaint = false,
                        bool selectCells = true);
  void SetSelectedRange(const CCellRange& range, bool forceRepaint = false,
                        bool selectCells = true);
  void ResetSelectedRange();
  void SelectAllCells();
  void SelectCells(CCellID cell, bool forceRepaint = false, bool selectCells = true);
  void SelectRows(CCellID cell, bool forceRepaint = false, bool selectCells = true);
  void SelectColumns(CCellID cell, bool forceRepaint = false, bool selectCells = true);
  // Keeps the cells selected now as those a Control-held extension keeps (the mouse handling
  // fills this map when Control is down at a click); EmptyPreviousSelection forgets them.
  void KeepSelectionAsPrevious();
  void EmptyPreviousSelection() { m_PrevSelectedCellMap.clear(); }
  size_t GetSelectedCount() const { return m_SelectedCellMap.size(); }
  // The selection maps' key of a cell: the column and the row each whole, so no two cells
  // of the grid share a key.
  static std::uint64_t SelectionKey(int row, int col) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(col)) << 32) |
           static_cast<std::uint32_t>(row);
  }

  // ---- State and attributes ----
  bool SetItemState(int row, int col, UINT state);
  void SetModified(bool modified = true, int row = -1, int col = -1);
  bool SetCellText(int row, int col, const char* text);
  bool SetCellTextW(int row, int col, const char16_t* text);
  bool SetItemData(int row, int col, LPARAM data);
  bool SetItemImage(int row, int col, int image);
  bool SetItemFormat(int row, int col, UINT format);
  bool SetItemBkColour(int row, int col, COLORREF colour = CLR_DEFAULT);
  bool SetItemFgColour(int row, int col, COLORREF colour = CLR_DEFAULT);
  bool SetItemFont(int row, int col, const LOGFONT* font);
  bool SetItem(const GV_ITEM* item);

  // ---- Sorting ----
  bool SortByColumn(int col, bool ascending, LPARAM userValue = 0);
  bool SortItems(PFNLVCOMPARE compare, int col, bool ascending, LPARAM userValue = 0);
  bool SortTextItems(int col, bool ascending, LPARAM userValue = 0);
  bool SortRows(PFNLVCOMPARE compare, int col, bool ascending, LPARAM userValue, int low = 0,
                int high = -1);
  void SetCompareFunction(PFNLVCOMPARE compare) { m_pfnCompare = compare; }
  UINT GetColumnSortKind(int col) const;
  bool SetColumnSortKind(int col, int kind);
  int GetSortColumn() const { return m_nSortColumn; }
  void SetSortColumn(int col);
  bool GetSortAscending() const { return m_bAscending; }
  void SetSortAscending(bool ascending) { m_bAscending = ascending; }

  // ---- Redraw and scroll bars ----
  bool RedrawCell(int row, int col, HDC dc = nullptr);
  bool RedrawCell(const CCellID& cell, HDC dc = nullptr) {
    return RedrawCell(cell.row, cell.col, dc);
  }
  bool RedrawRow(int row);
  bool RedrawColumn(int col);
  void Refresh();
  void ResetScrollBars();
  // Paints the grid into a device context: the background, then every visible cell with
  // its grid lines (what WM_PAINT draws).
  virtual void OnDraw(HDC dc);

  // ---- Notifications ----
  LRESULT SendMessageToParent(int row, int col, int code) const;
  LRESULT SendDisplayRequestToParent(GV_DISPINFO* info) const;
  LRESULT SendCacheHintToParent(const CCellRange& range) const;

 protected:
  void ClearSortMark() { SetSortColumn(-1); }
  // Deselects every cell and forgets the kept selection; the focus cell stays.
  void ClearSelection();
  // The one paint pass of a cell with its grid lines (RedrawCell's third step).
  bool DrawCellWithLines(HDC dc, int row, int col, const RECT& rect);
  HDC WindowDC() const;
  int ClientWidth() const;
  int ClientHeight() const;
  void ScrollLine(int bar, int direction);

  HWND m_hWnd = nullptr;
  UINT m_nID = 0;

  // Settings, in the order the grid keeps them.
  void (*m_pfnModifiedHook)(CGridCtrl*, int, int, LPARAM) = nullptr;
  LPARAM m_lModifiedHookValue = 0;
  COLORREF m_crGridBkColour = 0;
  COLORREF m_crGridLineColour = RGB(192, 192, 192);
  COLORREF m_crWindowText = 0, m_crWindowColour = 0, m_cr3DFace = 0, m_crShadow = 0;
  COLORREF m_crTTipBackClr = CLR_DEFAULT, m_crTTipTextClr = CLR_DEFAULT;
  bool m_bVirtualMode = false;
  LPARAM m_lParam = 0;
  GRIDCALLBACK m_pfnCallback = nullptr;
  int m_nGridLines = GVL_BOTH;
  bool m_bEditable = true;
  bool m_bModified = false;
  bool m_bAllowDragAndDrop = false;
  bool m_bListMode = false;
  bool m_bSingleRowSelection = false;
  bool m_bSingleColSelection = false;
  bool m_bAllowDraw = true;
  bool m_bEnableSelection = true;
  bool m_bFixedColumnSelection = true;
  bool m_bFixedRowSelection = true;
  bool m_bSortOnClick = false;
  bool m_bHandleTabKey = true;
  bool m_bDoubleBuffer = true;
  bool m_bTitleTips = true;
  int m_nBarState = 0;
  bool m_bWysiwygPrinting = false;
  bool m_bHiddenColUnhide = true, m_bHiddenRowUnhide = true;
  bool m_bAllowColHide = true, m_bAllowRowHide = true;
  bool m_bTrackFocusCell = true;
  bool m_bFrameFocus = true;
  int m_nAutoSizeColumnStyle = GVS_BOTH;
  int m_nRows = 0, m_nFixedRows = 0, m_nCols = 0, m_nFixedCols = 0;
  std::vector<UINT> m_arRowHeights, m_arColWidths, m_arColSortKinds;
  int m_nVScrollMax = 0, m_nHScrollMax = 0;
  int m_nHScrollPos = 0, m_nVScrollPos = 0;
  const CRuntimeClass* m_pRtcDefault = &CGridCell::classCGridCell;
  CGridDefaultCell m_cellDefault, m_cellFixedColDef, m_cellFixedRowDef, m_cellFixedRowColDef;
  CGridImageList* m_pImageList = nullptr;
  std::vector<std::vector<CGridCellBase*>> m_RowData;
  CCellID m_LeftClickDownCell, m_SelectionStartCell, m_idCurrentCell, m_idTopLeftCell;
  int m_nResizeCaptureRange = 3;
  bool m_bAllowRowResize = true, m_bAllowColumnResize = true;
  int m_nRowsPerWheelNotch = 3;
  std::unordered_map<std::uint64_t, CCellID> m_SelectedCellMap, m_PrevSelectedCellMap;
  bool m_bAscending = true;
  int m_nSortColumn = -1;
  PFNLVCOMPARE m_pfnCompare = nullptr;
  bool m_bShadedPrintOut = true;
  int m_nHeaderHeight = 2, m_nFooterHeight = 2, m_nLeftMargin = 4, m_nRightMargin = 4,
      m_nTopMargin = 1, m_nBottomMargin = 1, m_nGap = 1;

  // ---- Output: painting, printing, clipboard, files and the title tip
 public:
  // Text offered by a copy, a drag or the clipboard: what a data object carries in process.
  struct TextData {
    CStringW text;
    // Made by a grid's copy: its fields are separated by tabs alone, so a cell's own commas
    // stay in the cell (a copied "Smith, John" pastes back into one cell).
    bool fromGrid = false;
  };

  // The selected cells as text: the focus cell's own text when the selection is that cell
  // alone (in list mode: its row alone); else one line per shown row of the selected range,
  // separated by CR LF; within a line the shown columns, each the cell's text when it is
  // selected, with a tab between them. Null when nothing valid is selected.
  virtual std::unique_ptr<TextData> CopyTextFromGrid();
  // Whether the selection is the focus cell alone (in list mode: the focus cell's row alone).
  bool SelectionIsFocusCellAlone() const;
  // Puts the selection's text on the clipboard as Unicode text (narrow text is made from it
  // on demand); false when there is nothing to copy or the clipboard is busy.
  virtual bool OnEditCopy();
  // Copies, then empties the selected cells through the edit path when the grid is editable.
  virtual bool OnEditCut();
  // Pastes the clipboard's text from the focus cell (from the top row of a selected block
  // holding it, and outside list mode from the block's left column), else from the top-left
  // selected cell, else from the top-left visible cell; false when nothing was pasted.
  virtual bool OnEditPaste();
  // Writes text into the cells from `cell` on: lines go down, and within a line the fields go
  // right, split at tabs (at commas too when the text holds no tab at all). Hidden rows and
  // columns are passed over, text beyond the grid is dropped, each field is trimmed of white
  // space. False when nothing could be written.
  virtual bool PasteTextToGrid(CCellID cell, const TextData* data, bool selectPastedCells = true);
  // Empties every selected cell (when editable), or the cells of a range, through the edit
  // path, so the owner may refuse each.
  virtual void CutSelectedText();
  void ClearCells(const CCellRange& range);
  // Changes a cell's text as the user's edit would: notifications -105 and -106 may refuse it,
  // ValidateEdit may reject it (the old text comes back).
  void SetCellTextByEdit(int row, int col, const CStringW& text);
  virtual bool ValidateEdit(int row, int col, const CStringW& text);
  // The first cell after `start` in the direction of the GVNI_ bits whose state matches.
  CCellID GetNextItem(CCellID start, int flags) const;

  // Drags the selected cells' text (when drag and drop is allowed) to a grid of this process
  // (platform/DragDrop.h): GVN_BEGINDRAG for the selection's first cell, then the drag loop
  // with move and copy allowed; a move empties the dragged cells through the edit path, all
  // but those the drop wrote when it landed in this grid. Answers the effect of the drop.
  virtual DWORD OnBeginDrag();
  // The drop side of a drag, with the dragged text (null when it offers none). Key state bit
  // 0x8 is Control (a copy); answers DROPEFFECT_ bits.
  virtual DWORD OnDragEnter(const TextData* data, DWORD keyState, POINT point);
  virtual DWORD OnDragOver(const TextData* data, DWORD keyState, POINT point);
  virtual void OnDragLeave();
  virtual bool OnDrop(const TextData* data, DWORD dropEffect, POINT point);
  CCellID GetLastDragOverCell() const { return m_LastDragOverCell; }
  CGridDropTarget& GetDropTarget() { return m_DropTarget; }

  // A separated text file (UTF-8): the first line holds the column headings, each further
  // line a row whose first field is its heading. A field holding the separator, a quote or
  // a line break is written in double quotes with its quotes doubled; lines end with LF.
  // Load reads back what Save writes, and also plain lines ended by LF or CR LF.
  bool Save(const char* fileName, char separator = ',');
  bool Load(const char* fileName, char separator = ',');

  // Prints the whole grid into a printer context (platform/GdiPrint.h): null asks the print
  // dialog for one. Pages carry a header (the owner's title) and a footer ("Page n of N",
  // date and time); column headings and row headings repeat on every page.
  struct PrintInfo {
    UINT minPage = 1, maxPage = 1, currentPage = 1;
    RECT rectDraw{};
  };
  bool Print(HDC printerDc = nullptr);
  virtual void OnBeginPrinting(HDC dc, PrintInfo* info);
  virtual void OnPrint(HDC dc, PrintInfo* info);
  virtual void OnEndPrinting(HDC dc, PrintInfo* info);
  virtual void PrintFixedRowCells(int firstCol, int endCol, int row, RECT& rect, HDC dc,
                                  bool& first);
  virtual void PrintColumnHeadings(HDC dc, PrintInfo* info);
  virtual void PrintHeader(HDC dc, PrintInfo* info);
  virtual void PrintFooter(HDC dc, PrintInfo* info);
  virtual void PrintRowButtons(HDC dc, PrintInfo* info);
  void SetShadedPrintOut(bool on) { m_bShadedPrintOut = on; }
  bool GetWysiwygPrinting() const { return m_bWysiwygPrinting; }
  void SetWysiwygPrinting(bool on) { m_bWysiwygPrinting = on; }
  int GetPrintPageHeight() const { return m_nPageHeight; }

  // The tip showing a clipped cell's whole text, the grid its parent (its window is made on
  // first show).
  CTitleTip& GetTitleTip();

 protected:
  // One cell printed with the lines around it (OnPrint, PrintFixedRowCells, PrintRowButtons).
  void PrintCellWithLines(HDC dc, int row, int col, const RECT& rect, bool topLine, bool leftLine,
                          bool raiseRight);
  // Counts rows from `from` into pages of the page height: the row that starts each page.
  int NextPageRow(int from) const;

  CCellID m_LastDragOverCell{-1, -1};
  // The cells the last paste wrote (not valid when it wrote none).
  CCellRange m_LastPastedRange{-1, -1, -1, -1};
  CGridDropTarget m_DropTarget;
  HFONT m_PrinterFont = nullptr;
  SIZE m_CharSize{};
  int m_nPageHeight = 0, m_nPageWidth = 0;
  SIZE m_LogicalPageSize{}, m_PaperSize{};
  int m_nPrintColumn = 0, m_nCurrPrintRow = 0, m_nNumPages = 0, m_nPageMultiplier = 1;
  std::unique_ptr<CTitleTip> m_TitleTip;

  // ---- Input: the in-place editor, mouse and keyboard
 public:
  // Mouse modes: what a left-button press started, or what the pointer is over.
  enum MouseMode {
    MOUSE_NOTHING,
    MOUSE_SELECT_ALL,
    MOUSE_SELECT_COL,
    MOUSE_SELECT_ROW,
    MOUSE_SELECT_CELLS,
    MOUSE_SCROLLING_CELLS,
    MOUSE_OVER_ROW_DIVIDE,
    MOUSE_SIZING_ROW,
    MOUSE_OVER_COL_DIVIDE,
    MOUSE_SIZING_COL,
    MOUSE_PREPARE_EDIT,
    MOUSE_PREPARE_DRAG,
    MOUSE_DRAGGING
  };
  // The auto-scroll timer of drag selection.
  static constexpr UINT_PTR kAutoScrollTimer = 513;
  static constexpr UINT kAutoScrollInterval = 25;
  // The in-place editor's control id.
  static constexpr UINT kInPlaceEditId = 8;

  int GetMouseMode() const { return m_MouseMode; }
  bool GetAllowColumnHide() const { return m_bAllowColHide; }
  void SetAllowColumnHide(bool on) { m_bAllowColHide = on; }
  bool GetAllowRowHide() const { return m_bAllowRowHide; }
  void SetAllowRowHide(bool on) { m_bAllowRowHide = on; }

  // Ends the edit of the focus cell, if it has one.
  virtual void EndEditing();
  // Opens the editor on a cell (character: a typed one, VK_LBUTTON for a click, or the key
  // that ended the previous edit); the parent may refuse with GVN_BEGINLABELEDIT.
  virtual void OnEditCell(int row, int col, POINT point, UINT character);
  // Takes an edit's text; the cell keeps its old text when its ValidateEdit or the parent's
  // answer to GVN_ENDLABELEDIT refuses it.
  virtual void OnEndEditCell(int row, int col, CStringW text);
  virtual void OnEditSelectAll();
  // Whether a menu may offer the edit command (0xE123 cut, 0xE122 copy, 0xE125 paste,
  // 0xE12A select all): copy with a selection, cut with a selection in an editable grid,
  // paste on an editable focus cell with text on the clipboard, select all while selection
  // is enabled; false for another command.
  bool IsEditCommandEnabled(UINT command) const;
  virtual void OnFixedRowClick(CCellID& cell);
  virtual void OnFixedColumnClick(CCellID& cell);
  // Extends the selection to the cell as the mouse mode says.
  void OnSelecting(const CCellID& cell);

  // The messages of input, scrolling, fonts and colours; true when handled, with the answer.
  bool OnInputMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void OnLButtonDown(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnLButtonUp(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  void OnRButtonUp(UINT flags, POINT point);
  void OnTimer(UINT_PTR id);
  bool OnSetCursor(HWND window, UINT hitTest, UINT message);
  void OnCaptureChanged(HWND window);
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  void OnChar(UINT character, UINT repeat, UINT flags);
  void OnImeChar(UINT character);
  UINT OnGetDlgCode(UINT key);
  void OnMouseWheel(UINT flags, short delta, POINT point);
  void OnVScroll(UINT code, UINT position);
  void OnHScroll(UINT code, UINT position);
  void OnSysColorChange();

 protected:
  int m_MouseMode = MOUSE_NOTHING;
  bool m_bLMouseButtonDown = false, m_bRMouseButtonDown = false;
  POINT m_LeftClickDownPoint{}, m_LastMousePoint{};
  UINT_PTR m_nTimerID = 0;
  UINT m_nLeadSurrogate = 0;  // the first unit of a typed character of two units

 private:
  // Opens the editor on the focus cell with a typed character (WM_CHAR or WM_IME_CHAR).
  void EditWithCharacter(UINT character, UINT message);
};

// The grid of a window of class "MFCGridCtrl", null for another window.
CGridCtrl* GridFromWindow(HWND window);
