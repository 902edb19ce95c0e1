// The grid's text exchange: copying, cutting and pasting through the clipboard, dragging the
// selected cells and the drop side of a drag, emptying cells through the edit path, finding
// cells by state, and separated text files.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <grid/GridCtrl.h>
#include <grid/GridGdi.h>
#include <platform/Clipboard.h>

#include <platform/MessageBox.h>
#include <platform/Unicode.h>
#include <string_view>

namespace {

// Besides the ASCII blanks this counts the no-break space U+00A0 and the ideographic space U+3000,
// so pasted text padded with either is trimmed too.
bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' ||
         c == 0x00A0 || c == 0x3000;
}

// Narrows the half-open span from both ends. Text of blanks alone stops with first equal to last
// and gives an empty string; " a b " ends with first 1 and last 4, giving "a b" with the inner
// blank kept.
CStringW Trimmed(const CStringW& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsSpace(text[first])) ++first;
  while (last > first && IsSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Reads the clipboard's text: Unicode text, else narrow text (UTF-8).
bool ClipboardText(HWND owner, CStringW& text) {
  // From here on every path has to reach CloseClipboard, because other programs cannot open the
  // clipboard while this window holds it.
  if (!OpenClipboard(owner)) return false;
  bool found = false;
  // The handle belongs to the clipboard, so it is locked and unlocked here but never freed. Narrow
  // text is tried only when there is no Unicode handle, not when locking one fails.
  if (HGLOBAL block = GetClipboardData(CF_UNICODETEXT)) {
    const auto* units = static_cast<const char16_t*>(GlobalLock(block));
    if (units != nullptr) {
      // The block may be larger than its text and need not end in a zero, so the scan stops at the
      // terminator or at the block's size, whichever comes first.
      const size_t max = GlobalSize(block) / sizeof(char16_t);
      size_t n = 0;
      while (n < max && units[n] != 0) ++n;
      text.assign(units, n);
      // Empty text still counts as found; false means no usable text format or a block that could
      // not be locked.
      found = true;
      GlobalUnlock(block);
    }
  } else if (HGLOBAL narrow = GetClipboardData(CF_TEXT)) {
    const auto* bytes = static_cast<const char*>(GlobalLock(narrow));
    if (bytes != nullptr) {
      text = qs::platform::Utf8ToUtf16(std::string_view(bytes, strnlen(bytes, GlobalSize(narrow))));
      found = true;
      GlobalUnlock(narrow);
    }
  }
  CloseClipboard();
  return found;
}

// A null file name becomes an empty one, so callers can report a failed open without checking the
// name first.
void ReportFileError(HWND owner, const char* fileName, bool reading) {
  const std::string text = std::string(reading ? "Cannot open " : "Cannot create ") +
                           (fileName != nullptr ? fileName : "") + ".";
  MessageBoxA(owner, text.c_str(), nullptr, MB_OK);
}

// One record of a separated text file from `at`: fields split at the separator, ended by a
// line feed (a carriage return before it belongs to the line end). A field that starts with
// a double quote runs to the closing quote, holding separators and line breaks, with "" for
// a quote. Empty fields count, except one at the very end of a file without a final line
// feed. False at the end of the text.
bool ReadRecord(const std::string& text, size_t& at, char separator,
                std::vector<std::string>& fields) {
  fields.clear();
  if (at >= text.size()) return false;
  std::string field;
  bool quotedField = false;
  for (;;) {
    // A quote opens a quoted field only as its first character. In ab"c the field already holds
    // ab, so the quote is kept as plain text.
    if (at < text.size() && text[at] == '"' && field.empty() && !quotedField) {
      quotedField = true;
      ++at;
      while (at < text.size()) {
        if (text[at] == '"') {
          // The doubled quote has to be tested before the closing one: "a""b" adds a, then a
          // single quote for the pair, then b, and ends at the last quote.
          if (at + 1 < text.size() && text[at + 1] == '"') {
            field += '"';
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        field += text[at++];
      }
      // Reading goes on in plain mode after the closing quote, so "a"b gives ab. An unclosed quote
      // consumes the rest of the text, and the end test below then stores what was gathered.
      continue;
    }
    if (at >= text.size()) {
      // At the end of the text "a," yields the single field a, while a,"" yields two, because
      // quotedField marks the empty one as written on purpose. A record returned with true
      // therefore has at least one field, which Load relies on when it reads fields[0].
      if (!field.empty() || quotedField || fields.empty()) fields.push_back(field);
      return true;
    }
    const char c = text[at++];
    if (c == separator) {
      fields.push_back(field);
      field.clear();
      quotedField = false;
    } else if (c == '\n') {
      // The branch below skips only the carriage return directly before the line feed. In
      // "a\r\r\n" the first one was added to the field and is removed here; one that came from
      // inside quotes stays.
      if (!quotedField && !field.empty() && field.back() == '\r') field.pop_back();
      fields.push_back(field);
      return true;
    } else if (c == '\r' && at < text.size() && text[at] == '\n') {
      // the line's end
    } else {
      field += c;
    }
  }
}

// A field as Save writes it.
std::string Quoted(const std::string& field, char separator) {
  // Only fields holding a quote, a line break or the separator need quoting. With a comma as
  // separator, a,b is written as "a,b" and a"b as "a""b", which ReadRecord turns back into the
  // same text.
  if (field.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) return field;
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

}  // namespace

// ---- Copy, cut and paste ----

bool CGridCtrl::SelectionIsFocusCellAlone() const {
  // Without a focus cell or a selection the answer is false, and CopyTextFromGrid then goes by the
  // selected range alone.
  if (!IsValid(m_idCurrentCell) || m_SelectedCellMap.empty()) return false;
  const CCellRange range = GetSelectedRange();
  if (!range.InRange(m_idCurrentCell)) return false;
  // A click in list mode selects the whole row: the row of the focus cell alone is that one
  // cell to the user.
  if (m_bListMode) return range.GetMinRow() == range.GetMaxRow();
  return range.GetMinRow() == range.GetMaxRow() && range.GetMinCol() == range.GetMaxCol();
}

// Builds the text for both the clipboard and a drag. The focus cell alone gives its bare text;
// otherwise cells are joined by tabs and rows by CR LF, and null means there is no valid range. A
// 2 by 2 block A, B, C with its last cell unselected gives "A\tB\r\nC\t".
std::unique_ptr<CGridCtrl::TextData> CGridCtrl::CopyTextFromGrid() {
  if (SelectionIsFocusCellAlone()) {
    auto data = std::make_unique<TextData>();
    data->fromGrid = true;
    data->text = GetCellTextW(m_idCurrentCell.row, m_idCurrentCell.col);
    return data;
  }
  const CCellRange range = GetSelectedRange();
  if (!IsValid(range)) return nullptr;
  // In virtual mode each GetCell below asks the parent or the callback for one cell, so the parent
  // hears of the whole range first and can fetch it in one go.
  if (m_bVirtualMode) SendCacheHintToParent(range);
  auto data = std::make_unique<TextData>();
  data->fromGrid = true;
  bool firstLine = true;
  for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row) {
    // Hidden rows add neither text nor a line break. The firstLine flag, rather than a comparison
    // with the first row number, avoids a leading break when the top row is hidden.
    if (GetRowHeight(row) <= 0) continue;
    if (!firstLine) data->text += u"\r\n";
    firstLine = false;
    for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col) {
      if (GetColumnWidth(col) <= 0) continue;
      const CGridCellBase* cell = GetCell(row, col);
      // An unselected cell inside the range adds no text but still gets its tab, so the columns
      // stay aligned. The text is taken at once because in virtual mode the next GetCell refills
      // the same cell object.
      if (cell != nullptr && cell->IsSelected()) data->text += cell->GetText();
      if (col != range.GetMaxCol()) data->text += u'\t';
    }
  }
  // The second hint carries an invalid range, so the last hint the parent holds no longer names
  // the copied cells.
  if (m_bVirtualMode) SendCacheHintToParent(CCellRange(-1, -1, -1, -1));
  return data;
}

// The block is filled before the clipboard is opened and emptied, so a failed allocation leaves
// the old clipboard contents in place.
bool CGridCtrl::OnEditCopy() {
  const std::unique_ptr<TextData> data = CopyTextFromGrid();
  if (data == nullptr) return false;
  // The extra unit is the terminating zero, which c_str supplies to the copy: "ab" takes (2 + 1) *
  // 2 = 6 bytes.
  const size_t bytes = (data->text.size() + 1) * sizeof(char16_t);
  // The clipboard accepts only movable global memory.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, bytes);
  if (block == nullptr) return false;
  if (void* p = GlobalLock(block)) {
    std::memcpy(p, data->text.c_str(), bytes);
    GlobalUnlock(block);
  }
  if (!OpenClipboard(m_hWnd)) {
    GlobalFree(block);
    return false;
  }
  // Emptying also makes this window the clipboard owner; OnEditPaste looks at the owner's class to
  // tell a grid's text from outside text.
  EmptyClipboard();
  const bool put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
  // After a successful SetClipboardData the system owns the block and it must not be freed here;
  // after a failure it is still ours.
  if (!put) GlobalFree(block);
  CloseClipboard();
  return put;
}

// Cells are emptied only once the copy is on the clipboard, so a failed copy loses no text.
bool CGridCtrl::OnEditCut() {
  if (!m_bEditable || !OnEditCopy()) return false;
  CutSelectedText();
  return true;
}

bool CGridCtrl::OnEditPaste() {
  if (!m_bEditable) return false;
  // From the focus cell, as in a spreadsheet; when the focus lies in a selected block, from
  // the block's top row (and, outside list mode, its left column), so a block selected
  // upwards or leftwards is filled from its corner. In list mode a row's selection spans
  // every column, and the focus cell alone says which column the user chose.
  CCellID cell;
  const CCellRange range = GetSelectedRange();
  if (IsValid(m_idCurrentCell)) {
    cell = m_idCurrentCell;
    if (IsValid(range) && range.InRange(m_idCurrentCell)) {
      cell.row = range.GetMinRow();
      if (!m_bListMode) cell.col = range.GetMinCol();
    }
  } else if (IsValid(range)) {
    cell = range.GetTopLeft();
  } else {
    // With neither a focus cell nor a selection the paste starts at the first cell the user can
    // scroll to outside the fixed area.
    cell = GetTopLeftNonFixedCell();
  }
  if (!IsValid(cell)) return false;
  TextData data;
  if (!ClipboardText(m_hWnd, data.text)) return false;
  // Text a grid put there (this one or another) splits at tabs alone.
  if (HWND owner = GetClipboardOwner(); owner != nullptr) {
    char16_t name[32] = {};
    GetClassNameW(owner, name, 32);
    data.fromGrid = std::u16string_view(name) == u"MFCGridCtrl";
  }
  return PasteTextToGrid(cell, &data, true);
}

// Writes the text from the given cell to the right and down. True means the paste was carried out,
// not that a cell changed: empty text writes nothing and leaves m_LastPastedRange invalid.
// OnBeginDrag reads that range to learn which cells a drop into this same grid wrote.
bool CGridCtrl::PasteTextToGrid(CCellID cell, const TextData* data, bool selectPastedCells) {
  if (!IsValid(cell) || !m_bEditable || data == nullptr) return false;
  const CGridCellBase* target = GetCell(cell.row, cell.col);
  if (target != nullptr && target->IsReadOnly()) return false;
  const CStringW& text = data->text;
  // Tabs separate the cells of a line; commas only in outside text with no tab at all, so a
  // cell's own commas survive a copy and paste between grids.
  const bool commas = !data->fromGrid && text.find(u'\t') == CStringW::npos;
  // These stay at -1 until a cell is written, which is how the end of the method tells an empty
  // paste from a real one.
  int maxRow = -1, maxCol = -1;
  m_LastPastedRange = CCellRange(-1, -1, -1, -1);
  int row = cell.row;
  size_t lineStart = 0;
  for (;;) {
    const size_t lineEnd = text.find(u'\n', lineStart);
    // Splitting at the line feed leaves a carriage return on the last field, and Trimmed removes
    // it: "a\tb\r\nc" writes a and b, then c in the next row.
    const CStringW line =
        text.substr(lineStart, lineEnd == CStringW::npos ? CStringW::npos : lineEnd - lineStart);
    while (row < m_nRows && GetRowHeight(row) == 0) ++row;
    // Hidden rows were stepped over, so each line lands in a visible row. Lines beyond the last
    // row are dropped; a paste does not grow the grid.
    if (row >= m_nRows) break;
    int col = cell.col;
    size_t fieldStart = 0;
    // An empty field between separators overwrites its cell with empty text, but nothing follows a
    // trailing one: "a\t\tb" writes three cells, "a\t" only one.
    while (fieldStart < line.size()) {
      size_t fieldEnd = fieldStart;
      while (fieldEnd < line.size() && line[fieldEnd] != u'\t' &&
             !(commas && line[fieldEnd] == u','))
        ++fieldEnd;
      while (col < m_nCols && GetColumnWidth(col) == 0) ++col;
      if (col >= m_nCols) break;
      SetCellTextW(row, col, Trimmed(line.substr(fieldStart, fieldEnd - fieldStart)).c_str());
      SetItemState(row, col, GetItemState(row, col) & ~GVIS_SELECTED);
      maxRow = std::max(maxRow, row);
      maxCol = std::max(maxCol, col);
      ++col;
      fieldStart = fieldEnd + 1;
    }
    if (lineEnd == CStringW::npos) break;
    lineStart = lineEnd + 1;
    ++row;
  }
  // The range starts at the requested cell even if hidden rows or columns were stepped over, and
  // ends at the furthest row and column written.
  if (maxRow >= 0) m_LastPastedRange = CCellRange(cell.row, cell.col, maxRow, maxCol);
  if (selectPastedCells) {
    if (maxRow >= 0) SetSelectedRange(cell.row, cell.col, maxRow, maxCol, true);
  } else {
    // A drop ends with no selection and no focus cell, so code running after it cannot find the
    // dragged cells through the selection.
    ResetSelectedRange();
    Refresh();
  }
  return true;
}

void CGridCtrl::CutSelectedText() {
  if (!m_bEditable) return;
  std::vector<CCellID> cells;
  // The cells are copied out first, because each edit below notifies the parent, whose handler may
  // change the selection and with it the map being walked.
  for (const auto& entry : m_SelectedCellMap) cells.push_back(entry.second);
  for (const CCellID& cell : cells) SetCellTextByEdit(cell.row, cell.col, u"");
}

// Hidden rows and columns keep their text. The others go through the edit path, so read-only cells
// and cells the parent refuses keep theirs too.
void CGridCtrl::ClearCells(const CCellRange& range) {
  for (int row = range.GetMinRow(); row <= range.GetMaxRow(); ++row)
    for (int col = range.GetMinCol(); col <= range.GetMaxCol(); ++col)
      if (GetRowHeight(row) > 0 && GetColumnWidth(col) > 0) SetCellTextByEdit(row, col, u"");
  if (m_bAllowDraw) Refresh();
}

bool CGridCtrl::ValidateEdit(int row, int col, const CStringW& text) {
  CGridCellBase* cell = GetCell(row, col);
  return cell == nullptr || cell->ValidateEdit(text);
}

// Changes a cell as if the user had typed the text: the parent may refuse at the start, then the
// cell validates, then the parent may refuse the result. A negative answer is a refusal; without a
// parent SendMessageToParent returns 0, which counts as consent.
void CGridCtrl::SetCellTextByEdit(int row, int col, const CStringW& text) {
  if (!m_bEditable) return;
  const CGridCellBase* cell = GetCell(row, col);
  if (cell != nullptr && cell->IsReadOnly()) return;
  if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0) return;
  // A copy is needed, since the cell's own text is overwritten before it is known whether the edit
  // stands.
  const CStringW old = cell != nullptr ? cell->GetText() : CStringW();
  if (old == text) return;
  // The new text goes in before validation, so a parent handling GVN_ENDLABELEDIT can read it from
  // the grid. A refusal puts the old text back.
  SetCellTextW(row, col, text.c_str());
  if (ValidateEdit(row, col, text) && SendMessageToParent(row, col, GVN_ENDLABELEDIT) >= 0) {
    SetModified(true, row, col);
    RedrawCell(row, col);
  } else {
    SetCellTextW(row, col, old.c_str());
  }
}

