// Annotations: the entries of a page's /Annots array in array order, and the entries of
// an annotation dictionary. An entry that is not a dictionary (a null, a number) counts as
// an annotation and is not valid.
#include <cstdio>
#include <cstring>
#include <vector>

#include "annot/AnnotAppearance.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

using cos::BadParameter;

// The page's /Annots array; with `create`, a new empty one when the page has none.
QPDFObjectHandle Annots(PDPageRec& page, bool create) {
  QPDFObjectHandle annots = page.dict.getKey("/Annots");
  if (annots.isArray() || !create) return annots;
  annots = QPDFObjectHandle::newArray();
  page.dict.replaceKey("/Annots", annots);
  return annots;
}

int AnnotCount(PDPageRec& page) {
  QPDFObjectHandle annots = Annots(page, false);
  return annots.isArray() ? annots.getArrayNItems() : 0;
}

void CheckIndex(const char* call, ASInt32 index, int count) {
  if (index < 0 || index >= count) {
    Raise(kASErrBadParameter, std::string(call) + ": there is no annotation " +
                                  std::to_string(index) + " (the page has " +
                                  std::to_string(count) + ")");
  }
}

// The dictionary of a valid annotation, with its document; raises for any other.
QPDFObjectHandle AnnotDict(PDAnnot annot, const char* call, CosDocRec** doc = nullptr) {
  const CosObj obj = pd::ToCos(annot);
  QPDFObjectHandle dict = cos::Handle(obj, call);
  if (!dict.isDictionary()) BadParameter(call, "not a valid annotation");
  if (doc != nullptr) *doc = &cos::DocOf(obj, call);
  return dict;
}

void Changed(PDAnnot annot, const char* call) {
  cos::MarkChanged(cos::DocOf(pd::ToCos(annot), call));
}

// The numbers, names and short strings an annotation's entries are made of are the
// document's shared scalars (cos::SharedScalar): a mark's coordinates, colour and flags
// repeat from mark to mark.
QPDFObjectHandle RectArray(CosDocRec& doc, const ASFixedRect& rect) {
  return QPDFObjectHandle::newArray(
      {cos::SharedNumber(doc, rect.left), cos::SharedNumber(doc, rect.bottom),
       cos::SharedNumber(doc, rect.right), cos::SharedNumber(doc, rect.top)});
}

// Has the appearance of an annotation of a kind the host draws made again (now, or when
// it is first needed), after a change of an entry it shows.
void Redraw(PDAnnot annot, const char* call) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle dict = AnnotDict(annot, call, &doc);
  if (doc->pdDoc != nullptr && annot::DrawLater(*doc->pdDoc, dict)) cos::MarkChanged(*doc);
}

int TwoDigits(const std::string& text, size_t pos, int fallback) {
  if (pos + 2 > text.size() || !std::isdigit(static_cast<unsigned char>(text[pos])) ||
      !std::isdigit(static_cast<unsigned char>(text[pos + 1])))
    return fallback;
  return (text[pos] - '0') * 10 + (text[pos + 1] - '0');
}

// "D:YYYYMMDDHHmmSSOHH'mm'" with everything after the year optional.
bool ParseDate(std::string text, ASTimeRec& date) {
  if (text.rfind("D:", 0) == 0) text.erase(0, 2);
  if (text.size() < 4) return false;
  for (int i = 0; i < 4; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  date = ASTimeRec{};
  date.year = static_cast<ASInt16>(std::stoi(text.substr(0, 4)));
  date.month = static_cast<ASInt16>(TwoDigits(text, 4, 1));
  date.date = static_cast<ASInt16>(TwoDigits(text, 6, 1));
  date.hour = static_cast<ASInt16>(TwoDigits(text, 8, 0));
  date.minute = static_cast<ASInt16>(TwoDigits(text, 10, 0));
  date.second = static_cast<ASInt16>(TwoDigits(text, 12, 0));
  if (text.size() > 14 && (text[14] == '+' || text[14] == '-')) {
    const int hours = TwoDigits(text, 15, 0);
    date.gmtOffset = static_cast<ASInt16>(text[14] == '-' ? -hours : hours);
  }
  return true;
}

}  // namespace

