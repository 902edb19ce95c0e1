// What a JPEG 2000 image declares of itself (cos/JpxHeader.h).
#include "cos/JpxHeader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <qpdf/QPDF.hh>

#include "cos/BoundedSink.h"

namespace qs::host::cos {
namespace {

std::uint64_t BigEndian(std::string_view data, size_t at, size_t bytes) {
  std::uint64_t value = 0;
  for (size_t k = 0; k < bytes; ++k)
    value = (value << 8) | static_cast<unsigned char>(data[at + k]);
  return value;
}

constexpr unsigned char kJp2Signature[] = {0,   0,   0,    0x0C, 'j',  'P',
                                           ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

// The contents of the JP2 file's codestream box ("jp2c"), among its top-level boxes.
bool CodestreamBox(std::string_view data, std::string_view& codestream, std::string& why) {
  size_t at = 0;
  while (at + 8 <= data.size()) {
    std::uint64_t length = BigEndian(data, at, 4);
    const std::string_view type = data.substr(at + 4, 4);
    size_t header = 8;
    if (length == 1) {
      if (at + 16 > data.size()) break;
      length = BigEndian(data, at + 8, 8);
      header = 16;
    } else if (length == 0) {
      length = data.size() - at;  // the last box, to the end of the data
    }
    if (length < header || length > data.size() - at) {
      why = "a box of the JP2 file runs past its end";
      return false;
    }
    if (type == "jp2c") {
      codestream = data.substr(at + header, static_cast<size_t>(length) - header);
      return true;
    }
    at += static_cast<size_t>(length);
  }
  why = "the JP2 file has no codestream box";
  return false;
}

}  // namespace

std::uint64_t JpxHeader::SampleBytes() const {
  // At most 2^32 × 2^32 × 16384 × 2: beyond 64 bits, so counted in long double first.
  const long double bytes =
      static_cast<long double>(width) * height * components * (bitsPerComponent > 8 ? 2 : 1);
  return bytes >= 1.8e19L ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

bool ReadJpxHeader(std::string_view data, JpxHeader& out, std::string& why) {
  std::string_view codestream = data;
  if (data.size() >= sizeof kJp2Signature &&
      std::memcmp(data.data(), kJp2Signature, sizeof kJp2Signature) == 0 &&
      !CodestreamBox(data, codestream, why))
    return false;
  // SOC, then SIZ: its length, Rsiz, the image's and the tiles' sizes and offsets, Csiz and
  // three bytes for each component (Ssiz: the sign and the bits less one).
  if (codestream.size() < 4 || BigEndian(codestream, 0, 2) != 0xFF4F ||
      BigEndian(codestream, 2, 2) != 0xFF51) {
    why = "the data starts with no codestream";
    return false;
  }
  constexpr size_t kFixed = 2 + 2 + 2 + 8 * 4 + 2;  // from the SIZ marker to its first component
  if (codestream.size() < 2 + kFixed) {
    why = "the codestream's size marker is cut short";
    return false;
  }
  const size_t siz = 2;
  const std::uint64_t xsiz = BigEndian(codestream, siz + 6, 4);
  const std::uint64_t ysiz = BigEndian(codestream, siz + 10, 4);
  const std::uint64_t xosiz = BigEndian(codestream, siz + 14, 4);
  const std::uint64_t yosiz = BigEndian(codestream, siz + 18, 4);
  const std::uint64_t components = BigEndian(codestream, siz + 38, 2);
  if (xosiz >= xsiz || yosiz >= ysiz || components == 0) {
    why = "the codestream declares an empty image";
    return false;
  }
  if (codestream.size() < siz + kFixed + 3 * components) {
    why = "the codestream's size marker is cut short";
    return false;
  }
  out.width = static_cast<std::uint32_t>(xsiz - xosiz);
  out.height = static_cast<std::uint32_t>(ysiz - yosiz);
  out.components = static_cast<std::uint32_t>(components);
  out.bitsPerComponent = 0;
  for (size_t c = 0; c < components; ++c) {
    const auto bits = static_cast<std::uint32_t>(
        (static_cast<unsigned char>(codestream[siz + kFixed + 3 * c]) & 0x7F) + 1);
    out.bitsPerComponent = std::max(out.bitsPerComponent, bits);
  }
  return true;
}

std::string CodecInput(QPDFObjectHandle image, std::uint64_t limit) {
  QPDFObjectHandle dict = image.getDict();
  QPDFObjectHandle filter = dict.getKey("/Filter");
  std::vector<QPDFObjectHandle> filters;
  if (filter.isArray())
    filters = filter.getArrayAsVector();
  else if (!filter.isNull())
    filters.push_back(filter);
  const auto buffer = image.getRawStreamData();
  if (buffer->getSize() > limit && filters.size() <= 1) throw StreamTooLarge(limit);
  std::string stored(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  if (filters.size() <= 1) return stored;
  // The general filters before the codec, with their parameters (numbers), copied by value
  // into a document of their own: qpdf decodes a stream's filters all or none.
  QPDFObjectHandle parms = dict.getKey("/DecodeParms");
  QPDFObjectHandle before = QPDFObjectHandle::newArray();
  QPDFObjectHandle beforeParms = QPDFObjectHandle::newArray();
  for (size_t k = 0; k + 1 < filters.size(); ++k) {
    if (!filters[k].isName()) throw std::runtime_error("a filter is not a name");
    before.appendItem(QPDFObjectHandle::newName(filters[k].getName()));
    QPDFObjectHandle p = parms.isArray() && k < static_cast<size_t>(parms.getArrayNItems())
                             ? parms.getArrayItem(static_cast<int>(k))
                         : k == 0 ? parms
                                  : QPDFObjectHandle::newNull();
    beforeParms.appendItem(p.isDictionary() ? QPDFObjectHandle::parse(p.unparseResolved())
                                            : QPDFObjectHandle::newNull());
  }
  QPDF scratch;
  scratch.setSuppressWarnings(true);
  scratch.emptyPDF();
  QPDFObjectHandle stream = scratch.newStream();
  stream.replaceStreamData(stored, before, beforeParms);
  return DecodeBounded(stream, limit);
}

}  // namespace qs::host::cos
