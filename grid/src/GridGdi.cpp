/*
 * Paints solid rectangles, lines, borders and text on a device context using fixed colours. The
 * straight shapes are filled rectangles, and only slanted lines are set pixel by pixel. Text
 * arrives as UTF-16 and is split into lines, measured, shortened if asked, aligned and then
 * painted as UTF-8, so measuring and painting work on the same bytes. The device context is the
 * only state the functions share. A DcState remembers its text colour, background mode and font
 * while drawing changes them, and puts them back when it is destroyed.
 */
#include <grid/GridGdi.h>

#include <algorithm>
#include <vector>

#include <platform/Unicode.h>

namespace qs::grid {

// The answers come from a fixed table, not from the system, so they don't follow the user's theme.
// An index without a case gives 0, which is black.
COLORREF SysColor(int index) {
  switch (index) {
    case COLOR_WINDOW:
      return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
      return RGB(0, 0, 0);
    case COLOR_HIGHLIGHT:
      return RGB(0, 120, 215);
    case COLOR_HIGHLIGHTTEXT:
      return RGB(255, 255, 255);
    case COLOR_BTNFACE:
      return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
      return RGB(160, 160, 160);
    case COLOR_BTNHIGHLIGHT:
      return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
      return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
      return RGB(227, 227, 227);
    case COLOR_INFOTEXT:
      return RGB(0, 0, 0);
    case COLOR_INFOBK:
      return RGB(255, 255, 225);
    default:
      return 0;
  }
}

// The brush lives for this one call. False means only that no brush could be created; the result
// of FillRect is not checked. FillRect leaves out the right and bottom edges, which the callers'
// coordinates count on.
bool FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush == nullptr) return false;
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
  return true;
}

