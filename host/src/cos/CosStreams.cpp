// Cos streams: the dictionary, the data read raw or decoded, and new streams whose data
// is encoded with the dictionary's filters when it is given decoded.
#include <memory>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_RunLength.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFSystemError.hh>

#include "as/Streams.h"
#include "cos/BoundedSink.h"
#include "cos/CosImpl.h"
#include "cos/StreamData.h"
#include "runtime/HostImpl.h"

namespace qs::host {
using cos::DecodeBounded;
using cos::kImageSampleLimit;
using cos::kOtherStreamLimit;
using cos::StreamTooLarge;
namespace {

using cos::BadParameter;

std::string BufferBytes(const std::shared_ptr<Buffer>& buffer) {
  if (!buffer || buffer->getSize() == 0) return {};
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

// Runs `data` through a qpdf encoding pipeline made by `make` in front of a string sink.
template <typename Make>
std::string Pipe(const std::string& data, Make make) {
  std::string out;
  Pl_String sink("encoded", nullptr, out);
  auto encoder = make(&sink);
  encoder->write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  encoder->finish();
  return out;
}

std::string EncodeASCIIHex(const std::string& data) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(2 * data.size() + data.size() / 32 + 2);
  for (size_t i = 0; i < data.size(); ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xF]);
    if (i % 32 == 31) out.push_back('\n');
  }
  out.push_back('>');
  return out;
}

std::string EncodeASCII85(const std::string& data) {
  std::string out;
  size_t column = 0;
  const auto put = [&out, &column](char c) {
    out.push_back(c);
    if (++column == 72) {
      out.push_back('\n');
      column = 0;
    }
  };
  for (size_t i = 0; i < data.size(); i += 4) {
    const size_t n = std::min<size_t>(4, data.size() - i);
    std::uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k)
      word = (word << 8) | (k < n ? static_cast<unsigned char>(data[i + k]) : 0u);
    if (n == 4 && word == 0) {
      put('z');
      continue;
    }
    char digits[5];
    for (int k = 4; k >= 0; --k) {
      digits[k] = static_cast<char>('!' + word % 85);
      word /= 85;
    }
    for (size_t k = 0; k < n + 1; ++k) put(digits[k]);
  }
  out += "~>";
  return out;
}

// Encodes decoded data with one filter, or raises when the host cannot.
std::string Encode(const std::string& data, const std::string& filter, QPDFObjectHandle parms) {
  if (parms.isDictionary()) {
    QPDFObjectHandle predictor = parms.getKey("/Predictor");
    if (predictor.isInteger() && predictor.getIntValue() > 1)
      Raise(kASErrUnsupported, "CosNewStream: cannot encode with a predictor");
  }
  if (filter == "/FlateDecode" || filter == "/Fl") {
    return cos::CompleteFlateData(Pipe(data, [](Pipeline* next) {
      return std::make_unique<Pl_Flate>("flate", next, Pl_Flate::a_deflate);
    }));
  }
  if (filter == "/RunLengthDecode" || filter == "/RL") {
    return Pipe(data, [](Pipeline* next) {
      return std::make_unique<Pl_RunLength>("runlength", next, Pl_RunLength::a_encode);
    });
  }
  if (filter == "/ASCIIHexDecode" || filter == "/AHx") return EncodeASCIIHex(data);
  if (filter == "/ASCII85Decode" || filter == "/A85") return EncodeASCII85(data);
  Raise(kASErrUnsupported, "CosNewStream: cannot encode with the filter " + filter);
}

// Encodes data with the filters of a stream dictionary: the last filter first.
std::string EncodeAll(std::string data, QPDFObjectHandle filter, QPDFObjectHandle parms) {
  std::vector<std::string> filters;
  std::vector<QPDFObjectHandle> filterParms;
  if (filter.isName()) {
    filters.push_back(filter.getName());
    filterParms.push_back(parms.isArray() ? parms.getArrayItem(0) : parms);
  } else if (filter.isArray()) {
    for (int i = 0; i < filter.getArrayNItems(); ++i) {
      QPDFObjectHandle name = filter.getArrayItem(i);
      if (!name.isName()) BadParameter("CosNewStream", "a filter that is not a name");
      filters.push_back(name.getName());
      filterParms.push_back(parms.isArray() ? parms.getArrayItem(i) : parms);
    }
  } else if (!filter.isNull()) {
    BadParameter("CosNewStream", "a filter that is not a name");
  }
  for (size_t i = filters.size(); i-- > 0;) data = Encode(data, filters[i], filterParms[i]);
  return data;
}

// Reads a stream's data with `read`, raising a host error when qpdf cannot. qpdf reports a
// stream it could not read or decode as "unfilterable" (unsupported) whatever the cause, and
// records the cause as a warning: data that is corrupt or cut short is damaged input, a
// filter qpdf does not know is unsupported.
[[noreturn]] void RaiseStreamError(QPDF* qpdf, size_t warningsBefore, const char* what,
                                   ASErrorCode code, const std::string& detail) {
  if (qpdf != nullptr && qpdf->numWarnings() > warningsBefore) {
    const std::vector<QPDFExc> warnings = qpdf->getWarnings();
    for (size_t i = warningsBefore; i < warnings.size(); ++i) {
      if (warnings[i].getErrorCode() == qpdf_e_damaged_pdf)
        Raise(kPDErrDamaged, std::string(what) + ": " + warnings[i].what());
    }
  }
  Raise(code, std::string(what) + ": " + detail);
}

