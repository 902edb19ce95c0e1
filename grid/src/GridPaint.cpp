// Painting the grid into a device context and printing it into a printer context.

#include <algorithm>
#include <ctime>
#include <string>

#include <grid/GridCtrl.h>
#include <grid/GridGdi.h>
#include <platform/CommonDialogs.h>
#include <platform/Desktop.h>
#include <platform/GdiPrint.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>

using namespace qs::grid;

namespace {

// The first non-empty window text from `window` up through its parents.
CStringW OwnerTitle(HWND window) {
  // The walk starts at the window itself, and a window without a title is passed over in favour of
  // the next one up. A null `window` skips the loop and gives an empty string.
  for (HWND w = window; w != nullptr; w = GetParent(w)) {
    const int length = GetWindowTextLengthW(w);
    if (length <= 0) continue;
    // The buffer has one unit more than the text for the terminator that GetWindowTextW writes.
    // The resize below cuts back to the count really copied, so the terminator does not become
    // part of the string.
    CStringW text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(w, text.data(), length + 1)));
    if (!text.empty()) return text;
  }
  return {};
}

// A bold copy of a font (weight 700), or null.
HFONT BoldCopy(HFONT font) {
  LOGFONTA lf{};
  // A font that GetObject cannot describe counts as no font. The copy belongs to the caller, who
  // deletes it once it is no longer selected into a device context.
  if (font == nullptr || GetObject(font, sizeof(lf), &lf) == 0) return nullptr;
  return CreateFontA(lf.lfHeight, lf.lfWidth, 0, 0, FW_BOLD, lf.lfItalic, 0, 0, lf.lfCharSet, 0, 0,
                     0, 0, lf.lfFaceName);
}

}  // namespace

// ---- Painting ----

