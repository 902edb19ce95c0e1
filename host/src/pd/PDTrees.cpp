// Name trees and number trees.
//
// Name trees are read and written through their /Names and /Kids arrays directly: a key is
// the raw bytes of its string (PDFDocEncoding, UTF-16BE with its byte-order mark, or any
// other bytes), compared byte by byte, so keys that decode to the same text stay apart.
// Entries go in at their sorted place, leaves and inner nodes split when they grow past
// kMaxEntries, and the /Limits of every node below the root follow each change. Look-ups
// trust /Limits only to skip a subtree; a node without usable limits is searched.
//
// Number trees go through qpdf's tree helper (numbers have one form only).
//
// Enumeration walks the tree itself and hands out the keys as they are stored; it takes
// all entries first, so the procedure may change the tree while it runs.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <qpdf/QPDFNumberTreeObjectHelper.hh>

#include "pd/PDImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {
namespace {

using cos::BadParameter;
using Entries = std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>>;

// The root of a tree value with its document; raises when the value names no dictionary.
QPDFObjectHandle TreeRoot(CosObj tree, const char* call, CosDocRec** doc) {
  QPDFObjectHandle root = cos::Expect(tree, CosDict, call);
  *doc = &cos::DocOf(tree, call);
  return root;
}

// The entries of a tree's leaves (`leafKey` is "/Names" or "/Nums") in stored order.
Entries Collect(QPDFObjectHandle root, const char* leafKey) {
  Entries entries;
  std::set<QPDFObjGen> seen;
  std::vector<std::pair<QPDFObjectHandle, int>> stack{{root, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (!node.isDictionary() || depth > 64) continue;
    if (node.isIndirect() && !seen.insert(node.getObjGen()).second) continue;
    QPDFObjectHandle leaf = node.getKey(leafKey);
    if (leaf.isArray()) {
      const int n = leaf.getArrayNItems();
      for (int i = 0; i + 1 < n; i += 2)
        entries.emplace_back(leaf.getArrayItem(i), leaf.getArrayItem(i + 1));
    }
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (kids.isArray())
      for (int i = kids.getArrayNItems(); i-- > 0;)
        stack.push_back({kids.getArrayItem(i), depth + 1});
  }
  return entries;
}

ASBool Enumerate(CosDocRec& doc, const Entries& entries, CosObjEnumProc proc, void* clientData) {
  if (proc == nullptr) BadParameter("tree enumeration", "no procedure");
  std::vector<std::pair<CosObj, CosObj>> values;
  for (const auto& [key, value] : entries)
    values.emplace_back(cos::Wrap(doc, key), cos::Wrap(doc, value));
  for (const auto& [key, value] : values)
    if (!proc(key, value, clientData)) return false;
  return true;
}

// The bytes of a key given to a call; raises for a negative length or a missing key.
std::string KeyArgument(const char* key, ASInt32 length, const char* call) {
  if (length < 0 || (key == nullptr && length != 0)) BadParameter(call, "no key");
  return std::string(key ? key : "", static_cast<size_t>(length));
}

// ---- Name tree nodes ----
//
// std::string compares as unsigned bytes, which is the order of keys in a name tree.

constexpr int kMaxEntries = 32;  // entries of a leaf, or kids of an inner node, before it splits
constexpr size_t kMaxDepth = 64;

// The bytes of a key: a string's bytes; a name (met in damaged trees) by its text.
bool KeyBytes(QPDFObjectHandle key, std::string& bytes) {
  if (key.isString()) {
    bytes = key.getStringValue();
    return true;
  }
  if (key.isName()) {
    bytes = key.getName().substr(1);
    return true;
  }
  return false;
}

// A node's /Limits; false when it has none or they are unusable.
bool Limits(QPDFObjectHandle node, std::string& low, std::string& high) {
  QPDFObjectHandle limits = node.getKey("/Limits");
  if (!limits.isArray() || limits.getArrayNItems() != 2) return false;
  return KeyBytes(limits.getArrayItem(0), low) && KeyBytes(limits.getArrayItem(1), high) &&
         !(high < low);
}

// A node visited on the way down, with its index in its parent's /Kids (-1 for the root).
struct Step {
  QPDFObjectHandle node;
  int kid;
};
using Path = std::vector<Step>;

// False for a node already met on this walk (a tree that refers back into itself).
bool FirstVisit(QPDFObjectHandle node, std::set<QPDFObjGen>& seen) {
  return !node.isIndirect() || seen.insert(node.getObjGen()).second;
}

// Finds the key below path.back(); on success the path runs down to the leaf that holds it
// and `index` is the key's place in the leaf's /Names.
bool Find(const std::string& key, Path& path, int& index, std::set<QPDFObjGen>& seen) {
  QPDFObjectHandle node = path.back().node;
  if (!node.isDictionary() || path.size() > kMaxDepth || !FirstVisit(node, seen)) return false;
  QPDFObjectHandle names = node.getKey("/Names");
  if (names.isArray()) {
    const int n = names.getArrayNItems();
    std::string bytes;
    for (int i = 0; i + 1 < n; i += 2) {
      if (KeyBytes(names.getArrayItem(i), bytes) && bytes == key) {
        index = i;
        return true;
      }
    }
  }
  QPDFObjectHandle kids = node.getKey("/Kids");
  if (!kids.isArray()) return false;
  const int n = kids.getArrayNItems();
  std::string low, high;
  for (int i = 0; i < n; ++i) {
    QPDFObjectHandle kid = kids.getArrayItem(i);
    if (Limits(kid, low, high) && (key < low || high < key)) continue;
    path.push_back({kid, i});
    if (Find(key, path, index, seen)) return true;
    path.pop_back();
  }
  return false;
}

// The smallest and largest key below the node: its own keys and each kid's /Limits (or, for
// a kid without them, the kid's own range). False when the node holds no key.
bool KeyRange(QPDFObjectHandle node, std::string& low, std::string& high, size_t depth,
              std::set<QPDFObjGen>& seen) {
  bool any = false;
  const auto take = [&](const std::string& key) {
    if (!any || key < low) low = key;
    if (!any || high < key) high = key;
    any = true;
  };
  QPDFObjectHandle names = node.getKey("/Names");
  if (names.isArray()) {
    const int n = names.getArrayNItems();
    std::string bytes;
    for (int i = 0; i + 1 < n; i += 2)
      if (KeyBytes(names.getArrayItem(i), bytes)) take(bytes);
  }
  QPDFObjectHandle kids = node.getKey("/Kids");
  if (kids.isArray()) {
    const int n = kids.getArrayNItems();
    std::string kidLow, kidHigh;
    for (int i = 0; i < n; ++i) {
      QPDFObjectHandle kid = kids.getArrayItem(i);
      if (!kid.isDictionary()) continue;
      if (Limits(kid, kidLow, kidHigh) || (depth < kMaxDepth && FirstVisit(kid, seen) &&
                                           KeyRange(kid, kidLow, kidHigh, depth + 1, seen))) {
        take(kidLow);
        take(kidHigh);
      }
    }
  }
  return any;
}

// Sets a node's /Limits to the range it holds (removes them from a node that holds nothing).
void SetLimits(QPDFObjectHandle node) {
  std::string low, high;
  std::set<QPDFObjGen> seen;
  if (!KeyRange(node, low, high, 0, seen)) {
    node.removeKey("/Limits");
    return;
  }
  node.replaceKey("/Limits", QPDFObjectHandle::newArray({QPDFObjectHandle::newString(low),
                                                         QPDFObjectHandle::newString(high)}));
}

// The kid of an inner node a new key goes into: the first whose range reaches the key, else
// the last one holding keys (else the last one); -1 when no kid can take it.
int ChooseKid(QPDFObjectHandle kids, const std::string& key, std::set<QPDFObjGen>& seen) {
  int last = -1, lastHolding = -1;
  const int n = kids.getArrayNItems();
  std::string low, high;
  for (int i = 0; i < n; ++i) {
    QPDFObjectHandle kid = kids.getArrayItem(i);
    if (!kid.isDictionary() || (kid.isIndirect() && seen.count(kid.getObjGen()) != 0)) continue;
    last = i;
    std::set<QPDFObjGen> rangeSeen = seen;
    if (!Limits(kid, low, high) && !KeyRange(kid, low, high, 0, rangeSeen)) continue;
    lastHolding = i;
    if (!(high < key)) return i;
  }
  return lastHolding >= 0 ? lastHolding : last;
}

// Splits path[level].node when it holds more than kMaxEntries: an inner node or leaf gets a
// new sibling right behind it with the upper half; the root moves both halves into new kids.
void SplitIfFull(QPDF& qpdf, Path& path, size_t level) {
  QPDFObjectHandle node = path[level].node;
  const bool leaf = node.getKey("/Names").isArray();
  const char* arrayKey = leaf ? "/Names" : "/Kids";
  QPDFObjectHandle items = node.getKey(arrayKey);
  const int width = leaf ? 2 : 1;
  const int count = items.getArrayNItems() / width;
  if (count <= kMaxEntries) return;
  const std::vector<QPDFObjectHandle> all = items.getArrayAsVector();
  const auto half = static_cast<std::ptrdiff_t>(count / 2 * width);
  const std::vector<QPDFObjectHandle> lower(all.begin(), all.begin() + half);
  const std::vector<QPDFObjectHandle> upper(all.begin() + half, all.end());
  const auto newNode = [&](const std::vector<QPDFObjectHandle>& part) {
    QPDFObjectHandle made = QPDFObjectHandle::newDictionary();
    made.replaceKey(arrayKey, QPDFObjectHandle::newArray(part));
    made = qpdf.makeIndirectObject(made);
    SetLimits(made);
    return made;
  };
  if (level == 0) {
    node.removeKey(arrayKey);
    node.replaceKey("/Kids", QPDFObjectHandle::newArray({newNode(lower), newNode(upper)}));
    return;
  }
  node.replaceKey(arrayKey, QPDFObjectHandle::newArray(lower));
  SetLimits(node);
  path[level - 1].node.getKey("/Kids").insertItem(path[level].kid + 1, newNode(upper));
}

// Puts the value under the key: in place of an equal key's value, else at its sorted place.
void NameTreeInsert(QPDF& qpdf, QPDFObjectHandle root, QPDFObjectHandle keyObj,
                    QPDFObjectHandle value) {
  const std::string key = keyObj.getStringValue();
  Path path{{root, -1}};
  std::set<QPDFObjGen> seen;
  int index = 0;
  if (Find(key, path, index, seen)) {
    path.back().node.getKey("/Names").setArrayItem(index + 1, value);
    return;
  }
  path.assign(1, Step{root, -1});
  seen.clear();
  FirstVisit(root, seen);
  for (;;) {
    QPDFObjectHandle node = path.back().node;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (node.getKey("/Names").isArray() || !kids.isArray() || path.size() >= kMaxDepth) break;
    const int chosen = ChooseKid(kids, key, seen);
    if (chosen < 0) break;
    QPDFObjectHandle kid = kids.getArrayItem(chosen);
    FirstVisit(kid, seen);
    path.push_back({kid, chosen});
  }
  QPDFObjectHandle leaf = path.back().node;
  QPDFObjectHandle names = leaf.getKey("/Names");
  if (!names.isArray()) {
    names = QPDFObjectHandle::newArray();
    leaf.replaceKey("/Names", names);
  }
  const int n = names.getArrayNItems();
  int at = n - n % 2;
  std::string bytes;
  for (int i = 0; i + 1 < n; i += 2) {
    if (KeyBytes(names.getArrayItem(i), bytes) && key < bytes) {
      at = i;
      break;
    }
  }
  names.insertItem(at, value);
  names.insertItem(at, keyObj);
  for (size_t level = path.size(); level-- > 0;) {
    SplitIfFull(qpdf, path, level);
    if (level > 0) SetLimits(path[level].node);
  }
}

// Removes the key's entry; false when the tree does not hold the key. A node left empty
// leaves its parent; an empty root keeps an empty /Names.
bool NameTreeRemove(QPDFObjectHandle root, const std::string& key) {
  Path path{{root, -1}};
  std::set<QPDFObjGen> seen;
  int index = 0;
  if (!Find(key, path, index, seen)) return false;
  QPDFObjectHandle names = path.back().node.getKey("/Names");
  names.eraseItem(index + 1);
  names.eraseItem(index);
  for (size_t level = path.size(); level-- > 1;) {
    QPDFObjectHandle node = path[level].node;
    std::string low, high;
    std::set<QPDFObjGen> rangeSeen;
    QPDFObjectHandle kids = node.getKey("/Kids");
    const bool empty =
        !KeyRange(node, low, high, 0, rangeSeen) && !(kids.isArray() && kids.getArrayNItems() > 0);
    if (empty) {
      path[level - 1].node.getKey("/Kids").eraseItem(path[level].kid);
    } else {
      SetLimits(node);
    }
  }
  QPDFObjectHandle rootKids = root.getKey("/Kids");
  if (rootKids.isArray() && rootKids.getArrayNItems() == 0 && !root.getKey("/Names").isArray()) {
    root.removeKey("/Kids");
    root.replaceKey("/Names", QPDFObjectHandle::newArray());
  }
  return true;
}

QPDFObjectHandle NewTree(CosDocRec& doc, const char* leafKey) {
  QPDFObjectHandle root = QPDFObjectHandle::newDictionary();
  root.replaceKey(leafKey, QPDFObjectHandle::newArray());
  return doc.qpdf->makeIndirectObject(root);
}

}  // namespace

namespace pd {

QPDFObjectHandle NameTreeFind(QPDFObjectHandle root, const std::string& key) {
  Path path{{root, -1}};
  std::set<QPDFObjGen> seen;
  int index = 0;
  if (!Find(key, path, index, seen)) return QPDFObjectHandle::newNull();
  QPDFObjectHandle value = path.back().node.getKey("/Names").getArrayItem(index + 1);
  return value;
}

}  // namespace pd

namespace impl {

// ---- Name trees ----

// The tree of the catalog's name dictionary under the name; not valid when there is none.
PDNameTree PDDocGetNameTree(PDDoc doc, ASAtom name) {
  PDDocRec& d = pd::Doc(doc, "PDDocGetNameTree");
  QPDFObjectHandle names = pd::Root(d).getKey("/Names");
  if (!names.isDictionary()) return PDNameTree{0, 0};
  QPDFObjectHandle tree = names.getKey(cos::NameKey(name));
  if (!tree.isDictionary()) return PDNameTree{0, 0};
  return pd::FromCos<PDNameTree>(cos::Wrap(*d.cos, tree));
}

// The tree under the name, made (empty) when the document has none.
PDNameTree PDDocCreateNameTree(PDDoc doc, ASAtom name) {
  const PDNameTree existing = PDDocGetNameTree(doc, name);
  if (existing != PDNameTree{0, 0}) return existing;
  PDDocRec& d = pd::Doc(doc, "PDDocCreateNameTree");
  QPDFObjectHandle root = pd::Root(d);
  QPDFObjectHandle names = root.getKey("/Names");
  if (!names.isDictionary()) {
    names = d.cos->qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    root.replaceKey("/Names", names);
  }
  QPDFObjectHandle tree = NewTree(*d.cos, "/Names");
  names.replaceKey(cos::NameKey(name), tree);
  cos::MarkChanged(*d.cos);
  return pd::FromCos<PDNameTree>(cos::Wrap(*d.cos, tree));
}

void PDDocRemoveNameTree(PDDoc doc, ASAtom name) {
  PDDocRec& d = pd::Doc(doc, "PDDocRemoveNameTree");
  QPDFObjectHandle names = pd::Root(d).getKey("/Names");
  const std::string key = cos::NameKey(name);
  if (!names.isDictionary() || !names.hasKey(key)) return;
  names.removeKey(key);
  cos::MarkChanged(*d.cos);
}

// A new empty name tree in the document, not yet referenced from anywhere.
PDNameTree PDNameTreeNew(PDDoc doc) {
  PDDocRec& d = pd::Doc(doc, "PDNameTreeNew");
  cos::MarkChanged(*d.cos);
  return pd::FromCos<PDNameTree>(cos::Wrap(*d.cos, NewTree(*d.cos, "/Names")));
}

PDNameTree PDNameTreeFromCosObj(CosObj obj) {
  cos::FindDocOf(obj, "PDNameTreeFromCosObj");
  return pd::FromCos<PDNameTree>(obj);
}

ASBool PDNameTreeIsValid(PDNameTree tree) { return CosObjGetType(pd::ToCos(tree)) == CosDict; }

CosObj PDNameTreeGetCosObj(PDNameTree tree) { return pd::ToCos(tree); }

// The value under the key (its bytes, compared byte by byte), or the null object.
CosObj PDNameTreeGet(PDNameTree tree, const char* key, ASInt32 length) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle root = TreeRoot(pd::ToCos(tree), "PDNameTreeGet", &doc);
  QPDFObjectHandle value = pd::NameTreeFind(root, KeyArgument(key, length, "PDNameTreeGet"));
  if (value.isNull()) return CosObj{0, 0};
  return cos::Wrap(*doc, value);
}

// Puts the value under the key (a string object), replacing the value of a key of the same
// bytes; a new key goes in at its sorted place.
void PDNameTreePut(PDNameTree tree, CosObj key, CosObj value) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle root = TreeRoot(pd::ToCos(tree), "PDNameTreePut", &doc);
  QPDFObjectHandle keyString = cos::Expect(key, CosString, "PDNameTreePut");
  QPDFObjectHandle item = cos::ValueFor(*doc, value, "PDNameTreePut");
  NameTreeInsert(*doc->qpdf, root, QPDFObjectHandle::newString(keyString.getStringValue()), item);
  cos::MarkChanged(*doc);
}

