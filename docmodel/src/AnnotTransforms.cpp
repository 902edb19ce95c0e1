// Moving, scaling and transforming annotations: their rectangles and quadrilaterals.
#include <docmodel/AcrobatPage.h>
#include <docmodel/FixedGeometry.h>

#include <common/HostErrors.h>
#include <host/HostError.h>

namespace {

// The common frame: each "QuadPoints" element rewritten by `quad` (index, array), then the
// rectangle by `rect`.
template <typename Quad, typename Rect>
bool EditAnnot(const CAcrobatPage& page, int index, Quad quad, Rect rect) {
  // Edits the quadrilaterals in place, then the rectangle. An annotation without a "QuadPoints"
  // array has only its rectangle changed. If the host fails partway, the numbers already written
  // stay and the result is false.
  if (page.HostPage == nullptr) return false;
  try {
    const PDAnnot annot = page.GetAnnot(index);
    if (!PDAnnotIsValid(annot)) return false;
    const CosObj dict = PDAnnotGetCosObj(annot);
    const CosDoc doc = CosObjGetDoc(dict);
    const ASAtom key = ASAtomFromString("QuadPoints");
    if (CosDictKnown(dict, key)) {
      const CosObj values = CosDictGet(dict, key);
      if (CosObjGetType(values) == CosArray) quad(doc, values, CosArrayLength(values));
    }
    ASFixedRect box{};
    PDAnnotGetRect(annot, &box);
    rect(box);
    // The rectangle is written last, so a host error in the quadrilaterals leaves it as it was.
    PDAnnotSetRect(annot, &box);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

}  // namespace

bool CAcrobatPage::MoveAnnot(int index, double dx, double dy) {
  // Converted once, so the quadrilaterals and the rectangle move by exactly the same fixed
  // amounts.
  const ASFixed fx = ASFloatToFixed(dx), fy = ASFloatToFixed(dy);
  return EditAnnot(
      *this, index,
      [&](CosDoc doc, CosObj values, ASTArraySize n) {
        for (ASTArraySize i = 0; i < n; ++i) {
          const ASFixed v = CosFixedValue(CosArrayGet(values, i));
          // Even entries are x and odd ones y: moving by 10 and 5 turns 100, 200 into 110, 205.
          CosArrayPut(values, i, CosNewFixed(doc, false, v + (i % 2 == 0 ? fx : fy)));
        }
      },
      [&](ASFixedRect& box) { FixedRectOffset(box, fx, fy); });
}

// Multiplies the coordinates themselves, so the annotation also moves in relation to the origin:
// with sx 2, an x of 100 becomes 200.
bool CAcrobatPage::ScaleAnnot(int index, double sx, double sy) {
  return EditAnnot(
      *this, index,
      [&](CosDoc doc, CosObj values, ASTArraySize n) {
        for (ASTArraySize i = 0; i < n; ++i) {
          const double v = ASFixedToFloat(CosFixedValue(CosArrayGet(values, i)));
          CosArrayPut(values, i,
                      CosNewFixed(doc, false, ASFloatToFixed(v * (i % 2 == 0 ? sx : sy))));
        }
      },
      [&](ASFixedRect& box) { FixedRectScale(box, sx, sy); });
}

bool CAcrobatPage::TransformAnnot(int index, const ASFixedMatrix& matrix) {
  return EditAnnot(
      *this, index,
      [&](CosDoc doc, CosObj values, ASTArraySize n) {
        // Works on pairs, since a matrix may mix x and y; both are read before either is
        // overwritten. An odd last number stays as it is.
        for (ASTArraySize i = 1; i < n; i += 2) {
          const ASFixedPoint p{CosFixedValue(CosArrayGet(values, i - 1)),
                               CosFixedValue(CosArrayGet(values, i))};
          ASFixedPoint q{};
          TransformFixedPoint(p, q, matrix);
          CosArrayPut(values, i - 1, CosNewFixed(doc, false, q.h));
          CosArrayPut(values, i, CosNewFixed(doc, false, q.v));
        }
      },
      [&](ASFixedRect& box) {
        ASFixedRect out{};
        TransformFixedRect(box, out, matrix);
        box = out;
      });
}

bool CAcrobatPage::MoveAnnots(double dx, double dy) {
  if (HostPage == nullptr) return false;
  // The result of each move is ignored, so an annotation that cannot be edited does not stop the
  // others. True says only that there was a page.
  for (int i = 0; i < GetAnnotCount(); ++i) MoveAnnot(i, dx, dy);
  return true;
}

bool CAcrobatPage::ScaleAnnots(double sx, double sy) {
  if (HostPage == nullptr) return false;
  // As in MoveAnnots, failures of single annotations are passed over.
  for (int i = 0; i < GetAnnotCount(); ++i) ScaleAnnot(i, sx, sy);
  return true;
}

// The matrix is applied to each annotation separately, so their places relative to each other
// follow it too.
bool CAcrobatPage::TransformAnnots(const ASFixedMatrix& matrix) {
  if (HostPage == nullptr) return false;
  for (int i = 0; i < GetAnnotCount(); ++i) TransformAnnot(i, matrix);
  return true;
}
