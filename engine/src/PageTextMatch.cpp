/*
 * Reads back a match found in the page text: the box round its character quads, its text without
 * the inserted units, and the runs its kept characters fall into.
 */
#include <engine/PageTextMatch.h>

#include <stdexcept>

#include <docmodel/FixedGeometry.h>

void CPageTextMatch::Clear() {
  First = 0;
  Count = 0;
  SearchIndex = 0;
  Characters.clear();
  Quads.clear();
  WordFinder = nullptr;
}

void CPageTextMatch::GetBoundingBox(ASFixedRect& out) const {
  FixedRectClear(out);
  for (size_t i = 0; i < Quads.size(); ++i) {
    ASFixedRect box;
    FixedQuadToRect(Quads[i], box);
    // The first box replaces the cleared rectangle instead of being united with it, so the cleared
    // value never stretches the result.
    if (i == 0)
      out = box;
    else
      FixedRectUnion(out, box, out);
  }
}

ASFixedQuad CPageTextMatch::GetQuad(int i) const {
  if (i < 0 || i >= GetQuadCount()) throw std::invalid_argument("quadrilateral index");
  return Quads[static_cast<size_t>(i)];
}

bool CPageTextMatch::GetText(int first, int last, CStringW& out) const {
  out.clear();
  for (int i = first < 0 ? 0 : first; i <= last && i < GetCharCount(); ++i) {
    const CWordCharIndex& entry = Characters[static_cast<size_t>(i)];
    if (!entry.IsInserted()) out += entry.Character;
  }
  return !out.empty();
}

// Writes inclusive begin and end pairs that are positions in keptIndexes, not page-text indexes:
// kept 4, 5, 8 in one area give 0, 1, 2, 2. A neighbour with area -1 parts no run by its area.
// Both lists must have the same length.
bool SplitMatchRuns(const std::vector<int>& keptIndexes, const std::vector<int>& areaIndexes,
                    CDWordArray& runs) {
  const size_t n = keptIndexes.size();
  if (n == 0) return true;
  size_t begin = 0;
  for (size_t k = 0; k + 1 < n; ++k) {
    const int a = areaIndexes[k], b = areaIndexes[k + 1];
    const bool gap = keptIndexes[k + 1] - keptIndexes[k] > 1;
    if (gap || (a != b && a != -1 && b != -1)) {
      runs.push_back(static_cast<std::uint32_t>(begin));
      runs.push_back(static_cast<std::uint32_t>(k));
      begin = k + 1;
    }
  }
  runs.push_back(static_cast<std::uint32_t>(begin));
  runs.push_back(static_cast<std::uint32_t>(n - 1));
  return true;
}
