// Navigation in a document: walking the outline (bookmarks), the actions of bookmarks, view
// destinations (explicit arrays, and named destinations resolved through the catalog's
// /Dests dictionary and the /Dests name tree), finding a page by its label; and the notice
// that a page's contents changed.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

// The outline item behind a bookmark value; raises unless it names a dictionary.
QPDFObjectHandle Item(PDBookmark bookmark, const char* call) {
  return cos::Expect(pd::ToCos(bookmark), CosDict, call);
}

// The bookmark under an item's entry: the null bookmark unless the entry is a dictionary.
PDBookmark Linked(PDBookmark bookmark, const char* key, const char* call) {
  QPDFObjectHandle linked = Item(bookmark, call).getKey(key);
  if (!linked.isDictionary()) return PDBookmark{0, 0};
  return pd::FromCos<PDBookmark>(cos::Wrap(cos::DocOf(pd::ToCos(bookmark), call), linked));
}

ASAtom NameAtom(QPDFObjectHandle name) {
  return impl::ASAtomFromString(name.getName().c_str() + 1);  // without the leading "/"
}

// An explicit destination: an array whose first element is a page (a page dictionary of
// the document, or a page number of another document).
bool IsExplicit(QPDFObjectHandle dest) {
  if (!dest.isArray() || dest.getArrayNItems() < 1) return false;
  QPDFObjectHandle page = dest.getArrayItem(0);
  return page.isDictionary() || page.isInteger();
}

// The explicit destination of a value of the /Dests dictionary or name tree: an array, or
// a dictionary holding one under /D; null otherwise.
QPDFObjectHandle DestsValue(QPDFObjectHandle value) {
  if (value.isDictionary()) value = value.getKey("/D");
  return IsExplicit(value) ? value : QPDFObjectHandle::newNull();
}

// The explicit destination that a name object or a string stands for in the document:
// the catalog's /Dests dictionary first, then the /Dests name tree; null when neither
// holds it.
QPDFObjectHandle LookUpName(PDDocRec& doc, QPDFObjectHandle name) {
  QPDFObjectHandle root = pd::Root(doc);
  const std::string key = name.isName() ? name.getName().substr(1) : name.getStringValue();
  QPDFObjectHandle dests = root.getKey("/Dests");
  if (dests.isDictionary() && dests.hasKey("/" + key)) {
    QPDFObjectHandle found = DestsValue(dests.getKey("/" + key));
    if (!found.isNull()) return found;
  }
  QPDFObjectHandle names = root.getKey("/Names");
  QPDFObjectHandle tree = names.isDictionary() ? names.getKey("/Dests") : QPDFObjectHandle();
  if (!tree.isDictionary()) return QPDFObjectHandle::newNull();
  // The key's bytes as they stand: a PDFDocEncoding key and a UTF-16 key of the same text
  // are different names.
  return DestsValue(pd::NameTreeFind(tree, key));
}

ASFixed Coordinate(QPDFObjectHandle dest, int index) {
  if (index >= dest.getArrayNItems()) return fixedNegativeInfinity;
  QPDFObjectHandle value = dest.getArrayItem(index);
  return value.isNumber() ? cos::NumberToFixed(value) : fixedNegativeInfinity;
}

}  // namespace

