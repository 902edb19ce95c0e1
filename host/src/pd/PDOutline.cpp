// Editing the outline (bookmarks): titles and actions of items, linking items into the
// tree and out of it, destroying them, their open state, colour and style flags, finding an
// item by title, and items named by their Cos object.
//
// Every change that adds or removes children, or opens or closes an item, sets /Count again
// on the item and on each of its ancestors: an open item counts its visible descendants, a
// closed one the same number negated, the root the items visible at all; an item without
// children has none. Counts are computed from the children's own counts, so an edit costs
// the length of the sibling lists on the way up, not the size of the tree.
//
// A child list is read from the parent's /First along /Next, ending where it would come back
// to an item already met; every link or unlink writes the links around the place it changed
// and the list's two ends, so a damaged list is whole again after one edit.
//
// Destroying an item takes it and its descendants out of the tree and empties their
// objects; their actions are left alone, so an action that a link or another item also
// refers to keeps working (one nothing refers to any more is not written by the next save).
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <platform/Unicode.h>

#include "as/PDFDocEncoding.h"
#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

// Sibling lists and ancestor chains longer than this are taken to be damaged (cyclic).
constexpr int kMaxWalk = 1 << 20;

QPDFObjectHandle BookmarkDict(PDBookmark bookmark, const char* call) {
  return cos::Expect(pd::ToCos(bookmark), CosDict, call);
}

CosDocRec& DocOfItem(PDBookmark bookmark, const char* call) {
  return cos::DocOf(pd::ToCos(bookmark), call);
}

PDBookmark Wrap(CosDocRec& doc, QPDFObjectHandle item) {
  if (!item.isDictionary()) return PDBookmark{0, 0};
  return pd::FromCos<PDBookmark>(cos::Wrap(doc, item));
}

bool SameObject(QPDFObjectHandle a, QPDFObjectHandle b) {
  return a.isIndirect() && b.isIndirect() && a.getObjGen() == b.getObjGen();
}

// The children of an item in order; a list that comes back to an item already met ends
// there.
std::vector<QPDFObjectHandle> Children(QPDFObjectHandle item) {
  std::vector<QPDFObjectHandle> children;
  std::set<QPDFObjGen> seen;
  for (QPDFObjectHandle child = item.getKey("/First"); child.isDictionary();
       child = child.getKey("/Next")) {
    if (child.isIndirect() && !seen.insert(child.getObjGen()).second) break;
    if (static_cast<int>(children.size()) >= kMaxWalk) break;
    children.push_back(child);
  }
  return children;
}

// The outline root: the catalog's /Outlines, or a dictionary of type /Outlines. A free item
// (made, unlinked or copied) has no parent either, and is no root.
bool IsRoot(QPDFObjectHandle item) {
  QPDFObjectHandle type = item.getKey("/Type");
  if (type.isName() && type.getName() == "/Outlines") return true;
  QPDF* owner = item.getOwningQPDF();
  return owner != nullptr && SameObject(owner->getRoot().getKey("/Outlines"), item);
}

long long StoredCount(QPDFObjectHandle item) {
  QPDFObjectHandle count = item.getKey("/Count");
  return count.isInteger() ? count.getIntValue() : 0;
}

// The items that show below an item when it is open: each child, and below each open child
// what shows below it.
long long VisibleBelow(QPDFObjectHandle item) {
  long long visible = 0;
  for (QPDFObjectHandle& child : Children(item)) {
    const long long count = StoredCount(child);
    visible += 1 + (count > 0 ? count : 0);
  }
  return visible;
}

bool IsOpenItem(QPDFObjectHandle item) { return IsRoot(item) || StoredCount(item) > 0; }

// /Count of one item, with its open state `open`.
void SetCount(CosDocRec& doc, QPDFObjectHandle item, bool open) {
  const long long visible = VisibleBelow(item);
  if (visible == 0) {
    item.removeKey("/Count");
    return;
  }
  const long long count = IsRoot(item) || open ? visible : -visible;
  item.replaceKey("/Count", cos::SharedInteger(doc, count));
}

// /Count of the item and of each ancestor, each keeping its open state.
void UpdateCounts(CosDocRec& doc, QPDFObjectHandle item) {
  std::set<QPDFObjGen> seen;
  for (int steps = 0; item.isDictionary() && steps < kMaxWalk; ++steps) {
    if (item.isIndirect() && !seen.insert(item.getObjGen()).second) break;
    SetCount(doc, item, IsOpenItem(item));
    item = item.getKey("/Parent");
  }
}

