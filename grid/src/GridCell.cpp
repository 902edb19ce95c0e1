/*
 * Draws and measures grid cells and stores what each cell holds: text, image, colours, font,
 * format and margin. A cell keeps only what was set on it; an unset format, margin or font is
 * looked up through its grid in the default cell for its kind (fixed row, fixed column, both or
 * neither), so a cell without a grid gets 0 or null. Drawing settles colours and background first,
 * then the border, image and sort arrow, and puts the text in the space left over. Measuring adds
 * up the same parts. The default cell owns a font object and takes its margin and size from that
 * font.
 */
#include <grid/GridCell.h>

#include <cstring>

#include <grid/GridCtrl.h>
#include <grid/GridGdi.h>
#include <platform/Unicode.h>

using qs::grid::SysColor;

namespace {

CGridCellBase* MakeGridCell() { return new CGridCell; }

// The caller owns the returned font and must free it with DeleteObject; null when it cannot be
// made.
HFONT FontFrom(const LOGFONT& lf) {
  return CreateFontA(lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight,
                     lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                     lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily, lf.lfFaceName);
}

// The system's message font: the font of the default cells.
LOGFONT MessageFont() {
  LOGFONT lf{};
  lf.lfHeight = -12;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = static_cast<BYTE>(DEFAULT_CHARSET);
  // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name
  // always ends in a zero.
  std::strncpy(lf.lfFaceName, "Sans", LF_FACESIZE - 1);
  return lf;
}

// Escapement is in tenths of a degree, so only text turned by exactly 90 degrees either way
// counts; 2700 does not.
bool IsVertical(const LOGFONT* font) {
  return font != nullptr && (font->lfEscapement == 900 || font->lfEscapement == -900);
}

// The raised border of a fixed cell: highlight along the top and left, dark shadow along the
// right and bottom.
void RaisedBorder(HDC dc, const RECT& rect) {
  using namespace qs::grid;
  const COLORREF light = SysColor(COLOR_BTNHIGHLIGHT), dark = SysColor(COLOR_3DDKSHADOW);
  Line(dc, rect.right, rect.top, rect.left, rect.top, light);
  Line(dc, rect.left, rect.top, rect.left, rect.bottom, light);
  // Here right and bottom are pixels that get drawn, not excluded bounds. Line leaves out its end
  // point, so this line stops short of the bottom right corner and the next one starts on it.
  // Drawn after the light lines, it also makes the top right corner dark.
  Line(dc, rect.right, rect.top, rect.right, rect.bottom, dark);
  Line(dc, rect.right, rect.bottom, rect.left, rect.bottom, dark);
}

// False without a grid, an image list or an image index of 0 or more; the size is to be used only
// when this returns true.
bool ImageSize(const CGridCellBase& cell, SIZE& size) {
  const CGridCtrl* grid = cell.GetGrid();
  return grid != nullptr && grid->GetImageList() != nullptr && cell.GetImage() >= 0 &&
         grid->GetImageList()->GetImageSize(cell.GetImage(), size);
}

}  // namespace

// The base record has no create function; the record of CGridCell names one and links back to this
// one as its parent.
const CRuntimeClass CGridCellBase::classCGridCellBase{"CGridCellBase", nullptr, nullptr};
const CRuntimeClass CGridCell::classCGridCell{"CGridCell", &MakeGridCell,
                                              &CGridCellBase::classCGridCellBase};

// ---- CGridCellBase ----

CGridCellBase* CGridCellBase::GetDefaultCell() const {
  // The two fixed flags choose the default cell, so a cell in a fixed row and one in the body can
  // inherit different looks.
  CGridCtrl* grid = GetGrid();
  if (grid == nullptr) return nullptr;
  return grid->GetDefaultCell(IsFixedRow(), IsFixedCol());
}

void CGridCellBase::Assign(const CGridCellBase& source) {
  if (&source == this) return;
  SetGrid(source.GetGrid());
  SetTextW(source.GetText().c_str());
  SetImage(source.GetImage());
  SetData(source.GetData());
  SetState(source.GetState());
  SetFormat(source.GetFormat());
  SetTextClr(source.GetTextClr());
  SetBackClr(source.GetBackClr());
  // Passing null keeps a copy of a default-font cell following its own default cell instead of
  // pinning the font.
  SetFont(source.IsDefaultFont() ? nullptr : source.GetFont());
  SetMargin(source.GetMargin());
}

LRESULT CGridCellBase::SendMessageToParent(int row, int col, int code) const {
  const CGridCtrl* grid = GetGrid();
  return grid != nullptr ? grid->SendMessageToParent(row, col, code) : 0;
}

