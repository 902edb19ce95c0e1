// Cos documents and the table that turns qpdf objects into CosObj values and back.
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <unordered_map>
#include <vector>

#include "cos/CosImpl.h"
#include "runtime/HostImpl.h"

namespace qs::host::cos {
namespace {

// Keeps the open documents by serial number and turns qpdf handles into CosObj pairs (document
// serial, entry number) and back. NewDoc registers a document and DestroyDoc removes it. In
// between, Wrap appends handles to the document's entries, and Handle, Expect and ValueFor find
// them again through FindDocOf, which raises for a closed document or an unknown entry. Serials
// start at 1, so the pair 0, 0 is free to stand for the null object. The rest tracks changes, has
// owed drawings done, converts fixed-point numbers and shares small scalars within a document.
struct Registry {
  std::unordered_map<ASUns32, CosDocRec*> docs;
  ASUns32 nextSerial = 1;
};

Registry& Docs() {
  static Registry registry;
  return registry;
}

DrawUndrawnProc drawUndrawn = nullptr;

CosDocRec* Lookup(ASUns32 serial) {
  const auto& docs = Docs().docs;
  const auto found = docs.find(serial);
  return found != docs.end() ? found->second : nullptr;
}

}  // namespace

// The registry holds only a plain pointer: the caller owns the result and ends it with DestroyDoc.
// Until release, the unique_ptr frees the record if registering it throws.
CosDocRec* NewDoc(std::unique_ptr<QPDF> qpdf, PDDocRec* pdDoc) {
  Registry& registry = Docs();
  // The counter wraps to 0 after the largest serial. Stopping there means a CosObj left from a
  // closed document can't match a newer one.
  if (registry.nextSerial == 0) Raise(kASErrNoMemory, "too many documents were opened");
  auto doc = std::make_unique<CosDocRec>();
  doc->serial = registry.nextSerial++;
  doc->qpdf = std::move(qpdf);
  doc->pdDoc = pdDoc;
  registry.docs.emplace(doc->serial, doc.get());
  return doc.release();
}

bool IsOpen(ASUns32 serial) { return Lookup(serial) != nullptr; }

void DestroyDoc(CosDocRec* doc) {
  if (doc == nullptr) return;
  Docs().docs.erase(doc->serial);
  // The handles go before the QPDF that owns the objects they name.
  doc->keyNames.clear();
  doc->scalars.clear();
  doc->stringBytes.clear();
  doc->directIndex.clear();
  doc->indirectIndex.clear();
  doc->entries.clear();
  delete doc;
}

void SetDrawUndrawnProc(DrawUndrawnProc proc) { drawUndrawn = proc; }

// Leaves doc.undrawn as it is, whereas DrawAllUndrawn takes each object out of the set before
// drawing it.
void DrawIfUndrawn(CosDocRec& doc, const QPDFObjectHandle& object) {
  if (doc.undrawn.empty() || drawUndrawn == nullptr || !object.isIndirect()) return;
  if (doc.undrawn.count(object.getObjGen()) != 0) drawUndrawn(doc, object);
}

void DrawAllUndrawn(CosDocRec& doc) {
  if (drawUndrawn == nullptr) return;
  // The set is read afresh on each round and the object removed before the call, so the callback
  // may change the set and the loop still moves on.
  while (!doc.undrawn.empty()) {
    const QPDFObjGen og = *doc.undrawn.begin();
    doc.undrawn.erase(doc.undrawn.begin());
    drawUndrawn(doc, doc.qpdf->getObject(og));
  }
}

// Walks with its own stack rather than by recursion, so deep nesting can't exhaust the call stack.
// It stops early once nothing is left undrawn.
void DrawReachableUndrawn(CosDocRec& doc, QPDFObjectHandle object) {
  if (drawUndrawn == nullptr || doc.undrawn.empty()) return;
  std::set<QPDFObjGen> seen;
  std::vector<QPDFObjectHandle> left{std::move(object)};
  while (!left.empty() && !doc.undrawn.empty()) {
    QPDFObjectHandle next = std::move(left.back());
    left.pop_back();
    if (next.isIndirect()) {
      // An indirect object is expanded once, which ends cycles such as a child that points back to
      // its parent.
      if (!seen.insert(next.getObjGen()).second) continue;
      // Drawn first: what the drawing added (its appearance) is walked too.
      if (doc.undrawn.count(next.getObjGen()) != 0) drawUndrawn(doc, next);
    }
    if (next.isStream()) next = next.getDict();
    if (next.isArray()) {
      for (QPDFObjectHandle item : next.aitems()) left.push_back(item);
    } else if (next.isDictionary()) {
      for (auto& [key, item] : next.ditems()) left.push_back(item);
    }
  }
}

CosDocRec* DocOfQpdf(const QPDF* qpdf) {
  for (const auto& [serial, doc] : Docs().docs)
    if (doc->qpdf.get() == qpdf) return doc;
  return nullptr;
}

// Callers rely on this not returning: Expect ends with it, and DocOf dereferences its pointer
// right after the check.
void BadParameter(const char* call, const std::string& what) {
  Raise(kASErrBadParameter, std::string(call) + ": " + what);
}

CosDocRec& Doc(CosDoc doc, const char* call) {
  if (doc == nullptr) BadParameter(call, "no document");
  if (Lookup(doc->serial) != doc) BadParameter(call, "the document is closed");
  return *doc;
}

// Gives nullptr only for the pair 0, 0; any other pair must name an open document and an entry
// from 1 to entries.size().
CosDocRec* FindDocOf(CosObj obj, const char* call) {
  if (obj.docWord == 0 && obj.objWord == 0) return nullptr;
  CosDocRec* doc = Lookup(obj.docWord);
  if (doc == nullptr) BadParameter(call, "the object's document is closed");
  if (obj.objWord == 0 || obj.objWord > doc->entries.size())
    BadParameter(call, "not an object of its document");
  return doc;
}

CosDocRec& DocOf(CosObj obj, const char* call) {
  CosDocRec* doc = FindDocOf(obj, call);
  if (doc == nullptr) BadParameter(call, "the null object has no document");
  return *doc;
}

QPDFObjectHandle Handle(CosObj obj, const char* call) {
  CosDocRec* doc = FindDocOf(obj, call);
  if (doc == nullptr) return QPDFObjectHandle::newNull();
  // Entry numbers count from 1, so objWord 1 is entries[0].
  return doc->entries[obj.objWord - 1].handle;
}

// The same object gets the same CosObj each time: indirect objects are matched by object and
// generation number, direct ones by address. A direct null becomes 0, 0 and takes no entry.
CosObj Wrap(CosDocRec& doc, const QPDFObjectHandle& handle) {
  if (!handle.isInitialized()) return CosObj{0, 0};
  // The size after the push is the new entry's number: the first handle gives 1. The stored handle
  // also keeps a direct object alive, so its address can't pass to another object while
  // directIndex holds it.
  const auto add = [&doc, &handle]() {
    doc.entries.push_back({handle});
    return static_cast<ASUns32>(doc.entries.size());
  };
  ASUns32 index = 0;
  if (handle.isIndirect()) {
    const QPDFObjGen og = handle.getObjGen();
    const auto found = doc.indirectIndex.find(og);
    index = found != doc.indirectIndex.end() ? found->second
                                             : doc.indirectIndex.emplace(og, add()).first->second;
  } else {
    QPDFObjectHandle probe = handle;
    if (probe.isNull()) return CosObj{0, 0};
    // qpdf shares a direct object among all handles to it: its address is its identity.
    const void* key = probe.getObjectPtr();
    const auto found = doc.directIndex.find(key);
    index = found != doc.directIndex.end() ? found->second
                                           : doc.directIndex.emplace(key, add()).first->second;
  }
  return CosObj{doc.serial, index};
}

void MarkChanged(CosDocRec& doc) {
  doc.flags |= PDDocNeedsSave | PDDocIsModified;
  ++doc.changes;
}

void MarkEdited(CosDocRec& doc, QPDFObjectHandle container, const std::string& key) {
  MarkChanged(doc);
  // Page tree edits are counted separately as well: a change under /Kids in any container, or any
  // change to a container listed in pageTree.
  if (key == "/Kids" || doc.pageTree.count(container.getObjectPtr()) != 0) ++doc.pageTreeChanges;
}

CosType TypeOf(QPDFObjectHandle handle) {
  if (!handle.isInitialized()) return CosNull;
  switch (handle.getTypeCode()) {
    case ::ot_integer:
      return CosInteger;
    case ::ot_real:
      return CosReal;
    case ::ot_boolean:
      return CosBoolean;
    case ::ot_name:
      return CosName;
    case ::ot_string:
      return CosString;
    case ::ot_dictionary:
      return CosDict;
    case ::ot_array:
      return CosArray;
    case ::ot_stream:
      return CosStream;
    default:
      return CosNull;
  }
}

QPDFObjectHandle Expect(CosObj obj, CosType type, const char* call, bool streamAsDict) {
  // Indexed by CosType, so the order must follow that enum's values.
  static const char* const kNames[] = {"null",         "an integer", "a real",
                                       "a boolean",    "a name",     "a string",
                                       "a dictionary", "an array",   "a stream"};
  QPDFObjectHandle handle = Handle(obj, call);
  const CosType actual = TypeOf(handle);
  if (actual == type) return handle;
  if (streamAsDict && type == CosDict && actual == CosStream) return handle.getDict();
  // An integer passes where a real is asked for, but a real doesn't pass for an integer.
  if (type == CosReal && actual == CosInteger) return handle;
  BadParameter(call, std::string("the object is ") + kNames[actual] + ", not " + kNames[type]);
}

// A handle belongs to one QPDF, so a value from another document is refused; the null object
// belongs to none and is accepted.
QPDFObjectHandle ValueFor(CosDocRec& doc, CosObj value, const char* call) {
  CosDocRec* owner = FindDocOf(value, call);
  if (owner == nullptr) return QPDFObjectHandle::newNull();
  if (owner != &doc) BadParameter(call, "the value belongs to another document");
  return owner->entries[value.objWord - 1].handle;
}

std::string NameKey(ASAtom atom) { return "/" + std::string(impl::ASAtomGetString(atom)); }

ASFixed NumberToFixed(QPDFObjectHandle number) {
  if (number.isInteger()) {
    const long long value = number.getIntValue();
    // The range is tested on the long long, before the cast to int could cut it: 40000 gives
    // fixedPositiveInfinity, while 32767 still converts exactly.
    if (value >= 32767) return value == 32767 ? Int16ToFixed(32767) : fixedPositiveInfinity;
    if (value <= -32768) return value == -32768 ? Int16ToFixed(-32768) : fixedNegativeInfinity;
    return Int16ToFixed(static_cast<int>(value));
  }
  if (number.isReal()) return impl::ASFloatToFixed(number.getNumericValue());
  return 0;
}

QPDFObjectHandle FixedToNumber(ASFixed value) {
  // With no fraction bits the number is written as an integer: 0x00020000 gives 2, while
  // 0x00018000 gives the real 1.5. Six decimals are enough to tell neighbouring values apart, as
  // one step is about 0.000015.
  if ((value & 0xFFFF) == 0) return QPDFObjectHandle::newInteger(value >> 16);
  return QPDFObjectHandle::newReal(static_cast<double>(value) / 65536.0, 6);
}

namespace {

// Enough for the strings marks repeat (dates, authors, subjects) and few enough that the
// keys stay small; the limit keeps the table from holding on to values nothing uses.
constexpr size_t kLongestSharedBytes = 64;
constexpr size_t kMostSharedScalars = 1024;

// The view points into `value`, which must outlive it.
template <class T>
std::string_view BytesOf(const T& value) {
  return std::string_view(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
T ValueOf(std::string_view bytes) {
  T value{};
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

}  // namespace

// Equal scalars of one kind share one object, so Wrap also gives them one entry. The kind leads
// the key to keep a name and a string with the same bytes apart.
QPDFObjectHandle SharedScalar(CosDocRec& doc, char kind, std::string_view bytes,
                              QPDFObjectHandle (*make)(std::string_view bytes)) {
  if (bytes.size() > kLongestSharedBytes) return make(bytes);
  std::string key;
  key.reserve(bytes.size() + 1);
  key += kind;
  key.append(bytes);
  if (const auto found = doc.scalars.find(key); found != doc.scalars.end()) return found->second;
  // A full table is emptied whole. Handles already given out keep their objects, and later
  // requests make new ones.
  if (doc.scalars.size() >= kMostSharedScalars) doc.scalars.clear();
  return doc.scalars.emplace(std::move(key), make(bytes)).first->second;
}

QPDFObjectHandle SharedNumber(CosDocRec& doc, ASFixed value) {
  return SharedScalar(doc, 'f', BytesOf(value), [](std::string_view bytes) {
    return FixedToNumber(ValueOf<ASFixed>(bytes));
  });
}

QPDFObjectHandle SharedInteger(CosDocRec& doc, long long value) {
  return SharedScalar(doc, 'i', BytesOf(value), [](std::string_view bytes) {
    return QPDFObjectHandle::newInteger(ValueOf<long long>(bytes));
  });
}

QPDFObjectHandle SharedName(CosDocRec& doc, const std::string& name) {
  return SharedScalar(doc, 'n', name, [](std::string_view bytes) {
    return QPDFObjectHandle::newName(std::string(bytes));
  });
}

QPDFObjectHandle SharedString(CosDocRec& doc, std::string_view bytes) {
  return SharedScalar(doc, 's', bytes, [](std::string_view b) {
    return QPDFObjectHandle::newString(std::string(b));
  });
}

CosObj NewObject(CosDocRec& doc, QPDFObjectHandle handle, bool indirect) {
  if (indirect) {
    handle = doc.qpdf->makeIndirectObject(handle);
    // Only an indirect object changes the document at once; a direct one is not part of it until
    // something holds it.
    MarkChanged(doc);
  }
  return Wrap(doc, handle);
}

}  // namespace qs::host::cos
