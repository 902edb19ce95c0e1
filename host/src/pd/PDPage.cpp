// Page attributes: boxes with their inheritance, rotation, the default matrix, display
// duration and transition.
#include <algorithm>
#include <set>

#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

// An attribute of the page or, for the inheritable ones, of its nearest ancestor that has
// it. The walk up the page tree stops at a loop.
QPDFObjectHandle Attribute(QPDFObjectHandle page, const std::string& key, bool inheritable) {
  std::set<QPDFObjGen> seen;
  for (QPDFObjectHandle node = page; node.isDictionary(); node = node.getKey("/Parent")) {
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) break;
    QPDFObjectHandle value = node.getKey(key);
    if (!value.isNull()) return value;
    if (!inheritable) break;
  }
  return QPDFObjectHandle::newNull();
}

// A rectangle array read into a box with left <= right and bottom <= top; false when the
// value is not an array of four numbers.
bool ReadBox(QPDFObjectHandle value, ASFixedRect& box) {
  if (!value.isArray() || value.getArrayNItems() != 4) return false;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle item = value.getArrayItem(i);
    if (!item.isNumber()) return false;
    v[i] = item.getNumericValue();
  }
  box.left = impl::ASFloatToFixed(std::min(v[0], v[2]));
  box.right = impl::ASFloatToFixed(std::max(v[0], v[2]));
  box.bottom = impl::ASFloatToFixed(std::min(v[1], v[3]));
  box.top = impl::ASFloatToFixed(std::max(v[1], v[3]));
  return true;
}

QPDFObjectHandle BoxArray(const ASFixedRect& box) {
  return QPDFObjectHandle::newArray({cos::FixedToNumber(std::min(box.left, box.right)),
                                     cos::FixedToNumber(std::min(box.bottom, box.top)),
                                     cos::FixedToNumber(std::max(box.left, box.right)),
                                     cos::FixedToNumber(std::max(box.bottom, box.top))});
}

// The media box; US Letter when the page tree has none.
bool MediaBox(QPDFObjectHandle page, ASFixedRect& box) {
  if (ReadBox(Attribute(page, "/MediaBox", true), box)) return true;
  box = ASFixedRect{0, Int16ToFixed(792), Int16ToFixed(612), 0};
  return false;
}

// The crop box; the media box when the page has none.
bool CropBox(QPDFObjectHandle page, ASFixedRect& box) {
  if (ReadBox(Attribute(page, "/CropBox", true), box)) return true;
  MediaBox(page, box);
  return false;
}

bool KnownBoxName(const std::string& name) {
  return name == "/MediaBox" || name == "/CropBox" || name == "/BleedBox" || name == "/TrimBox" ||
         name == "/ArtBox";
}

void SetEntry(PDPageRec& page, const std::string& key, QPDFObjectHandle value) {
  page.dict.replaceKey(key, value);
  cos::MarkChanged(*page.doc->cos);
}

}  // namespace

