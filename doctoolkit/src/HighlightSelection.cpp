// Highlighting the text selection of a view document (see doctoolkit/Highlight.h).
#include <common/HostErrors.h>
#include <docmodel/ColorValue.h>
#include <doctoolkit/Highlight.h>
#include <host/HostError.h>

namespace {

// The view's selection when it is a text selection; null otherwise.
PDTextSelect ViewTextSelection(AVDoc view) {
  if (view == nullptr) return nullptr;
  // AVDocGetSelection returns untyped data, so the cast below holds only once the type is known to
  // be text.
  if (AVDocGetSelectionType(view) != ASAtomFromString("Text")) return nullptr;
  return static_cast<PDTextSelect>(AVDocGetSelection(view));
}

}  // namespace

// Host callback that copies one quad into the vector passed as `procObj`. Returning false ends the
// enumeration, which happens here only for a null argument.
ASBool AddTextSelectionQuadProc(void* procObj, ASInt32 page, ASFixedQuad* quad) {
  auto* quads = static_cast<std::vector<CPageTextSelection>*>(procObj);
  if (quads == nullptr || quad == nullptr) return false;
  CPageTextSelection record;
  record.Page = page;
  record.TopLeftH = quad->tl.h;
  record.TopLeftV = quad->tl.v;
  record.TopRightH = quad->tr.h;
  record.TopRightV = quad->tr.v;
  record.BottomLeftH = quad->bl.h;
  record.BottomLeftV = quad->bl.v;
  record.BottomRightH = quad->br.h;
  record.BottomRightV = quad->br.v;
  quads->push_back(record);
  return true;
}

bool CollectTextSelectionQuads(AVDoc view, PDTextSelect selection,
                               std::vector<CPageTextSelection>& quads) {
  // Cleared first, so a null argument leaves an empty list. A host error part way leaves the quads
  // gathered up to then, so the result must be checked before they are used.
  quads.clear();
  if (view == nullptr || selection == nullptr) return false;
  try {
    PDTextSelectEnumQuads(selection, AddTextSelectionQuadProc, &quads);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

// `page` and `bounds` are left as they were when the view has no text selection.
bool GetViewTextSelectionPage(AVDoc view, ASInt32& page, ASFixedRect& bounds) {
  try {
    PDTextSelect selection = ViewTextSelection(view);
    if (selection == nullptr) return false;
    page = PDTextSelectGetPage(selection);
    PDTextSelectGetBoundingRect(selection, &bounds);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool GetViewTextSelectionQuads(AVDoc view, std::vector<CPageTextSelection>& quads) {
  quads.clear();
  try {
    PDTextSelect selection = ViewTextSelection(view);
    if (selection == nullptr) return false;
    return CollectTextSelectionQuads(view, selection, quads);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool HighlightTextSelection(CAcrobatDoc& doc, AVDoc view, PDTextSelect selection,
                            std::uint32_t color) {
  if (doc.HostDoc == nullptr) return false;
  std::vector<CPageTextSelection> quads;
  if (!CollectTextSelectionQuads(view, selection, quads)) return false;
  // Works on neighbours, so it relies on the order in which the host listed the quads.
  MergeTextSelectionQuads(quads);
  CColorValue value;
  value.SetFromCOLORREF(color);
  try {
    for (const CPageTextSelection& q : quads) {
      CAcrobatPage page;
      // A page that cannot be opened loses its highlight, but the remaining quads are still
      // handled and the result stays true.
      if (!doc.AcquirePage(page, q.Page)) continue;
      const ASInt16 rotation = page.GetRotation();
      std::vector<ASFixed> points;
      if (rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270) {
        // Corners go in as top left, top right, bottom left, bottom right, with h before v, giving
        // eight numbers for the one quad.
        points = {q.TopLeftH,    q.TopLeftV,    q.TopRightH,    q.TopRightV,
                  q.BottomLeftH, q.BottomLeftV, q.BottomRightH, q.BottomRightV};
      }
      page.AddMarkupAnnotForQuad(CString("Highlight"), value, points);
    }
    // Comes last, so a host error while annotating leaves the user's selection in place.
    AVDocClearSelection(view);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool HighlightViewSelection(CAcrobatDoc& doc, AVDoc view, std::uint32_t color) {
  PDTextSelect selection = nullptr;
  try {
    // Guarded here because this lookup runs before HighlightTextSelection, whose own handlers
    // cover only what it does itself.
    selection = ViewTextSelection(view);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  if (selection == nullptr) return false;
  return HighlightTextSelection(doc, view, selection, color);
}