namespace impl {

ASInt32 PDPageGetAnnotIndex(PDPage page, PDAnnot annot);

}  // namespace impl

namespace {

// True when the page's /Annots holds the annotation, as PDPageGetAnnotIndex finds it. An
// annotation of an indirect dictionary (as PDPageCreateAnnot makes them) is an entry that
// refers to the same object: compared by object number alone, without making a handle of
// every entry, as adding one mark after another to a page asks it each time.
bool IsOnPage(PDPageRec& p, PDPage page, PDAnnot annot, const QPDFObjectHandle& dict) {
  if (!dict.isIndirect()) return impl::PDPageGetAnnotIndex(page, annot) >= 0;
  const QPDFObjGen wanted = dict.getObjGen();
  if (p.doc->cos->freshAnnots.count(wanted) != 0) return false;  // in no array yet
  QPDFObjectHandle annots = Annots(p, false);
  if (!annots.isArray()) return false;
  const int count = annots.getArrayNItems();
  for (int i = 0; i < count; ++i) {
    const QPDFObjectHandle item = annots.getArrayItem(i);
    if (item.isIndirect() && item.getObjGen() == wanted) return true;
  }
  return false;
}

}  // namespace

namespace impl {

ASInt32 PDPageGetNumAnnots(PDPage page) { return AnnotCount(pd::Page(page, "PDPageGetNumAnnots")); }

PDAnnot PDPageGetAnnot(PDPage page, ASInt32 index) {
  PDPageRec& p = pd::Page(page, "PDPageGetAnnot");
  CheckIndex("PDPageGetAnnot", index, AnnotCount(p));
  return pd::FromCos<PDAnnot>(cos::Wrap(*p.doc->cos, Annots(p, false).getArrayItem(index)));
}

// A new annotation of the page's document, not yet on the page (PDPageAddAnnot puts it
// there). Its rectangle is written as given.
PDAnnot PDPageCreateAnnot(PDPage page, ASAtom subtype, const ASFixedRect* rect) {
  PDPageRec& p = pd::Page(page, "PDPageCreateAnnot");
  if (rect == nullptr) BadParameter("PDPageCreateAnnot", "no rectangle");
  CosDocRec& doc = *p.doc->cos;
  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  dict.replaceKey("/Type", cos::SharedName(doc, "/Annot"));
  dict.replaceKey("/Subtype", cos::SharedName(doc, cos::NameKey(subtype)));
  dict.replaceKey("/Rect", RectArray(doc, *rect));
  const CosObj made = cos::NewObject(doc, dict, true);
  p.doc->cos->freshAnnots.insert(cos::Handle(made, "PDPageCreateAnnot").getObjGen());
  return pd::FromCos<PDAnnot>(made);
}

void PDPageAddAnnot(PDPage page, ASInt32 addAfter, PDAnnot annot) {
  PDPageRec& p = pd::Page(page, "PDPageAddAnnot");
  CosDocRec* doc = nullptr;
  QPDFObjectHandle dict = AnnotDict(annot, "PDPageAddAnnot", &doc);
  if (doc != p.doc->cos)
    BadParameter("PDPageAddAnnot", "the annotation belongs to another document");
  if (IsOnPage(p, page, annot, dict))
    BadParameter("PDPageAddAnnot", "the annotation is on the page already");
  if (addAfter < -2) BadParameter("PDPageAddAnnot", "bad index " + std::to_string(addAfter));
  QPDFObjectHandle annots = Annots(p, true);
  const int count = annots.getArrayNItems();
  const int at = addAfter == PDAnnotAddLast ? count : std::min(addAfter + 1, count);
  if (at == count) {
    annots.appendItem(dict);
  } else {
    annots.insertItem(at, dict);
  }
  if (dict.isIndirect()) doc->freshAnnots.erase(dict.getObjGen());
  dict.replaceKey("/P", p.dict);
  cos::MarkChanged(*doc);
  Redraw(annot, "PDPageAddAnnot");
}

// Takes the entry out of /Annots; the annotation itself is not changed, but the host no
// longer draws it again before a save (PDPageAddAnnot puts it back on a page and draws it).
// A drawing still owed is made only if a caller reads its appearance: an annotation on no
// page is shown nowhere.
void PDPageRemoveAnnot(PDPage page, ASInt32 index) {
  PDPageRec& p = pd::Page(page, "PDPageRemoveAnnot");
  CheckIndex("PDPageRemoveAnnot", index, AnnotCount(p));
  QPDFObjectHandle annots = Annots(p, false);
  QPDFObjectHandle annot = annots.getArrayItem(index);
  annots.eraseItem(index);
  if (annot.isIndirect()) p.doc->drawnAnnots.erase(annot.getObjGen());
  cos::MarkChanged(*p.doc->cos);
}

// Takes the entries at the indexes out of /Annots at once, the others keeping their order (an
// index named twice is taken once); the annotations themselves are not changed. An index out
// of range raises before anything is taken out. One pass over the array, where removing the
// entries one by one would rewrite the array once for each.
void PDPageRemoveAnnots(PDPage page, const ASInt32* indexes, ASInt32 count) {
  PDPageRec& p = pd::Page(page, "PDPageRemoveAnnots");
  if (count < 0) BadParameter("PDPageRemoveAnnots", "negative count");
  if (count == 0) return;
  if (indexes == nullptr) BadParameter("PDPageRemoveAnnots", "no indexes");
  const int total = AnnotCount(p);
  std::vector<bool> gone(static_cast<size_t>(total), false);
  for (ASInt32 i = 0; i < count; ++i) {
    CheckIndex("PDPageRemoveAnnots", indexes[i], total);
    gone[static_cast<size_t>(indexes[i])] = true;
  }
  QPDFObjectHandle annots = Annots(p, false);
  std::vector<QPDFObjectHandle> kept;
  kept.reserve(static_cast<size_t>(total));
  for (int i = 0; i < total; ++i) {
    QPDFObjectHandle annot = annots.getArrayItem(i);
    if (!gone[static_cast<size_t>(i)]) {
      kept.push_back(annot);
    } else if (annot.isIndirect()) {
      p.doc->drawnAnnots.erase(annot.getObjGen());  // as PDPageRemoveAnnot: not drawn at save
    }
  }
  annots.setArrayFromVector(kept);
  cos::MarkChanged(*p.doc->cos);
}

ASInt32 PDPageGetAnnotIndex(PDPage page, PDAnnot annot) {
  PDPageRec& p = pd::Page(page, "PDPageGetAnnotIndex");
  const CosObj wanted = pd::ToCos(annot);
  if (wanted == CosObj{0, 0}) return -1;
  QPDFObjectHandle annots = Annots(p, false);
  if (!annots.isArray()) return -1;
  const int count = annots.getArrayNItems();
  for (int i = 0; i < count; ++i)
    if (cos::Wrap(*p.doc->cos, annots.getArrayItem(i)) == wanted) return i;
  return -1;
}

ASBool PDAnnotIsValid(PDAnnot annot) {
  try {
    return cos::Handle(pd::ToCos(annot), "PDAnnotIsValid").isDictionary();
  } catch (const HostError&) {
    RethrowIfFatal();
    return false;  // an annotation of a closed document
  }
}

ASBool PDAnnotEqual(PDAnnot a, PDAnnot b) { return a == b; }

CosObj PDAnnotGetCosObj(PDAnnot annot) { return pd::ToCos(annot); }

PDAnnot PDAnnotFromCosObj(CosObj obj) {
  cos::FindDocOf(obj, "PDAnnotFromCosObj");
  return pd::FromCos<PDAnnot>(obj);
}

ASAtom PDAnnotGetSubtype(PDAnnot annot) {
  QPDFObjectHandle subtype = AnnotDict(annot, "PDAnnotGetSubtype").getKey("/Subtype");
  if (!subtype.isName()) return ASAtomNull;
  return ASAtomFromString(subtype.getName().c_str() + 1);
}

// The rectangle as stored: left, bottom, right, top from the array's four numbers.
void PDAnnotGetRect(PDAnnot annot, ASFixedRect* rect) {
  if (rect == nullptr) BadParameter("PDAnnotGetRect", "no rectangle");
  QPDFObjectHandle value = AnnotDict(annot, "PDAnnotGetRect").getKey("/Rect");
  *rect = ASFixedRect{0, 0, 0, 0};
  if (!value.isArray() || value.getArrayNItems() != 4) return;
  ASFixed v[4];
  for (int i = 0; i < 4; ++i) v[i] = cos::NumberToFixed(value.getArrayItem(i));
  *rect = ASFixedRect{v[0], v[3], v[2], v[1]};
}

void PDAnnotSetRect(PDAnnot annot, const ASFixedRect* rect) {
  if (rect == nullptr) BadParameter("PDAnnotSetRect", "no rectangle");
  CosDocRec* doc = nullptr;
  AnnotDict(annot, "PDAnnotSetRect", &doc).replaceKey("/Rect", RectArray(*doc, *rect));
  Changed(annot, "PDAnnotSetRect");
  Redraw(annot, "PDAnnotSetRect");
}

// False when the annotation has no colour (no /C, or an empty one).
ASBool PDAnnotGetColor(PDAnnot annot, PDColorValue color) {
  if (color == nullptr) BadParameter("PDAnnotGetColor", "no colour record");
  QPDFObjectHandle c = AnnotDict(annot, "PDAnnotGetColor").getKey("/C");
  if (!c.isArray()) return false;
  const int n = c.getArrayNItems();
  if (n != 1 && n != 3 && n != 4) return false;
  *color = PDColorValueRec{};
  color->space = n == 1 ? PDDeviceGray : n == 3 ? PDDeviceRGB : PDDeviceCMYK;
  for (int i = 0; i < n; ++i) color->value[i] = cos::NumberToFixed(c.getArrayItem(i));
  return true;
}

void PDAnnotSetColor(PDAnnot annot, const PDColorValueRec* color) {
  if (color == nullptr) BadParameter("PDAnnotSetColor", "no colour record");
  int n = 0;
  switch (color->space) {
    case PDDeviceGray:
      n = 1;
      break;
    case PDDeviceRGB:
      n = 3;
      break;
    case PDDeviceCMYK:
      n = 4;
      break;
    default:
      BadParameter("PDAnnotSetColor", "unknown colour space " + std::to_string(color->space));
  }
  CosDocRec* doc = nullptr;
  QPDFObjectHandle dict = AnnotDict(annot, "PDAnnotSetColor", &doc);
  std::vector<QPDFObjectHandle> items;
  for (int i = 0; i < n; ++i) items.push_back(cos::SharedNumber(*doc, color->value[i]));
  dict.replaceKey("/C", QPDFObjectHandle::newArray(items));
  Changed(annot, "PDAnnotSetColor");
  Redraw(annot, "PDAnnotSetColor");
}

PDAnnotFlags PDAnnotGetFlags(PDAnnot annot) {
  QPDFObjectHandle flags = AnnotDict(annot, "PDAnnotGetFlags").getKey("/F");
  return flags.isInteger() ? static_cast<PDAnnotFlags>(flags.getIntValue()) : 0;
}

void PDAnnotSetFlags(PDAnnot annot, PDAnnotFlags flags) {
  CosDocRec* doc = nullptr;
  AnnotDict(annot, "PDAnnotSetFlags", &doc).replaceKey("/F", cos::SharedInteger(*doc, flags));
  Changed(annot, "PDAnnotSetFlags");
}

// The modification date /M; false when there is none that reads as a date.
ASBool PDAnnotGetDate(PDAnnot annot, ASTimeRec* date) {
  if (date == nullptr) BadParameter("PDAnnotGetDate", "no time record");
  QPDFObjectHandle value = AnnotDict(annot, "PDAnnotGetDate").getKey("/M");
  if (!value.isString()) return false;
  ASTimeRec parsed{};
  if (!ParseDate(value.getStringValue(), parsed)) return false;
  *date = parsed;
  return true;
}

// Written as "D:YYYYMMDDHHmmSS", followed by the offset from GMT when it is not 0.
void PDAnnotSetDate(PDAnnot annot, const ASTimeRec* date) {
  if (date == nullptr) BadParameter("PDAnnotSetDate", "no time record");
  char text[64];
  int n = std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", date->year, date->month,
                        date->date, date->hour, date->minute, date->second);
  if (date->gmtOffset != 0) {
    const int hours = date->gmtOffset < 0 ? -date->gmtOffset : date->gmtOffset;
    std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%c%02d'00'",
                  date->gmtOffset < 0 ? '-' : '+', hours);
  }
  CosDocRec* doc = nullptr;
  AnnotDict(annot, "PDAnnotSetDate", &doc).replaceKey("/M", cos::SharedString(*doc, text));
  Changed(annot, "PDAnnotSetDate");
}