CCellID CGridCtrl::GetNextItem(CCellID start, int flags) const {
  // The low five bits of the flags serve directly as cell state bits; the modified flag is mapped
  // to its state bit separately. One common bit is enough for a match, and flags naming no state
  // match nothing.
  const UINT wanted =
      static_cast<UINT>(flags & 0x1F) | ((flags & GVNI_MODIFIED) ? GVIS_MODIFIED : 0);
  auto matches = [&](int row, int col) {
    const CGridCellBase* cell = GetCell(row, col);
    return cell != nullptr && (cell->GetState() & wanted) != 0;
  };
  const int firstRow = std::max(start.row, m_nFixedRows);
  // The multi-bit searches compare against their whole mask and come before the single directions,
  // so a partial overlap of bits does not select them.
  if ((flags & GVNI_ALL) == GVNI_ALL) {
    // Reading order from just after the start: a start of (2, 3) looks at (2, 4) to the row's end,
    // then at row 3 from the first unfixed column. A start in the fixed rows or at -1 skips this
    // loop and begins at the first unfixed row.
    for (int col = start.col + 1; col < m_nCols && start.row >= m_nFixedRows; ++col)
      if (col >= m_nFixedCols && matches(start.row, col)) return {start.row, col};
    for (int row = start.row >= m_nFixedRows ? start.row + 1 : firstRow; row < m_nRows; ++row)
      for (int col = m_nFixedCols; col < m_nCols; ++col)
        if (matches(row, col)) return {row, col};
    return {-1, -1};
  }
  // Here the column limit holds for every row: a start of (2, 3) looks only at columns 4 and up,
  // from row 2 downwards.
  if ((flags & GVNI_AREA) == GVNI_AREA) {
    for (int row = firstRow; row < m_nRows; ++row)
      for (int col = start.col < 0 ? m_nFixedCols : start.col + 1; col < m_nCols; ++col)
        if (matches(row, col)) return {row, col};
    return {-1, -1};
  }
  // The direction searches stay in the start cell's row or column and leave out the start cell
  // itself. If several directions are set, the first tested wins.
  if (flags & GVNI_ABOVE) {
    for (int row = start.row - 1; row >= m_nFixedRows; --row)
      if (matches(row, start.col)) return {row, start.col};
  } else if (flags & GVNI_BELOW) {
    for (int row = start.row + 1; row < m_nRows; ++row)
      if (matches(row, start.col)) return {row, start.col};
  } else if (flags & GVNI_TOLEFT) {
    for (int col = start.col - 1; col >= m_nFixedCols; --col)
      if (matches(start.row, col)) return {start.row, col};
  } else if (flags & GVNI_TORIGHT) {
    for (int col = start.col + 1; col < m_nCols; ++col)
      if (matches(start.row, col)) return {start.row, col};
  }
  return {-1, -1};
}