bool CGridCellBase::Draw(HDC dc, int row, int col, RECT rect, bool eraseBackground) {
  using namespace qs::grid;
  CGridCtrl* grid = GetGrid();
  if (grid == nullptr || dc == nullptr) return false;
  if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return false;
  // Set up before the first change to the context, so that every return below gives back font,
  // text colour and background mode.
  DcState saved(dc);
  SetBkMode(dc, TRANSPARENT);
  const CGridCellBase* def = GetDefaultCell();
  if (def == nullptr) return false;

  COLORREF textClr = GetTextClr() == CLR_DEFAULT ? def->GetTextClr() : GetTextClr();
  COLORREF backClr = def->GetBackClr();
  if (GetBackClr() != CLR_DEFAULT) {
    backClr = GetBackClr();
    // A colour of the cell's own must be painted even when the caller did not ask for an erase.
    eraseBackground = true;
  }
  const int gridLines = grid->GetGridLines();
  if (IsFocused() || IsDropHighlighted()) {
    if (IsSelected()) {
      backClr = SysColor(COLOR_HIGHLIGHT);
      textClr = SysColor(COLOR_HIGHLIGHTTEXT);
      eraseBackground = true;
    }
    // FillSolid leaves out the right and bottom edges, so the rectangle grows by one to cover the
    // last pixel column and row. It is back at its old size after this branch, whichever grid line
    // setting applies.
    rect.right++;
    rect.bottom++;
    if (eraseBackground) FillSolid(dc, rect, backClr);
    if (gridLines != GVL_NONE) {
      rect.right--;
      rect.bottom--;
    }
    // With grid lines the frame lies inside the original bounds; without them it uses the
    // rectangle still enlarged by one.
    if (grid->GetFrameFocusCell()) Frame(dc, rect, textClr);
    SetTextColor(dc, textClr);
    if (gridLines == GVL_NONE) {
      rect.right--;
      rect.bottom--;
    }
  } else if (IsSelected()) {
    rect.right++;
    rect.bottom++;
    FillSolid(dc, rect, SysColor(COLOR_HIGHLIGHT));
    rect.right--;
    rect.bottom--;
    SetTextColor(dc, SysColor(COLOR_HIGHLIGHTTEXT));
  } else {
    if (eraseBackground) {
      rect.right++;
      rect.bottom++;
      FillSolid(dc, rect, backClr);
      rect.right--;
      rect.bottom--;
    }
    SetTextColor(dc, textClr);
  }

  if (IsFixed() && gridLines != GVL_NONE) {
    const CCellID focus = grid->GetFocusCell();
    // Fixed cells in the focus cell's row or column look pressed in, which marks the position in
    // the headers; the others stay raised.
    if (grid->GetTrackFocusCell() && grid->IsValid(focus) &&
        (focus.row == row || focus.col == col)) {
      rect.right++;
      rect.bottom++;
      SunkenInnerEdge(dc, rect);
    } else {
      RaisedBorder(dc, rect);
    }
    rect.left++;
    rect.top++;
    rect.right--;
    rect.bottom--;
  }

  // On a raster printer the font already selected by the caller stays in use.
  if (GetDeviceCaps(dc, TECHNOLOGY) != DT_RASPRINTER) saved.SelectFont(GetFontObject());

  const int margin = static_cast<int>(GetMargin());
  rect.left += margin;
  rect.top += margin;
  rect.right -= margin;
  rect.bottom -= margin;
  // From here right and bottom are excluded bounds, so widths and heights are plain differences.
  rect.right++;
  rect.bottom++;

  SIZE image{};
  // An image larger than the space inside the margins is left out rather than clipped.
  if (ImageSize(*this, image) && image.cx <= rect.right - rect.left &&
      image.cy <= rect.bottom - rect.top)
    grid->GetImageList()->Draw(dc, GetImage(), POINT{rect.left, rect.top});

  if (row == 0 && col == grid->GetSortColumn()) {
    const SIZE m = TextExtentW(dc, u"M");
    // The arrow is a little lower than a text line: a height of 16 gives a side of 12. If the
    // space is only 10 high, 12 does not fit and the side becomes 10 - 4 = 6. A side of 0 or less
    // draws no arrow.
    int side = m.cy - 4;
    if (m.cy - 4 >= rect.bottom - rect.top) side = rect.bottom - rect.top - 4;
    const bool vertical = IsVertical(GetFont());
    if (side > 0 && rect.left + side < rect.right) {
      const int y0 = rect.bottom - 2 - side;
      const int x0 = vertical ? (rect.left + rect.right - side) / 2 : rect.right - side;
      POINT apex, b1, b2;
      if (grid->GetSortAscending()) {
        apex = {x0 + side / 2, y0};
        b1 = {x0, y0 + side};
        b2 = {x0 + side, y0 + side};
      } else {
        apex = {x0 + side / 2, y0 + side};
        b1 = {x0, y0};
        b2 = {x0 + side, y0};
      }
      // The triangle is outlined twice, the light copy one pixel down and right first, so that the
      // dark one lies on top and looks raised.
      auto outline = [&](int shift, COLORREF colour) {
        Line(dc, b1.x + shift, b1.y + shift, b2.x + shift, b2.y + shift, colour);
        Line(dc, b2.x + shift, b2.y + shift, apex.x + shift, apex.y + shift, colour);
        Line(dc, apex.x + shift, apex.y + shift, b1.x + shift, b1.y + shift, colour);
      };
      outline(1, SysColor(COLOR_BTNHIGHLIGHT));
      outline(0, SysColor(COLOR_BTNSHADOW));
      // Takes the arrow's width from the text area so that text stays clear of it. With vertical
      // text the arrow is centred at the bottom and the width is kept.
      if (!vertical) rect.right -= side;
    }
  }

  GetTextRect(rect);
  rect.right++;
  rect.bottom++;
  qs::grid::DrawTextW(dc, GetText(), &rect, GetFormat() | DT_NOPREFIX);
  return true;
}

