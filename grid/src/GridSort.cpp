// CGridCtrl: sorting the non-fixed rows by the cells of one column, and the compare functions.

#include <cstdlib>
#include <string>

#include <common/DateTimeText.h>
#include <common/StringUtils.h>
#include <grid/GridCtrl.h>

namespace {

// Both process-wide switches are on and nothing changes them.
constexpr bool kLogicalTextSort = true;
constexpr bool kCaseInsensitiveTextSort = true;

int Sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The units compared one by one, ASCII letters folded to lower case when asked.
int CompareUnits(const CStringW& a, const CStringW& b, bool ignoreCase) {
  auto fold = [ignoreCase](char16_t c) -> char16_t {
    return ignoreCase && c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
  };
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The text as the C library's number readers see it: ASCII kept, anything else ends it.
std::string AsciiPrefix(const CStringW& text) {
  std::string out;
  for (char16_t c : text) {
    if (c == 0 || c > 0x7F) break;
    out += static_cast<char>(c);
  }
  return out;
}

}  // namespace

int CompareCellsAsText(const CGridCellBase* cell1, const CGridCellBase* cell2, LPARAM) {
  if (cell1 == nullptr || cell2 == nullptr) return 0;
  const CStringW a = cell1->GetText(), b = cell2->GetText();
  if (kLogicalTextSort) return CompareLogicalW(a, b);
  return CompareUnits(a, b, kCaseInsensitiveTextSort);
}

int CompareCellsAsNumbers(const CGridCellBase* cell1, const CGridCellBase* cell2, LPARAM) {
  if (cell1 == nullptr || cell2 == nullptr) return 0;
  auto value = [](const CStringW& text) {
    CStringW plain;
    for (char16_t c : text)
      if (c != u',') plain += c;
    const std::string ascii = AsciiPrefix(plain);
    return std::strtod(ascii.c_str(), nullptr);
  };
  return Sign(value(cell1->GetText()), value(cell2->GetText()));
}

int CompareCellsAsDates(const CGridCellBase* cell1, const CGridCellBase* cell2, LPARAM) {
  if (cell1 == nullptr || cell2 == nullptr) return 0;
  const CStringW a = cell1->GetText(), b = cell2->GetText();
  std::int64_t t1 = 0, t2 = 0;
  if (ParseDateTimeText(a, t1) && ParseDateTimeText(b, t2)) return t1 < t2 ? -1 : (t1 > t2 ? 1 : 0);
  return CompareUnits(a, b, kCaseInsensitiveTextSort);
}

int CompareCellsAsIntegers(const CGridCellBase* cell1, const CGridCellBase* cell2, LPARAM) {
  if (cell1 == nullptr || cell2 == nullptr) return 0;
  const long a = std::strtol(AsciiPrefix(cell1->GetText()).c_str(), nullptr, 10);
  const long b = std::strtol(AsciiPrefix(cell2->GetText()).c_str(), nullptr, 10);
  return a < b ? -1 : (a > b ? 1 : 0);
}

UINT CGridCtrl::GetColumnSortKind(int col) const {
  if (col < 0 || static_cast<size_t>(col) >= m_arColSortKinds.size()) return 0;
  return m_arColSortKinds[static_cast<size_t>(col)];
}

bool CGridCtrl::SetColumnSortKind(int col, int kind) {
  if (col < 0 || static_cast<size_t>(col) >= m_arColSortKinds.size() || kind < 0) return false;
  m_arColSortKinds[static_cast<size_t>(col)] = static_cast<UINT>(kind);
  return true;
}

bool CGridCtrl::SortByColumn(int col, bool ascending, LPARAM userValue) {
  SetSortColumn(col);
  m_bAscending = ascending;
  ResetSelectedRange();
  PFNLVCOMPARE compare = m_pfnCompare;
  if (compare == nullptr) {
    switch (GetColumnSortKind(col)) {
      case GVSORT_NUMERIC:
        compare = &CompareCellsAsNumbers;
        break;
      case GVSORT_DATE:
        compare = &CompareCellsAsDates;
        break;
      default:
        compare = &CompareCellsAsText;
        break;
    }
  }
  return SortItems(compare, col, ascending, userValue);
}

bool CGridCtrl::SortTextItems(int col, bool ascending, LPARAM userValue) {
  return SortItems(&CompareCellsAsText, col, ascending, userValue);
}

bool CGridCtrl::SortItems(PFNLVCOMPARE compare, int col, bool ascending, LPARAM userValue) {
  SetSortColumn(col);
  m_bAscending = ascending;
  ResetSelectedRange();
  return SortRows(compare, col, ascending, userValue, m_nFixedRows, -1);
}

// A stable merge sort of whole rows. Every comparison only decides which of two rows goes
// first, so an inconsistent compare function (the date comparison falls back to text for a
// pair with one non-date) still ends with every row in place exactly once.
bool CGridCtrl::SortRows(PFNLVCOMPARE compare, int col, bool ascending, LPARAM userValue, int low,
                         int high) {
  if (compare == nullptr || col < 0 || col >= m_nCols) return false;
  if (high == -1) high = m_nRows - 1;
  if (low < 0 || high >= m_nRows || low >= high) return false;
  // In virtual mode the cells are not the grid's: there is nothing to move.
  if (m_bVirtualMode) return false;

  const size_t count = static_cast<size_t>(high - low + 1);
  std::vector<int> order(count), scratch(count);
  for (size_t i = 0; i < count; ++i) order[i] = low + static_cast<int>(i);
  // True when row b must come before row a (so a keeps its place on a tie).
  auto before = [&](int b, int a) {
    const CGridCellBase* cb = m_RowData[static_cast<size_t>(b)][static_cast<size_t>(col)];
    const CGridCellBase* ca = m_RowData[static_cast<size_t>(a)][static_cast<size_t>(col)];
    const int result = compare(cb, ca, userValue);
    return ascending ? result < 0 : result > 0;
  };
  for (size_t width = 1; width < count; width *= 2) {
    for (size_t start = 0; start < count; start += 2 * width) {
      const size_t mid = std::min(start + width, count), end = std::min(start + 2 * width, count);
      size_t i = start, j = mid, k = start;
      while (i < mid && j < end)
        scratch[k++] = before(order[j], order[i]) ? order[j++] : order[i++];
      while (i < mid) scratch[k++] = order[i++];
      while (j < end) scratch[k++] = order[j++];
    }
    order.swap(scratch);
  }

  std::vector<std::vector<CGridCellBase*>> rows(count);
  std::vector<UINT> heights(count);
  for (size_t i = 0; i < count; ++i) {
    rows[i] = std::move(m_RowData[static_cast<size_t>(order[i])]);
    heights[i] = m_arRowHeights[static_cast<size_t>(order[i])];
  }
  for (size_t i = 0; i < count; ++i) {
    const int row = low + static_cast<int>(i);
    m_RowData[static_cast<size_t>(row)] = std::move(rows[i]);
    m_arRowHeights[static_cast<size_t>(row)] = heights[i];
    if (order[i] != row)
      for (int c = 0; c < m_nCols; ++c)
        if (CGridCellBase* cell = m_RowData[static_cast<size_t>(row)][static_cast<size_t>(c)])
          cell->SetCoords(row, c);
  }
  return true;
}