// ---- Dragging and the drop side of a drag ----

DWORD CGridCtrl::OnBeginDrag() {
  if (!m_bAllowDragAndDrop) return DROPEFFECT_NONE;
  const std::unique_ptr<TextData> text = CopyTextFromGrid();
  if (text == nullptr) return DROPEFFECT_NONE;
  const CCellID first = GetSelectedRange().GetTopLeft();
  SendMessageToParent(first.row, first.col, GVN_BEGINDRAG);
  m_MouseMode = MOUSE_DRAGGING;
  m_bLMouseButtonDown = false;
  // The dragged cells, kept: a drop into this grid clears the selection before a move would
  // empty them.
  std::vector<CCellID> dragged;
  for (const auto& entry : m_SelectedCellMap) dragged.push_back(entry.second);
  // Invalid before the drag, so a valid range afterwards shows that the drop wrote into this grid.
  m_LastPastedRange = CCellRange(-1, -1, -1, -1);
  DWORD effect = DROPEFFECT_NONE;
  // The call returns only when the drag is over. A drop on this grid runs OnDrop and
  // PasteTextToGrid inside it, which set m_LastPastedRange.
  const HRESULT result =
      DoDragDrop(DataObject(text->text, m_hWnd), DROPEFFECT_MOVE | DROPEFFECT_COPY, &effect);
  if (result != DRAGDROP_S_DROP) return DROPEFFECT_NONE;
  if ((effect & DROPEFFECT_MOVE) != 0) {
    const CCellRange written = m_LastPastedRange;
    if (!IsValid(written)) {
      // The drop went elsewhere, so the selection still names the dragged cells.
      CutSelectedText();
    } else if (m_bEditable) {
      // Moved within this grid: the cells the drop wrote keep their new text.
      for (const CCellID& cell : dragged)
        if (!written.InRange(cell)) SetCellTextByEdit(cell.row, cell.col, u"");
    }
  }
  return effect;
}