bool CGridCellBase::GetTextRect(RECT& rect) {
  SIZE image{};
  // Moves the text start past the image: an image 16 wide with a margin of 3 shifts it by 16 + 3 +
  // 1 = 20.
  if (ImageSize(*this, image)) rect.left += image.cx + static_cast<int>(GetMargin()) + 1;
  return true;
}

SIZE CGridCellBase::GetTextExtent(const CStringW& text, HDC dc) {
  const CGridCellBase* def = GetDefaultCell();
  auto defaultSize = [&]() -> SIZE {
    // Empty text, or no context to measure with, takes the default cell's size, with no margins
    // added; 0 by 0 when there is no such cell.
    const auto* d = dynamic_cast<const CGridDefaultCell*>(def);
    return d != nullptr ? SIZE{d->GetWidth(), d->GetHeight()} : SIZE{0, 0};
  };
  HDC own = nullptr;
  if (dc == nullptr && !text.empty()) dc = own = GetDC(nullptr);
  if (text.empty() || dc == nullptr) {
    if (own != nullptr) ReleaseDC(nullptr, own);
    return defaultSize();
  }
  SIZE size{0, 0};
  {
    // The inner block ends before ReleaseDC, so the old font is selected back while the context is
    // still valid.
    qs::grid::DcState saved(dc);
    saved.SelectFont(GetFontObject());
    const UINT format = GetFormat();
    if ((format & DT_WORDBREAK) != 0 && (format & DT_SINGLELINE) == 0) {
      // Measuring starts from an empty rectangle; DT_CALCRECT sets its right and bottom, and line
      // feeds count as new lines.
      RECT r{0, 0, 0, 0};
      qs::grid::DrawTextW(dc, text, &r, format | DT_CALCRECT);
      size = {r.right - r.left, r.bottom - r.top};
    } else {
      size = qs::grid::TextExtentW(dc, text);
    }
  }
  if (own != nullptr) ReleaseDC(nullptr, own);
  const int margin = static_cast<int>(GetMargin());
  size.cx += 2 * margin;
  size.cy += 2 * margin;
  if (IsVertical(GetFont())) {
    // Turned text swaps width and height and gets extra length. With margin 3, text of 50 by 12
    // becomes 56 by 18, then 18 by 56, and finally 18 by 68.
    std::swap(size.cx, size.cy);
    size.cy += 4 * margin;
  }
  return size;
}

SIZE CGridCellBase::GetCellExtent(HDC dc) {
  SIZE size = GetTextExtent(GetText(), dc);
  SIZE image{};
  if (ImageSize(*this, image)) {
    const int margin = static_cast<int>(GetMargin());
    // The gap between image and text is added only if the text is wider than its two margins. With
    // margin 3, a text extent of 56 by 18 and a 16 by 16 image give 75 by 22, then 76 by 23, or 77
    // by 24 for a fixed cell with its border.
    size.cx += image.cx + (size.cx > 2 * margin ? margin : 0);
    size.cy = std::max<LONG>(size.cy, image.cy + 2 * margin);
  }
  size.cx++;
  size.cy++;
  if (IsFixed()) {
    size.cx++;
    size.cy++;
  }
  return size;
}