// The bytes of /Contents (a PDF text string). Without a buffer: their number. With one: as
// many as fit before a terminating zero byte, and the number copied.
ASInt32 PDTextAnnotGetContents(PDAnnot annot, char* buffer, ASInt32 bufferSize) {
  QPDFObjectHandle contents = AnnotDict(annot, "PDTextAnnotGetContents").getKey("/Contents");
  const std::string bytes = contents.isString() ? contents.getStringValue() : std::string();
  if (buffer == nullptr) return static_cast<ASInt32>(bytes.size());
  if (bufferSize <= 0) return 0;
  const size_t n = std::min(bytes.size(), static_cast<size_t>(bufferSize) - 1);
  std::memcpy(buffer, bytes.data(), n);
  buffer[n] = '\0';
  return static_cast<ASInt32>(n);
}

void PDTextAnnotSetContents(PDAnnot annot, const char* bytes, ASInt32 length) {
  if (length < 0 || (bytes == nullptr && length != 0))
    BadParameter("PDTextAnnotSetContents", "no bytes or a negative length");
  AnnotDict(annot, "PDTextAnnotSetContents")
      .replaceKey("/Contents",
                  QPDFObjectHandle::newString(std::string(bytes ? bytes : "", length)));
  Changed(annot, "PDTextAnnotSetContents");
  Redraw(annot, "PDTextAnnotSetContents");
}