DWORD CGridCtrl::OnDragEnter(const TextData* data, DWORD keyState, POINT point) {
  if (!m_bAllowDragAndDrop || !m_bEditable || data == nullptr) return DROPEFFECT_NONE;
  // Stored even when the point hits no cell, so that OnDragLeave and OnDrop then find an invalid
  // cell and do nothing.
  m_LastDragOverCell = GetCellFromPoint(point, false);
  if (!IsValid(m_LastDragOverCell)) return DROPEFFECT_NONE;
  const CGridCellBase* cell = GetCell(m_LastDragOverCell.row, m_LastDragOverCell.col);
  if (cell != nullptr && cell->IsReadOnly()) return DROPEFFECT_NONE;
  SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
               GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) | GVIS_DROPHILITED);
  RedrawCell(m_LastDragOverCell);
  return (keyState & 0x8) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

DWORD CGridCtrl::OnDragOver(const TextData* data, DWORD keyState, POINT point) {
  if (!m_bAllowDragAndDrop || !m_bEditable || data == nullptr) return DROPEFFECT_NONE;
  const CCellID cellId = GetCellFromPoint(point, false);
  if (!IsValid(cellId)) {
    // The highlight is removed first, because OnDragLeave needs the old cell that the next line
    // forgets.
    OnDragLeave();
    m_LastDragOverCell = CCellID(-1, -1);
    return DROPEFFECT_NONE;
  }
  const CGridCellBase* cell = GetCell(cellId.row, cellId.col);
  if (cell != nullptr && cell->IsReadOnly()) return DROPEFFECT_NONE;
  // The highlight moves only when the pointer reaches another cell, which spares a repaint for
  // every mouse move within one.
  if (!(cellId == m_LastDragOverCell)) {
    if (IsValid(m_LastDragOverCell)) {
      SetItemState(
          m_LastDragOverCell.row, m_LastDragOverCell.col,
          GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GVIS_DROPHILITED);
      RedrawCell(m_LastDragOverCell);
    }
    m_LastDragOverCell = cellId;
    SetItemState(cellId.row, cellId.col, GetItemState(cellId.row, cellId.col) | GVIS_DROPHILITED);
    RedrawCell(cellId);
  }
  return (keyState & 0x8) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

// Takes the highlight away but keeps m_LastDragOverCell, which OnDrop still uses as its paste
// target after this call.
void CGridCtrl::OnDragLeave() {
  if (!IsValid(m_LastDragOverCell)) return;
  SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
               GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GVIS_DROPHILITED);
  RedrawCell(m_LastDragOverCell);
}