// Removes the entry whose key has exactly these bytes; keys of other bytes that read as the
// same text stay.
ASBool PDNameTreeRemove(PDNameTree tree, const char* key, ASInt32 length) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle root = TreeRoot(pd::ToCos(tree), "PDNameTreeRemove", &doc);
  if (!NameTreeRemove(root, KeyArgument(key, length, "PDNameTreeRemove"))) return false;
  cos::MarkChanged(*doc);
  return true;
}

ASBool PDNameTreeEnum(PDNameTree tree, CosObjEnumProc proc, void* clientData) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle root = TreeRoot(pd::ToCos(tree), "PDNameTreeEnum", &doc);
  return Enumerate(*doc, Collect(root, "/Names"), proc, clientData);
}

// Nothing in this host watches name trees; the call only checks its arguments.
void PDNameTreeNotifyNameRemoved(PDNameTree tree, CosObj key) {
  CosDocRec* doc = nullptr;
  TreeRoot(pd::ToCos(tree), "PDNameTreeNotifyNameRemoved", &doc);
  cos::FindDocOf(key, "PDNameTreeNotifyNameRemoved");
}

// ---- Number trees ----

PDNumTree PDNumTreeNew(PDDoc doc) {
  PDDocRec& d = pd::Doc(doc, "PDNumTreeNew");
  cos::MarkChanged(*d.cos);
  return pd::FromCos<PDNumTree>(cos::Wrap(*d.cos, NewTree(*d.cos, "/Nums")));
}