template <typename Read>
std::string StreamData(QPDFObjectHandle stream, const char* what, Read read) {
  QPDF* qpdf = stream.getOwningQPDF();
  const size_t warningsBefore = qpdf != nullptr ? qpdf->numWarnings() : 0;
  try {
    return read(stream);
  } catch (const QPDFExc& e) {
    const qpdf_error_code_e code = e.getErrorCode();
    RaiseStreamError(qpdf, warningsBefore, what,
                     code == qpdf_e_damaged_pdf ? kPDErrDamaged
                     : code == qpdf_e_system    ? kASErrFileRead
                                                : kASErrUnsupported,
                     e.what());
  } catch (const QPDFSystemError& e) {
    Raise(kASErrFileRead, std::string(what) + ": " + e.what());
  } catch (const StreamTooLarge& e) {
    Raise(kPDErrDamaged, std::string(what) + ": " + e.what());
  } catch (const std::runtime_error& e) {
    RaiseStreamError(qpdf, warningsBefore, what, kASErrUnsupported, e.what());
  }
}

// The stream's data decoded by every filter; raises a host error when it cannot be, or when
// it decodes to more than its limit (an image's samples have one of their own).
std::string DecodedData(QPDFObjectHandle stream) {
  return StreamData(stream, "the stream data cannot be decoded", [](QPDFObjectHandle& s) {
    const bool image = s.getDict().getKey("/Subtype").isNameAndEquals("/Image");
    return DecodeBounded(s, image ? kImageSampleLimit : kOtherStreamLimit, qpdf_dl_all);
  });
}

// The stream's data as stored in the file (still encoded).
std::string RawData(QPDFObjectHandle stream) {
  return StreamData(stream, "the stream data cannot be read",
                    [](QPDFObjectHandle& s) { return BufferBytes(s.getRawStreamData()); });
}

}  // namespace

namespace impl {

CosObj CosStreamDict(CosObj stream) {
  QPDFObjectHandle handle = cos::Expect(stream, CosStream, "CosStreamDict");
  return cos::Wrap(cos::DocOf(stream, "CosStreamDict"), handle.getDict());
}

ASInt32 CosStreamLength(CosObj stream) {
  QPDFObjectHandle handle = cos::Expect(stream, CosStream, "CosStreamLength");
  const size_t size = RawData(handle).size();
  if (size > 0x7FFFFFFFu) Raise(kASErrNoMemory, "CosStreamLength: the stream is too long");
  return static_cast<ASInt32>(size);
}

ASStm CosStreamOpenStm(CosObj stream, CosStreamOpenMode mode) {
  QPDFObjectHandle handle = cos::Expect(stream, CosStream, "CosStreamOpenStm");
  switch (mode) {
    case cosOpenRaw:
    case cosOpenUnfiltered:
      return NewMemoryReadStream(RawData(handle));
    case cosOpenFiltered:
      return NewMemoryReadStream(DecodedData(handle));
    default:
      BadParameter("CosStreamOpenStm", "unknown mode " + std::to_string(mode));
  }
}

// Streams are always indirect in PDF: the indirect flag is not needed.
CosObj CosNewStream(CosDoc doc, ASBool /*indirect*/, ASStm source, ASInt32 sourceStart,
                    ASBool sourceIsEncoded, CosObj attributes, CosObj encodeParms,
                    ASInt32 sourceLength) {
  CosDocRec& d = cos::Doc(doc, "CosNewStream");
  if (source == nullptr) BadParameter("CosNewStream", "no source stream");
  if (sourceStart < 0) BadParameter("CosNewStream", "negative source start");

  QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
  if (attributes != CosObj{0, 0}) {
    QPDFObjectHandle given = cos::Expect(attributes, CosDict, "CosNewStream");
    if (cos::FindDocOf(attributes, "CosNewStream") != &d)
      BadParameter("CosNewStream", "the attributes belong to another document");
    // The stream gets a copy (qpdf's copies its direct parts too): a caller may give the
    // same dictionary to several streams, which must not share one.
    dict = given.shallowCopy();
  }
  if (encodeParms != CosObj{0, 0} && !dict.hasKey("/DecodeParms"))
    dict.replaceKey("/DecodeParms", cos::ValueFor(d, encodeParms, "CosNewStream"));
  dict.removeKey("/Length");

  std::string data = ReadAll(source);
  if (static_cast<size_t>(sourceStart) >= data.size()) {
    data.clear();
  } else {
    data.erase(0, static_cast<size_t>(sourceStart));
  }
  if (sourceLength >= 0 && static_cast<size_t>(sourceLength) < data.size())
    data.resize(sourceLength);

  QPDFObjectHandle filter = dict.getKey("/Filter");
  QPDFObjectHandle parms = dict.getKey("/DecodeParms");
  if (!sourceIsEncoded) data = EncodeAll(std::move(data), filter, parms);

  QPDFObjectHandle stream = d.qpdf->newStream();
  stream.replaceDict(dict);
  stream.replaceStreamData(data, filter, parms);
  cos::MarkChanged(d);
  return cos::Wrap(d, stream);
}

}  // namespace impl
}  // namespace qs::host