// The target is the cell last highlighted, not the point passed in. Null data is turned down by
// PasteTextToGrid.
bool CGridCtrl::OnDrop(const TextData* data, DWORD, POINT) {
  m_MouseMode = MOUSE_NOTHING;
  if (!m_bAllowDragAndDrop || !m_bEditable || !IsValid(m_LastDragOverCell)) return false;
  const CGridCellBase* cell = GetCell(m_LastDragOverCell.row, m_LastDragOverCell.col);
  if (cell != nullptr && cell->IsReadOnly()) return false;
  OnDragLeave();
  return PasteTextToGrid(m_LastDragOverCell, data, false);
}

// ---- Separated text files ----

bool CGridCtrl::Save(const char* fileName, char separator) {
  std::ofstream out;
  // Binary mode keeps line feeds as written, so a line break inside a quoted field comes back
  // unchanged. A null name leaves the stream closed and ends in the error report below.
  if (fileName != nullptr) out.open(fileName, std::ios::out | std::ios::trunc | std::ios::binary);
  if (!out.is_open()) {
    ReportFileError(m_hWnd, fileName, false);
    return false;
  }
  // Rows start at 0 with the fixed ones included, because Load takes the first record as the
  // column headings.
  for (int row = 0; row < m_nRows; ++row) {
    std::string line;
    for (int col = 0; col < m_nCols; ++col) {
      line += Quoted(qs::platform::Utf16ToUtf8(GetCellTextW(row, col)), separator);
      if (col + 1 < m_nCols) line += separator;
    }
    line += '\n';
    out << line;
  }
  // Closing flushes the last buffered text, so the single check after it covers errors from the
  // writes as well as from the close.
  out.close();
  if (out.fail()) {
    MessageBoxA(m_hWnd, "Unable to save grid list", nullptr, MB_OK);
    return false;
  }
  return true;
}

