// The Cos calls on objects: types, identity, scalars, dictionaries, arrays, enumeration,
// copies and the document's catalog and information dictionary.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "cos/CosImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host {

namespace {

// How deep qpdf's foreign copy of `object` calls itself: it enters each array, dictionary
// and stream it reaches inside the call for the one that names it, an indirect object the
// first time only (not a page below the top nor a node of the page tree). Walked the same
// way here on a stack of our own, from nothing copied yet (qpdf, which remembers what it
// copied before, goes no deeper); stops counting past `most`.
size_t ForeignCopyDepth(QPDFObjectHandle object, size_t most) {
  struct Frame {
    QPDFObjectHandle value;
    std::vector<QPDFObjectHandle> items;  // what it names, in the order qpdf enters them
    size_t next = 0;
    bool indirect = false;
  };
  std::set<QPDFObjGen> entered;
  std::set<QPDFObjGen> open;
  std::vector<Frame> stack;
  size_t deepest = 0;
  const auto enter = [&](QPDFObjectHandle value, bool top) {
    if (value.isDictionaryOfType("/Pages")) return;
    const bool indirect = value.isIndirect();
    if (indirect) {
      const QPDFObjGen og = value.getObjGen();
      if (open.count(og) != 0 || !entered.insert(og).second) return;
      if (!top && value.isDictionaryOfType("/Page")) return;
      open.insert(og);
    }
    Frame frame{value, {}, 0, indirect};
    if (value.isArray()) {
      frame.items = value.getArrayAsVector();
    } else if (value.isDictionary()) {
      for (auto& [key, item] : value.ditems()) frame.items.push_back(item);
    } else if (value.isStream()) {
      frame.items.push_back(value.getDict());
    }
    stack.push_back(std::move(frame));
    deepest = std::max(deepest, stack.size());
  };
  enter(object, true);
  while (!stack.empty() && deepest <= most) {
    Frame& top = stack.back();
    if (top.next == top.items.size()) {
      if (top.indirect) open.erase(top.value.getObjGen());
      stack.pop_back();
      continue;
    }
    QPDFObjectHandle item = top.items[top.next++];
    enter(item, false);
  }
  return deepest;
}

// As deep as qpdf's foreign copy may call itself: 10,000 nested forms made some 40,000 calls
// and still ran; 20,000 overflowed the stack.
constexpr size_t kMaxForeignCopyDepth = 10'000;

}  // namespace

QPDFObjectHandle cos::CopyForeign(QPDF& to, QPDFObjectHandle object) {
  if (object.isDictionaryOfType("/Pages")) return QPDFObjectHandle::newNull();
  // What the copy reaches is copied as it stands: its owed appearances are drawn first (and
  // only its own: a page's picture copies the fonts of one page, not 30,000 marks drawn).
  if (CosDocRec* from = DocOfQpdf(object.getOwningQPDF())) DrawReachableUndrawn(*from, object);
  if (object.isIndirect() && ForeignCopyDepth(object, kMaxForeignCopyDepth) > kMaxForeignCopyDepth)
    Raise(kPDErrDamaged, "what it names nests deeper than " + std::to_string(kMaxForeignCopyDepth) +
                             " levels; it cannot be copied into another document");
  QPDFObjectHandle copy = to.copyForeignObject(object);
  return copy.isInitialized() ? copy : QPDFObjectHandle::newNull();
}

QPDFObjectHandle cos::InfoDictToWrite(CosDocRec& doc) {
  QPDFObjectHandle trailer = doc.qpdf->getTrailer();
  QPDFObjectHandle info = trailer.getKey("/Info");
  if (info.isDictionary() && info.isIndirect() && info.getObjGen() == doc.ownInfo) return info;
  // The entries are copied down to the indirect objects they name, which stay shared: the
  // information entries are replaced, never written into.
  info = doc.qpdf->makeIndirectObject(info.isDictionary() ? info.shallowCopy()
                                                          : QPDFObjectHandle::newDictionary());
  trailer.replaceKey("/Info", info);
  doc.ownInfo = info.getObjGen();
  MarkChanged(doc);
  return info;
}

