// Text run descriptions.
#include <docmodel/TextRunInfo.h>

#include <common/HostErrors.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <vector>

#include <common/HostOwners.h>
#include <common/HostValues.h>
#include <docmodel/AcrobatElement.h>
#include <docmodel/FixedGeometry.h>
#include <platform/Unicode.h>

// Height is measured across the reading direction, so at 90 and 270 the horizontal extent of the
// box is returned: a box 12 wide and 80 tall is 12 high at 90. A rotation that is not one of the
// four quarter turns gives 0.
double RectHeightForRotation(const ASFixedRect& r, int rotation) {
  if (rotation == 0 || rotation == 180)
    return std::fabs(FixedToDouble(r.top) - FixedToDouble(r.bottom));
  if (rotation == 90 || rotation == 270)
    return std::fabs(FixedToDouble(r.right) - FixedToDouble(r.left));
  return 0;
}

double RectWidthForRotation(const ASFixedRect& r, int rotation) {
  if (rotation == 0 || rotation == 180)
    return std::fabs(FixedToDouble(r.right) - FixedToDouble(r.left));
  if (rotation == 90 || rotation == 270)
    return std::fabs(FixedToDouble(r.top) - FixedToDouble(r.bottom));
  return 0;
}

// Distance from the end of p to the start of r along the reading direction, negative when they
// overlap. At 0, p ending at 100 and r starting at 112 give 12; at 90 the text runs upwards, so
// r.bottom is compared with p.top.
double RectGapAfterForRotation(const ASFixedRect& r, int rotation, const ASFixedRect& p) {
  switch (rotation) {
    case 0:
      return FixedToDouble(r.left - p.right);
    case 90:
      return FixedToDouble(r.bottom - p.top);
    case 180:
      return FixedToDouble(p.left - r.right);
    case 270:
      return FixedToDouble(p.bottom - r.top);
    default:
      return 0;
  }
}

// At 0 the gap is positive when r lies above o: a bottom of 700 over a top of 688 gives 12.
double RectLineGapForRotation(const ASFixedRect& r, int rotation, const ASFixedRect& o) {
  switch (rotation) {
    case 0:
      return FixedToDouble(r.bottom - o.top);
    case 90:
      return FixedToDouble(r.left - o.right);
    case 180:
      return FixedToDouble(o.bottom - r.top);
    case 270:
      return FixedToDouble(o.left - r.right);
    default:
      return 0;
  }
}

CTextRunInfo::CTextRunInfo() { Reset(); }

CTextRunInfo::~CTextRunInfo() = default;

void CTextRunInfo::Reset() {
  Valid = false;
  Text.clear();
  FixedRectClear(Box);
  FontSize = 0;
  FontName = 0;
  LargestGap = 0;
}

void CTextRunInfo::ReadBoxAndGaps(PDEText text, int run) {
  PDETextGetBBox(text, kPDETextRun, run, &Box);
  const int first = PDETextRunGetCharOffset(text, run);
  const int n = PDETextRunGetNumChars(text, run);
  LargestGap = 0;
  ASFixedRect previous{};
  // Neighbouring characters are compared in pairs, and the larger of the horizontal and vertical
  // gap counts. The first has no neighbour before it, so a run of one character keeps a LargestGap
  // of 0.
  for (int i = first; i < first + n; ++i) {
    ASFixedRect box{};
    PDETextGetBBox(text, kPDETextChar, i, &box);
    if (i > first) {
      const double gap =
          std::max(FixedRectHorizontalGap(box, previous), FixedRectVerticalGap(box, previous));
      if (gap > LargestGap) LargestGap = gap;
    }
    previous = box;
  }
}