PDAnnot PDAnnotGetPopup(PDAnnot annot) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle popup = AnnotDict(annot, "PDAnnotGetPopup", &doc).getKey("/Popup");
  if (!popup.isDictionary()) return PDAnnot{0, 0};
  return pd::FromCos<PDAnnot>(cos::Wrap(*doc, popup));
}

// The action (/A) of a link or widget annotation. A link that names its destination with
// /Dest instead (explicit, or the name of a named destination) gives a "GoTo" action to that
// destination, made for the caller and not stored in the file: a change to the target is
// stored with PDLinkAnnotSetAction. Neither: not valid.
PDAction PDLinkAnnotGetAction(PDAnnot annot) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle dict = AnnotDict(annot, "PDLinkAnnotGetAction", &doc);
  QPDFObjectHandle action = dict.getKey("/A");
  if (action.isDictionary()) return pd::FromCos<PDAction>(cos::Wrap(*doc, action));
  QPDFObjectHandle dest = dict.getKey("/Dest");
  if (!dest.isArray() && !dest.isName() && !dest.isString()) return PDAction{0, 0};
  QPDFObjectHandle goTo = QPDFObjectHandle::newDictionary();
  goTo.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
  goTo.replaceKey("/D", dest);
  return pd::FromCos<PDAction>(cos::NewObject(*doc, goTo, false));
}

