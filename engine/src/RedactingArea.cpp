/*
 * Turns the selected annotations of a page into rectangles to redact, and files rectangles in a
 * grid of cells so that those near a box can be found without testing the whole list.
 * CollectPageRedactingAreas drives the first part: for each mark it reads the code and the
 * rectangles, then appends one area per rectangle. CRectGrid::OfAreas files such a list in order,
 * so a number from Candidates is an index into that list. Candidates may return rectangles that
 * don't touch the box, so an exact test is left to the caller.
 */
#include <engine/RedactingArea.h>

#include <algorithm>
#include <cstdio>

#include <common/HostValues.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/CosStrings.h>
#include <engine/RedactingSettings.h>
#include <platform/Unicode.h>

namespace {

bool IsBlankW(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v' ||
         c == 0xA0;
}

// The grid's cells are 16 points wide and high (2^20 fixed units): cell c along an axis holds
// the coordinates from c * 16 up to (c + 1) * 16 points, its lower edge included, so a
// coordinate lies in exactly one cell and an edge shared by two rectangles in the same one.
constexpr int kCellShift = 20;
// A rectangle over more cells than this is kept in the list every look-up gets.
constexpr std::int64_t kMostCellsFiled = 256;

// Both ends are inclusive, hence the + 1 in Count: cells 0 to 2 are three cells.
struct CellSpan {
  std::int32_t left, bottom, right, top;
  std::int64_t Count() const {
    return (std::int64_t{right} - left + 1) * (std::int64_t{top} - bottom + 1);
  }
};

// Normalizing first keeps left <= right and bottom <= top, so a span has at least one cell. The
// shift rounds down: 10 to 40 points gives cells 0 to 2, and -1 point lies in cell -1.
CellSpan CellsOf(const ASFixedRect& rect) {
  const ASFixedRect r = NormalizedRect(rect);
  return CellSpan{r.left >> kCellShift, r.bottom >> kCellShift, r.right >> kCellShift,
                  r.top >> kCellShift};
}

// The casts to 32 bits stop a negative x from spreading its sign bits over the half that holds y.
std::uint64_t CellKey(std::int32_t x, std::int32_t y) {
  return (std::uint64_t{static_cast<std::uint32_t>(y)} << 32) | static_cast<std::uint32_t>(x);
}

}  // namespace

void CRectGrid::Add(const ASFixedRect& rect) {
  const auto number = static_cast<std::uint32_t>(m_count++);
  const CellSpan span = CellsOf(rect);
  // A span of 16 by 16 cells (256) is still filed cell by cell; 17 by 16 (272) goes to the wide
  // list.
  if (span.Count() > kMostCellsFiled) {
    m_wide.push_back(number);
    return;
  }
  for (std::int32_t y = span.bottom; y <= span.top; ++y)
    for (std::int32_t x = span.left; x <= span.right; ++x) m_cells[CellKey(x, y)].push_back(number);
}

void CRectGrid::Clear() {
  m_cells.clear();
  m_wide.clear();
  m_count = 0;
}

