/*
 * Keeps a fixed table of paper sizes in points and answers questions about it in both directions.
 * Going forward, an id or a row number leads to a size, a name or a rectangle in fixed-point
 * numbers. Going back, a measured rectangle is rounded to whole points, matched to the nearest row
 * within a tolerance and described in words. Row numbers are positions for filling a list and
 * differ from ids, so GetPaperSizeIndex translates between them.
 */
#include <bookmarks/PaperSizes.h>

#include <cstdio>
#include <cstdlib>

#include <docmodel/FixedGeometry.h>

namespace {

// The id is a value of its own and not the position in the table: Letter has id 6 but stands at
// row 17.
struct PaperRow {
  ASInt32 id;
  ASInt32 width;
  ASInt32 height;
  const char* name;
};

// Whole points, 72 to the inch; the ISO sizes rounded from millimetres, the inch sizes
// exact (17 x 22 in is 1224 x 1584 pt).
constexpr PaperRow kRows[] = {
    {0, 2384, 3370, "A0 (841 x 1189 mm)"},   {1, 1684, 2384, "A1 (594 x 841 mm)"},
    {2, 1191, 1684, "A2 (420 x 594 mm)"},    {3, 842, 1191, "A3 (297 x 420 mm)"},
    {4, 595, 842, "A4 (210 x 297 mm)"},      {10, 420, 595, "A5 (148 x 210 mm)"},
    {11, 298, 420, "A6 (105 x 148 mm)"},     {12, 210, 298, "A7 (74 x 105 mm)"},
    {13, 147, 210, "A8 (52 x 74 mm)"},       {14, 1584, 1224, "ANSI C (17 x 22 in)"},
    {15, 2448, 1584, "ANSI D (22 x 34 in)"}, {16, 3168, 2448, "ANSI E (34 x 44 in)"},
    {17, 864, 648, "Arch A (12 x 9 in)"},    {18, 1296, 864, "Arch B (18 x 12 in)"},
    {19, 1728, 1296, "Arch C (24 x 18 in)"}, {20, 2592, 1728, "Arch D (36 x 24 in)"},
    {21, 3456, 2592, "Arch E (48 x 36 in)"}, {6, 612, 792, "Letter (8.5 x 11 in)"},
    {5, 612, 1008, "Legal (8.5 x 14 in)"},   {7, 540, 720, "Executive (7.5 x 10 in)"},
    {8, 792, 1224, "Ledger (11 x 17 in)"},   {kPaperSizeCustom, 0, 0, "Custom Size"},
};
constexpr int kRowCount = static_cast<int>(sizeof kRows / sizeof kRows[0]);

bool InTable(int row) { return row >= 0 && row < kRowCount; }

// Whole points as a fixed number, clamped to the fixed range's ends.
ASFixed PointsToFixed(ASInt32 points) {
  if (points < -32767) return static_cast<ASFixed>(0x80000000u);
  if (points > 32767) return 0x7FFFFFFF;
  // The shift is done on an unsigned value because shifting a negative one left was undefined
  // before C++20. 595 points become 595 x 65536 = 38993920.
  return static_cast<ASFixed>(static_cast<ASUns32>(points) << 16);
}

ASInt32 RoundToPoints(ASFixed value) {
  // Widened to 64 bits so that adding the half cannot overflow. 595.28 gives 595 and 595.5 gives
  // 596.
  return static_cast<ASInt32>((static_cast<long long>(value) + 0x8000) >> 16);
}

}  // namespace

int GetPaperSizeCount() { return kRowCount; }

int GetPaperSizeIndex(ASInt32 id) {
  for (int row = 0; row < kRowCount; ++row)
    if (kRows[row].id == id) return row;
  return -1;
}

ASInt32 GetPaperWidth(ASInt32 id) {
  const int row = GetPaperSizeIndex(id);
  // An unknown id gives 0, the same as the custom row, so 0 does not tell the two apart.
  return row < 0 ? 0 : kRows[row].width;
}