PDNumTree PDNumTreeFromCosObj(CosObj obj) {
  cos::FindDocOf(obj, "PDNumTreeFromCosObj");
  return pd::FromCos<PDNumTree>(obj);
}

ASBool PDNumTreeIsValid(PDNumTree tree) { return CosObjGetType(pd::ToCos(tree)) == CosDict; }

CosObj PDNumTreeGetCosObj(PDNumTree tree) { return pd::ToCos(tree); }

CosObj PDNumTreeGet(PDNumTree tree, ASInt32 key) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle root = TreeRoot(pd::ToCos(tree), "PDNumTreeGet", &doc);
  QPDFNumberTreeObjectHelper helper(root, *doc->qpdf);
  QPDFObjectHandle value;
  if (!helper.findObject(key, value)) return CosObj{0, 0};
  return cos::Wrap(*doc, value);
}

void PDNumTreePut(PDNumTree tree, ASInt32 key, CosObj value) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle root = TreeRoot(pd::ToCos(tree), "PDNumTreePut", &doc);
  QPDFObjectHandle item = cos::ValueFor(*doc, value, "PDNumTreePut");
  QPDFNumberTreeObjectHelper helper(root, *doc->qpdf);
  helper.insert(key, item);
  cos::MarkChanged(*doc);
}

ASBool PDNumTreeRemove(PDNumTree tree, ASInt32 key) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle root = TreeRoot(pd::ToCos(tree), "PDNumTreeRemove", &doc);
  QPDFNumberTreeObjectHelper helper(root, *doc->qpdf);
  if (!helper.remove(key)) return false;
  cos::MarkChanged(*doc);
  return true;
}

ASBool PDNumTreeEnum(PDNumTree tree, CosObjEnumProc proc, void* clientData) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle root = TreeRoot(pd::ToCos(tree), "PDNumTreeEnum", &doc);
  return Enumerate(*doc, Collect(root, "/Nums"), proc, clientData);
}

}  // namespace impl
}  // namespace qs::host
