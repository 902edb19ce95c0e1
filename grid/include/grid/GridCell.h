#pragma once
// The grid's small shared types (cell addresses and ranges, state bits, the cell item record)
// and its cells: CGridCellBase, the cell the grid makes (CGridCell) and the four default cells
// per grid (CGridDefaultCell) that supply what a cell does not hold itself.
//
// Cell text is UTF-16. Narrow text entering or leaving a cell is in the thread's ANSI code
// page, which is UTF-8 here. A colour of CLR_DEFAULT and a format or margin of 0xFFFFFFFF
// mean "the default cell's value".

#include <cstdint>
#include <memory>

#include <platform/Gdi.h>
#include <platform/Strings.h>
#include <platform/Window.h>

#include <grid/GridGdi.h>

class CGridCtrl;
class CGridCellBase;

// Cell state bits.
inline constexpr UINT GVIS_FOCUSED = 0x1;
inline constexpr UINT GVIS_SELECTED = 0x2;
inline constexpr UINT GVIS_DROPHILITED = 0x4;
inline constexpr UINT GVIS_READONLY = 0x8;
inline constexpr UINT GVIS_FIXED = 0x10;
inline constexpr UINT GVIS_FIXEDROW = 0x20;
inline constexpr UINT GVIS_FIXEDCOL = 0x40;
inline constexpr UINT GVIS_MODIFIED = 0x80;
inline constexpr UINT GVIS_NOTITLETIP = 0x100;

// Mask bits of the cell item record.
inline constexpr UINT GVIF_TEXT = 0x1;
inline constexpr UINT GVIF_IMAGE = 0x2;
inline constexpr UINT GVIF_PARAM = 0x4;
inline constexpr UINT GVIF_STATE = 0x8;
inline constexpr UINT GVIF_BKCLR = 0x10;
inline constexpr UINT GVIF_FGCLR = 0x20;
inline constexpr UINT GVIF_FORMAT = 0x40;
inline constexpr UINT GVIF_FONT = 0x80;
inline constexpr UINT GVIF_MARGIN = 0x100;
inline constexpr UINT GVIF_ALL = 0x1FF;

// The default-colour marker and the "default value" of a format or margin.
inline constexpr COLORREF CLR_DEFAULT = 0xFF000000;
inline constexpr UINT GRID_DEFAULT_VALUE = 0xFFFFFFFF;

using LOGFONT = LOGFONTA;

// A cell address, row then column; (-1, -1) is no cell.
struct CCellID {
  int row = -1;
  int col = -1;
  CCellID() = default;
  CCellID(int r, int c) : row(r), col(c) {}
  bool IsValid() const { return row >= 0 && col >= 0; }
  bool operator==(const CCellID&) const = default;
};

// A rectangle of cells; a maximum of -1 is empty.
class CCellRange {
 public:
  CCellRange(int minRow = -1, int minCol = -1, int maxRow = -1, int maxCol = -1)
      : m_nMinRow(minRow), m_nMinCol(minCol), m_nMaxRow(maxRow), m_nMaxCol(maxCol) {}
  void Set(int minRow, int minCol, int maxRow, int maxCol) {
    m_nMinRow = minRow;
    m_nMinCol = minCol;
    m_nMaxRow = maxRow;
    m_nMaxCol = maxCol;
  }
  // All four bounds >= 0 and ordered (the grid also checks them against its counts).
  bool IsValid() const {
    return m_nMinRow >= 0 && m_nMinCol >= 0 && m_nMaxRow >= 0 && m_nMaxCol >= 0 &&
           m_nMaxRow >= m_nMinRow && m_nMaxCol >= m_nMinCol;
  }
  bool InRange(int row, int col) const {
    return row >= m_nMinRow && row <= m_nMaxRow && col >= m_nMinCol && col <= m_nMaxCol;
  }
  bool InRange(const CCellID& cell) const { return InRange(cell.row, cell.col); }
  CCellID GetTopLeft() const { return {m_nMinRow, m_nMinCol}; }
  int GetMinRow() const { return m_nMinRow; }
  int GetMinCol() const { return m_nMinCol; }
  int GetMaxRow() const { return m_nMaxRow; }
  int GetMaxCol() const { return m_nMaxCol; }
  int Count() const { return (m_nMaxRow - m_nMinRow + 1) * (m_nMaxCol - m_nMinCol + 1); }
  bool operator==(const CCellRange&) const = default;