ASInt32 GetPaperHeight(ASInt32 id) {
  const int row = GetPaperSizeIndex(id);
  return row < 0 ? 0 : kRows[row].height;
}

bool GetPaperSizeId(int row, ASInt32& id) {
  if (!InTable(row)) return false;
  id = kRows[row].id;
  return true;
}

bool GetPaperSizeName(int row, CString& name) {
  if (!InTable(row)) return false;
  name = kRows[row].name;
  return true;
}

bool GetPaperSizeRow(int row, ASInt32& id, ASInt32& width, ASInt32& height, CString& name) {
  if (!InTable(row)) return false;
  id = kRows[row].id;
  width = kRows[row].width;
  height = kRows[row].height;
  name = kRows[row].name;
  return true;
}

// The rectangle starts at the origin, so right is the width and top is the height; rect is
// untouched when the row is out of range.
bool GetPaperSizeRectByIndex(int row, ASFixedRect& rect) {
  if (!InTable(row)) return false;
  rect.left = 0;
  rect.bottom = 0;
  rect.right = PointsToFixed(kRows[row].width);
  rect.top = PointsToFixed(kRows[row].height);
  return true;
}

bool GetPaperSizeRect(ASInt32 id, ASFixedRect& rect) {
  const int row = GetPaperSizeIndex(id);
  return row >= 0 && GetPaperSizeRectByIndex(row, rect);
}

// The distance is the sum of the differences of both sides, taken upright and turned because the
// table has rows of both orientations. 1224 x 1584 is 720 away from ANSI C upright but 0 turned.
// On a tie the earlier row wins.
ASInt32 ClosestPaperSize(ASInt32 shortSide, ASInt32 longSide, ASInt32 tolerance) {
  long long best = 100000;
  ASInt32 bestId = kPaperSizeCustom;
  for (const PaperRow& row : kRows) {
    const long long upright = std::llabs(static_cast<long long>(row.width) - shortSide) +
                              std::llabs(static_cast<long long>(row.height) - longSide);
    const long long turned = std::llabs(static_cast<long long>(row.height) - shortSide) +
                             std::llabs(static_cast<long long>(row.width) - longSide);
    const long long distance = upright < turned ? upright : turned;
    if (distance < best) {
      best = distance;
      bestId = row.id;
    }
  }
  // The tolerance covers both sides together: 600 x 842 is 5 from A4, so tolerance 5 gives A4 and
  // 4 gives custom.
  return best > tolerance ? kPaperSizeCustom : bestId;
}

bool DescribePaperSize(const ASFixedRect& rect, ASInt32 tolerance, CString& out) {
  const ASInt32 width = RoundToPoints(FixedRectWidth(rect));
  const ASInt32 height = RoundToPoints(FixedRectHeight(rect));
  // The shorter side goes first, as ClosestPaperSize expects; the orientation is added to the text
  // at the end.
  const ASInt32 id = width < height ? ClosestPaperSize(width, height, tolerance)
                                    : ClosestPaperSize(height, width, tolerance);
  const int row = GetPaperSizeIndex(id);
  out = row < 0 ? "Unknown Size" : kRows[row].name;
  if (id == kPaperSizeCustom) {
    char text[96];
    // At 72 points to the inch, 360 x 504 reads "Custom Size (5.0 x 7.0 in)", width first.
    std::snprintf(text, sizeof text, "Custom Size (%3.1f x %3.1f in)", width / 72.0, height / 72.0);
    out = text;
  }
  // A square page is not called landscape.
  if (height < width) out += " Landscape";
  return true;
}

// An unknown id still counts as set, with width and height 0.
CPaperSize::CPaperSize(ASInt32 id)
    : Id(id), Width(GetPaperWidth(id)), Height(GetPaperHeight(id)), IsSet(true) {}

CPaperSize::CPaperSize(ASInt32 width, ASInt32 height, ASInt16 extra)
    : Id(kPaperSizeCustom), Width(width), Height(height), IsSet(true), Extra(extra) {}
