// Copies across documents through the objects themselves rather than qpdf's foreign copy,
// which remembers every object it copied from a document and hands out the first copy again.
#include "cos/CosCopyAcross.h"

#include "runtime/HostImpl.h"

#include <limits>
#include <map>
#include <stdexcept>
#include <vector>

namespace qs::host::cos {

namespace {

class AcrossCopier {
 public:
  AcrossCopier(CosDocRec& to, bool copyIndirect) : to_(to), copyIndirect_(copyIndirect) {}

  QPDFObjectHandle Top(QPDFObjectHandle object) {
    if (object.isIndirect() && object.isDictionaryOfType("/Pages"))
      throw std::logic_error("a node of the page tree cannot be copied into another document");
    return object.isIndirect() ? Indirect(object) : Direct(object);
  }

 private:
  QPDFObjectHandle Reached(QPDFObjectHandle object) {
    if (!object.isIndirect()) return Direct(object);
    if (!copyIndirect_ || object.isNull() || object.isDictionaryOfType("/Pages"))
      return QPDFObjectHandle::newNull();
    if (const auto done = copies_.find(object.getObjGen()); done != copies_.end())
      return done->second;
    return Indirect(object);
  }

  QPDFObjectHandle Indirect(QPDFObjectHandle object) {
    const QPDFObjGen og = object.getObjGen();
    if (object.isStream()) {
      QPDFObjectHandle copy = to_.qpdf->newStream();
      copies_[og] = copy;
      QPDFObjectHandle dict = Direct(object.getDict());
      copy.replaceDict(dict);
      copy.replaceStreamData(object.getRawStreamData(), dict.getKey("/Filter"),
                             dict.getKey("/DecodeParms"));
      return copy;
    }
    // The copy has its number before its entries are copied, so cycles end at it (the
    // stand-in is no null: qpdf drops entries whose value is null).
    QPDFObjectHandle copy = to_.qpdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    copies_[og] = copy;
    to_.qpdf->replaceObject(copy.getObjGen(), Direct(object));
    return to_.qpdf->getObject(copy.getObjGen());
  }

  QPDFObjectHandle Direct(QPDFObjectHandle object) {
    if (object.isArray()) {
      std::vector<QPDFObjectHandle> items;
      for (QPDFObjectHandle item : object.aitems()) items.push_back(Reached(item));
      return QPDFObjectHandle::newArray(items);
    }
    if (object.isDictionary()) {
      QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
      for (auto& [key, value] : object.ditems()) {
        if (value.isNull()) continue;
        QPDFObjectHandle copy = Reached(value);
        if (!copy.isNull()) dict.replaceKey(key, copy);
      }
      return dict;
    }
    return object.shallowCopy();
  }

  CosDocRec& to_;
  bool copyIndirect_;
  std::map<QPDFObjGen, QPDFObjectHandle> copies_;
};

}  // namespace

QPDFObjectHandle CopyAcross(CosDocRec& from, CosDocRec& to, QPDFObjectHandle object,
                            bool copyIndirect) {
  // What the copy reaches is copied as it stands: owed appearances are drawn first.
  DrawAllUndrawn(from);
  return AcrossCopier(to, copyIndirect).Top(object);
}

}  // namespace qs::host::cos

namespace qs::host::impl {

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

}  // namespace qs::host::impl