void CGridCtrl::OnDraw(HDC dc) {
  RECT clip{};
  if (!m_bAllowDraw || dc == nullptr || GetClipBox(dc, &clip) == ERROR) return;
  EraseBackground(dc);
  const int fixedRowHeight = GetFixedRowsHeight(), fixedColWidth = GetFixedColumnsWidth();
  RECT visibleRect{};
  const CCellRange visible = GetVisibleNonFixedCellRange(&visibleRect);
  // The visible range goes out before the first GetCell below. The matching call at the end of the
  // method sends a range of all -1 once the last cell is drawn.
  if (m_bVirtualMode) SendCacheHintToParent(visible);

  auto drawCell = [&](int row, int col, const RECT& rect) {
    CGridCellBase* cell = GetCell(row, col);
    if (cell == nullptr) return;
    cell->SetCoords(row, col);
    cell->Draw(dc, row, col, rect, false);
  };
  // A negative minimum means that no scrolling row or column is visible. The two flags are
  // separate because the fixed columns need only rows, the fixed rows need only columns, and the
  // scrolling cells need both.
  const bool haveRows = visible.GetMinRow() >= 0, haveCols = visible.GetMinCol() >= 0;

  // The corner: fixed rows by fixed columns.
  RECT rect{};
  // Cell rectangles include their last pixel, so starting from -1 puts the first row at 0. Two
  // rows of height 20 become 0 to 19 and 20 to 39. A row or column of size zero is skipped before
  // the rectangle moves and so leaves no gap.
  rect.bottom = -1;
  for (int row = 0; row < m_nFixedRows; ++row) {
    if (GetRowHeight(row) <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + GetRowHeight(row) - 1;
    rect.right = -1;
    for (int col = 0; col < m_nFixedCols; ++col) {
      if (GetColumnWidth(col) <= 0) continue;
      rect.left = rect.right + 1;
      rect.right = rect.left + GetColumnWidth(col) - 1;
      drawCell(row, col, rect);
    }
  }
  // The fixed columns of the visible rows.
  rect.bottom = fixedRowHeight - 1;
  for (int row = haveRows ? visible.GetMinRow() : 0; haveRows && row <= visible.GetMaxRow();
       ++row) {
    if (GetRowHeight(row) <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + GetRowHeight(row) - 1;
    // Tops only grow, so the first row below the clip box ends the loop. A row above it is merely
    // skipped, after the rectangle has already moved past it, which keeps the later rows in their
    // right places.
    if (rect.top > clip.bottom) break;
    if (rect.bottom < clip.top) continue;
    rect.right = -1;
    for (int col = 0; col < m_nFixedCols; ++col) {
      if (GetColumnWidth(col) <= 0) continue;
      rect.left = rect.right + 1;
      rect.right = rect.left + GetColumnWidth(col) - 1;
      if (rect.left > clip.right) break;
      if (rect.right < clip.left) continue;
      drawCell(row, col, rect);
    }
  }
  // The fixed rows over the visible columns.
  rect.bottom = -1;
  for (int row = 0; haveCols && row < m_nFixedRows; ++row) {
    if (GetRowHeight(row) <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + GetRowHeight(row) - 1;
    if (rect.top > clip.bottom) break;
    if (rect.bottom < clip.top) continue;
    // Every row starts again just left of the scrolling area, so the first visible column begins
    // exactly at fixedColWidth.
    rect.right = fixedColWidth - 1;
    for (int col = visible.GetMinCol(); col <= visible.GetMaxCol(); ++col) {
      if (GetColumnWidth(col) <= 0) continue;
      rect.left = rect.right + 1;
      rect.right = rect.left + GetColumnWidth(col) - 1;
      if (rect.left > clip.right) break;
      if (rect.right < clip.left) continue;
      drawCell(row, col, rect);
    }
  }
  // The scrolling cells.
  rect.bottom = fixedRowHeight - 1;
  for (int row = haveRows ? visible.GetMinRow() : 0;
       haveRows && haveCols && row <= visible.GetMaxRow(); ++row) {
    if (GetRowHeight(row) <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + GetRowHeight(row) - 1;
    if (rect.top > clip.bottom) break;
    if (rect.bottom < clip.top) continue;
    rect.right = fixedColWidth - 1;
    for (int col = visible.GetMinCol(); col <= visible.GetMaxCol(); ++col) {
      if (GetColumnWidth(col) <= 0) continue;
      rect.left = rect.right + 1;
      rect.right = rect.left + GetColumnWidth(col) - 1;
      if (rect.left > clip.right) break;
      if (rect.right < clip.left) continue;
      drawCell(row, col, rect);
    }
  }

  // Grid lines over the scrolling cells; fixed cells draw their own borders.
  if (haveRows && haveCols) {
    if (m_nGridLines == GVL_VERT || m_nGridLines == GVL_BOTH) {
      // The line falls on the last pixel of the column, inside the cell. With fixed columns 50
      // wide and a first column of 30, x becomes 80 and the line is drawn at 79, the same value as
      // rect.right for that cell.
      int x = fixedColWidth;
      for (int col = visible.GetMinCol(); col <= visible.GetMaxCol(); ++col) {
        if (GetColumnWidth(col) <= 0) continue;
        x += GetColumnWidth(col);
        Line(dc, x - 1, fixedRowHeight, x - 1, visibleRect.bottom, m_crGridLineColour);
      }
    }
    if (m_nGridLines == GVL_HORZ || m_nGridLines == GVL_BOTH) {
      int y = fixedRowHeight;
      for (int row = visible.GetMinRow(); row <= visible.GetMaxRow(); ++row) {
        if (GetRowHeight(row) <= 0) continue;
        y += GetRowHeight(row);
        Line(dc, fixedColWidth, y - 1, visibleRect.right, y - 1, m_crGridLineColour);
      }
    }
  }
  if (m_bVirtualMode) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
}

// ---- Printing ----

bool CGridCellBase::PrintCell(HDC dc, int row, int col, RECT rect) {
  (void)row;
  (void)col;
  CGridCtrl* grid = GetGrid();
  if (grid == nullptr || dc == nullptr) return false;
  // The rectangle includes its last unit, so a cell one unit wide or high is refused here as well.
  // It is passed by value, and the shrinking below does not reach the caller.
  if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0) return false;
  const CGridCellBase* def = GetDefaultCell();
  if (def == nullptr) return false;
  DcState saved(dc);
  SetBkMode(dc, TRANSPARENT);
  COLORREF textClr = RGB(0, 0, 0);
  // Without shading the text is black and nothing is filled. With it, a fixed cell is always
  // filled, with its own colour or else the default cell's. Another cell is filled only when its
  // own colour is set and differs from the default.
  if (grid->GetShadedPrintOut()) {
    bool fill = false;
    COLORREF back = 0;
    if (IsFixed()) {
      fill = true;
      back = GetBackClr() != CLR_DEFAULT ? GetBackClr() : def->GetBackClr();
    } else if (GetBackClr() != CLR_DEFAULT && GetBackClr() != def->GetBackClr()) {
      fill = true;
      back = GetBackClr();
    }
    // The cell's own text colour counts only when its background is set too; otherwise the default
    // cell's text colour is used.
    textClr = GetBackClr() != CLR_DEFAULT && GetTextClr() != CLR_DEFAULT ? GetTextClr()
                                                                         : def->GetTextClr();
    if (fill) FillSolid(dc, {rect.left, rect.top, rect.right + 1, rect.bottom + 1}, back);
  }
  SetTextColor(dc, textClr);
  if (HFONT font = GetFontObject()) saved.SelectFont(font);
  if (grid->GetGridLines() != GVL_NONE && IsFixed()) {
    Line(dc, rect.left, rect.top, rect.right, rect.top, SysColor(COLOR_BTNHIGHLIGHT));
    Line(dc, rect.left, rect.top, rect.left, rect.bottom, SysColor(COLOR_BTNHIGHLIGHT));
    Line(dc, rect.right, rect.top, rect.right, rect.bottom + 1, SysColor(COLOR_3DDKSHADOW));
    Line(dc, rect.left, rect.bottom, rect.right + 1, rect.bottom, SysColor(COLOR_3DDKSHADOW));
    // The border takes one unit on each side, so the image and text are kept inside it.
    rect.left++;
    rect.top++;
    rect.right--;
    rect.bottom--;
  }
  const int margin = static_cast<int>(GetMargin());
  rect.left += margin;
  rect.right -= margin;
  SIZE image{};
  // The image takes its width and one margin from the left of the text area. Without an image
  // list, a valid index or a known size, the text starts at the margin.
  if (grid->GetImageList() != nullptr && GetImage() >= 0 &&
      grid->GetImageList()->GetImageSize(GetImage(), image)) {
    grid->GetImageList()->Draw(dc, GetImage(), POINT{rect.left, rect.top});
    rect.left += image.cx + margin;
  }
  // DT_NOPREFIX keeps an ampersand in the cell's text as a character instead of turning it into an
  // underline.
  qs::grid::DrawTextW(dc, GetText(), &rect, GetFormat() | DT_NOPREFIX);
  return true;
}

// A null `printerDc` means the person chooses a printer in the dialog, and the context made there
// is finished and deleted here. A context passed in stays the caller's, and its failures are
// reported only through the return value. Cancelling the dialog returns false without a message.
bool CGridCtrl::Print(HDC printerDc) {
  HDC dc = printerDc;
  if (dc == nullptr) {
    PRINTDLGW request{};
    request.lStructSize = sizeof(request);
    request.hwndOwner = m_hWnd;
    request.Flags = PD_ALLPAGES | PD_RETURNDC;
    if (!PrintDlgW(&request) || request.hDC == nullptr) return false;
    dc = request.hDC;
  }
  // `doc` keeps a pointer into this string, so the string must live until StartDocA has run.
  const CString title =
      qs::platform::Utf16ToUtf8(OwnerTitle(m_hWnd != nullptr ? GetParent(m_hWnd) : nullptr));
  DOCINFOA doc{};
  doc.cbSize = sizeof(doc);
  doc.lpszDocName = title.c_str();
  bool good = StartDocA(dc, &doc) > 0;
  PrintInfo info;
  info.rectDraw = {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
  if (good) {
    OnBeginPrinting(dc, &info);
    // OnBeginPrinting sets maxPage, so it has to run before this loop reads it. The first page
    // that fails to end stops the loop.
    for (UINT page = info.minPage; page <= info.maxPage && good; ++page) {
      StartPage(dc);
      info.currentPage = page;
      // OnPrint overwrites rectDraw with its header and footer areas, so each page gets the full
      // area again.
      info.rectDraw = {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
      OnPrint(dc, &info);
      good = EndPage(dc) > 0;
    }
    // This runs after a failed page too, so the printer font is released either way. Only then is
    // the document ended, or aborted with false as the result.
    OnEndPrinting(dc, &info);
    good = good ? EndDoc(dc) > 0 : (AbortDoc(dc), false);
  }
  if (printerDc == nullptr) {
    // The desktop's printer takes the job now (a job printed to a file is done). A job the
    // person asked for that printed nothing is said.
    std::string failure;
    const bool sent = qs::platform::FinishPrintJob(dc, good, failure);
    DeleteDC(dc);
    if (!good || !sent) {
      const std::string why = !sent ? failure : std::string("the pages could not be written");
      MessageBoxA(m_hWnd, ("Nothing was printed: " + why + ".").c_str(), nullptr,
                  MB_OK | MB_ICONWARNING);
      good = false;
    }
  }
  return good;
}

// Gives the first row of the page after the one starting at `from`, or m_nRows when the rest fits.
// With a page height of 100 and rows of 40, the sums are 40, 80 and 120, so the result is from +
// 2. The test `row > from` lets a row taller than the page have a page to itself; without it the
// result would be `from` again and the paging would stand still.
int CGridCtrl::NextPageRow(int from) const {
  int total = 0, row = from;
  for (; row < m_nRows; ++row) {
    total += GetRowHeight(row);
    if (total > m_nPageHeight && row > from) break;
  }
  return row;
}

void CGridCtrl::OnBeginPrinting(HDC dc, PrintInfo* info) {
  if (dc == nullptr || info == nullptr) return;
  HDC screen = GetDC(m_hWnd);
  if (screen == nullptr) return;
  const int printerX = GetDeviceCaps(dc, LOGPIXELSX), printerY = GetDeviceCaps(dc, LOGPIXELSY);
  const int screenX = GetDeviceCaps(screen, LOGPIXELSX),
            screenY = GetDeviceCaps(screen, LOGPIXELSY);
  // A font left from an earlier run is deleted before its handle is overwritten.
  if (m_PrinterFont != nullptr) DeleteObject(m_PrinterFont);
  m_PrinterFont = CreateFontA(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                              DEFAULT_PITCH, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, m_PrinterFont);
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  SIZE extent{};
  GetTextExtentPoint32A(dc, letters, 52, &extent);
  // The average letter width and the text height are the units for the margins, header, footer and
  // gaps. Neither can be less than 1.
  m_CharSize = {std::max<LONG>(1, extent.cx / 52), std::max<LONG>(1, extent.cy)};
  const int marginWidth = (m_nLeftMargin + m_nRightMargin) * m_CharSize.cx;
  m_PaperSize = {GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
  // Here the logical page is made as wide as all columns plus the margins, so every column fits on
  // one sheet, and its height follows the paper's proportions. Columns of 900 and margins of 100
  // on paper of 5000 by 7000 give 1000 by 1400. The product is taken in 64 bits so that it cannot
  // overflow.
  if (!m_bWysiwygPrinting) {
    int total = 0;
    for (int col = 0; col < m_nCols; ++col) total += GetColumnWidth(col);
    m_LogicalPageSize.cx = total + marginWidth;
    m_LogicalPageSize.cy = static_cast<LONG>(static_cast<long long>(m_LogicalPageSize.cx) *
                                             m_PaperSize.cy / std::max<LONG>(1, m_PaperSize.cx));
  } else {
    // The paper size is turned into screen pixels and then cut to three quarters. Paper 4800 dots
    // wide at 600 dots per inch, with a screen at 96, gives 768 and then 576. A smaller logical
    // page stretched over the same paper prints larger.
    m_LogicalPageSize.cx = m_PaperSize.cx * screenX / std::max(1, printerX) * 3 / 4;
    m_LogicalPageSize.cy = m_PaperSize.cy * screenY / std::max(1, printerY) * 3 / 4;
  }
  // What is left for scrolling rows once the header, the footer, a gap beside each and the fixed
  // rows are taken off. The fixed rows are subtracted because they are repeated on every page.
  m_nPageHeight = m_LogicalPageSize.cy -
                  (m_nHeaderHeight + m_nFooterHeight + 2 * m_nGap) * m_CharSize.cy -
                  GetFixedRowsHeight();
  m_nPageWidth = m_LogicalPageSize.cx - GetFixedColumnsWidth() - marginWidth;
  int pages = 1, total = 0;
  // A row that would overflow the page opens the next one and is its first entry. Five rows of 40
  // on a height of 100 make three pages, holding two, two and one.
  for (int row = m_nFixedRows; row < m_nRows; ++row) {
    total += GetRowHeight(row);
    if (total > m_nPageHeight) {
      ++pages;
      total = GetRowHeight(row);
    }
  }
  // The number of pages across. It stays 1 unless the WYSIWYG mode is on, since otherwise the
  // logical page is as wide as the columns. Three pages down and two across make six in all.
  m_nPageMultiplier = 1;
  if (m_bWysiwygPrinting) {
    total = 0;
    for (int col = m_nFixedCols; col < m_nCols; ++col) {
      total += GetColumnWidth(col);
      if (total > m_nPageWidth) {
        ++m_nPageMultiplier;
        total = GetColumnWidth(col);
      }
    }
    pages *= m_nPageMultiplier;
  }
  m_nNumPages = pages;
  info->maxPage = static_cast<UINT>(pages);
  info->currentPage = 1;
  ReleaseDC(m_hWnd, screen);
  // The printer font must not stay selected, because OnEndPrinting deletes it.
  SelectObject(dc, oldFont);
}

void CGridCtrl::OnEndPrinting(HDC, PrintInfo*) {
  if (m_PrinterFont != nullptr) DeleteObject(m_PrinterFont);
  // Clearing the handle keeps the next OnBeginPrinting from deleting the same font again.
  m_PrinterFont = nullptr;
}

// Neighbouring cells share their lines: each draws its bottom and right edge, while the top and
// left edges are drawn only in row or column 0 or when the caller asks for them. The caller asks
// where no printed neighbour has drawn the edge already.
void CGridCtrl::PrintCellWithLines(HDC dc, int row, int col, const RECT& rect, bool topLine,
                                   bool leftLine, bool raiseRight) {
  if (CGridCellBase* cell = GetCell(row, col)) {
    cell->SetCoords(row, col);
    cell->PrintCell(dc, row, col, rect);
  }
  const COLORREF black = RGB(0, 0, 0);
  if (m_nGridLines == GVL_HORZ || m_nGridLines == GVL_BOTH) {
    // Starting one unit further left joins the line to the neighbour's right edge. A cell whose
    // left is 50 starts at 49, where the previous cell's vertical line stands. `raiseRight` does
    // the same upwards, towards the bottom line of the cell above.
    Line(dc, rect.left - (col != 0 ? 1 : 0), rect.bottom, rect.right + 1, rect.bottom, black);
    if (row == 0 || topLine) Line(dc, rect.left, rect.top, rect.right + 1, rect.top, black);
  }
  if (m_nGridLines == GVL_VERT || m_nGridLines == GVL_BOTH) {
    Line(dc, rect.right, rect.top - (raiseRight ? 1 : 0), rect.right, rect.bottom + 1, black);
    if (col == 0 || leftLine)
      Line(dc, rect.left - (leftLine ? 1 : 0), rect.top, rect.left - (leftLine ? 1 : 0),
           rect.bottom + 1, black);
  }
}

void CGridCtrl::OnPrint(HDC dc, PrintInfo* info) {
  if (dc == nullptr || info == nullptr) return;
  HGDIOBJ oldFont = SelectObject(dc, m_PrinterFont);
  // The mode comes first because the extents set below have no effect in the fixed-scale modes.
  // From here on drawing is in logical page units, stretched over the whole paper.
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, m_LogicalPageSize.cx, m_LogicalPageSize.cy, nullptr);
  SetViewportExtEx(dc, m_PaperSize.cx, m_PaperSize.cy, nullptr);
  // A negative window origin pushes the drawing to the right. With a margin of 5 characters of
  // width 10 the origin is -50, so logical 0 lands 50 units into the page.
  const int left = -(m_nLeftMargin * m_CharSize.cx);
  const int marginWidth = (m_nLeftMargin + m_nRightMargin) * m_CharSize.cx;
  SetWindowOrgEx(dc, left, 0, nullptr);
  info->rectDraw = {0, 0, m_LogicalPageSize.cx - marginWidth, m_nHeaderHeight * m_CharSize.cy};
  PrintHeader(dc, info);
  const int fixedHeight = GetFixedRowsHeight(), fixedWidth = GetFixedColumnsWidth();
  // Logical 0 is now the top of the scrolling rows, below the header, the gap and the fixed rows.
  // A header of 2 lines, a gap of 1, a character height of 15 and fixed rows of 20 give -65.
  int originY = -(m_nHeaderHeight * m_CharSize.cy) - m_nGap * m_CharSize.cy - fixedHeight;
  SetWindowOrgEx(dc, left, originY, nullptr);

  // This page's place among the pages down and across.
  const int m = std::max(1, m_nPageMultiplier), p = static_cast<int>(info->currentPage);
  // Pages run across first and then down. With two pages across, page 3 is row 2, column 1, and
  // page 4 is row 2, column 2.
  const int pageRow = (p + m - 1) / m, pageCol = p - m * (pageRow - 1);
  // The first row and column are worked out afresh from the page number, so nothing depends on
  // where the previous page stopped.
  m_nCurrPrintRow = m_nFixedRows;
  for (int i = 1; i < pageRow && m_nCurrPrintRow < m_nRows; ++i)
    m_nCurrPrintRow = NextPageRow(m_nCurrPrintRow);
  m_nPrintColumn = m_nFixedCols;
  for (int i = 1; i < pageCol; ++i) {
    int total = 0, col = m_nPrintColumn;
    for (; col < m_nCols; ++col) {
      total += GetColumnWidth(col);
      // As in NextPageRow, a column wider than the page still gets a page of its own.
      if (total > m_nPageWidth && col > m_nPrintColumn) break;
    }
    m_nPrintColumn = col;
  }

  // This reads m_nCurrPrintRow as the first row of the page, so it must come before the loop
  // below, which moves that member on.
  PrintRowButtons(dc, info);
  info->rectDraw.bottom = fixedHeight;
  originY += fixedHeight;
  SetWindowOrgEx(dc, left, originY, nullptr);
  const int savedPrintColumn = m_nPrintColumn;
  // On the first page across, the headings start at column 0 and take in the fixed columns in one
  // run. On later pages PrintColumnHeadings puts the fixed columns in front itself. Either way the
  // fixed columns need room, so the page width is widened for this call only, and both members are
  // put back for the scrolling cells.
  if (pageCol == 1) m_nPrintColumn = 0;
  m_nPageWidth += fixedWidth;
  PrintColumnHeadings(dc, info);
  m_nPageWidth -= fixedWidth;
  m_nPrintColumn = savedPrintColumn;
  // Moves logical 0 to the corner where the scrolling cells begin, right of the fixed columns and
  // below the fixed rows.
  SetWindowOrgEx(dc, left - fixedWidth, originY - fixedHeight, nullptr);

  RECT rect{};
  rect.bottom = -1;
  bool firstRow = true;
  for (; m_nCurrPrintRow < m_nRows; ++m_nCurrPrintRow) {
    const int row = m_nCurrPrintRow;
    if (GetRowHeight(row) <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + GetRowHeight(row) - 1;
    // The row that does not fit is left for a later page. PrintRowButtons stops by the same test,
    // so the row headings and the cells end on the same row.
    if (rect.bottom > m_nPageHeight) break;
    rect.right = -1;
    for (int col = m_nPrintColumn; col < m_nCols; ++col) {
      if (GetColumnWidth(col) <= 0) continue;
      rect.left = rect.right + 1;
      rect.right = rect.left + GetColumnWidth(col) - 1;
      if (rect.right > m_nPageWidth) break;
      PrintCellWithLines(dc, row, col, rect, false, false, !firstRow);
    }
    firstRow = false;
  }

  info->rectDraw.bottom = m_nFooterHeight * m_CharSize.cy;
  // Puts logical 0 one footer height above the bottom of the page. A page of 1400 with a footer of
  // 30 gives -1370, so the footer starts at 1370.
  SetWindowOrgEx(dc, left, m_nFooterHeight * m_CharSize.cy - m_LogicalPageSize.cy, nullptr);
  PrintFooter(dc, info);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SelectObject(dc, oldFont);
}

// `rect` and `first` are references so that two calls can continue one row: the second call goes
// on from the right edge that the first one reached. `first` is not reset between rows, so only
// the first cell printed asks for a left line; other cells in column 0 draw theirs because of
// their column.
void CGridCtrl::PrintFixedRowCells(int firstCol, int endCol, int row, RECT& rect, HDC dc,
                                   bool& first) {
  for (int col = firstCol; col < endCol; ++col) {
    if (GetColumnWidth(col) <= 0) continue;
    rect.left = rect.right + 1;
    rect.right = rect.left + GetColumnWidth(col) - 1;
    if (rect.right > m_nPageWidth) break;
    PrintCellWithLines(dc, row, col, rect, false, first, row != 0);
    first = false;
  }
}

void CGridCtrl::PrintColumnHeadings(HDC dc, PrintInfo*) {
  HGDIOBJ oldFont = SelectObject(dc, m_PrinterFont);
  bool first = true;
  RECT rect{};
  rect.bottom = -1;
  for (int row = 0; row < m_nFixedRows; ++row) {
    if (GetRowHeight(row) <= 0) continue;
    rect.top = rect.bottom + 1;
    rect.bottom = rect.top + GetRowHeight(row) - 1;
    rect.right = -1;
    if (m_nPrintColumn >= m_nFixedCols) PrintFixedRowCells(0, m_nFixedCols, row, rect, dc, first);
    PrintFixedRowCells(m_nPrintColumn, m_nCols, row, rect, dc, first);
  }
  SelectObject(dc, oldFont);
}

void CGridCtrl::PrintRowButtons(HDC dc, PrintInfo*) {
  RECT rect{};
  rect.right = -1;
  for (int col = 0; col < m_nFixedCols; ++col) {
    if (GetColumnWidth(col) <= 0) continue;
    rect.left = rect.right + 1;
    rect.right = rect.left + GetColumnWidth(col) - 1;
    rect.bottom = -1;
    // Starts anew for each column, so the top cell of every fixed column gets a top line and only
    // the cells beneath it reach up to the one above.
    bool first = true;
    for (int row = m_nCurrPrintRow; row < m_nRows; ++row) {
      if (GetRowHeight(row) <= 0) continue;
      rect.top = rect.bottom + 1;
      rect.bottom = rect.top + GetRowHeight(row) - 1;
      if (rect.bottom > m_nPageHeight) break;
      PrintCellWithLines(dc, row, col, rect, first, false, !first);
      first = false;
    }
  }
}

void CGridCtrl::PrintHeader(HDC dc, PrintInfo* info) {
  const CStringW centre = OwnerTitle(m_hWnd != nullptr ? GetParent(m_hWnd) : nullptr);
  // If no bold copy can be made, the header is printed in the font already selected. The copy is
  // deleted only after the inner block has closed, because a font must not be deleted while it is
  // selected.
  HFONT bold = BoldCopy(m_PrinterFont);
  {
    DcState saved(dc);
    if (bold != nullptr) saved.SelectFont(bold);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT rect = info->rectDraw;
    if (!centre.empty()) qs::grid::DrawTextW(dc, centre, &rect, 0x825);
  }
  if (bold != nullptr) DeleteObject(bold);
  const RECT& r = info->rectDraw;
  // The rule under the header is drawn even when no title was found.
  Line(dc, r.left, r.bottom, r.right, r.bottom, RGB(0, 0, 0));
}

void CGridCtrl::PrintFooter(HDC dc, PrintInfo* info) {
  char page[64];
  // The current page is set by the loop in Print and the total by OnBeginPrinting.
  std::snprintf(page, sizeof(page), "Page %u of %u", info->currentPage, info->maxPage);
  char when[128] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(when, sizeof(when), "%c", &local);
  const RECT& r = info->rectDraw;
  Line(dc, r.left, r.top, r.right, r.top, RGB(0, 0, 0));
  HFONT bold = BoldCopy(m_PrinterFont);
  {
    DcState saved(dc);
    if (bold != nullptr) saved.SelectFont(bold);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    // Both texts share the footer's single area, and each gets its own copy of the rectangle so
    // that drawing one cannot move the other.
    RECT left = r, right = r;
    qs::grid::DrawTextW(dc, qs::platform::Utf8ToUtf16(page), &left, 0x824);
    if (when[0] != '\0') qs::grid::DrawTextW(dc, qs::platform::Utf8ToUtf16(when), &right, 0x826);
  }
  if (bold != nullptr) DeleteObject(bold);
}