// An action that is not valid removes the annotation's action. A link carries either an
// action or a destination, never both: a new action replaces its /Dest.
void PDLinkAnnotSetAction(PDAnnot annot, PDAction action) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle dict = AnnotDict(annot, "PDLinkAnnotSetAction", &doc);
  QPDFObjectHandle value = cos::ValueFor(*doc, pd::ToCos(action), "PDLinkAnnotSetAction");
  if (value.isDictionary()) {
    dict.replaceKey("/A", value);
    dict.removeKey("/Dest");
  } else if (value.isNull()) {
    dict.removeKey("/A");
  } else {
    BadParameter("PDLinkAnnotSetAction", "not a valid action");
  }
  cos::MarkChanged(*doc);
}

// Removes the action (/A) and the destination (/Dest) of a link or widget annotation.
void PDLinkAnnotRemoveAction(PDAnnot annot) {
  QPDFObjectHandle dict = AnnotDict(annot, "PDLinkAnnotRemoveAction");
  dict.removeKey("/A");
  dict.removeKey("/Dest");
  Changed(annot, "PDLinkAnnotRemoveAction");
}

// The title (/T) as the given bytes of a PDF text string.
void PDAnnotSetTitle(PDAnnot annot, const char* bytes, ASInt32 length) {
  if (length < 0 || (bytes == nullptr && length != 0))
    BadParameter("PDAnnotSetTitle", "no bytes or a negative length");
  AnnotDict(annot, "PDAnnotSetTitle")
      .replaceKey("/T", QPDFObjectHandle::newString(std::string(bytes ? bytes : "", length)));
  Changed(annot, "PDAnnotSetTitle");
}

