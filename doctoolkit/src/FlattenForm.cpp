// Flattening the widgets of a form into the page content.
#include <doctoolkit/FlattenForm.h>

#include <algorithm>
#include <cmath>

#include <common/HostErrors.h>
#include <common/HostOwners.h>
#include <docmodel/AcrobatPage.h>
#include <doctoolkit/DocumentProperties.h>
#include <doctoolkit/FormFields.h>
#include <host/HostError.h>
#include <jobs/FormField.h>

namespace {

// Turns a form's widgets into plain page content. FlattenForm goes page by page: for each field
// widget it finds the normal appearance stream, pairs it with resources, computes a matrix that
// lands it on the widget's rectangle and adds it to the page as a form element, after which the
// annotation is removed. The AcroForm entry leaves the catalog once the pages are done. A document
// with an XFA form takes another path, a script run by the document. Host errors end in a false
// result unless RethrowIfFatal throws them again.
constexpr ASUns32 kHiddenFlag = 2;
constexpr ASUns32 kNoViewFlag = 0x20;
// Ends the climb through Parent links in GetAppearanceResources when damaged links form a loop.
constexpr int kMaxTreeDepth = 64;

bool Has(CosObj dict, const char* key) {
  return CosObjGetType(dict) == CosDict && CosDictKnown(dict, ASAtomFromString(key));
}

CosObj Get(CosObj dict, const char* key) { return CosDictGet(dict, ASAtomFromString(key)); }

// Integers and reals may be mixed, and items past `count` are ignored. On false, `out` may already
// hold the numbers before the bad item.
bool ReadNumbers(CosObj array, double* out, int count) {
  if (CosObjGetType(array) != CosArray || CosArrayLength(array) < count) return false;
  for (int i = 0; i < count; ++i) {
    CosObj item = CosArrayGet(array, i);
    const CosType type = CosObjGetType(item);
    if (type == CosInteger)
      out[i] = CosIntegerValue(item);
    else if (type == CosReal)
      out[i] = ASFixedToFloat(CosFixedValue(item));
    else
      return false;
  }
  return true;
}

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  void Apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + e;
    oy = b * x + d * y + f;
  }
  // This matrix, then `then`.
  Matrix Then(const Matrix& m) const {
    // The order matters: a scale by 2 followed by a shift of 50 in `m` takes x = 10 to 70, while
    // the shift first would give 120.
    return {a * m.a + b * m.c, a * m.b + b * m.d,       c * m.a + d * m.c,
            c * m.b + d * m.d, e * m.a + f * m.c + m.e, e * m.b + f * m.d + m.f};
  }
};

// ASFixed is 16.16, so 1.5 becomes 98304. The clamp keeps the product within 32 bits: a larger
// value is pinned to 32767 instead of wrapping.
ASFixed ToFixed(double value) {
  return static_cast<ASFixed>(std::lround(std::clamp(value, -32767.0, 32767.0) * 65536.0));
}

// Where the appearance goes, as the form element's matrix (the form's own Matrix included):
// its BBox mapped through its Matrix is fitted onto the annotation's rectangle, as readers
// place an annotation's appearance.
ASFixedMatrix PlacementMatrix(CosObj appearance, CosObj annot) {
  double rect[4] = {0, 0, 0, 0};
  ReadNumbers(Get(annot, "Rect"), rect, 4);
  const double left = std::min(rect[0], rect[2]), right = std::max(rect[0], rect[2]);
  const double bottom = std::min(rect[1], rect[3]), top = std::max(rect[1], rect[3]);
  CosObj dict = CosStreamDict(appearance);
  Matrix own;
  double m[6];
  if (ReadNumbers(Get(dict, "Matrix"), m, 6)) own = {m[0], m[1], m[2], m[3], m[4], m[5]};
  double box[4];
  // Without a readable BBox there is no size to scale by, so the appearance is only moved to the
  // rectangle's lower left corner.
  Matrix fit{1, 0, 0, 1, left, bottom};
  if (ReadNumbers(Get(dict, "BBox"), box, 4)) {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    // All four corners are mapped because the form's Matrix may rotate or skew: after a 45-degree
    // turn, two opposite corners no longer give the full extent.
    for (const auto& [x, y] : {std::pair{box[0], box[1]}, std::pair{box[2], box[1]},
                               std::pair{box[0], box[3]}, std::pair{box[2], box[3]}}) {
      double ox = 0, oy = 0;
      own.Apply(x, y, ox, oy);
      x0 = std::min(x0, ox), y0 = std::min(y0, oy), x1 = std::max(x1, ox), y1 = std::max(y1, oy);
    }
    // A BBox of 0 0 100 20 with an identity Matrix on a Rect of 50 700 250 740 gives sx = 200/100
    // = 2 and sy = 40/20 = 2, with a shift of 50 and 700. A box without extent on an axis keeps
    // scale 1 there, which avoids a division by zero.
    const double sx = x1 - x0 > 1e-9 ? (right - left) / (x1 - x0) : 1.0;
    const double sy = y1 - y0 > 1e-9 ? (top - bottom) / (y1 - y0) : 1.0;
    fit = {sx, 0, 0, sy, left - x0 * sx, bottom - y0 * sy};
  }
  const Matrix total = own.Then(fit);
  return {ToFixed(total.a), ToFixed(total.b), ToFixed(total.c),
          ToFixed(total.d), ToFixed(total.e), ToFixed(total.f)};
}