namespace {

using cos::BadParameter;
using cos::Expect;
using cos::Handle;

// The entries an annotation's drawing sets: its appearances and appearance state.
bool IsAppearanceKey(const std::string& name) { return name == "/AP" || name == "/AS"; }

// The dictionary of a dictionary or stream object, with its document.
QPDFObjectHandle Dictionary(CosObj dict, const char* call, CosDocRec*& doc) {
  QPDFObjectHandle handle = Expect(dict, CosDict, call, true);
  doc = &cos::DocOf(dict, call);
  return handle;
}

QPDFObjectHandle Array(CosObj array, const char* call, CosDocRec*& doc) {
  QPDFObjectHandle handle = Expect(array, CosArray, call);
  doc = &cos::DocOf(array, call);
  return handle;
}

void CheckIndex(const char* call, ASTArraySize index, ASTArraySize limit) {
  if (index < 0 || index > limit)
    BadParameter(call, "index " + std::to_string(index) + " out of range");
}

// Copies of objects. The object itself is always copied (an indirect one becomes a new
// indirect object); a direct object is copied entry by entry. What it names indirectly:
// - within the document, is shared, or copied when asked (pages and the page tree are
//   always shared: a copy of them would be no page of the document);
// - into another document, is left out (a dictionary entry goes, an array item becomes
//   null), or copied when asked, except a node of the page tree. Nothing of an earlier copy
//   is reused there: qpdf's foreign copy remembers what it copied and would hand out the
//   first copy again.
// Every indirect object is copied once per copier, so cycles close on the copies. An
// indirect object's copy is made at once and filled from a list of those left to fill, not
// inside the copy of what names it: however deep the objects nest, the copy costs the stack
// of the shallowest.
class Copier {
 public:
  Copier(CosDocRec& to, bool across, bool copyIndirect)
      : to_(to), across_(across), copyIndirect_(copyIndirect) {}

  QPDFObjectHandle CopyTop(QPDFObjectHandle object) {
    QPDFObjectHandle top = object.isIndirect() ? CopyIndirect(object) : CopyDirect(object);
    while (!left_.empty()) {
      auto [from, copy] = std::move(left_.back());
      left_.pop_back();
      Fill(from, copy);
    }
    // A copy filled after it was made is read again: the filled object.
    return top.isIndirect() ? to_.qpdf->getObject(top.getObjGen()) : top;
  }

 private:
  QPDFObjectHandle Copy(QPDFObjectHandle object) {
    if (!object.isIndirect()) return CopyDirect(object);
    if (across_) {
      if (!copyIndirect_ || object.isNull() || object.isDictionaryOfType("/Pages"))
        return QPDFObjectHandle::newNull();
    } else {
      if (!copyIndirect_) return object;
      if (object.isDictionaryOfType("/Page") || object.isDictionaryOfType("/Pages")) return object;
    }
    if (const auto done = copies_.find(object.getObjGen()); done != copies_.end())
      return done->second;
    return CopyIndirect(object);
  }

  // The copy's number exists before its entries are copied, so cycles end at it. (The
  // stand-in is not null: qpdf drops entries whose value is null, references included.)
  QPDFObjectHandle CopyIndirect(QPDFObjectHandle object) {
    QPDFObjectHandle copy = object.isStream()
                                ? to_.qpdf->newStream()
                                : to_.qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    copies_[object.getObjGen()] = copy;
    left_.emplace_back(object, copy);
    return copy;
  }

  void Fill(QPDFObjectHandle object, QPDFObjectHandle copy) {
    if (object.isStream()) {
      QPDFObjectHandle dict = CopyDirect(object.getDict());
      copy.replaceDict(dict);
      copy.replaceStreamData(object.getRawStreamData(), dict.getKey("/Filter"),
                             dict.getKey("/DecodeParms"));
      return;
    }
    to_.qpdf->replaceObject(copy.getObjGen(), CopyDirect(object));
  }

  QPDFObjectHandle CopyDirect(QPDFObjectHandle object) {
    if (object.isArray()) {
      std::vector<QPDFObjectHandle> items;
      for (QPDFObjectHandle item : object.aitems()) items.push_back(Copy(item));
      return QPDFObjectHandle::newArray(items);
    }
    if (object.isDictionary()) {
      QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
      for (auto& [key, value] : object.ditems()) {
        if (value.isNull()) continue;
        QPDFObjectHandle copy = Copy(value);
        if (!copy.isNull()) dict.replaceKey(key, copy);
      }
      return dict;
    }
    return object.shallowCopy();
  }

  CosDocRec& to_;
  bool across_;
  bool copyIndirect_;
  std::map<QPDFObjGen, QPDFObjectHandle> copies_;
  std::vector<std::pair<QPDFObjectHandle, QPDFObjectHandle>> left_;  // to fill: from, copy
};

struct EnumEntry {
  CosObj key;
  CosObj value;
};

}  // namespace

