// Stream data as the host writes it (cos/StreamData.h).
#include "cos/StreamData.h"

#include <cstddef>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include "cos/BoundedSink.h"
#include "runtime/HostImpl.h"

namespace qs::host::cos {
namespace {

// zlib's data of no bytes (deflate with the default level and no data, then the checksum).
constexpr char kEmptyFlate[] = "\x78\x9c\x03\x00\x00\x00\x00\x01";

// The longest data that is looked at to tell whether it decodes to nothing: an encoded empty
// stream takes a few bytes in every filter (8 in Flate, 1 in RunLength, 2 in ASCII85).
constexpr long long kSmallData = 64;

// Counts what goes through it, and keeps nothing.
class CountingSink : public Pipeline {
 public:
  CountingSink() : Pipeline("counted stream data", nullptr) {}
  void write(unsigned char const* /*data*/, size_t length) override { count_ += length; }
  void finish() override {}
  size_t Count() const { return count_; }

 private:
  size_t count_ = 0;
};

// Whether the stream's data is empty or decodes to nothing. Data the host cannot decode (a
// filter qpdf reads only for images, damaged data) counts as data.
bool HoldsNothing(QPDFObjectHandle stream) {
  CountingSink raw;
  bool attempted = false;
  if (!stream.pipeStreamData(&raw, &attempted, 0, qpdf_dl_none, true, false)) return false;
  if (raw.Count() == 0) return true;
  QPDFObjectHandle filter = stream.getDict().getKey("/Filter");
  if (filter.isNull() || (filter.isArray() && filter.getArrayNItems() == 0)) return false;
  CountingSink decoded;
  if (!stream.pipeStreamData(&decoded, &attempted, 0, qpdf_dl_generalized, true, false))
    return false;
  return attempted && decoded.Count() == 0;
}

}  // namespace

std::string CompleteFlateData(std::string deflated) {
  if (deflated.empty()) deflated.assign(kEmptyFlate, sizeof kEmptyFlate - 1);
  return deflated;
}

void KeepEmptyStreamsUnfiltered(QPDF& qpdf) {
  for (QPDFObjectHandle object : qpdf.getAllObjects()) {
    if (!object.isStream()) continue;
    QPDFObjectHandle length = object.getDict().getKey("/Length");
    if (length.isInteger() && length.getIntValue() > kSmallData) continue;
    try {
      if (!HoldsNothing(object)) continue;
    } catch (const std::exception&) {
      RethrowIfFatal();
      continue;  // data qpdf cannot read is left to the writer, which says so
    }
    object.replaceStreamData(std::string(), QPDFObjectHandle::newNull(),
                             QPDFObjectHandle::newNull());
    object.getDict().removeKey("/DL");
    object.setFilterOnWrite(false);
  }
}

void KeepOversizedStreamsAsStored(QPDF& qpdf) {
  for (QPDFObjectHandle object : qpdf.getAllObjects()) {
    if (!object.isStream()) continue;
    try {
      if (DecodesPast(object, kOtherStreamLimit)) object.setFilterOnWrite(false);
    } catch (const std::exception&) {
      RethrowIfFatal();  // data qpdf cannot read is left to the writer, which says so
    }
  }
}

}  // namespace qs::host::cos
