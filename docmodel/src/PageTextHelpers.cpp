// Text colour in areas, one run per character, and the Cos string helpers.
#include <docmodel/PageTextHelpers.h>

#include <common/HostErrors.h>

#include <common/HostOwners.h>
#include <docmodel/AcrobatElement.h>
#include <docmodel/FixedGeometry.h>
#include <host/HostCalls.h>
#include <host/HostError.h>

namespace {

// The centre of a character's box mapped through the matrix.
void CharCenter(PDEText text, ASInt32 index, const ASFixedMatrix& matrix, ASFixed& x, ASFixed& y) {
  ASFixedRect box{};
  GetPDETextBBox(text, kPDETextChar, index, box);
  ASFixedRect mapped{};
  TransformFixedRect(box, mapped, matrix);
  if (mapped.left > mapped.right) SwapFixed(mapped.left, mapped.right);
  if (mapped.bottom > mapped.top) SwapFixed(mapped.bottom, mapped.top);
  FixedRectCenter(mapped, x, y);
}

}  // namespace

// Splits the run wherever its characters pass into or out of the area, judged by their centres.
// True means that the part which keeps the index `run` lies inside and can be coloured.
bool SplitTextRunAtArea(PDEText text, int run, const ASFixedRect& area,
                        const ASFixedMatrix& matrix) {
  const ASInt32 first = PDETextRunGetCharOffset(text, run);
  const ASInt32 count = PDETextRunGetNumChars(text, run);
  std::vector<ASInt32> splits;
  bool firstInside = false;
  bool previousInside = false;
  ASInt32 inside = 0;
  for (ASInt32 j = first; j < first + count; ++j) {
    ASFixed x = 0, y = 0;
    CharCenter(text, j, matrix, x, y);
    const bool in = FixedPointInRect(x, y, area);
    if (j == first) {
      firstInside = in;
    } else if (j > 0 && in != previousInside) {
      // With characters 10 to 15 and only 12 and 13 inside, the split points are 12 and 14 and the
      // result is false: the run now starts with the outside part, and the inside part becomes a
      // later run.
      splits.push_back(j);
    }
    if (in) ++inside;
    previousInside = in;
  }
  // Done after the loop, since `first` and `count` describe the unsplit run. Splitting adds runs
  // but no characters, so the collected positions stay valid.
  for (ASInt32 j : splits) PDETextSplitRunAt(text, j);
  return (count > 0 && inside == count) || firstInside;
}

// Reads the run's full state, changes only the two colours and writes it back, so line width and
// other settings survive. The colour space is borrowed and stays with the caller.
void SetTextRunColor(PDEColorSpace space, PDEText text, int run, const CColorValue& color) {
  PDEGraphicState state{};
  PDETextGetGState(text, kPDETextRun, run, &state, sizeof(PDEGraphicState));
  color.FillPDEColorSpec(state.fillColorSpec, space);
  color.FillPDEColorSpec(state.strokeColorSpec, space);
  PDETextRunSetGState(text, run, &state, sizeof(PDEGraphicState));
}

bool ColorRunsInAreasProc(CElementLocation& location, PDEElement element, int type,
                          void* clientData) {
  auto* request = static_cast<CTextColorRequest*>(clientData);
  if (type != kPDEText || request == nullptr) return false;
  bool touched = false;
  ASInt32 runs = PDETextGetNumRuns(element);
  for (ASInt32 i = 0; i < runs; ++i) {
    for (const ASFixedRect& area : request->Areas) {
      if (!TextRunIntersectsRect(element, i, location.matrix, area)) continue;
      touched = true;
      // On false this run is left alone; the inside part has a higher index, and the outer loop
      // reaches it later.
      if (SplitTextRunAtArea(element, i, area, location.matrix))
        SetTextRunColor(request->Space, element, i, request->Color);
      // Counted again because a split makes the element longer. With the old count the loop would
      // end before the runs just made.
      runs = PDETextGetNumRuns(element);
      if (request->Page != nullptr && request->Page->ContentAcquired)
        request->Page->ContentChanged = true;
    }
  }
  // True as soon as a run meets an area, even if its first part was not coloured, because the
  // element may have been split all the same.
  return touched;
}

bool SplitRunsIntoCharsProc(CElementLocation& /*location*/, PDEElement element, int type,
                            void* /*clientData*/) {
  if (type != kPDEText) return false;
  const ASInt32 chars = PDETextGetNumChars(element);
  // Splitting does not change the number of characters, so the count read before the loop holds
  // throughout.
  for (ASInt32 j = 0; j < chars; ++j) PDETextSplitRunAt(element, j);
  return true;
}

// The length is passed along, so zero bytes inside the text do not cut the string short.
CosObj NewCosStringFromCString(CosDoc doc, const CString& text) {
  return CosNewString(doc, false, text.data(), static_cast<ASTArraySize>(text.size()));
}

ASBool ReadCosTextValueProc(CosObj /*key*/, CosObj value, void* /*clientData*/) {
  const CosType type = CosObjGetType(value);
  if (type == CosName) {
    static_cast<void>(ASAtomGetString(CosNameValue(value)));
  } else if (type == CosString) {
    ASTArraySize length = 0;
    static_cast<void>(CosStringValue(value, &length));
  }
  return true;
}

// ---- Page members ----

bool CAcrobatPage::SetTextColorInAreas(const std::vector<ASFixedRect>& areas,
                                       const CColorValue& color) {
  if (HostPage == nullptr) return false;
  try {
    // Owns the colour space until the edit is over, while the request holds only the bare pointer.
    // It is made inside the try, so a host error here also ends in false unless it is fatal.
    PDEOwner space(color.CreatePDEColorSpace());
    CTextColorRequest request{areas, color, this, space.get()};
    return EditPageElementsKeepContent(*this, ColorRunsInAreasProc, &request);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool CAcrobatPage::SetTextColorInRect(const ASFixedRect& rect, const CColorValue& color) {
  return SetTextColorInAreas(std::vector<ASFixedRect>{rect}, color);
}

bool CAcrobatPage::SplitTextIntoCharacterRuns() {
  if (HostPage == nullptr) return false;
  const bool changed = EditPageElementsKeepContent(*this, SplitRunsIntoCharsProc, nullptr);
  CommitContent();
  return changed;
}

// Gives the quad of the first character whose offset is at or after the one asked for; an offset
// beyond the last character gives false.
bool GetWordCharQuadAtOffset(PDWord word, int offset, ASFixedQuad& out) {
  const ASInt32 n = PDWordGetLength(word);
  for (ASInt32 k = 0; k < n;) {
    ASInt32 at = 0, length = 0;
    PDWordGetCharOffset(word, k, &at, &length);
    if (at >= offset) return PDWordGetCharQuad(word, k, &out) != 0;
    // Steps by the character's own length: lengths 1 and 2 take `k` from 0 to 1 to 3. A length of
    // 0 still moves on by one, or the loop would not end.
    k += length == 0 ? 1 : length;
  }
  return false;
}