namespace impl {

// The document's indirect object of that number (generation 0); the null object when the
// document has none.
CosObj CosDocGetObjByID(CosDoc doc, ASUns32 objNum) {
  CosDocRec& d = cos::Doc(doc, "CosDocGetObjByID");
  if (objNum == 0 || objNum > static_cast<ASUns32>(std::numeric_limits<int>::max()))
    return CosObj{0, 0};
  QPDFObjectHandle object = d.qpdf->getObject(static_cast<int>(objNum), 0);
  if (object.isNull()) return CosObj{0, 0};
  return cos::Wrap(d, object);
}

CosObj CosNewNull() { return CosObj{0, 0}; }

CosType CosObjGetType(CosObj obj) { return cos::TypeOf(Handle(obj, "CosObjGetType")); }

ASBool CosObjIsIndirect(CosObj obj) { return Handle(obj, "CosObjIsIndirect").isIndirect(); }

ASUns32 CosObjGetID(CosObj obj) {
  QPDFObjectHandle handle = Handle(obj, "CosObjGetID");
  return handle.isIndirect() ? static_cast<ASUns32>(handle.getObjectID()) : 0;
}

ASUns16 CosObjGetGeneration(CosObj obj) {
  QPDFObjectHandle handle = Handle(obj, "CosObjGetGeneration");
  return handle.isIndirect() ? static_cast<ASUns16>(handle.getGeneration()) : 0;
}

CosDoc CosObjGetDoc(CosObj obj) { return cos::FindDocOf(obj, "CosObjGetDoc"); }

ASBool CosObjEqual(CosObj a, CosObj b) { return a == b; }

ASBool CosObjEnum(CosObj obj, CosObjEnumProc proc, void* clientData) {
  if (proc == nullptr) BadParameter("CosObjEnum", "no procedure");
  CosDocRec* doc = cos::FindDocOf(obj, "CosObjEnum");
  if (doc == nullptr) return true;
  QPDFObjectHandle handle = Handle(obj, "CosObjEnum");
  cos::DrawIfUndrawn(*doc, handle);
  if (handle.isStream()) handle = handle.getDict();
  // The entries are taken first, so that the procedure may change the object.
  std::vector<EnumEntry> entries;
  if (handle.isDictionary()) {
    for (auto& [key, value] : handle.ditems()) {
      if (value.isNull()) continue;
      auto name = doc->keyNames.find(key);
      if (name == doc->keyNames.end())
        name = doc->keyNames.emplace(key, cos::Wrap(*doc, QPDFObjectHandle::newName(key))).first;
      entries.push_back({name->second, cos::Wrap(*doc, value)});
    }
  } else if (handle.isArray()) {
    for (QPDFObjectHandle item : handle.aitems()) entries.push_back({cos::Wrap(*doc, item), {}});
  } else {
    return true;
  }
  for (const EnumEntry& entry : entries)
    if (!proc(entry.key, entry.value, clientData)) return false;
  return true;
}

CosObj CosObjCopy(CosObj obj, CosDoc toDoc, ASBool copyIndirect) {
  CosDocRec& to = cos::Doc(toDoc, "CosObjCopy");
  CosDocRec* from = cos::FindDocOf(obj, "CosObjCopy");
  if (from == nullptr) return CosObj{0, 0};
  QPDFObjectHandle source = Handle(obj, "CosObjCopy");
  cos::DrawAllUndrawn(*from);
  // A node of the page tree is no object of another document (what names one there gets
  // null in its place).
  if (from != &to && source.isIndirect() && source.isDictionaryOfType("/Pages"))
    BadParameter("CosObjCopy", "a node of the page tree cannot be copied into another document");
  QPDFObjectHandle copy;
  try {
    copy = Copier(to, from != &to, copyIndirect).CopyTop(source);
  } catch (const std::logic_error& e) {
    BadParameter("CosObjCopy", e.what());
  }
  cos::MarkChanged(to);
  return cos::Wrap(to, copy);
}

// A direct scalar is the document's one object of its value (cos::SharedScalar): a
// caller's two new numbers of the same value are one CosObj. An indirect one is an object of
// its own.
CosObj CosNewInteger(CosDoc doc, ASBool indirect, ASInt32 value) {
  CosDocRec& d = cos::Doc(doc, "CosNewInteger");
  return cos::NewObject(
      d, indirect ? QPDFObjectHandle::newInteger(value) : cos::SharedInteger(d, value), indirect);
}

CosObj CosNewFixed(CosDoc doc, ASBool indirect, ASFixed value) {
  CosDocRec& d = cos::Doc(doc, "CosNewFixed");
  return cos::NewObject(d, indirect ? cos::FixedToNumber(value) : cos::SharedNumber(d, value),
                        indirect);
}

CosObj CosNewReal(CosDoc doc, ASBool indirect, double value) {
  CosDocRec& d = cos::Doc(doc, "CosNewReal");
  if (!std::isfinite(value)) BadParameter("CosNewReal", "not a finite number");
  const auto make = [](std::string_view bytes) {
    double v = 0;
    std::memcpy(&v, bytes.data(), sizeof v);
    return QPDFObjectHandle::newReal(v, 10);
  };
  const std::string_view bytes(reinterpret_cast<const char*>(&value), sizeof value);
  return cos::NewObject(d, indirect ? make(bytes) : cos::SharedScalar(d, 'r', bytes, make),
                        indirect);
}

CosObj CosNewBoolean(CosDoc doc, ASBool indirect, ASBool value) {
  CosDocRec& d = cos::Doc(doc, "CosNewBoolean");
  const auto make = [](std::string_view bytes) { return QPDFObjectHandle::newBool(bytes == "1"); };
  const std::string_view bytes = value != 0 ? "1" : "0";
  return cos::NewObject(d, indirect ? make(bytes) : cos::SharedScalar(d, 'b', bytes, make),
                        indirect);
}

CosObj CosNewName(CosDoc doc, ASBool indirect, ASAtom name) {
  CosDocRec& d = cos::Doc(doc, "CosNewName");
  const std::string key = cos::NameKey(name);
  return cos::NewObject(d, indirect ? QPDFObjectHandle::newName(key) : cos::SharedName(d, key),
                        indirect);
}

CosObj CosNewString(CosDoc doc, ASBool indirect, const char* bytes, ASTArraySize length) {
  CosDocRec& d = cos::Doc(doc, "CosNewString");
  if (length < 0 || (bytes == nullptr && length != 0))
    BadParameter("CosNewString", "no bytes or a negative length");
  const std::string_view text(bytes ? bytes : "", static_cast<size_t>(length));
  return cos::NewObject(
      d, indirect ? QPDFObjectHandle::newString(std::string(text)) : cos::SharedString(d, text),
      indirect);
}

CosObj CosNewDict(CosDoc doc, ASBool indirect, ASTArraySize /*capacity*/) {
  return cos::NewObject(cos::Doc(doc, "CosNewDict"), QPDFObjectHandle::newDictionary(), indirect);
}

CosObj CosNewArray(CosDoc doc, ASBool indirect, ASTArraySize /*capacity*/) {
  return cos::NewObject(cos::Doc(doc, "CosNewArray"), QPDFObjectHandle::newArray(), indirect);
}

ASInt32 CosIntegerValue(CosObj obj) {
  QPDFObjectHandle handle = Expect(obj, CosReal, "CosIntegerValue");
  if (handle.isInteger()) {
    const long long value = handle.getIntValue();
    if (value > std::numeric_limits<ASInt32>::max()) return std::numeric_limits<ASInt32>::max();
    if (value < std::numeric_limits<ASInt32>::min()) return std::numeric_limits<ASInt32>::min();
    return static_cast<ASInt32>(value);
  }
  const double value = handle.getNumericValue();
  if (!(value < 2147483647.0)) return std::numeric_limits<ASInt32>::max();
  if (!(value > -2147483648.0)) return std::numeric_limits<ASInt32>::min();
  return static_cast<ASInt32>(value);
}

ASFixed CosFixedValue(CosObj obj) {
  return cos::NumberToFixed(Expect(obj, CosReal, "CosFixedValue"));
}

double CosRealValue(CosObj obj) { return Expect(obj, CosReal, "CosRealValue").getNumericValue(); }

ASBool CosBooleanValue(CosObj obj) {
  return Expect(obj, CosBoolean, "CosBooleanValue").getBoolValue();
}

ASAtom CosNameValue(CosObj obj) {
  const std::string name = Expect(obj, CosName, "CosNameValue").getName();
  return ASAtomFromString(name.c_str() + 1);
}

const char* CosStringValue(CosObj obj, ASTArraySize* length) {
  QPDFObjectHandle handle = Expect(obj, CosString, "CosStringValue");
  std::string& bytes = cos::DocOf(obj, "CosStringValue").stringBytes[obj.objWord];
  bytes = handle.getStringValue();
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<ASTArraySize>::max()))
    Raise(kASErrNoMemory, "CosStringValue: the string is too long");
  if (length != nullptr) *length = static_cast<ASTArraySize>(bytes.size());
  return bytes.c_str();
}