  int m_nMinRow, m_nMinCol, m_nMaxRow, m_nMaxCol;
};

// The request and answer form of a cell's values; `mask` (GVIF_...) names the fields used.
struct GV_ITEM {
  int row = 0;
  int col = 0;
  UINT mask = 0;
  UINT nState = 0;
  UINT nFormat = 0;
  int iImage = -1;
  COLORREF crBkClr = CLR_DEFAULT;
  COLORREF crFgClr = CLR_DEFAULT;
  LPARAM lParam = 0;
  LOGFONT lfFont{};
  UINT nMargin = 0;
  CStringW strText;
};

// Pictures drawn in cells, by index. The grid holds none until one is given.
class CGridImageList {
 public:
  virtual ~CGridImageList() = default;
  // The picture's size; false when the list does not describe the index.
  virtual bool GetImageSize(int image, SIZE& size) const = 0;
  virtual void Draw(HDC dc, int image, POINT at) const = 0;
};

// The class of the cells a grid makes: a creator and the base it derives from.
struct CRuntimeClass {
  const char* m_lpszClassName;
  CGridCellBase* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;
  bool IsDerivedFrom(const CRuntimeClass* base) const {
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
      if (c == base) return true;
    return false;
  }
  CGridCellBase* CreateObject() const {
    return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr;
  }
};

class CGridCellBase {
 public:
  static const CRuntimeClass classCGridCellBase;

  CGridCellBase() = default;
  CGridCellBase(const CGridCellBase&) = delete;
  CGridCellBase& operator=(const CGridCellBase&) = delete;
  virtual ~CGridCellBase() = default;

  virtual void SetText(const char* text) = 0;
  virtual void SetTextW(const char16_t* text) = 0;
  virtual void SetImage(int image) = 0;
  virtual void SetData(LPARAM data) = 0;
  virtual void SetState(UINT state) { m_nState = state; }
  virtual void SetFormat(UINT format) = 0;
  virtual void SetTextClr(COLORREF colour) = 0;
  virtual void SetBackClr(COLORREF colour) = 0;
  virtual void SetFont(const LOGFONT* font) = 0;
  virtual void SetMargin(UINT margin) = 0;
  virtual void SetGrid(CGridCtrl* grid) = 0;
  virtual void SetCoords(int row, int col) = 0;

  virtual CStringW GetText() const = 0;
  virtual CStringW GetTipText() const { return GetText(); }
  virtual int GetImage() const = 0;
  virtual LPARAM GetData() const = 0;
  virtual UINT GetState() const { return m_nState; }
  virtual UINT GetFormat() const = 0;
  virtual COLORREF GetTextClr() const = 0;
  virtual COLORREF GetBackClr() const = 0;
  virtual const LOGFONT* GetFont() const = 0;
  virtual HFONT GetFontObject() const = 0;
  virtual CGridCtrl* GetGrid() const = 0;
  virtual HWND GetEditWnd() const = 0;
  virtual UINT GetMargin() const = 0;
  virtual CGridCellBase* GetDefaultCell() const;

  virtual bool IsDefaultFont() const = 0;
  virtual bool IsEditing() const = 0;
  virtual bool IsFocused() const { return (GetState() & GVIS_FOCUSED) != 0; }
  virtual bool IsFixed() const { return (GetState() & GVIS_FIXED) != 0; }
  virtual bool IsFixedCol() const { return (GetState() & GVIS_FIXEDCOL) != 0; }
  virtual bool IsFixedRow() const { return (GetState() & GVIS_FIXEDROW) != 0; }
  virtual bool IsSelected() const { return (GetState() & GVIS_SELECTED) != 0; }
  virtual bool IsReadOnly() const { return (GetState() & GVIS_READONLY) != 0; }
  virtual bool IsModified() const { return (GetState() & GVIS_MODIFIED) != 0; }
  virtual bool IsDropHighlighted() const { return (GetState() & GVIS_DROPHILITED) != 0; }
  virtual bool ShowsTitleTip() const { return (GetState() & GVIS_NOTITLETIP) == 0; }

  // Copies the source's resolved values (defaults become explicit values).
  virtual void Assign(const CGridCellBase& source);
  virtual void Reset() { m_nState = 0; }