namespace impl {

ASBool PDPageGetMediaBox(PDPage page, ASFixedRect* box) {
  PDPageRec& p = pd::Page(page, "PDPageGetMediaBox");
  if (box == nullptr) cos::BadParameter("PDPageGetMediaBox", "no rectangle");
  return MediaBox(p.dict, *box);
}

void PDPageGetCropBox(PDPage page, ASFixedRect* box) {
  PDPageRec& p = pd::Page(page, "PDPageGetCropBox");
  if (box == nullptr) cos::BadParameter("PDPageGetCropBox", "no rectangle");
  CropBox(p.dict, *box);
}

// Art, bleed and trim boxes are not inherited and default to the crop box; the result
// says whether the page has the box itself.
ASBool PDPageGetBox(PDPage page, ASAtom boxName, ASFixedRect* box) {
  PDPageRec& p = pd::Page(page, "PDPageGetBox");
  if (box == nullptr) cos::BadParameter("PDPageGetBox", "no rectangle");
  const std::string name = cos::NameKey(boxName);
  if (name == "/MediaBox") return MediaBox(p.dict, *box);
  if (name == "/CropBox") return CropBox(p.dict, *box);
  if (!KnownBoxName(name)) cos::BadParameter("PDPageGetBox", "no page box is named " + name);
  if (ReadBox(p.dict.getKey(name), *box)) return true;
  CropBox(p.dict, *box);
  return false;
}

void PDPageSetMediaBox(PDPage page, ASFixedRect box) {
  SetEntry(pd::Page(page, "PDPageSetMediaBox"), "/MediaBox", BoxArray(box));
}

void PDPageSetCropBox(PDPage page, ASFixedRect box) {
  SetEntry(pd::Page(page, "PDPageSetCropBox"), "/CropBox", BoxArray(box));
}

void PDPageSetBox(PDPage page, ASAtom boxName, ASFixedRect box) {
  PDPageRec& p = pd::Page(page, "PDPageSetBox");
  const std::string name = cos::NameKey(boxName);
  if (!KnownBoxName(name)) cos::BadParameter("PDPageSetBox", "no page box is named " + name);
  SetEntry(p, name, BoxArray(box));
}

// 0, 90, 180 or 270: the page's (inherited) /Rotate taken modulo 360; a value that is not
// a multiple of 90 counts as 0, as viewers show such a page.
ASInt32 PDPageGetRotate(PDPage page) {
  PDPageRec& p = pd::Page(page, "PDPageGetRotate");
  QPDFObjectHandle value = Attribute(p.dict, "/Rotate", true);
  if (!value.isNumber()) return 0;
  const long long degrees = static_cast<long long>(value.getNumericValue());
  const long long normal = ((degrees % 360) + 360) % 360;
  return normal % 90 == 0 ? static_cast<ASInt32>(normal) : 0;
}

void PDPageSetRotate(PDPage page, ASInt32 angle) {
  PDPageRec& p = pd::Page(page, "PDPageSetRotate");
  if (angle % 90 != 0) cos::BadParameter("PDPageSetRotate", "the angle is not a multiple of 90");
  SetEntry(p, "/Rotate", QPDFObjectHandle::newInteger(((angle % 360) + 360) % 360));
}

// Maps user space to the page as it is shown: rotated, with the lower left corner of the
// rotated crop box at the origin.
void PDPageGetDefaultMatrix(PDPage page, ASFixedMatrix* matrix) {
  if (matrix == nullptr) cos::BadParameter("PDPageGetDefaultMatrix", "no matrix");
  ASFixedRect crop{};
  PDPageGetCropBox(page, &crop);
  const ASFixed L = crop.left, B = crop.bottom, R = crop.right, T = crop.top;
  switch (PDPageGetRotate(page)) {
    case 90:
      *matrix = {0, -fixedOne, fixedOne, 0, -B, R};
      break;
    case 180:
      *matrix = {-fixedOne, 0, 0, -fixedOne, R, T};
      break;
    case 270:
      *matrix = {0, fixedOne, -fixedOne, 0, T, -L};
      break;
    default:
      *matrix = {fixedOne, 0, 0, fixedOne, -L, -B};
      break;
  }
}

// The page's display duration in seconds; -1 when it has none.
ASFixed PDPageGetDuration(PDPage page) {
  QPDFObjectHandle value = pd::Page(page, "PDPageGetDuration").dict.getKey("/Dur");
  return value.isNumber() ? cos::NumberToFixed(value) : -fixedOne;
}

// A negative duration removes it.
void PDPageSetDuration(PDPage page, ASFixed seconds) {
  PDPageRec& p = pd::Page(page, "PDPageSetDuration");
  if (seconds < 0) {
    if (!p.dict.hasKey("/Dur")) return;
    p.dict.removeKey("/Dur");
    cos::MarkChanged(*p.doc->cos);
    return;
  }
  SetEntry(p, "/Dur", cos::FixedToNumber(seconds));
}

PDTrans PDPageGetTransition(PDPage page) {
  PDPageRec& p = pd::Page(page, "PDPageGetTransition");
  QPDFObjectHandle trans = p.dict.getKey("/Trans");
  if (!trans.isDictionary()) return PDTrans{0, 0};
  return pd::FromCos<PDTrans>(cos::Wrap(*p.doc->cos, trans));
}

// The null transition removes the page's; one of another document is copied.
void PDPageSetTransition(PDPage page, PDTrans trans) {
  PDPageRec& p = pd::Page(page, "PDPageSetTransition");
  CosDocRec& doc = *p.doc->cos;
  const CosObj value = pd::ToCos(trans);
  if (value == CosObj{0, 0}) {
    if (!p.dict.hasKey("/Trans")) return;
    p.dict.removeKey("/Trans");
    cos::MarkChanged(doc);
    return;
  }
  cos::Expect(value, CosDict, "PDPageSetTransition");
  const CosObj own =
      cos::FindDocOf(value, "PDPageSetTransition") == &doc ? value : CosObjCopy(value, &doc, true);
  SetEntry(p, "/Trans", cos::Handle(own, "PDPageSetTransition"));
}

PDTrans PDTransNull() { return PDTrans{0, 0}; }

ASBool PDTransIsValid(PDTrans trans) { return CosObjGetType(pd::ToCos(trans)) == CosDict; }

ASBool PDTransEqual(PDTrans a, PDTrans b) { return a == b; }

CosObj PDTransGetCosObj(PDTrans trans) { return pd::ToCos(trans); }

}  // namespace impl
}  // namespace qs::host