// /Border [h v w] or [h v w [dashes]]; without one, the default [0 0 1].
void PDLinkAnnotGetBorder(PDAnnot annot, PDLinkAnnotBorder* border) {
  if (border == nullptr) BadParameter("PDLinkAnnotGetBorder", "no border record");
  QPDFObjectHandle value = AnnotDict(annot, "PDLinkAnnotGetBorder").getKey("/Border");
  *border = PDLinkAnnotBorder{0, 0, 1, 0, {}};
  if (!value.isArray() || value.getArrayNItems() < 3) return;
  const auto whole = [&](int i) {
    return static_cast<ASInt32>(cos::NumberToFixed(value.getArrayItem(i)) / fixedOne);
  };
  border->hCornerRadius = whole(0);
  border->vCornerRadius = whole(1);
  border->width = whole(2);
  QPDFObjectHandle dashes =
      value.getArrayNItems() > 3 ? value.getArrayItem(3) : QPDFObjectHandle::newNull();
  for (int i = 0; dashes.isArray() && i < dashes.getArrayNItems() && i < kPDLinkAnnotMaxDashes; ++i)
    border->dashArray[border->dashArrayLen++] = cos::NumberToFixed(dashes.getArrayItem(i));
}

void PDLinkAnnotSetBorder(PDAnnot annot, const PDLinkAnnotBorder* border) {
  if (border == nullptr) BadParameter("PDLinkAnnotSetBorder", "no border record");
  if (border->dashArrayLen < 0 || border->dashArrayLen > kPDLinkAnnotMaxDashes)
    BadParameter("PDLinkAnnotSetBorder", "bad dash count " + std::to_string(border->dashArrayLen));
  std::vector<QPDFObjectHandle> items{QPDFObjectHandle::newInteger(border->hCornerRadius),
                                      QPDFObjectHandle::newInteger(border->vCornerRadius),
                                      QPDFObjectHandle::newInteger(border->width)};
  if (border->dashArrayLen > 0) {
    std::vector<QPDFObjectHandle> dashes;
    CosDocRec& doc = cos::DocOf(pd::ToCos(annot), "PDLinkAnnotSetBorder");
    for (int i = 0; i < border->dashArrayLen; ++i)
      dashes.push_back(cos::SharedNumber(doc, border->dashArray[i]));
    items.push_back(QPDFObjectHandle::newArray(dashes));
  }
  AnnotDict(annot, "PDLinkAnnotSetBorder").replaceKey("/Border", QPDFObjectHandle::newArray(items));
  Changed(annot, "PDLinkAnnotSetBorder");
  Redraw(annot, "PDLinkAnnotSetBorder");
}

ASBool PDActionIsValid(PDAction action) {
  try {
    return cos::Handle(pd::ToCos(action), "PDActionIsValid").isDictionary();
  } catch (const HostError&) {
    RethrowIfFatal();
    return false;
  }
}

CosObj PDActionGetCosObj(PDAction action) { return pd::ToCos(action); }

PDAction PDActionFromCosObj(CosObj obj) {
  cos::FindDocOf(obj, "PDActionFromCosObj");
  return pd::FromCos<PDAction>(obj);
}

}  // namespace impl
}  // namespace qs::host
