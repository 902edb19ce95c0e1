// The link services the page model uses.
#include <docmodel/LinkAnnot.h>

#include <common/HostValues.h>
#include <docmodel/FixedGeometry.h>
#include <host/HostError.h>

bool CLinkAnnot::Attach(PDAnnot annot) {
  Annot = annot;
  // Must be set before IsValid is called, which returns false without it.
  Attached = true;
  return IsValid();
}

// Validity is asked of the host on every call, as an annotation can be deleted after it was
// attached. The flag is tested first, so an unset handle never reaches the host.
bool CLinkAnnot::IsValid() const { return Attached && PDAnnotIsValid(Annot); }

bool CLinkAnnot::SetBorderStyle(int style, ASInt32 width) {
  if (!IsValid()) return false;
  PDLinkAnnotBorder border{1, 1, width, 0, {}};
  PDLinkAnnotSetBorder(Annot, &border);
  const CosObj dict = PDAnnotGetCosObj(Annot);
  const CosDoc doc = CosObjGetDoc(dict);
  // An existing dictionary is kept, so entries other than the two written below survive.
  if (!CosDictKnown(dict, Atom("BS"))) CosDictPut(dict, Atom("BS"), CosNewDict(doc, false, 2));
  // A style without a case below is written as an underline.
  const char* name = "U";
  switch (style) {
    case 'B':
      name = "B";
      break;
    case 'D':
      name = "D";
      break;
    case 'I':
      name = "I";
      break;
    case 'S':
      name = "S";
      break;
    default:
      break;
  }
  // The first call set a border without dashes, so a dashed one is set again with 5 units on and 5
  // off.
  if (style == 'D') {
    border.dashArrayLen = 2;
    border.dashArray[0] = border.dashArray[1] = 5 * fixedOne;
    PDLinkAnnotSetBorder(Annot, &border);
  }
  const CosObj bs = CosDictGet(dict, Atom("BS"));
  CosDictPut(bs, Atom("S"), CosNewName(doc, false, Atom(name)));
  CosDictPut(bs, Atom("Type"), CosNewName(doc, false, Atom("Border")));
  return true;
}

// Builds the attributes as direct objects and the stream itself as an indirect one, which is what
// lets other objects refer to it.
CosObj NewAppearanceFormXObject(CosDoc doc, const CString& content, const ASFixedRect& rect) {
  const CosObj attributes = CosNewDict(doc, false, 10);
  CosDictPut(attributes, Atom("Type"), CosNewName(doc, false, Atom("XObject")));
  CosDictPut(attributes, Atom("Subtype"), CosNewName(doc, false, Atom("Form")));
  const CosObj matrix = CosNewArray(doc, false, 6);
  const ASFixed identity[6] = {fixedOne, 0, 0, fixedOne, 0, 0};
  for (int i = 0; i < 6; ++i) CosArrayPut(matrix, i, CosNewFixed(doc, false, identity[i]));
  CosDictPut(attributes, Atom("Matrix"), matrix);
  CosDictPut(attributes, Atom("FormType"), CosNewInteger(doc, false, 1));
  CosDictPut(attributes, Atom("Length"),
             CosNewInteger(doc, false, static_cast<ASInt32>(content.size())));
  const CosObj resources = CosNewDict(doc, false, 1);
  const CosObj procSet = CosNewArray(doc, false, 1);
  CosArrayPut(procSet, 0, CosNewName(doc, false, Atom("PDF")));
  CosDictPut(resources, Atom("ProcSet"), procSet);
  CosDictPut(attributes, Atom("Resources"), resources);
  const CosObj bbox = CosNewArray(doc, false, 4);
  // The box starts at 0, 0 whatever the position of rect, so content must be drawn relative to its
  // lower left corner. A rect from 100 to 150 across gives a box from 0 to 50.
  const ASFixed box[4] = {0, 0, FixedRectWidth(rect), FixedRectHeight(rect)};
  for (int i = 0; i < 4; ++i) CosArrayPut(bbox, i, CosNewFixed(doc, false, box[i]));
  CosDictPut(attributes, Atom("BBox"), bbox);

  ASStm source = ASMemStmRdOpen(content.data(), static_cast<ASUns32>(content.size()));
  CosObj stream{};
  try {
    stream = CosNewStream(doc, true, source, 0, false, attributes, CosNewNull(), -1);
  } catch (const HostError&) {
    // The memory stream has to be closed on this path too; the error then goes on to the caller.
    ASStmClose(source);
    throw;
  }
  ASStmClose(source);
  return stream;
}

// Stops at the first annotation that covers enough. The ratio refers to the smaller rectangle, so
// a tiny link wholly inside rect scores 1.0. With minimumRatio 0 even a distant link matches,
// because its ratio of 0.0 is enough.
bool PageHasLinkOverRect(PDPage page, const ASFixedRect& rect, bool anyAnnotation,
                         double minimumRatio) {
  const ASAtom link = Atom("Link");
  const ASInt32 count = PDPageGetNumAnnots(page);
  for (ASInt32 i = 0; i < count; ++i) {
    const PDAnnot annot = PDPageGetAnnot(page, i);
    if (!PDAnnotIsValid(annot)) continue;
    if (!anyAnnotation && PDAnnotGetSubtype(annot) != link) continue;
    ASFixedRect box{};
    PDAnnotGetRect(annot, &box);
    if (FixedRectOverlapRatio(rect, box) >= minimumRatio) return true;
  }
  return false;
}
