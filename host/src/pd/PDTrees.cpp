// Name trees and number trees. Look-ups, insertions and removals go through qpdf's tree
// helpers (which keep the trees balanced and their limits right; name keys are compared as
// text, the way qpdf decodes them). Enumeration walks the tree itself and hands out the
// keys as they are stored; it takes all entries first, so the procedure may change the
// tree while it runs.
#include <set>
#include <utility>
#include <vector>

#include <qpdf/QPDFNameTreeObjectHelper.hh>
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

// A name key as qpdf compares it: the key's bytes decoded as a PDF text string, in UTF-8.
std::string NameKeyText(const char* key, ASInt32 length, const char* call) {
  if (length < 0 || (key == nullptr && length != 0)) BadParameter(call, "no key");
  return QPDFObjectHandle::newString(std::string(key ? key : "", length)).getUTF8Value();
}

QPDFObjectHandle NewTree(CosDocRec& doc, const char* leafKey) {
  QPDFObjectHandle root = QPDFObjectHandle::newDictionary();
  root.replaceKey(leafKey, QPDFObjectHandle::newArray());
  return doc.qpdf->makeIndirectObject(root);
}

}  // namespace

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

// The value under the key (a string's bytes), or the null object.
CosObj PDNameTreeGet(PDNameTree tree, const char* key, ASInt32 length) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle root = TreeRoot(pd::ToCos(tree), "PDNameTreeGet", &doc);
  QPDFNameTreeObjectHelper helper(root, *doc->qpdf);
  QPDFObjectHandle value;
  if (!helper.findObject(NameKeyText(key, length, "PDNameTreeGet"), value)) return CosObj{0, 0};
  return cos::Wrap(*doc, value);
}

// Puts the value under the key (a string object), replacing the value of an equal key.
void PDNameTreePut(PDNameTree tree, CosObj key, CosObj value) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle root = TreeRoot(pd::ToCos(tree), "PDNameTreePut", &doc);
  QPDFObjectHandle keyString = cos::Expect(key, CosString, "PDNameTreePut");
  QPDFObjectHandle item = cos::ValueFor(*doc, value, "PDNameTreePut");
  QPDFNameTreeObjectHelper helper(root, *doc->qpdf);
  helper.insert(keyString.getUTF8Value(), item);
  cos::MarkChanged(*doc);
}

ASBool PDNameTreeRemove(PDNameTree tree, const char* key, ASInt32 length) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle root = TreeRoot(pd::ToCos(tree), "PDNameTreeRemove", &doc);
  QPDFNameTreeObjectHelper helper(root, *doc->qpdf);
  if (!helper.remove(NameKeyText(key, length, "PDNameTreeRemove"))) return false;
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
