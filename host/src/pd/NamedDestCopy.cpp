// Named destinations carried along with pages copied into another document: the copied
// links would otherwise name destinations the target does not hold (or holds for other
// places).
#include "pd/NamedDestCopy.h"

#include <map>
#include <optional>
#include <string>

#include "runtime/HostImpl.h"

namespace qs::host::pd {
namespace {

// Where a document keeps a named destination.
enum class Store { kDestsDict, kNameTree };

// The bytes a destination name stands for: a name object without its "/", or a string.
std::optional<std::string> NameKey(QPDFObjectHandle dest) {
  if (dest.isName()) return dest.getName().substr(1);
  if (dest.isString()) return dest.getStringValue();
  return std::nullopt;
}

QPDFObjectHandle DestsDict(PDDocRec& doc) {
  QPDFObjectHandle dests = Root(doc).getKey("/Dests");
  return dests.isDictionary() ? dests : QPDFObjectHandle::newNull();
}

QPDFObjectHandle DestsTree(PDDocRec& doc) {
  QPDFObjectHandle names = Root(doc).getKey("/Names");
  QPDFObjectHandle tree = names.isDictionary() ? names.getKey("/Dests") : QPDFObjectHandle();
  return tree.isDictionary() ? tree : QPDFObjectHandle::newNull();
}

// The explicit destination array of a /Dests value (an array, or a dictionary holding one
// under /D); null otherwise.
QPDFObjectHandle DestArray(QPDFObjectHandle value) {
  if (value.isDictionary()) value = value.getKey("/D");
  return value.isArray() && value.getArrayNItems() > 0 ? value : QPDFObjectHandle::newNull();
}

// The destination the name stands for in the document: the /Dests dictionary first, then
// the name tree, as the host resolves names.
QPDFObjectHandle LookUp(PDDocRec& doc, const std::string& key) {
  QPDFObjectHandle dests = DestsDict(doc);
  if (!dests.isNull() && dests.hasKey("/" + key)) {
    QPDFObjectHandle found = DestArray(dests.getKey("/" + key));
    if (!found.isNull()) return found;
  }
  QPDFObjectHandle tree = DestsTree(doc);
  if (tree.isNull()) return QPDFObjectHandle::newNull();
  return DestArray(NameTreeFind(tree, key));
}

// True when the document holds the name in either place.
bool Holds(PDDocRec& doc, const std::string& key) {
  QPDFObjectHandle dests = DestsDict(doc);
  if (!dests.isNull() && dests.hasKey("/" + key)) return true;
  QPDFObjectHandle tree = DestsTree(doc);
  return !tree.isNull() && !NameTreeFind(tree, key).isNull();
}

// A value of the source's destination array made anew for the target (the view numbers
// and names; anything else reads as null).
QPDFObjectHandle Scalar(QPDFObjectHandle value) {
  if (value.isInteger()) return QPDFObjectHandle::newInteger(value.getIntValue());
  if (value.isReal()) return QPDFObjectHandle::newReal(value.getRealValue());
  if (value.isName()) return QPDFObjectHandle::newName(value.getName());
  return QPDFObjectHandle::newNull();
}

// A name as the target holds it: its bytes and its place.
struct Carried {
  std::string name;
  Store store = Store::kNameTree;
};

class Carrier {
 public:
  Carrier(PDDocRec& target, PDDocRec& source, std::map<QPDFObjGen, QPDFObjectHandle> pages)
      : target_(target), source_(source), pages_(std::move(pages)) {}

