#pragma once
// The description of one text run: its text, font name and size, its box in page space
// and the largest gap between neighbouring characters; and the rotation-aware measures of
// a rectangle that page text uses.

#include <host/HostCalls.h>
#include <host/PDETypes.h>
#include <platform/Strings.h>

class CTextRunInfo {
 public:
  CTextRunInfo();
  ~CTextRunInfo();

  void Reset();
  // Fills the record from a run of a text element; false for a run without characters or
  // bytes. A host error reading the run's characters, bytes or boxes raises (they decide
  // what the run covers); the font and the Unicode translation fall back to the bytes. With
  // `trimLeadingSpaces` the text loses its leading white space and the box starts at the first
  // character kept.
  bool ReadRun(PDEText text, int run, bool trimLeadingSpaces);
  void ReadBoxAndGaps(PDEText text, int run);
  bool IsAllSpaces() const;
  // Strictly overlapping: touching does not count. False when not valid.
  bool OverlapsRect(const ASFixedRect& rect) const;
  double GetHeight(int rotation) const;
  double GetWidth(int rotation) const;
  double GetGapAfter(int rotation, const ASFixedRect& previous) const;
  double GetLineGap(int rotation, const ASFixedRect& other) const;

  CStringW Text;
  ASAtom FontName;
  double FontSize;
  ASFixedRect Box;  // page space
  double LargestGap;
  bool Valid;
};

double RectHeightForRotation(const ASFixedRect& rect, int rotation);
double RectWidthForRotation(const ASFixedRect& rect, int rotation);
double RectGapAfterForRotation(const ASFixedRect& rect, int rotation, const ASFixedRect& previous);
double RectLineGapForRotation(const ASFixedRect& rect, int rotation, const ASFixedRect& other);