// The text comes from the host's Unicode translation of the run (its font's ToUnicode,
// encoding and glyph names), with the ligature codes of StandardEncoding and
// MacRomanEncoding fonts spelled out. When the translation gives nothing, the bytes with
// their ligatures spelled out are taken as host (UTF-8) text.
bool CTextRunInfo::ReadRun(PDEText text, int run, bool trimLeadingSpaces) {
  // Valid stays false until the last step, so neither an early return nor a host error leaves a
  // half-read run marked as usable.
  Valid = false;
  // The run's characters, bytes and box decide what the run covers: a host error there
  // raises rather than describing the run as empty. Only the font (for ligatures) and the
  // Unicode translation have fallbacks.
  const int chars = PDETextRunGetNumChars(text, run);
  if (chars < 1) return false;
  const ASInt32 length = PDETextGetText(text, kPDETextRun, run, nullptr);
  if (length < 1) return false;
  std::vector<unsigned char> bytes(static_cast<size_t>(length) + 1, 0);
  // A byte may grow to two characters when a ligature is spelled out, so three bytes need room for
  // six characters and a terminating zero.
  std::vector<char> expanded(2 * static_cast<size_t>(length) + 2, 0);
  ASAtom encoding = ASAtomNull;
  PDETextGetText(text, kPDETextRun, run, bytes.data());
  try {
    PDEFontAttrs attrs{};
    PDEFontGetAttrs(PDETextGetFont(text, kPDETextRun, run), &attrs, sizeof attrs);
    FontName = attrs.name;
    encoding = attrs.encoding;
    ExpandLigatures(encoding, bytes.data(), length, expanded.data());
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    std::memcpy(expanded.data(), bytes.data(), static_cast<size_t>(length));
  }
  const CStringW fallback = qs::platform::Utf8ToUtf16(expanded.data());
  try {
    int count = 0;
    const HostMemory<char> host(GetTextRunHostText(text, run, count));
    Text = host && count > 0
               ? qs::platform::Utf8ToUtf16(std::string(host.get(), static_cast<size_t>(count)))
               : fallback;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    Text = fallback;
  }
  ReadBoxAndGaps(text, run);
  if (trimLeadingSpaces) {
    int k = 0;
    while (k < static_cast<int>(Text.size()) && Text[static_cast<size_t>(k)] < 0x80 &&
           std::isspace(static_cast<unsigned char>(Text[static_cast<size_t>(k)])))
      ++k;
    const int first = PDETextRunGetCharOffset(text, run);
    // The left edge moves to the character after the k leading spaces: with first 10, 5 characters
    // and 2 spaces that is 12. A run of spaces only is held at its last character, 14.
    const int i = std::min(first + k, first + chars - 1);
    if (i < 0) {
      PDETextGetBBox(text, kPDETextRun, run, &Box);
    } else {
      ASFixedRect box{};
      PDETextGetBBox(text, kPDETextChar, i, &box);
      Box.left = box.left;
    }
    // The text loses each leading character that iswspace accepts, while the box step above
    // counted ASCII ones.
    size_t drop = 0;
    while (drop < Text.size() && std::iswspace(static_cast<wint_t>(Text[drop]))) ++drop;
    Text.erase(0, drop);
  }
  ASFixedMatrix m{};
  PDETextGetMatrix(text, kPDETextRun, run, &m);
  // A quarter-turned run has 0 in d, so its size comes from b: 12-point text turned by 90 degrees
  // has b of 12.
  FontSize = m.d != 0 ? std::fabs(FixedToDouble(m.d)) : FixedToDouble(m.b);
  Valid = true;
  return true;
}

// An empty text counts as all spaces; a tab or a no-break space does not.
bool CTextRunInfo::IsAllSpaces() const {
  for (char16_t c : Text)
    if (c != u' ') return false;
  return true;
}

// The comparisons are strict, so boxes that merely share an edge do not overlap.
bool CTextRunInfo::OverlapsRect(const ASFixedRect& r) const {
  if (!Valid) return false;
  return Box.left < r.right && r.left < Box.right && r.bottom < Box.top && Box.bottom < r.top;
}

double CTextRunInfo::GetHeight(int rotation) const { return RectHeightForRotation(Box, rotation); }
double CTextRunInfo::GetWidth(int rotation) const { return RectWidthForRotation(Box, rotation); }
double CTextRunInfo::GetGapAfter(int rotation, const ASFixedRect& previous) const {
  return RectGapAfterForRotation(Box, rotation, previous);
}
double CTextRunInfo::GetLineGap(int rotation, const ASFixedRect& other) const {
  return RectLineGapForRotation(Box, rotation, other);
}