// An item that can be linked into the tree: an indirect item of the same document that is
// not the root.
QPDFObjectHandle Linkable(PDBookmark bookmark, CosDocRec& doc, const char* call) {
  QPDFObjectHandle item = BookmarkDict(bookmark, call);
  if (&DocOfItem(bookmark, call) != &doc) cos::BadParameter(call, "an item of another document");
  if (!item.isIndirect()) cos::BadParameter(call, "a direct outline item");
  if (IsRoot(item)) cos::BadParameter(call, "the outline root");
  return item;
}

// Sets the links around position `at` of a parent's child list (the entries before, at and
// after it) and the list's ends: the parent's /First and /Last, no /Prev before the first and
// no /Next after the last. Writing the ends each time also cuts a damaged list that came back
// to an earlier item.
void WriteLinks(CosDocRec& doc, QPDFObjectHandle parent, std::vector<QPDFObjectHandle>& list,
                size_t at) {
  const size_t n = list.size();
  for (size_t j = at > 0 ? at - 1 : 0; j < n && j <= at + 1; ++j) {
    list[j].replaceKey("/Parent", parent);
    if (j > 0) {
      list[j].replaceKey("/Prev", list[j - 1]);
    } else {
      list[j].removeKey("/Prev");
    }
    if (j + 1 < n) {
      list[j].replaceKey("/Next", list[j + 1]);
    } else {
      list[j].removeKey("/Next");
    }
  }
  if (n == 0) {
    parent.removeKey("/First");
    parent.removeKey("/Last");
  } else {
    parent.replaceKey("/First", list.front());
    parent.replaceKey("/Last", list.back());
    list.front().removeKey("/Prev");
    list.back().removeKey("/Next");
  }
  UpdateCounts(doc, parent);
  cos::MarkChanged(doc);
}

size_t IndexOf(const std::vector<QPDFObjectHandle>& list, QPDFObjectHandle item) {
  for (size_t i = 0; i < list.size(); ++i)
    if (SameObject(list[i], item)) return i;
  return list.size();
}