char* CosCopyStringValue(CosObj obj, ASTArraySize* length) {
  const std::string bytes = Expect(obj, CosString, "CosCopyStringValue").getStringValue();
  auto* copy = static_cast<char*>(ASmalloc(bytes.size() + 1));
  if (copy == nullptr) Raise(kASErrNoMemory);
  std::memcpy(copy, bytes.data(), bytes.size());
  copy[bytes.size()] = '\0';
  if (length != nullptr) *length = static_cast<ASTArraySize>(bytes.size());
  return copy;
}

CosObj CosDictGet(CosObj dict, ASAtom key) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle handle = Dictionary(dict, "CosDictGet", doc);
  const std::string name = cos::NameKey(key);
  if (IsAppearanceKey(name)) cos::DrawIfUndrawn(*doc, handle);
  return cos::Wrap(*doc, handle.getKey(name));
}

void CosDictPut(CosObj dict, ASAtom key, CosObj value) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle handle = Dictionary(dict, "CosDictPut", doc);
  QPDFObjectHandle item = cos::ValueFor(*doc, value, "CosDictPut");
  // A null value removes the entry, as it does in a PDF file.
  const std::string name = cos::NameKey(key);
  handle.replaceKey(name, item);
  cos::MarkEdited(*doc, handle, name);
}

