// Text selections: the words of a page that lie in a rectangle, found by the host's word
// finder, and a view document holding them as its selection of the type "Text".
#include "view/TextSelection.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/HostImpl.h"

struct PDTextSelectRec {
  ASInt32 pageNum = -1;
  std::vector<ASFixedQuad> quads;  // never empty
  ASFixedRect bounds{};            // left, top, right, bottom with top above bottom
  AVDocRec* ownerDoc = nullptr;    // the view document whose selection it is, once set
};

namespace qs::host {
namespace view {
namespace {

LiveHandles<PDTextSelectRec>& TextSelects() {
  // Never destroyed, like the view's other handle tables.
  static auto* live = new LiveHandles<PDTextSelectRec>;
  return *live;
}

PDTextSelectRec& CheckedTextSelect(PDTextSelect selection, const char* call) {
  return TextSelects().Check(selection, call, "text selection");
}

ASFixedRect QuadBounds(const ASFixedQuad& q) {
  const ASFixed xs[] = {q.tl.h, q.tr.h, q.bl.h, q.br.h};
  const ASFixed ys[] = {q.tl.v, q.tr.v, q.bl.v, q.br.v};
  return ASFixedRect{*std::min_element(std::begin(xs), std::end(xs)),
                     *std::max_element(std::begin(ys), std::end(ys)),
                     *std::max_element(std::begin(xs), std::end(xs)),
                     *std::min_element(std::begin(ys), std::end(ys))};
}

void Unite(ASFixedRect& into, const ASFixedRect& r) {
  into.left = std::min(into.left, r.left);
  into.top = std::max(into.top, r.top);
  into.right = std::max(into.right, r.right);
  into.bottom = std::min(into.bottom, r.bottom);
}

// The word's middle (of the box around all its quadrilaterals) lies in the rectangle.
bool MiddleInside(const std::vector<ASFixedQuad>& quads, const ASFixedRect& area) {
  ASFixedRect box = QuadBounds(quads.front());
  for (const ASFixedQuad& q : quads) Unite(box, QuadBounds(q));
  // Halves first: the sum of two coordinates may not fit.
  const ASFixed midH = box.left / 2 + box.right / 2;
  const ASFixed midV = box.bottom / 2 + box.top / 2;
  return area.left <= midH && midH <= area.right && area.bottom <= midV && midV <= area.top;
}

}  // namespace

void SetTextSelection(AVDocRec& doc, void* data, bool highlight) {
  PDTextSelectRec& selection =
      CheckedTextSelect(static_cast<PDTextSelect>(data), "AVDocSetSelection");
  if (selection.ownerDoc != nullptr && selection.ownerDoc != &doc)
    Raise(kASErrBadParameter, "AVDocSetSelection: the selection is another document's");
  if (doc.selection != &selection) DropSelection(doc);
  doc.selection = &selection;
  doc.selectionType = impl::ASAtomFromString("Text");
  selection.ownerDoc = &doc;
  if (highlight && doc.pageView != nullptr && doc.pageView->pageNum == selection.pageNum) {
    AVDevRect area{};
    impl::AVPageViewRectToDevice(doc.pageView, &selection.bounds, &area);
    impl::AVPageViewInvalidateRect(doc.pageView, &area);
  }
}

void DestroyHeldTextSelection(void* selection) {
  auto* rec = static_cast<PDTextSelectRec*>(selection);
  TextSelects().Remove(rec);
  delete rec;
}

}  // namespace view

namespace impl {

using view::CheckedTextSelect;
using view::TextSelects;

// The words of the page, in the word finder's sorted order, whose middles lie in the
// rectangle (its corners in either order); null when there are none.
PDTextSelect PDDocCreateTextSelectFromRect(PDDoc doc, ASInt32 pageNum, const ASFixedRect* rect) {
  if (doc == nullptr) Raise(kASErrBadParameter, "PDDocCreateTextSelectFromRect: no document");
  if (rect == nullptr) Raise(kASErrBadParameter, "PDDocCreateTextSelectFromRect: no rectangle");
  if (pageNum < 0 || pageNum >= PDDocGetNumPages(doc))
    Raise(kASErrBadParameter, "PDDocCreateTextSelectFromRect: no such page");
  const ASFixedRect area{std::min(rect->left, rect->right), std::max(rect->top, rect->bottom),
                         std::max(rect->left, rect->right), std::min(rect->top, rect->bottom)};
  std::vector<ASFixedQuad> quads;
  PDWordFinder finder =
      PDDocCreateWordFinderUCS(doc, pdWordFinderLatestAlgVersion, pdWordFinderXYSort, nullptr);
  try {
    PDWord* words = nullptr;
    const ASInt32 count = PDWordFinderAcquireWordList(finder, pageNum, &words);
    try {
      for (ASInt32 i = 0; i < count; ++i) {
        std::vector<ASFixedQuad> wordQuads;
        const ASInt16 n = PDWordGetNumQuads(words[i]);
        for (ASInt16 k = 0; k < n; ++k) {
          ASFixedQuad q{};
          if (PDWordGetNthQuad(words[i], k, &q)) wordQuads.push_back(q);
        }
        if (!wordQuads.empty() && view::MiddleInside(wordQuads, area))
          quads.insert(quads.end(), wordQuads.begin(), wordQuads.end());
      }
    } catch (...) {
      PDWordFinderReleaseWordList(finder, pageNum);
      throw;
    }
    PDWordFinderReleaseWordList(finder, pageNum);
  } catch (...) {
    PDWordFinderDestroy(finder);
    throw;
  }
  PDWordFinderDestroy(finder);
  if (quads.empty()) return nullptr;
  auto* selection = new PDTextSelectRec;
  selection->pageNum = pageNum;
  selection->quads = quads;
  selection->bounds = view::QuadBounds(quads.front());
  for (const ASFixedQuad& q : quads) view::Unite(selection->bounds, view::QuadBounds(q));
  TextSelects().Add(selection);
  return selection;
}

// Destroys a selection; the view document whose selection it is has none afterwards.
void PDTextSelectDestroy(PDTextSelect selection) {
  PDTextSelectRec& rec = CheckedTextSelect(selection, "PDTextSelectDestroy");
  if (rec.ownerDoc != nullptr) {
    view::DropSelection(*rec.ownerDoc);
    return;
  }
  view::DestroyHeldTextSelection(&rec);
}

ASInt32 PDTextSelectGetPage(PDTextSelect selection) {
  return CheckedTextSelect(selection, "PDTextSelectGetPage").pageNum;
}

void PDTextSelectGetBoundingRect(PDTextSelect selection, ASFixedRect* rect) {
  const PDTextSelectRec& rec = CheckedTextSelect(selection, "PDTextSelectGetBoundingRect");
  if (rect == nullptr) Raise(kASErrBadParameter, "PDTextSelectGetBoundingRect: no rectangle");
  *rect = rec.bounds;
}

// Each quadrilateral in order (a copy: the procedure cannot change the selection); the
// procedure may not destroy the selection it enumerates.
void PDTextSelectEnumQuads(PDTextSelect selection, PDTextSelectEnumQuadProc proc, void* procObj) {
  const PDTextSelectRec& rec = CheckedTextSelect(selection, "PDTextSelectEnumQuads");
  if (proc == nullptr) Raise(kASErrBadParameter, "PDTextSelectEnumQuads: no procedure");
  const std::vector<ASFixedQuad> quads = rec.quads;
  const ASInt32 page = rec.pageNum;
  for (ASFixedQuad q : quads) {
    if (!proc(procObj, page, &q)) break;
  }
}

}  // namespace impl
}  // namespace qs::host
