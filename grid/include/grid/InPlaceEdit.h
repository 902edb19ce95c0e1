#pragma once
// CInPlaceEdit: the rich-edit window a cell opens over itself while it is edited. Its text is
// set and read as UTF-16 through EM_SETTEXTEX and EM_GETTEXTEX; it grows to the right while
// the user types, reports the end of the edit to the grid (WM_NOTIFY GVN_ENDLABELEDIT with a
// GV_DISPINFO whose lParam is the key that ended it) and deletes itself when its window goes.

#include <grid/GridCell.h>

class CInPlaceEdit {
 public:
  // The alignment styles of the editor (those of a rich edit).
  static constexpr int kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2;
  // The end-of-edit record: the notification header (code kEndEditCode, the grid's
  // GVN_ENDLABELEDIT) and the cell's row, column, final text and, in lParam, the exit key.
  static constexpr int kEndEditCode = -106;
  // Marks a first character that was typed (WM_CHAR, WM_IME_CHAR) rather than a key.
  static constexpr UINT kTypedCharacter = 0x80000000u;
  struct EndEditRecord {
    NMHDR hdr;
    GV_ITEM item;
  };

  // Creates and shows the editor over `rect` (the grid's client coordinates) as a child of
  // `parent` with the given alignment style (ES_LEFT, ES_CENTER or ES_RIGHT) and id.
  // `firstChar` is what started the edit: a key (VK_RETURN, an arrow key, VK_LBUTTON for a
  // mouse click), or a typed character marked with kTypedCharacter, which the editor always
  // types (a typed "(" is a character, never the key VK_DOWN that has its code). Without a
  // window (creation failed) the object shows nothing.
  CInPlaceEdit(HWND parent, const RECT& rect, DWORD style, UINT id, int row, int col,
               const CStringW& initText, UINT firstChar);
  CInPlaceEdit(const CInPlaceEdit&) = delete;
  CInPlaceEdit& operator=(const CInPlaceEdit&) = delete;
  virtual ~CInPlaceEdit();

  // The editor of a window, null when the window is none.
  static CInPlaceEdit* FromWindow(HWND window);

  HWND GetSafeHwnd() const { return m_hWnd; }
  int GetRow() const { return m_nRow; }
  int GetColumn() const { return m_nColumn; }
  UINT GetExitChar() const { return m_nLastChar; }
  RECT GetRect() const { return m_Rect; }

  // Ends the edit: reports the text and the exit key, then closes the window (which
  // deletes this object).
  void EndEdit();

  // The whole text, as UTF-16 (the selection is kept).
  void SetTextW(const CStringW& text);
  CStringW GetTextW() const;
  // The same with a selection range chosen first.
  void SetTextW(const CStringW& text, LONG start, LONG end);
  CStringW GetTextW(LONG start, LONG end) const;

 protected:
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Called after the window is gone; deletes the object.
  virtual void PostNcDestroy();

 private:
  static LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);
  // Widens the window to the text (with two blanks), up to the grid's right edge.
  void GrowToText();

  HWND m_hWnd = nullptr;
  WNDPROC m_pfnBaseProc = nullptr;
  int m_nRow = -1;
  int m_nColumn = -1;
  CStringW m_sInitText;
  UINT m_nLastChar = 0;
  bool m_bExitOnArrows = true;
  RECT m_Rect{};
};
