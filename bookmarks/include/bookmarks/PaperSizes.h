#pragma once
// Standard paper sizes in points: a fixed table of 22 rows (identifier, width, height,
// name), the rectangle of a size, the name of a page rectangle by the nearest size, and a
// record holding one paper size.
//
// The identifiers are not in row order (5 Legal, 6 Letter, 9 Custom Size). The ANSI and
// Arch rows are stored landscape (the longer side as width), the others portrait; matching
// a page against the table takes either orientation of every row.

#include <host/HostTypes.h>
#include <platform/Strings.h>

constexpr ASInt32 kPaperSizeLetter = 6;
constexpr ASInt32 kPaperSizeCustom = 9;

// 22.
int GetPaperSizeCount();
// The row of the identifier; -1 when the table has none.
int GetPaperSizeIndex(ASInt32 id);
// The width or height of the identifier's row; 0 when the table has none.
ASInt32 GetPaperWidth(ASInt32 id);
ASInt32 GetPaperHeight(ASInt32 id);
// The parts of a row; false for a row outside 0 to 21.
bool GetPaperSizeId(int row, ASInt32& id);
bool GetPaperSizeName(int row, CString& name);
bool GetPaperSizeRow(int row, ASInt32& id, ASInt32& width, ASInt32& height, CString& name);
// Left 0, bottom 0, right the width, top the height, as fixed numbers.
bool GetPaperSizeRectByIndex(int row, ASFixedRect& rect);
bool GetPaperSizeRect(ASInt32 id, ASFixedRect& rect);
// The identifier of the row nearest to the sides (distance: the sum of the two sides'
// differences, the row taken in whichever orientation is nearer); the first row wins a tie.
// Custom Size (9) when the nearest is farther than the tolerance in points.
ASInt32 ClosestPaperSize(ASInt32 shortSide, ASInt32 longSide, ASInt32 tolerance);
// The name of the nearest size of the rectangle (sides rounded to whole points);
// "Custom Size (W x H in)" when none is near enough; " Landscape" appended when the
// rectangle is wider than high.
bool DescribePaperSize(const ASFixedRect& rect, ASInt32 tolerance, CString& out);

class CPaperSize {
 public:
  // Custom Size, no size, not set.
  CPaperSize() = default;
  // A size of the table: its width and height, set.
  explicit CPaperSize(ASInt32 id);
  // A custom size, set.
  CPaperSize(ASInt32 width, ASInt32 height, ASInt16 extra);

  ASInt32 Id = kPaperSizeCustom;
  ASInt32 Width = 0;
  ASInt32 Height = 0;
  bool IsSet = false;
  ASInt16 Extra = 0;
};