// A widget of a field: subtype "Widget" with a field type of its own or of an ancestor.
bool IsFieldWidget(PDAnnot annot) {
  if (!PDAnnotIsValid(annot) || PDAnnotGetSubtype(annot) != ASAtomFromString("Widget"))
    return false;
  return GetFieldTypeAtom(PDAnnotGetCosObj(annot)) != ASAtomFromString("NULL");
}

}  // namespace

// N is either the stream itself or a dictionary of streams by state, as for check boxes, where AS
// names the current one: with AS set to Yes, the stream under Yes is returned. A state that N
// lacks gives null, and FlattenWidgetsOnPage then draws nothing.
CosObj GetWidgetAppearanceStream(CosObj annot) {
  if (!Has(annot, "AP")) return CosNewNull();
  CosObj ap = Get(annot, "AP");
  if (!Has(ap, "N")) return CosNewNull();
  CosObj normal = Get(ap, "N");
  if (CosObjGetType(normal) == CosStream) return normal;
  if (!Has(annot, "AS") || CosObjGetType(normal) != CosDict) return CosNewNull();
  CosObj state = Get(annot, "AS");
  if (CosObjGetType(state) != CosName || !CosDictKnown(normal, CosNameValue(state)))
    return CosNewNull();
  CosObj chosen = CosDictGet(normal, CosNameValue(state));
  return CosObjGetType(chosen) == CosStream ? chosen : CosNewNull();
}

// The appearance's own Resources win, even when empty. Otherwise the nearest entry counts, from
// the page up through its Parent nodes, since pages inherit resources.
CosObj GetAppearanceResources(CosObj appearance, CAcrobatPage& page) {
  if (CosObjGetType(appearance) != CosStream) return CosNewNull();
  CosObj dict = CosStreamDict(appearance);
  if (Has(dict, "Resources")) return Get(dict, "Resources");
  CosObj node = PDPageGetCosObj(page.HostPage);
  for (int depth = 0; CosObjGetType(node) == CosDict && depth < kMaxTreeDepth; ++depth) {
    if (Has(node, "Resources")) return Get(node, "Resources");
    if (!Has(node, "Parent")) break;
    node = Get(node, "Parent");
  }
  return CosNewNull();
}

bool FlattenWidgetsOnPage(CAcrobatDoc& doc, int pageIndex) {
  CAcrobatPage page;
  if (!doc.AcquirePage(page, pageIndex)) return false;
  try {
    if (!page.AcquireContent()) return false;
    const CosDoc cosDoc = page.GetCosDoc();
    // Runs backwards so that removing annotation i leaves the indices still to be visited
    // unchanged.
    for (int i = page.GetAnnotCount() - 1; i >= 0; --i) {
      const PDAnnot annot = page.GetAnnot(i);
      if (!IsFieldWidget(annot)) continue;
      CosObj dict = PDAnnotGetCosObj(annot);
      CosObj appearance = GetWidgetAppearanceStream(dict);
      const ASUns32 flags = static_cast<ASUns32>(PDAnnotGetFlags(annot));
      // A hidden widget shows nothing, so nothing of it is drawn.
      if (CosObjGetType(appearance) == CosStream && (flags & (kHiddenFlag | kNoViewFlag)) == 0) {
        CosObj resources = GetAppearanceResources(appearance, page);
        // An appearance that needs no resources is drawn all the same, with empty ones.
        if (CosObjGetType(resources) != CosDict) resources = CosNewDict(cosDoc, false, 0);
        const ASFixedMatrix matrix = PlacementMatrix(appearance, dict);
        PDEOwner form(PDEFormCreateFromCosObj(&appearance, &resources, &matrix));
        CosObj streamDict = CosStreamDict(appearance);
        // A form XObject has to name its Subtype, which an appearance stream may lack. Keys
        // already present are kept.
        if (!Has(streamDict, "Type"))
          CosDictPut(streamDict, ASAtomFromString("Type"),
                     CosNewName(cosDoc, false, ASAtomFromString("XObject")));
        if (!Has(streamDict, "Subtype"))
          CosDictPut(streamDict, ASAtomFromString("Subtype"),
                     CosNewName(cosDoc, false, ASAtomFromString("Form")));
        PDEContentAddElem(page.Content, kPDEAfterLast, form.get());
      }
      // Reached by hidden widgets and those without an appearance too: they go without leaving a
      // mark on the page.
      page.RemoveAnnot(i);
    }
    return page.CommitContent();
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool RemoveAcroForm(CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return false;
  try {
    CosObj catalog = doc.GetCatalog();
    if (!Has(catalog, "AcroForm")) return false;
    CosDictRemove(catalog, ASAtomFromString("AcroForm"));
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool FlattenForm(CAcrobatDoc& doc) {
  if (doc.HostDoc == nullptr) return false;
  if (doc.RequestFormPermission(PDPermReqOprModify) != 0) return false;
  // The script's result is final here: neither the page loop nor RemoveAcroForm runs for such a
  // form.
  if (HasXfaForm(doc)) return doc.FlattenAllPagesByScript();
  // One failed page makes the result false, but the pages after it are still flattened.
  bool result = true;
  for (int i = 0; i < doc.GetPageCount(); ++i)
    if (!FlattenWidgetsOnPage(doc, i)) result = false;
  RemoveAcroForm(doc);
  return result;
}
