#pragma once
// The drawing calls the grid needs beyond those of platform/Gdi.h, built on them: the system
// colours the grid reads, solid fills and one-pixel lines, frames and edges, and UTF-16 text
// drawn and measured with the DrawText format flags the cells use.

#include <platform/Gdi.h>
#include <platform/Strings.h>

// DrawText format flags the cells use (DT_LEFT, DT_SINGLELINE and DT_CALCRECT come with
// platform/Gdi.h).
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

namespace qs::grid {

// System colour indexes (those of GetSysColor).
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;

// The colour of a system colour index: the standard light scheme (white windows, black text,
// grey buttons, a blue highlight). 0 for an unknown index.
COLORREF SysColor(int index);

// The width of a scroll bar and of a window border, in pixels.
inline constexpr int kScrollBarSize = 17;
inline constexpr int kBorderSize = 1;

// Fills the rectangle (right and bottom excluded) with a solid colour; false when the brush
// cannot be made.
bool FillSolid(HDC dc, const RECT& rect, COLORREF colour);
// A one-pixel line from (x1, y1) up to, not including, (x2, y2).
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour);
// A one-pixel frame just inside the rectangle (right and bottom excluded).
void Frame(HDC dc, const RECT& rect, COLORREF colour);
// The sunken inner edge on all four sides: dark shadow at the top and left, light at the
// bottom and right.
void SunkenInnerEdge(HDC dc, const RECT& rect);

// Draws the text into the rectangle with the DrawText flags DT_CENTER, DT_RIGHT, DT_VCENTER,
// DT_BOTTOM (single-line), DT_SINGLELINE, DT_END_ELLIPSIS and DT_NOCLIP (other flags are
// ignored); line feeds start new lines unless DT_SINGLELINE is given. With DT_CALCRECT the
// rectangle's right and bottom take the text's extent and nothing is drawn. The text's height.
int DrawTextW(HDC dc, const CStringW& text, RECT* rect, UINT format);
// The extent of one line of text in the selected font.
SIZE TextExtentW(HDC dc, const CStringW& text);

// Keeps a context's font, text colour and background mode and gives them back at the end.
class DcState {
 public:
  explicit DcState(HDC dc);
  ~DcState();
  DcState(const DcState&) = delete;
  DcState& operator=(const DcState&) = delete;
  void SelectFont(HFONT font);

 private:
  HDC dc_;
  COLORREF text_;
  int bkMode_;
  HGDIOBJ oldFont_ = nullptr;
  bool fontSelected_ = false;
};

}  // namespace qs::grid