namespace impl {

// ---- Outline ----

PDBookmark PDBookmarkGetFirstChild(PDBookmark bookmark) {
  return Linked(bookmark, "/First", "PDBookmarkGetFirstChild");
}

PDBookmark PDBookmarkGetNext(PDBookmark bookmark) {
  return Linked(bookmark, "/Next", "PDBookmarkGetNext");
}

PDBookmark PDBookmarkGetParent(PDBookmark bookmark) {
  return Linked(bookmark, "/Parent", "PDBookmarkGetParent");
}

// The bytes of /Title (a PDF text string; none for the outline root). Without a buffer:
// their number. With one: as many as fit before a terminating zero byte, and the number
// copied.
ASInt32 PDBookmarkGetTitle(PDBookmark bookmark, char* buffer, ASInt32 bufferSize) {
  QPDFObjectHandle title = Item(bookmark, "PDBookmarkGetTitle").getKey("/Title");
  const std::string bytes = title.isString() ? title.getStringValue() : std::string();
  if (buffer == nullptr) return static_cast<ASInt32>(bytes.size());
  if (bufferSize <= 0) return 0;
  const size_t n = std::min(bytes.size(), static_cast<size_t>(bufferSize) - 1);
  std::memcpy(buffer, bytes.data(), n);
  buffer[n] = '\0';
  return static_cast<ASInt32>(n);
}

// The bookmark's action (/A). A bookmark that names its destination with /Dest instead
// gives a "GoTo" action to that destination, made for the caller and not stored in the
// file. Neither: the null action.
PDAction PDBookmarkGetAction(PDBookmark bookmark) {
  const char* call = "PDBookmarkGetAction";
  QPDFObjectHandle item = Item(bookmark, call);
  CosDocRec& doc = cos::DocOf(pd::ToCos(bookmark), call);
  QPDFObjectHandle action = item.getKey("/A");
  if (action.isDictionary()) return pd::FromCos<PDAction>(cos::Wrap(doc, action));
  QPDFObjectHandle dest = item.getKey("/Dest");
  if (dest.isNull()) return PDAction{0, 0};
  QPDFObjectHandle goTo = QPDFObjectHandle::newDictionary();
  goTo.replaceKey("/S", QPDFObjectHandle::newName("/GoTo"));
  goTo.replaceKey("/D", dest);
  return pd::FromCos<PDAction>(cos::NewObject(doc, goTo, false));
}

// ---- Actions and destinations ----

// The action's /S; ASAtomNull when it has none.
ASAtom PDActionGetSubtype(PDAction action) {
  QPDFObjectHandle subtype =
      cos::Expect(pd::ToCos(action), CosDict, "PDActionGetSubtype").getKey("/S");
  return subtype.isName() ? NameAtom(subtype) : ASAtomNull;
}

// The action's /D as it is stored (an explicit destination, or the name or string of a
// named destination); not valid when there is none.
PDViewDest PDActionGetDest(PDAction action) {
  const char* call = "PDActionGetDest";
  QPDFObjectHandle dest = cos::Expect(pd::ToCos(action), CosDict, call).getKey("/D");
  if (dest.isNull()) return PDViewDest{0, 0};
  return pd::FromCos<PDViewDest>(cos::Wrap(cos::DocOf(pd::ToCos(action), call), dest));
}

PDViewDest PDViewDestFromCosObj(CosObj obj) {
  cos::FindDocOf(obj, "PDViewDestFromCosObj");
  return pd::FromCos<PDViewDest>(obj);
}

// An explicit destination, or a name or string that names one (resolve it first).
ASBool PDViewDestIsValid(PDViewDest dest) {
  QPDFObjectHandle handle = cos::Handle(pd::ToCos(dest), "PDViewDestIsValid");
  return IsExplicit(handle) || handle.isName() || handle.isString();
}

CosObj PDViewDestGetCosObj(PDViewDest dest) { return pd::ToCos(dest); }

// The explicit destination of a destination in the document: itself when explicit; for a
// named destination the destination it names; not valid when the name is not defined or
// the value is not a destination.
PDViewDest PDViewDestResolve(PDViewDest dest, PDDoc doc) {
  const char* call = "PDViewDestResolve";
  PDDocRec& d = pd::Doc(doc, call);
  QPDFObjectHandle handle = cos::Handle(pd::ToCos(dest), call);
  if (IsExplicit(handle)) return dest;
  if (!handle.isName() && !handle.isString()) return PDViewDest{0, 0};
  QPDFObjectHandle found = LookUpName(d, handle);
  if (found.isNull()) return PDViewDest{0, 0};
  return pd::FromCos<PDViewDest>(cos::Wrap(*d.cos, found));
}

// The parts of an explicit destination: the zero-based page (a page of the destination's
// own document by its index, -1 when it is not one of its pages; a page number as
// stored), the fit type, the rectangle its fit type gives (left, top, right, bottom; an
// undefined or missing coordinate is 0x80000000) and the zoom of "XYZ" (0 otherwise or when
// undefined). Every output is optional. Raises for a destination that is not explicit.
void PDViewDestGetAttr(PDViewDest dest, ASInt32* pageNum, ASAtom* fitType, ASFixedRect* destRect,
                       ASFixed* zoom) {
  const char* call = "PDViewDestGetAttr";
  QPDFObjectHandle handle = cos::Handle(pd::ToCos(dest), call);
  if (!IsExplicit(handle)) cos::BadParameter(call, "not an explicit destination");
  CosDocRec& doc = cos::DocOf(pd::ToCos(dest), call);
  QPDFObjectHandle page = handle.getArrayItem(0);
  ASInt32 number = -1;
  if (page.isInteger()) {
    number = page.getIntValueAsInt();
  } else if (doc.pdDoc != nullptr && page.isIndirect()) {
    number = pd::PageNumber(*doc.pdDoc, page);
  }
  QPDFObjectHandle fit = handle.getArrayNItems() > 1 ? handle.getArrayItem(1) : QPDFObjectHandle();
  const std::string type = fit.isName() ? fit.getName() : std::string("/XYZ");
  ASFixedRect rect{fixedNegativeInfinity, fixedNegativeInfinity, fixedNegativeInfinity,
                   fixedNegativeInfinity};
  ASFixed scale = 0;
  if (type == "/XYZ") {
    rect.left = Coordinate(handle, 2);
    rect.top = Coordinate(handle, 3);
    scale = Coordinate(handle, 4);
    if (scale == fixedNegativeInfinity) scale = 0;
  } else if (type == "/FitH" || type == "/FitBH") {
    rect.top = Coordinate(handle, 2);
  } else if (type == "/FitV" || type == "/FitBV") {
    rect.left = Coordinate(handle, 2);
  } else if (type == "/FitR") {
    rect.left = Coordinate(handle, 2);
    rect.bottom = Coordinate(handle, 3);
    rect.right = Coordinate(handle, 4);
    rect.top = Coordinate(handle, 5);
  }
  if (pageNum != nullptr) *pageNum = number;
  if (fitType != nullptr) *fitType = ASAtomFromString(type.c_str() + 1);
  if (destRect != nullptr) *destRect = rect;
  if (zoom != nullptr) *zoom = scale;
}

// ---- Page labels ----

// The first page whose label (PDDocGetLabelForPageNum) equals the text, or -1.
ASInt32 PDDocFindPageNumForLabel(PDDoc doc, ASConstText label) {
  const char* call = "PDDocFindPageNumForLabel";
  PDDocRec& d = pd::Doc(doc, call);
  if (label == nullptr) cos::BadParameter(call, "no label");
  const std::u16string wanted = ASTextGetUnicode(label);
  const ASInt32 count = static_cast<ASInt32>(pd::Pages(d).size());
  ASText text = ASTextNew();
  try {
    for (ASInt32 page = 0; page < count; ++page) {
      PDDocGetLabelForPageNum(doc, page, text);
      if (wanted == ASTextGetUnicode(text)) {
        ASTextDestroy(text);
        return page;
      }
    }
  } catch (...) {
    ASTextDestroy(text);
    throw;
  }
  ASTextDestroy(text);
  return -1;
}

// ---- Notifications ----

// Tells the host that a page's contents changed. The host shows no page, so there is no
// view to redraw: the document is marked as changed.
void PDPageNotifyContentsDidChange(PDPage page) {
  PDPageRec& p = pd::Page(page, "PDPageNotifyContentsDidChange");
  cos::MarkChanged(*p.doc->cos);
}

}  // namespace impl
}  // namespace qs::host