void CosDictRemove(CosObj dict, ASAtom key) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle handle = Dictionary(dict, "CosDictRemove", doc);
  const std::string name = cos::NameKey(key);
  if (!handle.hasKey(name)) return;
  handle.removeKey(name);
  cos::MarkEdited(*doc, handle, name);
}

ASBool CosDictKnown(CosObj dict, ASAtom key) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle handle = Dictionary(dict, "CosDictKnown", doc);
  const std::string name = cos::NameKey(key);
  if (IsAppearanceKey(name)) cos::DrawIfUndrawn(*doc, handle);
  return handle.hasKey(name);
}

ASTArraySize CosArrayLength(CosObj array) {
  CosDocRec* doc = nullptr;
  return Array(array, "CosArrayLength", doc).getArrayNItems();
}

CosObj CosArrayGet(CosObj array, ASTArraySize index) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle handle = Array(array, "CosArrayGet", doc);
  if (index < 0 || index >= handle.getArrayNItems()) return CosObj{0, 0};
  return cos::Wrap(*doc, handle.getArrayItem(index));
}

void CosArrayPut(CosObj array, ASTArraySize index, CosObj value) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle handle = Array(array, "CosArrayPut", doc);
  QPDFObjectHandle item = cos::ValueFor(*doc, value, "CosArrayPut");
  if (!doc->freshAnnots.empty() && item.isIndirect()) doc->freshAnnots.erase(item.getObjGen());
  if (index < 0) BadParameter("CosArrayPut", "negative index");
  // Beyond the end the array grows, with nulls in between.
  while (handle.getArrayNItems() < index) handle.appendItem(QPDFObjectHandle::newNull());
  if (index == handle.getArrayNItems()) {
    handle.appendItem(item);
  } else {
    handle.setArrayItem(index, item);
  }
  cos::MarkEdited(*doc, handle);
}

void CosArrayInsert(CosObj array, ASTArraySize index, CosObj value) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle handle = Array(array, "CosArrayInsert", doc);
  QPDFObjectHandle item = cos::ValueFor(*doc, value, "CosArrayInsert");
  if (!doc->freshAnnots.empty() && item.isIndirect()) doc->freshAnnots.erase(item.getObjGen());
  CheckIndex("CosArrayInsert", index, handle.getArrayNItems());
  if (index == handle.getArrayNItems()) {
    handle.appendItem(item);
  } else {
    handle.insertItem(index, item);
  }
  cos::MarkEdited(*doc, handle);
}

void CosArrayRemoveNth(CosObj array, ASTArraySize index) {
  CosDocRec* doc = nullptr;
  QPDFObjectHandle handle = Array(array, "CosArrayRemoveNth", doc);
  CheckIndex("CosArrayRemoveNth", index, handle.getArrayNItems() - 1);
  handle.eraseItem(index);
  cos::MarkEdited(*doc, handle);
}

CosObj CosDocGetRoot(CosDoc doc) {
  CosDocRec& d = cos::Doc(doc, "CosDocGetRoot");
  return cos::Wrap(d, d.qpdf->getRoot());
}

// The information dictionary to read and write (cos::InfoDictToWrite).
CosObj CosDocGetInfoDict(CosDoc doc) {
  CosDocRec& d = cos::Doc(doc, "CosDocGetInfoDict");
  return cos::Wrap(d, cos::InfoDictToWrite(d));
}

}  // namespace impl
}  // namespace qs::host