// ---- CGridCell ----

CGridCell::CGridCell() = default;
CGridCell::~CGridCell() = default;

// Takes UTF-8 and stores UTF-16; null and an empty string both clear the text.
void CGridCell::SetText(const char* text) {
  m_strText = text != nullptr && *text != '\0' ? qs::platform::Utf8ToUtf16(text) : CStringW();
}

// Null drops the cell's own font, so the default cell's applies again; otherwise the structure is
// copied and the caller keeps its own.
void CGridCell::SetFont(const LOGFONT* font) {
  if (font == nullptr) {
    m_plfFont.reset();
    return;
  }
  if (m_plfFont == nullptr) m_plfFont = std::make_unique<LOGFONT>();
  *m_plfFont = *font;
}

UINT CGridCell::GetFormat() const {
  if (m_nFormat != GRID_DEFAULT_VALUE) return m_nFormat;
  const CGridCellBase* def = GetDefaultCell();
  return def != nullptr ? def->GetFormat() : 0;
}

UINT CGridCell::GetMargin() const {
  if (m_nMargin != GRID_DEFAULT_VALUE) return m_nMargin;
  const CGridCellBase* def = GetDefaultCell();
  return def != nullptr ? def->GetMargin() : 0;
}

const LOGFONT* CGridCell::GetFont() const {
  if (m_plfFont != nullptr) return m_plfFont.get();
  const CGridCellBase* def = GetDefaultCell();
  return def != nullptr ? def->GetFont() : nullptr;
}

HFONT CGridCell::GetFontObject() const {
  if (m_plfFont == nullptr) {
    const CGridCellBase* def = GetDefaultCell();
    return def != nullptr ? def->GetFontObject() : nullptr;
  }
  // One font object for every cell with a font of its own, made again for each request.
  static HFONT shared = nullptr;
  // Each request by a cell with its own font deletes the font handed out before, whichever cell
  // asked for it. Callers must use the handle at once, and neither store nor delete it.
  if (shared != nullptr) DeleteObject(shared);
  shared = FontFrom(*m_plfFont);
  return shared;
}

void CGridCell::Reset() {
  CGridCellBase::Reset();
  m_strText.clear();
  m_nImage = -1;
  m_nFormat = GRID_DEFAULT_VALUE;
  m_nMargin = GRID_DEFAULT_VALUE;
  m_lParam = 0;
  m_pGrid = nullptr;
  // The pointer is only dropped; an open editor window is not closed here.
  m_pEditWnd = nullptr;
  m_bEditing = false;
  m_crFgClr = CLR_DEFAULT;
  m_crBkClr = CLR_DEFAULT;
  m_plfFont.reset();
}

// ---- CGridDefaultCell ----

CGridDefaultCell::CGridDefaultCell() {
  m_nFormat = DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
  // This size lasts only if the font cannot be made; otherwise SetFont measures and replaces it.
  m_Size = {30, 10};
  const LOGFONT lf = MessageFont();
  SetFont(&lf);
}

CGridDefaultCell::~CGridDefaultCell() {
  if (m_hFont != nullptr) DeleteObject(m_hFont);
}

void CGridDefaultCell::SetFont(const LOGFONT* font) {
  // Null is ignored, unlike in CGridCell, since the default cell is where other cells find their
  // font. The new font is made before the old one is deleted, so a failure leaves the old font and
  // sizes in place.
  if (font == nullptr) return;
  HFONT made = FontFrom(*font);
  if (made == nullptr) return;
  if (m_hFont != nullptr) DeleteObject(m_hFont);
  m_hFont = made;
  CGridCell::SetFont(font);
  Measure();
}

void CGridDefaultCell::Measure() {
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) {
    // Fixed values stand in when there is no screen context to measure with.
    m_nMargin = 3;
    m_Size = {40, 16};
    return;
  }
  {
    qs::grid::DcState saved(dc);
    saved.SelectFont(m_hFont);
    // The margin is the width of one blank, so it follows the font and overwrites an earlier
    // margin whenever the font is set.
    m_nMargin = static_cast<UINT>(qs::grid::TextExtentW(dc, u" ").cx);
    m_Size = qs::grid::TextExtentW(dc, u" XXXXXXXXXXXX ");
    // Leaves half a line of extra height: 16 becomes 24, and 15 becomes 22 as the division rounds
    // down.
    m_Size.cy = m_Size.cy * 3 / 2;
  }
  ReleaseDC(nullptr, dc);
}