bool CGridCtrl::Load(const char* fileName, char separator) {
  // A virtual grid stores no cells that could be filled.
  if (m_bVirtualMode) return false;
  std::ifstream in;
  if (fileName != nullptr) in.open(fileName, std::ios::in | std::ios::binary);
  if (!in.is_open()) {
    ReportFileError(m_hWnd, fileName, true);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    MessageBoxA(m_hWnd, "Unable to load grid data", nullptr, MB_OK);
    return false;
  }
  const std::string text = buffer.str();
  // The old contents go only after the whole file has been read, so a failed open or read leaves
  // the grid as it was.
  DeleteAllItems();
  size_t at = 0;
  std::vector<std::string> fields;
  // The grid is empty now, so the first InsertColumn creates row 0 and the first record's fields
  // become its headings.
  if (ReadRecord(text, at, separator, fields))
    for (const std::string& heading : fields)
      InsertColumn(qs::platform::Utf8ToUtf16(heading).c_str(),
                   DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  while (ReadRecord(text, at, separator, fields)) {
    // The first field is the row's heading in column 0, and the loop below starts at field 1.
    // Fields beyond the last column are dropped; a short record leaves its remaining cells as
    // created.
    const int row = InsertRow(qs::platform::Utf8ToUtf16(fields[0]).c_str());
    if (row < 0) break;
    for (size_t i = 1; i < fields.size() && static_cast<int>(i) < m_nCols; ++i) {
      const int col = static_cast<int>(i);
      SetCellText(row, col, fields[i].c_str());
      SetModified(true, row, col);
    }
  }
  for (int col = 0; col < m_nCols; ++col)
    if (GetColumnWidth(col) > 0) AutoSizeColumn(col, m_nAutoSizeColumnStyle, false);
  ResetScrollBars();
  return true;
}
