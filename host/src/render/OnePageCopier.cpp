// The objects of a one-page copy, copied from a list (render/OnePageCopier.h).
#include "render/OnePageCopier.h"

#include <qpdf/Pipeline.hh>

namespace qs::host::render {

// Each copied stream's data: the document's stream's, as stored, read when the copy is
// read or written (nothing is held in memory meanwhile). Whether the reading succeeded is
// passed on: a reading cut short (a decoder that stopped at its limit) is no data of that
// length.
class OnePageCopier::RawData : public QPDFObjectHandle::StreamDataProvider {
 public:
  RawData() : StreamDataProvider(true) {}
  void Add(QPDFObjGen copy, QPDFObjectHandle from) { streams_[copy] = std::move(from); }
  bool provideStreamData(QPDFObjGen const& og, Pipeline* pipeline, bool suppressWarnings,
                         bool willRetry) override {
    const auto found = streams_.find(og);
    if (found == streams_.end()) {
      pipeline->finish();
      return false;
    }
    bool filtered = false;
    return found->second.pipeStreamData(pipeline, &filtered, 0, qpdf_dl_none, suppressWarnings,
                                        willRetry);
  }

 private:
  std::map<QPDFObjGen, QPDFObjectHandle> streams_;
};

OnePageCopier::OnePageCopier(QPDF& to) : to_(to), data_(std::make_shared<RawData>()) {}

QPDFObjectHandle OnePageCopier::Copy(QPDFObjectHandle value) {
  return value.isIndirect() ? Reserve(value) : CopyDirect(value, 0);
}

QPDFObjectHandle OnePageCopier::Reserve(QPDFObjectHandle object) {
  if (object.isDictionaryOfType("/Pages") || object.isDictionaryOfType("/Page"))
    return QPDFObjectHandle::newNull();
  const QPDFObjGen og = object.getObjGen();
  if (const auto done = copies_.find(og); done != copies_.end()) return done->second;
  if (object.isNull()) return QPDFObjectHandle::newNull();
  // The copy's number exists before its entries are copied, so that a reference to it (a
  // cycle among them) names it. (The stand-in is no null: an entry whose value is null goes.)
  QPDFObjectHandle copy = object.isStream()
                              ? to_.newStream()
                              : to_.makeIndirectObject(QPDFObjectHandle::newDictionary());
  copies_.emplace(og, copy);
  left_.emplace_back(object, copy);
  return copy;
}

QPDFObjectHandle OnePageCopier::CopyDirect(QPDFObjectHandle value, int depth) {
  if (value.isArray()) {
    if (depth >= kMaxDirectDepth) return QPDFObjectHandle::newNull();
    std::vector<QPDFObjectHandle> items;
    for (QPDFObjectHandle item : value.aitems())
      items.push_back(item.isIndirect() ? Reserve(item) : CopyDirect(item, depth + 1));
    return QPDFObjectHandle::newArray(items);
  }
  if (value.isDictionary()) {
    if (depth >= kMaxDirectDepth) return QPDFObjectHandle::newNull();
    QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
    for (auto& [key, item] : value.ditems()) {
      QPDFObjectHandle copy = item.isIndirect() ? Reserve(item) : CopyDirect(item, depth + 1);
      if (!copy.isNull()) dict.replaceKey(key, copy);
    }
    return dict;
  }
  if (value.isStream()) return QPDFObjectHandle::newNull();  // a stream is never direct
  return value.shallowCopy();
}

void OnePageCopier::Finish() {
  while (!left_.empty()) {
    auto [from, copy] = std::move(left_.back());
    left_.pop_back();
    if (from.isStream()) {
      // The data's length is the writer's to give: the document's /Length says what the
      // file held, not what a stream whose data was replaced in memory holds now.
      QPDFObjectHandle source = from.getDict().shallowCopy();
      source.removeKey("/Length");
      const bool nothing = nothing_.count(from.getObjGen()) != 0;
      if (nothing) source.removeKey("/Resources");
      QPDFObjectHandle dict = CopyDirect(source, 0);
      copy.replaceDict(dict);
      if (nothing) {
        copy.replaceStreamData("", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
      } else {
        data_->Add(copy.getObjGen(), from);
        copy.replaceStreamData(data_, dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
      }
    } else {
      to_.replaceObject(copy.getObjGen(), CopyDirect(from, 0));
    }
  }
}

}  // namespace qs::host::render