  virtual bool Draw(HDC dc, int row, int col, RECT rect, bool eraseBackground = true);
  // Prints the cell into a printer context: its colours when the grid prints shaded, its
  // font, a raised border when fixed, then its text (platform/GdiPrint.h).
  virtual bool PrintCell(HDC dc, int row, int col, RECT rect);
  virtual bool GetTextRect(RECT& rect);
  virtual bool GetTipTextRect(RECT& rect) { return GetTextRect(rect); }
  virtual SIZE GetTextExtent(const CStringW& text, HDC dc = nullptr);
  virtual SIZE GetCellExtent(HDC dc);
  // The in-place editor is not part of the base cell.
  virtual bool Edit(int, int, RECT, POINT, UINT, UINT) { return false; }
  virtual bool ValidateEdit(const CStringW&) { return true; }
  virtual void EndEdit() {}
  virtual void OnEndEdit() {}

  // The notification of the cell's grid (0 without a grid).
  LRESULT SendMessageToParent(int row, int col, int code) const;

 protected:
  UINT m_nState = 0;
};

class CGridCell : public CGridCellBase {
 public:
  static const CRuntimeClass classCGridCell;

  CGridCell();
  ~CGridCell() override;

  void SetText(const char* text) override;
  void SetTextW(const char16_t* text) override { m_strText = text != nullptr ? text : u""; }
  void SetImage(int image) override { m_nImage = image; }
  void SetData(LPARAM data) override { m_lParam = data; }
  void SetFormat(UINT format) override { m_nFormat = format; }
  void SetTextClr(COLORREF colour) override { m_crFgClr = colour; }
  void SetBackClr(COLORREF colour) override { m_crBkClr = colour; }
  void SetFont(const LOGFONT* font) override;
  void SetMargin(UINT margin) override { m_nMargin = margin; }
  void SetGrid(CGridCtrl* grid) override { m_pGrid = grid; }
  void SetCoords(int, int) override {}

  CStringW GetText() const override { return m_strText; }
  int GetImage() const override { return m_nImage; }
  LPARAM GetData() const override { return m_lParam; }
  UINT GetFormat() const override;
  COLORREF GetTextClr() const override { return m_crFgClr; }
  COLORREF GetBackClr() const override { return m_crBkClr; }
  const LOGFONT* GetFont() const override;
  HFONT GetFontObject() const override;
  CGridCtrl* GetGrid() const override { return m_pGrid; }
  HWND GetEditWnd() const override { return m_pEditWnd; }
  UINT GetMargin() const override;

  bool IsDefaultFont() const override { return m_plfFont == nullptr; }
  bool IsEditing() const override { return m_bEditing; }
  void Reset() override;
  // Opens the in-place editor over the rectangle (or passes the character to the open one).
  bool Edit(int row, int col, RECT rect, POINT point, UINT id, UINT character) override;
  void EndEdit() override;
  void OnEndEdit() override {
    m_bEditing = false;
    m_pEditWnd = nullptr;
  }

  virtual CStringW GetEditText() const { return GetText(); }

 protected:
  CStringW m_strText;
  LPARAM m_lParam = 0;
  int m_nImage = -1;
  UINT m_nFormat = GRID_DEFAULT_VALUE;
  COLORREF m_crFgClr = CLR_DEFAULT;
  COLORREF m_crBkClr = CLR_DEFAULT;
  std::unique_ptr<LOGFONT> m_plfFont;
  UINT m_nMargin = GRID_DEFAULT_VALUE;
  bool m_bEditing = false;
  CGridCtrl* m_pGrid = nullptr;
  HWND m_pEditWnd = nullptr;
};

class CGridDefaultCell : public CGridCell {
 public:
  CGridDefaultCell();
  ~CGridDefaultCell() override;

  void SetData(LPARAM) override {}
  void SetState(UINT) override {}
  UINT GetState() const override { return m_nState | GVIS_READONLY; }
  void SetFont(const LOGFONT* font) override;
  const LOGFONT* GetFont() const override { return m_plfFont.get(); }
  HFONT GetFontObject() const override { return m_hFont; }
  UINT GetFormat() const override { return m_nFormat; }
  UINT GetMargin() const override { return m_nMargin; }

  DWORD GetStyle() const { return m_dwStyle; }
  void SetStyle(DWORD style) { m_dwStyle = style; }
  int GetWidth() const { return m_Size.cx; }
  int GetHeight() const { return m_Size.cy; }
  void SetWidth(int width) { m_Size.cx = width; }
  void SetHeight(int height) { m_Size.cy = height; }

 private:
  void Measure();

  SIZE m_Size{30, 10};
  HFONT m_hFont = nullptr;
  DWORD m_dwStyle = 0;
};