  // The name the copied destination goes by in the target; nothing when it stays as it is.
  std::optional<Carried> Carry(const std::string& key) {
    const auto known = carried_.find(key);
    if (known != carried_.end()) return known->second;
    std::optional<Carried> result;
    QPDFObjectHandle dest = LookUp(source_, key);
    QPDFObjectHandle page = dest.isNull() ? dest : dest.getArrayItem(0);
    const auto copy = page.isIndirect() ? pages_.find(page.getObjGen()) : pages_.end();
    if (copy != pages_.end()) {
      std::vector<QPDFObjectHandle> items{copy->second};
      for (int i = 1; i < dest.getArrayNItems(); ++i) items.push_back(Scalar(dest.getArrayItem(i)));
      Carried carried{key, Store::kNameTree};
      for (int n = 1; Holds(target_, carried.name); ++n)
        carried.name = key + "_" + std::to_string(n);
      carried.store = Put(carried.name, QPDFObjectHandle::newArray(items));
      result = carried;
    }
    carried_.emplace(key, result);
    return result;
  }

  // The destination value of a copied annotation whose name was carried: the name the
  // target gives it, as a name object when it went into the /Dests dictionary and as a
  // string when it went into the name tree (where readers look for each); null when the
  // value stays as it is.
  QPDFObjectHandle Rewritten(QPDFObjectHandle dest) {
    const std::optional<std::string> key = NameKey(dest);
    if (!key) return QPDFObjectHandle::newNull();
    const std::optional<Carried> carried = Carry(*key);
    if (!carried) return QPDFObjectHandle::newNull();
    const bool name = carried->store == Store::kDestsDict;
    if (carried->name == *key && dest.isName() == name) return QPDFObjectHandle::newNull();
    return name ? QPDFObjectHandle::newName("/" + carried->name)
                : QPDFObjectHandle::newString(carried->name);
  }

 private:
  // The new entry goes where the target keeps its names: its /Dests dictionary when it has
  // one (readers that find one look nowhere else), else its name tree, made when needed.
  // The place it went to.
  Store Put(const std::string& name, QPDFObjectHandle array) {
    QPDF& qpdf = *target_.cos->qpdf;
    QPDFObjectHandle value = qpdf.makeIndirectObject(array);
    QPDFObjectHandle dests = DestsDict(target_);
    if (!dests.isNull()) {
      dests.replaceKey("/" + name, value);
      return Store::kDestsDict;
    }
    const PDNameTree tree = impl::PDDocCreateNameTree(&target_, impl::ASAtomFromString("Dests"));
    impl::PDNameTreePut(tree, cos::Wrap(*target_.cos, QPDFObjectHandle::newString(name)),
                        cos::Wrap(*target_.cos, value));
    return Store::kNameTree;
  }

  PDDocRec& target_;
  PDDocRec& source_;
  std::map<QPDFObjGen, QPDFObjectHandle> pages_;  // source page -> its copy
  std::map<std::string, std::optional<Carried>> carried_;
};

}  // namespace

void CarryNamedDestinations(PDDocRec& target, PDDocRec& source, ASInt32 first,
                            const std::vector<QPDFObjectHandle>& copies) {
  const std::vector<QPDFObjectHandle>& pages = Pages(source);
  std::map<QPDFObjGen, QPDFObjectHandle> copied;
  for (size_t i = 0; i < copies.size(); ++i)
    copied.emplace(pages[static_cast<size_t>(first) + i].getObjGen(), copies[i]);
  Carrier carrier(target, source, std::move(copied));
  for (QPDFObjectHandle page : copies) {
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    for (QPDFObjectHandle annot : annots.aitems()) {
      if (!annot.isDictionary()) continue;
      QPDFObjectHandle dest = carrier.Rewritten(annot.getKey("/Dest"));
      if (!dest.isNull()) annot.replaceKey("/Dest", dest);
      QPDFObjectHandle action = annot.getKey("/A");
      if (!action.isDictionary() || !action.getKey("/S").isNameAndEquals("/GoTo")) continue;
      dest = carrier.Rewritten(action.getKey("/D"));
      if (dest.isNull()) continue;
      // The action may be shared with an earlier copy of the same annotation: the rewritten
      // one is the annotation's own.
      action = action.shallowCopy();
      action.replaceKey("/D", dest);
      annot.replaceKey("/A", action);
    }
  }
}

}  // namespace qs::host::pd