// Takes an item out of its parent's child list (as the list reads from /First); the item
// keeps its own children and becomes free.
void UnlinkItem(CosDocRec& doc, QPDFObjectHandle item) {
  QPDFObjectHandle parent = item.getKey("/Parent");
  // The list is read while the item still links to its next sibling.
  std::vector<QPDFObjectHandle> list;
  if (parent.isDictionary()) list = Children(parent);
  item.removeKey("/Parent");
  item.removeKey("/Prev");
  item.removeKey("/Next");
  cos::MarkChanged(doc);
  if (!parent.isDictionary()) return;
  const size_t at = IndexOf(list, item);
  if (at < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  WriteLinks(doc, parent, list, at > 0 ? at - 1 : 0);
}

// Raises when `parent` is `item` or lies below it: linking the item there would make the
// tree a cycle.
void CheckNotBelow(QPDFObjectHandle parent, QPDFObjectHandle item, const char* call) {
  std::set<QPDFObjGen> seen;
  for (QPDFObjectHandle up = parent; up.isDictionary() && static_cast<int>(seen.size()) < kMaxWalk;
       up = up.getKey("/Parent")) {
    if (SameObject(up, item)) cos::BadParameter(call, "an item below itself");
    if (up.isIndirect() && !seen.insert(up.getObjGen()).second) break;
  }
}

QPDFObjectHandle LastChild(QPDFObjectHandle parent) {
  std::vector<QPDFObjectHandle> children = Children(parent);
  return children.empty() ? QPDFObjectHandle::newNull() : children.back();
}

// Where a free item goes among a parent's children.
enum class Place { Last, After, Before };

// Links a free item into the parent's child list: last, or right after or before `anchor`
// (an item of that list).
void LinkItem(CosDocRec& doc, QPDFObjectHandle parent, QPDFObjectHandle item, Place place,
              QPDFObjectHandle anchor, const char* call) {
  CheckNotBelow(parent, item, call);
  if (item.getKey("/Parent").isDictionary()) UnlinkItem(doc, item);
  std::vector<QPDFObjectHandle> list = Children(parent);
  size_t at = list.size();
  if (place != Place::Last) {
    at = IndexOf(list, anchor);
    if (at == list.size()) cos::BadParameter(call, "an item its parent does not list");
    if (place == Place::After) ++at;
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
  WriteLinks(doc, parent, list, at);
}

// The title bytes as a text to compare.
std::u16string TitleText(QPDFObjectHandle item) {
  QPDFObjectHandle title = item.getKey("/Title");
  return title.isString() ? PDTextToUnicode(title.getStringValue()) : std::u16string();
}

}  // namespace

namespace impl {

// ---- Titles and actions ----

// Stores the bytes as they are: a PDF text string (PDFDocEncoding, or UTF-16BE after FE FF).
void PDBookmarkSetTitle(PDBookmark bookmark, const char* title, ASInt32 length) {
  const char* call = "PDBookmarkSetTitle";
  QPDFObjectHandle item = BookmarkDict(bookmark, call);
  if (length < 0 || (title == nullptr && length != 0)) cos::BadParameter(call, "no title");
  item.replaceKey("/Title", QPDFObjectHandle::newString(
                                std::string(title ? title : "", static_cast<size_t>(length))));
  cos::MarkChanged(DocOfItem(bookmark, call));
}

// The action goes under /A; a /Dest the item had goes, as an item has one or the other.
// The action it replaces is left as it is.
void PDBookmarkSetAction(PDBookmark bookmark, PDAction action) {
  const char* call = "PDBookmarkSetAction";
  QPDFObjectHandle item = BookmarkDict(bookmark, call);
  CosDocRec& doc = DocOfItem(bookmark, call);
  QPDFObjectHandle value = cos::Expect(pd::ToCos(action), CosDict, call);
  if (&cos::DocOf(pd::ToCos(action), call) != &doc)
    cos::BadParameter(call, "an action of another document");
  item.replaceKey("/A", value);
  item.removeKey("/Dest");
  cos::MarkChanged(doc);
}

void PDBookmarkRemoveAction(PDBookmark bookmark) {
  const char* call = "PDBookmarkRemoveAction";
  QPDFObjectHandle item = BookmarkDict(bookmark, call);
  item.removeKey("/A");
  item.removeKey("/Dest");
  cos::MarkChanged(DocOfItem(bookmark, call));
}

// ---- Making and linking items ----

// A new item as the last child, titled with the text in the host encoding (written as a
// PDF text string: PDFDocEncoding where it holds the text, else UTF-16BE).
PDBookmark PDBookmarkAddNewChild(PDBookmark parent, const char* initialText) {
  const char* call = "PDBookmarkAddNewChild";
  QPDFObjectHandle parentItem = BookmarkDict(parent, call);
  CosDocRec& doc = DocOfItem(parent, call);
  QPDFObjectHandle item = doc.qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
  const std::u16string text = platform::Utf8ToUtf16(initialText ? initialText : "");
  item.replaceKey("/Title", QPDFObjectHandle::newString(UnicodeToPDText(text)));
  LinkItem(doc, parentItem, item, Place::Last, QPDFObjectHandle(), call);
  return Wrap(doc, item);
}

// `child` (taken out of the list it is in) becomes the parent's last child.
void PDBookmarkAddChild(PDBookmark parent, PDBookmark child) {
  const char* call = "PDBookmarkAddChild";
  QPDFObjectHandle parentItem = BookmarkDict(parent, call);
  CosDocRec& doc = DocOfItem(parent, call);
  QPDFObjectHandle item = Linkable(child, doc, call);
  LinkItem(doc, parentItem, item, Place::Last, QPDFObjectHandle(), call);
}

// `next` (taken out of the list it is in) goes right after the bookmark.
void PDBookmarkAddNext(PDBookmark bookmark, PDBookmark next) {
  const char* call = "PDBookmarkAddNext";
  CosDocRec& doc = DocOfItem(bookmark, call);
  QPDFObjectHandle item = Linkable(bookmark, doc, call);
  QPDFObjectHandle added = Linkable(next, doc, call);
  if (SameObject(item, added)) cos::BadParameter(call, "an item next to itself");
  if (!item.getKey("/Parent").isDictionary()) cos::BadParameter(call, "an item in no tree");
  LinkItem(doc, item.getKey("/Parent"), added, Place::After, item, call);
}

// `prev` (taken out of the list it is in) goes right before the bookmark.
void PDBookmarkAddPrev(PDBookmark bookmark, PDBookmark prev) {
  const char* call = "PDBookmarkAddPrev";
  CosDocRec& doc = DocOfItem(bookmark, call);
  QPDFObjectHandle item = Linkable(bookmark, doc, call);
  QPDFObjectHandle added = Linkable(prev, doc, call);
  if (SameObject(item, added)) cos::BadParameter(call, "an item next to itself");
  if (!item.getKey("/Parent").isDictionary()) cos::BadParameter(call, "an item in no tree");
  LinkItem(doc, item.getKey("/Parent"), added, Place::Before, item, call);
}

// The item leaves its sibling list with its descendants; it stays a valid, free item.
void PDBookmarkUnlink(PDBookmark bookmark) {
  const char* call = "PDBookmarkUnlink";
  QPDFObjectHandle item = BookmarkDict(bookmark, call);
  UnlinkItem(DocOfItem(bookmark, call), item);
}

// The item and its descendants leave the tree and their objects become null, so that the
// values naming them are no longer valid. The root keeps itself and loses its children.
void PDBookmarkDestroy(PDBookmark bookmark) {
  const char* call = "PDBookmarkDestroy";
  QPDFObjectHandle item = BookmarkDict(bookmark, call);
  CosDocRec& doc = DocOfItem(bookmark, call);
  std::vector<QPDFObjectHandle> doomed;
  if (IsRoot(item)) {
    for (QPDFObjectHandle& child : Children(item)) doomed.push_back(child);
    item.removeKey("/First");
    item.removeKey("/Last");
    item.removeKey("/Count");
  } else {
    UnlinkItem(doc, item);
    doomed.push_back(item);
  }
  // Every item below, each once.
  std::set<QPDFObjGen> seen;
  for (size_t i = 0; i < doomed.size() && static_cast<int>(i) < kMaxWalk; ++i) {
    if (doomed[i].isIndirect() && !seen.insert(doomed[i].getObjGen()).second) continue;
    for (QPDFObjectHandle& child : Children(doomed[i])) doomed.push_back(child);
  }
  for (const QPDFObjGen& og : seen) doc.qpdf->replaceObject(og, QPDFObjectHandle::newNull());
  cos::MarkChanged(doc);
}

// ---- Reading the tree ----

PDBookmark PDBookmarkGetLastChild(PDBookmark bookmark) {
  const char* call = "PDBookmarkGetLastChild";
  return Wrap(DocOfItem(bookmark, call), LastChild(BookmarkDict(bookmark, call)));
}

PDBookmark PDBookmarkGetPrev(PDBookmark bookmark) {
  const char* call = "PDBookmarkGetPrev";
  return Wrap(DocOfItem(bookmark, call), BookmarkDict(bookmark, call).getKey("/Prev"));
}

// The number of ancestors: 0 for the root (and a free item), 1 for a top-level item.
ASInt32 PDBookmarkGetIndent(PDBookmark bookmark) {
  QPDFObjectHandle item = BookmarkDict(bookmark, "PDBookmarkGetIndent");
  ASInt32 indent = 0;
  std::set<QPDFObjGen> seen;
  for (QPDFObjectHandle up = item.getKey("/Parent"); up.isDictionary() && indent < kMaxWalk;
       up = up.getKey("/Parent")) {
    if (up.isIndirect() && !seen.insert(up.getObjGen()).second) break;
    ++indent;
  }
  return indent;
}

// ---- Open state, colour and style ----

// The root is always open; an item is open when its /Count is positive.
ASBool PDBookmarkIsOpen(PDBookmark bookmark) {
  return IsOpenItem(BookmarkDict(bookmark, "PDBookmarkIsOpen"));
}

// Opening or closing an item changes its count's sign and the counts above it. An item
// without children has no count, so it reads as closed whatever it was told.
void PDBookmarkSetOpen(PDBookmark bookmark, ASBool isOpen) {
  const char* call = "PDBookmarkSetOpen";
  QPDFObjectHandle item = BookmarkDict(bookmark, call);
  CosDocRec& doc = DocOfItem(bookmark, call);
  if (IsRoot(item)) return;
  SetCount(doc, item, isOpen != 0);
  UpdateCounts(doc, item.getKey("/Parent"));
  cos::MarkChanged(doc);
}

ASInt32 PDBookmarkGetCount(PDBookmark bookmark) {
  return static_cast<ASInt32>(StoredCount(BookmarkDict(bookmark, "PDBookmarkGetCount")));
}

// /C as an RGB colour; black and false when the item has none.
ASBool PDBookmarkGetColor(PDBookmark bookmark, PDColorValue color) {
  const char* call = "PDBookmarkGetColor";
  if (color == nullptr) cos::BadParameter(call, "no colour record");
  QPDFObjectHandle c = BookmarkDict(bookmark, call).getKey("/C");
  *color = PDColorValueRec{};
  color->space = PDDeviceRGB;
  if (!c.isArray() || c.getArrayNItems() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    QPDFObjectHandle value = c.getArrayItem(i);
    color->value[i] = value.isNumber() ? cos::NumberToFixed(value) : 0;
  }
  return true;
}

// /C holds three RGB components; a gray or CMYK colour is turned into RGB.
void PDBookmarkSetColor(PDBookmark bookmark, const PDColorValueRec* color) {
  const char* call = "PDBookmarkSetColor";
  if (color == nullptr) cos::BadParameter(call, "no colour record");
  QPDFObjectHandle item = BookmarkDict(bookmark, call);
  CosDocRec& doc = DocOfItem(bookmark, call);
  const auto unit = [](ASFixed v) {
    const double d = v / 65536.0;
    return d < 0 ? 0.0 : d > 1 ? 1.0 : d;
  };
  double rgb[3] = {0, 0, 0};
  switch (color->space) {
    case PDDeviceGray:
      rgb[0] = rgb[1] = rgb[2] = unit(color->value[0]);
      break;
    case PDDeviceRGB:
      for (int i = 0; i < 3; ++i) rgb[i] = unit(color->value[i]);
      break;
    case PDDeviceCMYK:
      for (int i = 0; i < 3; ++i)
        rgb[i] = (1 - unit(color->value[i])) * (1 - unit(color->value[3]));
      break;
    default:
      cos::BadParameter(call, "unknown colour space " + std::to_string(color->space));
  }
  std::vector<QPDFObjectHandle> items;
  for (double v : rgb) items.push_back(cos::SharedNumber(doc, static_cast<ASFixed>(v * 65536.0)));
  item.replaceKey("/C", QPDFObjectHandle::newArray(items));
  cos::MarkChanged(doc);
}

// /F: bit 0 italic, bit 1 bold.
ASInt32 PDBookmarkGetFlags(PDBookmark bookmark) {
  QPDFObjectHandle flags = BookmarkDict(bookmark, "PDBookmarkGetFlags").getKey("/F");
  return flags.isInteger() ? flags.getIntValueAsInt() : 0;
}

void PDBookmarkSetFlags(PDBookmark bookmark, ASInt32 flags) {
  const char* call = "PDBookmarkSetFlags";
  QPDFObjectHandle item = BookmarkDict(bookmark, call);
  CosDocRec& doc = DocOfItem(bookmark, call);
  if (flags == 0) {
    item.removeKey("/F");
  } else {
    item.replaceKey("/F", cos::SharedInteger(doc, flags));
  }
  cos::MarkChanged(doc);
}

// ---- Finding ----

// The first item in pre-order from the bookmark (depth 0) down to `maxDepth` levels below
// it (all of them when negative) whose title reads as the same text as the PDF text given;
// the null bookmark when none does.
PDBookmark PDBookmarkGetByTitle(PDBookmark bookmark, const char* title, ASInt32 length,
                                ASInt32 maxDepth) {
  const char* call = "PDBookmarkGetByTitle";
  QPDFObjectHandle start = BookmarkDict(bookmark, call);
  CosDocRec& doc = DocOfItem(bookmark, call);
  if (length < 0 || (title == nullptr && length != 0)) cos::BadParameter(call, "no title");
  const std::u16string wanted =
      PDTextToUnicode(std::string_view(title ? title : "", static_cast<size_t>(length)));
  struct Pending {
    QPDFObjectHandle item;
    ASInt32 depth;
  };
  std::vector<Pending> pending{{start, 0}};
  std::set<QPDFObjGen> seen;
  while (!pending.empty()) {
    Pending next = pending.back();
    pending.pop_back();
    if (next.item.isIndirect() && !seen.insert(next.item.getObjGen()).second) continue;
    if (TitleText(next.item) == wanted) return Wrap(doc, next.item);
    if (maxDepth >= 0 && next.depth >= maxDepth) continue;
    std::vector<QPDFObjectHandle> children = Children(next.item);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      pending.push_back({*it, next.depth + 1});
  }
  return PDBookmark{0, 0};
}

PDBookmark PDBookmarkFromCosObj(CosObj obj) {
  cos::Expect(obj, CosDict, "PDBookmarkFromCosObj");
  return pd::FromCos<PDBookmark>(obj);
}

ASBool PDBookmarkEqual(PDBookmark a, PDBookmark b) { return a == b; }

}  // namespace impl
}  // namespace qs::host