// The start point is painted and the end point is not, in either direction. From x 2 to 5 the
// filled span is 2 to 4; from 5 to 2 it is 3 to 5, because min(5, 3) and max(6, 2) shift the
// half-open range by one.
void Line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
  if (y1 == y2) {
    if (x1 == x2) return;
    const RECT r{std::min(x1, x2 + 1), y1, std::max(x1 + 1, x2), y1 + 1};
    FillSolid(dc, r, colour);
    return;
  }
  if (x1 == x2) {
    const RECT r{x1, std::min(y1, y2 + 1), x1 + 1, std::max(y1 + 1, y2)};
    FillSolid(dc, r, colour);
    return;
  }
  // Bresenham, the last point left out.
  const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  // dy is kept negative so that a single error term serves both axes.
  const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  while (x != x2 || y != y2) {
    SetPixel(dc, x, y, colour);
    // Both tests must use the error from before either step. From (0,0) to (3,1) this paints
    // (0,0), (1,0) and (2,1).
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Frame(HDC dc, const RECT& rect, COLORREF colour) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  FillSolid(dc, {rect.left, rect.top, rect.right, rect.top + 1}, colour);
  FillSolid(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
  FillSolid(dc, {rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
  FillSolid(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void SunkenInnerEdge(HDC dc, const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return;
  const COLORREF dark = SysColor(COLOR_3DDKSHADOW), light = SysColor(COLOR_3DLIGHT);
  FillSolid(dc, {rect.left, rect.top, rect.right, rect.top + 1}, dark);
  FillSolid(dc, {rect.left, rect.top, rect.left + 1, rect.bottom}, dark);
  // Painted after the dark edges, so the light colour wins the bottom-left and top-right corners.
  FillSolid(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, light);
  FillSolid(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, light);
}

// The length passed on is in UTF-8 bytes, not UTF-16 units. A failed measurement gives a zero
// size.
SIZE TextExtentW(HDC dc, const CStringW& text) {
  SIZE size{0, 0};
  const CString utf8 = qs::platform::Utf16ToUtf8(text);
  if (!GetTextExtentPoint32A(dc, utf8.c_str(), static_cast<int>(utf8.size()), &size)) return {0, 0};
  if (text.empty()) {
    // An empty line is one line high.
    SIZE one{0, 0};
    GetTextExtentPoint32A(dc, "X", 1, &one);
    size.cy = one.cy;
  }
  return size;
}

namespace {

// There is at least one line, even for empty text. In single-line mode the breaks vanish with
// nothing in their place, so "a\r\nb" becomes "ab"; otherwise "a\r\n" gives "a" and an empty
// second line.
std::vector<CStringW> SplitLines(const CStringW& text, bool singleLine) {
  std::vector<CStringW> lines;
  if (singleLine) {
    CStringW one;
    for (char16_t c : text)
      if (c != u'\r' && c != u'\n') one += c;
    lines.push_back(one);
    return lines;
  }
  size_t start = 0;
  for (;;) {
    size_t end = text.find(u'\n', start);
    CStringW line = text.substr(start, end == CStringW::npos ? CStringW::npos : end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    lines.push_back(line);
    if (end == CStringW::npos) break;
    start = end + 1;
  }
  return lines;
}

// The line cut at the end, with "..." added, so that it fits the width: the longest beginning of
// the line that fits with "..." after it (widths grow with the length, so a halving search measures
// a few dozen times however long the line is); a surrogate pair is never split.
CStringW WithEllipsis(HDC dc, const CStringW& line, int width) {
  if (TextExtentW(dc, line).cx <= width) return line;
  const auto fits = [&](std::size_t length) {
    return TextExtentW(dc, line.substr(0, length) + u"...").cx <= width;
  };
  std::size_t low = 0;             // fits (the ellipsis alone stands in when nothing does)
  std::size_t high = line.size();  // does not fit: the whole line did not
  // With ten characters of which four fit, the tries are 5, 2, 3 and 4, ending at low 4 and high
  // 5.
  while (high - low > 1) {
    const std::size_t middle = low + (high - low) / 2;
    (fits(middle) ? low : high) = middle;
  }
  // A high surrogate just before the cut has lost its partner, so it is dropped too.
  if (low > 0 && qs::platform::IsHighSurrogate(line[low - 1])) --low;
  return line.substr(0, low) + u"...";
}

}  // namespace

// Returns the height of all lines together, or 0 without a device context or rectangle. Lines
// break only at line feeds, not at the rectangle's width.
int DrawTextW(HDC dc, const CStringW& text, RECT* rect, UINT format) {
  if (dc == nullptr || rect == nullptr) return 0;
  const bool singleLine = (format & DT_SINGLELINE) != 0;
  std::vector<CStringW> lines = SplitLines(text, singleLine);
  int width = 0, lineHeight = 0;
  for (const CStringW& line : lines) {
    const SIZE s = TextExtentW(dc, line);
    width = std::max<int>(width, s.cx);
    lineHeight = std::max<int>(lineHeight, s.cy);
  }
  const int height = lineHeight * static_cast<int>(lines.size());
  // Measuring only: the left and top stay, nothing is painted, and the width is that of the full
  // text before any ellipsis.
  if ((format & DT_CALCRECT) != 0) {
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  if (singleLine && (format & DT_VCENTER) != 0)
    top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  else if (singleLine && (format & DT_BOTTOM) != 0)
    top = rect->bottom - lineHeight;

  RECT clip{};
  const bool clipping = (format & DT_NOCLIP) == 0;
  // The old clip box must be read before the next call narrows it.
  const int clipKind = clipping ? GetClipBox(dc, &clip) : ERROR;
  if (clipping) IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  for (CStringW& line : lines) {
    // Shortened before the width is taken, so centring and right alignment use the text really
    // painted.
    if ((format & DT_END_ELLIPSIS) != 0) line = WithEllipsis(dc, line, rect->right - rect->left);
    const int lineWidth = TextExtentW(dc, line).cx;
    int left = rect->left;
    if ((format & DT_CENTER) != 0)
      left = rect->left + (rect->right - rect->left - lineWidth) / 2;
    else if ((format & DT_RIGHT) != 0)
      left = rect->right - lineWidth;
    const CString utf8 = qs::platform::Utf16ToUtf8(line);
    TextOutA(dc, left, top, utf8.c_str(), static_cast<int>(utf8.size()));
    top += lineHeight;
  }
  if (clipping) {
    // Intersecting can only shrink a clip, so it is first removed and then narrowed to the box
    // saved above.
    SelectClipRgn(dc, nullptr);
    if (clipKind != ERROR) IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  }
  return height;
}

DcState::DcState(HDC dc) : dc_(dc) {
  // The setter returns the previous colour, so setting and resetting reads it without a lasting
  // change. The background mode is read the same way, with 0 meaning failure and nothing to
  // restore.
  text_ = SetTextColor(dc, 0);
  SetTextColor(dc, text_);
  bkMode_ = SetBkMode(dc, TRANSPARENT);
  if (bkMode_ != 0) SetBkMode(dc, bkMode_);
}

DcState::~DcState() {
  if (fontSelected_) SelectObject(dc_, oldFont_);
  SetTextColor(dc_, text_);
  if (bkMode_ != 0) SetBkMode(dc_, bkMode_);
}

// A selected font stays in the device context until another replaces it or this object is
// destroyed, so it must not be deleted before then.
void DcState::SelectFont(HFONT font) {
  if (font == nullptr) return;
  HGDIOBJ old = SelectObject(dc_, font);
  // Only the first replaced font is kept, so after several selections the destructor still brings
  // back the original one.
  if (old != nullptr && !fontSelected_) {
    oldFont_ = old;
    fontSelected_ = true;
  }
}

}  // namespace qs::grid
