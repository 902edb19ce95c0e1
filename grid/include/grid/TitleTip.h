#pragma once
// The grid's two small companions: the title tip, a borderless top-most pop-up showing a
// clipped cell's whole text over the cell while the mouse rests there, and the drop target
// that hands a drag's events (platform/DragDrop.h) to the drop side of its own grid
// (OnDragEnter .. OnDrop, grid/GridCtrl.h). Mouse and key messages reaching the tip are
// handed on to the grid beneath it.

#include <grid/GridCell.h>
#include <platform/DragDrop.h>

class CGridCtrl;

// GetNextItem's flags: the states looked for and the direction of the walk.
inline constexpr int GVNI_FOCUSED = 0x0001;
inline constexpr int GVNI_SELECTED = 0x0002;
inline constexpr int GVNI_DROPHILITED = 0x0004;
inline constexpr int GVNI_READONLY = 0x0008;
inline constexpr int GVNI_FIXED = 0x0010;
inline constexpr int GVNI_MODIFIED = 0x0020;
inline constexpr int GVNI_ABOVE = 0x0100;
inline constexpr int GVNI_BELOW = 0x0200;
inline constexpr int GVNI_TOLEFT = 0x0400;
inline constexpr int GVNI_TORIGHT = 0x0800;
inline constexpr int GVNI_ALL = GVNI_BELOW | GVNI_TORIGHT | GVNI_TOLEFT;
inline constexpr int GVNI_AREA = GVNI_BELOW | GVNI_TORIGHT;

inline constexpr const char16_t* TITLETIP_CLASSNAME = u"ZTitleTip";

// Registers a grid's window for drops and forwards the drag's events to that grid only;
// every other window gets no drop. Revoked when the object goes.
class CGridDropTarget final : public IDropTarget {
 public:
  CGridDropTarget() = default;
  ~CGridDropTarget() override;
  CGridDropTarget(const CGridDropTarget&) = delete;
  CGridDropTarget& operator=(const CGridDropTarget&) = delete;

  // False when already registered, while another registration runs (any grid's), or when
  // the window is not a grid's.
  bool Register(HWND window);
  void Revoke();
  bool IsRegistered() const { return m_bRegistered; }
  CGridCtrl* GetGrid() const { return m_pGridCtrl; }
  // No automatic scrolling: copy with Control, else move (none for another window).
  DWORD OnDragScroll(HWND window, DWORD keyState, POINT point) const;

  DWORD DragEnter(HWND window, const DataObject& data, DWORD keyState, POINT point) override;
  DWORD DragOver(HWND window, const DataObject& data, DWORD keyState, POINT point) override;
  void DragLeave(HWND window) override;
  DWORD Drop(HWND window, const DataObject& data, DWORD effect, POINT point) override;

 private:
  bool IsOwnWindow(HWND window) const;

  CGridCtrl* m_pGridCtrl = nullptr;
  HWND m_hWnd = nullptr;
  bool m_bRegistered = false;
};

class CTitleTip {
 public:
  CTitleTip();
  ~CTitleTip();
  CTitleTip(const CTitleTip&) = delete;
  CTitleTip& operator=(const CTitleTip&) = delete;

  void SetParentWnd(HWND parent) { m_pParentWnd = parent; }
  HWND GetParentWnd() const { return m_pParentWnd; }
  // Makes the tip's window (once); false when it cannot be made.
  bool Create(HWND parent);
  HWND GetSafeHwnd() const { return m_hWnd; }
  bool IsVisible() const;

  // Shows `text` over `textRect` (the parent's client coordinates) when it does not fit
  // there, until the mouse leaves `hoverRect` (the text rectangle when null). Colours of
  // CLR_DEFAULT keep the tip's own. Nothing happens while no window of the thread has the
  // keyboard focus.
  void Show(RECT textRect, const CStringW& text, int xOffset = 0, const RECT* hoverRect = nullptr,
            const LOGFONT* font = nullptr, COLORREF textColour = CLR_DEFAULT,
            COLORREF backColour = CLR_DEFAULT);
  void Hide();
  // Where the tip was last placed (screen coordinates) and what it shows.
  RECT GetDisplayRect() const { return m_rectDisplay; }
  const CStringW& GetDisplayText() const { return m_strText; }

  // Mouse and key messages meant for the tip, handed on to the grid; true when handled.
  bool PreTranslateMessage(const MSG& msg);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  HWND m_pParentWnd = nullptr;
  HWND m_hWnd = nullptr;
  RECT m_rectTitle{}, m_rectHover{}, m_rectDisplay{};
  DWORD m_dwLastLButtonDown = 0xFFFFFFFF;
  DWORD m_dwDblClickMsecs = 500;
  CStringW m_strText;
  COLORREF m_crText = CLR_DEFAULT, m_crBack = CLR_DEFAULT;
};