void CRectGrid::Candidates(const ASFixedRect& box, std::vector<std::uint32_t>& out) const {
  out.clear();
  const CellSpan span = CellsOf(box);
  // With more cells to visit than rectangles stored, returning every number is cheaper. An empty
  // grid also ends here, with nothing in out.
  if (span.Count() > static_cast<std::int64_t>(m_count)) {
    for (std::size_t i = 0; i < m_count; ++i) out.push_back(static_cast<std::uint32_t>(i));
    return;
  }
  out = m_wide;
  int lists = m_wide.empty() ? 0 : 1;
  for (std::int32_t y = span.bottom; y <= span.top; ++y) {
    for (std::int32_t x = span.left; x <= span.right; ++x) {
      const auto found = m_cells.find(CellKey(x, y));
      if (found == m_cells.end()) continue;
      out.insert(out.end(), found->second.begin(), found->second.end());
      ++lists;
    }
  }
  // Each list is in ascending order already; more than one may share numbers.
  if (lists > 1) {
    // A rectangle that covers several visited cells is found once in each, so the joined lists
    // need sorting before unique can drop the repeats.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
}

CRectGrid CRectGrid::OfAreas(const std::vector<CRedactingArea>& areas) {
  CRectGrid grid;
  for (const CRedactingArea& area : areas) grid.Add(area.Rect);
  return grid;
}

ASFixedRect NormalizedRect(const ASFixedRect& rect) {
  ASFixedRect out = rect;
  if (out.left > out.right) std::swap(out.left, out.right);
  if (out.bottom > out.top) std::swap(out.bottom, out.top);
  return out;
}

// Returns false, with rects empty, for a subtype that isn't handled here.
bool CollectRedactingAreas(const CRedactingSettings& /*settings*/, PDAnnot annot,
                           std::vector<ASFixedRect>& rects) {
  rects.clear();
  const ASAtom subtype = PDAnnotGetSubtype(annot);
  ASFixedRect box{};
  if (subtype == Atom("Square")) {
    PDAnnotGetRect(annot, &box);
    rects.push_back(NormalizedRect(box));
    return true;
  }
  if (subtype != Atom("Highlight") && subtype != Atom("StrikeOut") && subtype != Atom("Underline"))
    return false;
  const CosObj quads = CosDictGet(PDAnnotGetCosObj(annot), Atom("QuadPoints"));
  if (CosObjGetType(quads) != CosArray) {
    // A mark without quadrilaterals still shows its rectangle: it covers that.
    PDAnnotGetRect(annot, &box);
    rects.push_back(NormalizedRect(box));
    return true;
  }
  // Eight numbers make one quadrilateral; an incomplete one at the end is dropped, so 20 numbers
  // give 2.
  const ASTArraySize count = CosArrayLength(quads) / 8;
  for (ASTArraySize q = 0; q < count; ++q) {
    ASFixed xs[4], ys[4];
    for (int k = 0; k < 4; ++k) {
      xs[k] = CosFixedValue(CosArrayGet(quads, q * 8 + 2 * k));
      ys[k] = CosFixedValue(CosArrayGet(quads, q * 8 + 2 * k + 1));
    }
    // Starting from corner 0 and widening over the other three makes the order of the corners
    // irrelevant; a slanted quadrilateral yields its bounding box.
    ASFixedRect r{xs[0], ys[0], xs[0], ys[0]};  // left, top, right, bottom
    for (int k = 1; k < 4; ++k) {
      r.left = std::min(r.left, xs[k]);
      r.right = std::max(r.right, xs[k]);
      r.bottom = std::min(r.bottom, ys[k]);
      r.top = std::max(r.top, ys[k]);
    }
    rects.push_back(r);
  }
  return true;
}

CString GetRedactingAnnotCode(PDAnnot annot) {
  const CosObj contents = CosDictGet(PDAnnotGetCosObj(annot), Atom("Contents"));
  if (CosObjGetType(contents) != CosString) return {};
  CStringW text;
  if (!GetCosTextW(contents, text, false)) return {};
  const auto crlf = text.find(u"\r\n");
  // Only the first line is the code, but a line break at the very start doesn't cut: "\r\nB6"
  // gives "B6" after trimming.
  if (crlf != CStringW::npos && crlf > 0) text.resize(crlf);
  size_t first = 0, last = text.size();
  while (first < last && IsBlankW(text[first])) ++first;
  while (last > first && IsBlankW(text[last - 1])) --last;
  return qs::platform::Utf16ToUtf8(text.substr(first, last - first));
}

bool MarksFigureDescription(PDAnnot annot) {
  const CosObj describes =
      CosDictGet(PDAnnotGetCosObj(annot), ASAtomFromString(kFigureDescriptionMarkKey));
  return CosObjGetType(describes) == CosBoolean && CosBooleanValue(describes) != 0;
}

// Appends to areas without clearing it, and returns the number of areas added, not of marks.
int CollectPageRedactingAreas(CRedactingSettings& settings, CAcrobatPage& page, int pageNumber,
                              std::vector<CRedactingArea>& areas) {
  int added = 0;
  std::vector<ASFixedRect> rects;
  // Going from last to first puts the annotation indices in descending order, so removing one
  // doesn't shift those that follow in the list.
  for (int i = page.GetAnnotCount() - 1; i >= 0; --i) {
    const PDAnnot annot = page.GetAnnot(i);
    if (!PDAnnotIsValid(annot) || !settings.IsSelectedRedactingAnnot(annot)) continue;
    CRedactingArea area;
    area.AnnotIndex = i;
    area.Annot = annot;
    area.Code = GetRedactingAnnotCode(annot);
    area.DescribesFigure = MarksFigureDescription(annot);
    if (!CollectRedactingAreas(settings, annot, rects)) continue;
    if (settings.DoNotAllowRedactingWithoutExemptionCode && area.Code.empty()) continue;
    for (const ASFixedRect& rect : rects) {
      area.Rect = rect;
      areas.push_back(area);
      ++added;
      if (settings.SaveLogFile) {
        char line[512];
        std::snprintf(line, sizeof line,
                      "Page %d, Redacting Box %d, Location x(%f-%f) y(%f-%f), Exemption Code: ",
                      pageNumber, i + 1, ASFixedToFloat(rect.left), ASFixedToFloat(rect.right),
                      ASFixedToFloat(rect.bottom), ASFixedToFloat(rect.top));
        settings.LogLine(line + area.Code);
      }
      area.AnnotIndex = -1;  // a mark is deleted through its first area only
      area.Annot = PDAnnot{};
    }
  }
  return added;
}
