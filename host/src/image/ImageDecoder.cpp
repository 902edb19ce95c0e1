#include "image/ImageDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include <jpeglib.h>

#include <qpdf/QPDF.hh>

#include "cos/BoundedSink.h"
#include "cos/JpxHeader.h"
#include "image/ImageCodecModule.h"
#include "runtime/HostImpl.h"
#include "runtime/HostModules.h"

namespace qs::host::image {
namespace {

[[noreturn]] void Damaged(const std::string& what, const std::string& why) {
  Raise(kPDErrDamaged, what + ": the image data cannot be decoded: " + why);
}

QPDFObjectHandle Key(QPDFObjectHandle dict, const char* full, const char* abbreviation) {
  if (!dict.isDictionary()) return QPDFObjectHandle::newNull();
  if (dict.hasKey(full)) return dict.getKey(full);
  if (abbreviation != nullptr && dict.hasKey(abbreviation)) return dict.getKey(abbreviation);
  return QPDFObjectHandle::newNull();
}

int IntKey(QPDFObjectHandle dict, const char* full, const char* abbreviation, int fallback) {
  return ImageDecoder::IntOf(Key(dict, full, abbreviation), fallback);
}

bool BoolKey(QPDFObjectHandle dict, const char* key, bool fallback) {
  QPDFObjectHandle v = Key(dict, key, nullptr);
  return v.isBool() ? v.getBoolValue() : fallback;
}

// The most sample bytes an image may have: what the host's image calls can count, within the
// limit on one image's samples.
constexpr size_t kMostSampleBytes = std::min<size_t>(kMaxSampleBytes, cos::kImageSampleLimit);

[[noreturn]] void TooLarge(const std::string& what) {
  Raise(kASErrUnsupported, what + ": the image is too large: its samples would take more than " +
                               cos::LimitText(kMostSampleBytes));
}

// Refuses at once a width or height no real image has.
void CheckSides(int width, int height, const std::string& what) {
  for (const auto& [side, name] : {std::pair{width, "wide"}, {height, "high"}}) {
    if (side > 0 && static_cast<std::uint64_t>(side) > cos::kImageSideLimit)
      Raise(kASErrUnsupported, what + ": the image is too " + name + " (" + std::to_string(side) +
                                   " samples, more than " + std::to_string(cos::kImageSideLimit) +
                                   ")");
  }
}

// The bytes of `height` rows of `width` pixels of `components` samples of `bits`, each row
// padded to a byte (all four positive); SIZE_MAX when that passes what size_t holds.
size_t SampleBytes(int width, int height, int components, int bits) {
  size_t rowBits = 0, bytes = 0;
  if (__builtin_mul_overflow(static_cast<size_t>(width), static_cast<size_t>(components),
                             &rowBits) ||
      __builtin_mul_overflow(rowBits, static_cast<size_t>(bits), &rowBits) ||
      __builtin_mul_overflow(rowBits / 8 + (rowBits % 8 != 0 ? 1 : 0), static_cast<size_t>(height),
                             &bytes))
    return SIZE_MAX;
  return bytes;
}

bool IsGeneral(const std::string& filter) {
  return filter == "FlateDecode" || filter == "LZWDecode" || filter == "RunLengthDecode" ||
         filter == "ASCIIHexDecode" || filter == "ASCII85Decode";
}

// Clears the bits past each row's last sample, and inverts every sample bit when asked.
void FixBitRows(std::string& data, int width, int height, bool invert) {
  const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
  const int spare = static_cast<int>(rowBytes * 8 - static_cast<size_t>(width));
  const auto lastMask = static_cast<unsigned char>(0xFF << spare);
  for (size_t row = 0; row < static_cast<size_t>(height); ++row) {
    auto* p = reinterpret_cast<unsigned char*>(data.data()) + row * rowBytes;
    if (invert)
      for (size_t k = 0; k < rowBytes; ++k) p[k] = static_cast<unsigned char>(~p[k]);
    if (rowBytes > 0) p[rowBytes - 1] &= lastMask;
  }
}

// ---- DCT (libjpeg); its longjmp error exit stays inside DecodeJpeg.

struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf exit;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  (*info->err->format_message)(info, error->message);
  longjmp(error->exit, 1);
}

void JpegQuiet(j_common_ptr, int) {}

// Decodes into `out` (sized by the callback once the header is known); returns an empty
// string on success, else libjpeg's message. Only trivially destructible locals live
// between setjmp and longjmp.
std::string DecodeJpeg(const std::string& data, int colorTransform, DecodedImage& out,
                       bool& adobeMarker, bool& tooLarge) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.emit_message = JpegQuiet;
  error.message[0] = '\0';
  if (setjmp(error.exit) != 0) {
    jpeg_destroy_decompress(&info);
    return error.message[0] != '\0' ? error.message : "libjpeg failed";
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()),
               static_cast<unsigned long>(data.size()));
  jpeg_save_markers(&info, JPEG_APP0 + 14, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  adobeMarker = info.saw_Adobe_marker != 0;
  // /ColorTransform rules only where no Adobe marker says how the data was stored.
  if (!info.saw_Adobe_marker && colorTransform >= 0) {
    if (info.num_components == 3) info.jpeg_color_space = colorTransform ? JCS_YCbCr : JCS_RGB;
    if (info.num_components == 4) info.jpeg_color_space = colorTransform ? JCS_YCCK : JCS_CMYK;
  }
  if (info.num_components == 3) info.out_color_space = JCS_RGB;
  if (info.num_components == 4) info.out_color_space = JCS_CMYK;
  jpeg_start_decompress(&info);
  out.width = static_cast<int>(info.output_width);
  out.height = static_cast<int>(info.output_height);
  out.components = info.output_components;
  out.bitsPerComponent = 8;
  const size_t row = static_cast<size_t>(out.width) * static_cast<size_t>(out.components);
  // At most 65535 × 65535 pixels of at most 10 components: no overflow.
  if (row * static_cast<size_t>(out.height) > kMostSampleBytes) {
    tooLarge = true;
    jpeg_destroy_decompress(&info);
    return {};
  }
  out.samples.resize(row * static_cast<size_t>(out.height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW line = reinterpret_cast<JSAMPROW>(out.samples.data()) + row * info.output_scanline;
    jpeg_read_scanlines(&info, &line, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return {};
}

// Reads only the header; returns an empty string on success, else libjpeg's message.
std::string ReadJpeg(const std::string& data, JpegHeader& out) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.emit_message = JpegQuiet;
  error.message[0] = '\0';
  if (setjmp(error.exit) != 0) {
    jpeg_destroy_decompress(&info);
    return error.message[0] != '\0' ? error.message : "libjpeg failed";
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.data()),
               static_cast<unsigned long>(data.size()));
  jpeg_save_markers(&info, JPEG_APP0 + 14, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  out.width = static_cast<int>(info.image_width);
  out.height = static_cast<int>(info.image_height);
  out.components = info.num_components;
  out.adobeMarker = info.saw_Adobe_marker != 0;
  const bool eightBits = info.data_precision == 8;
  jpeg_destroy_decompress(&info);
  return eightBits ? std::string() : "not 8 bits per component";
}

// ---- JPX, JBIG2 and CCITT fax: in the image codec module.

// The image codec module, loaded once (thread-safe); raises when it cannot be loaded.
const ImageCodecTable& Codecs() {
  return ModuleTable<ImageCodecTable>(QS_IMAGECODECS_MODULE_FILE, QS_IMAGECODECS_MODULE_ENTRY,
                                      "the image decoders", "an image codec module");
}

// Samples the module writes: a string of the host's, and what sizing it threw. A size past
// what an image can have is refused (the module reports it as memory it could not have).
struct SampleBuffer {
  std::string bytes;
  std::exception_ptr failure;
  bool tooLarge = false;

  CodecBuffer Sink() { return {this, &Resize}; }
  static char* Resize(void* owner, size_t size) noexcept {
    auto* buffer = static_cast<SampleBuffer*>(owner);
    if (size > kMostSampleBytes) {
      buffer->tooLarge = true;
      return nullptr;
    }
    try {
      buffer->bytes.resize(size);
      return buffer->bytes.data();
    } catch (...) {
      buffer->failure = std::current_exception();
      return nullptr;
    }
  }
  void RethrowFailure(const std::string& what) const {
    if (failure) std::rethrow_exception(failure);
    if (tooLarge) TooLarge(what);
  }
};

// Raises the failure a codec reported for the image `what`, as the host's error.
void RaiseOnFailure(const CodecOutcome& outcome, const std::string& what) {
  if (outcome.error == 0) return;
  if (outcome.error == kPDErrDamaged) Damaged(what, outcome.message);
  if (outcome.error == kASErrNoMemory && outcome.message[0] == '\0') throw std::bad_alloc();
  Raise(outcome.error, what + ": " + outcome.message);
}

}  // namespace

int ImageDecoder::IntOf(QPDFObjectHandle value, int fallback) {
  constexpr int kLow = std::numeric_limits<int>::min(), kHigh = std::numeric_limits<int>::max();
  if (value.isInteger())
    return static_cast<int>(std::clamp<long long>(value.getIntValue(), kLow, kHigh));
  if (!value.isReal()) return fallback;
  const double v = value.getNumericValue();
  return v >= kHigh ? kHigh : v <= kLow ? kLow : static_cast<int>(v);
}

std::vector<std::string> ImageDecoder::Filters(QPDFObjectHandle filter) {
  static const std::pair<const char*, const char*> kAbbreviations[] = {
      {"AHx", "ASCIIHexDecode"}, {"A85", "ASCII85Decode"},  {"LZW", "LZWDecode"},
      {"Fl", "FlateDecode"},     {"RL", "RunLengthDecode"}, {"CCF", "CCITTFaxDecode"},
      {"DCT", "DCTDecode"}};
  std::vector<std::string> out;
  std::vector<QPDFObjectHandle> items;
  if (filter.isArray())
    items = filter.getArrayAsVector();
  else if (!filter.isNull())
    items.push_back(filter);
  for (QPDFObjectHandle item : items) {
    if (!item.isName()) Raise(kPDErrDamaged, "an image's /Filter holds something not a name");
    std::string name = item.getName().substr(1);
    for (const auto& [shortName, longName] : kAbbreviations)
      if (name == shortName) name = longName;
    out.push_back(name);
  }
  return out;
}

std::vector<QPDFObjectHandle> ImageDecoder::Parms(QPDFObjectHandle parms, size_t count) {
  std::vector<QPDFObjectHandle> out(count, QPDFObjectHandle::newNull());
  if (parms.isArray()) {
    for (size_t k = 0; k < count && k < static_cast<size_t>(parms.getArrayNItems()); ++k)
      out[k] = parms.getArrayItem(static_cast<int>(k));
  } else if (parms.isDictionary() && count > 0) {
    out[0] = parms;
  }
  return out;
}

DecodedImage ImageDecoder::Decode(QPDFObjectHandle dict, const std::string& encoded,
                                  int spaceComponents, const std::string& what) {
  const std::vector<std::string> filters = Filters(Key(dict, "/Filter", "/F"));
  std::vector<QPDFObjectHandle> parms = Parms(Key(dict, "/DecodeParms", "/DP"), filters.size());
  // The general filters first; at most one image codec, last.
  size_t general = 0;
  while (general < filters.size() && IsGeneral(filters[general])) ++general;
  if (filters.size() > general + 1)
    Raise(kASErrUnsupported, what + ": the filter " + filters[general] + " is not the last one");

  // The size the dictionary gives, checked before anything is decoded: the fax and JBIG2
  // codecs make samples of that size from any data, and no samples past what an image can
  // have are ever asked for. A JPEG's or JPEG 2000 image's own depth and components count.
  const bool isMask = [&] {
    QPDFObjectHandle m = Key(dict, "/ImageMask", "/IM");
    return m.isBool() && m.getBoolValue();
  }();
  const std::string codec = general < filters.size() ? filters[general] : "";
  QPDFObjectHandle codecParms = general < filters.size() ? parms[general] : QPDFObjectHandle();
  DecodedImage out;
  out.width = IntKey(dict, "/Width", "/W", 0);
  out.height = IntKey(dict, "/Height", "/H", 0);
  out.bitsPerComponent = isMask ? 1 : IntKey(dict, "/BitsPerComponent", "/BPC", 0);
  out.components = isMask ? 1 : spaceComponents;
  if (codec == "JBIG2Decode" || codec == "CCITTFaxDecode") {
    out.bitsPerComponent = 1;
    out.components = 1;
  }
  const auto validLayout = [&] {
    const int bpc = out.bitsPerComponent;
    return out.width > 0 && out.height > 0 && out.components > 0 &&
           (bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16);
  };
  CheckSides(out.width, out.height, what);
  if (out.width <= 0 || out.height <= 0 ||
      (codec != "DCTDecode" && codec != "JPXDecode" && !validLayout()))
    Damaged(what, "its size, components or bits per component are not valid");
  if (codec != "DCTDecode" && codec != "JPXDecode" &&
      SampleBytes(out.width, out.height, out.components, out.bitsPerComponent) > kMostSampleBytes)
    TooLarge(what);

  std::string data;
  if (general == 0) {
    data = encoded;
  } else {
    QPDF scratch;
    scratch.emptyPDF();
    QPDFObjectHandle stream = scratch.newStream();
    QPDFObjectHandle filterArray = QPDFObjectHandle::newArray();
    QPDFObjectHandle parmArray = QPDFObjectHandle::newArray();
    bool anyParms = false;
    for (size_t k = 0; k < general; ++k) {
      filterArray.appendItem(QPDFObjectHandle::newName("/" + filters[k]));
      // The general filters' parameters are numbers: copied by value into the scratch file.
      parmArray.appendItem(parms[k].isDictionary()
                               ? QPDFObjectHandle::parse(parms[k].unparseResolved())
                               : QPDFObjectHandle::newNull());
      anyParms = anyParms || !parms[k].isNull();
    }
    if (general == 1) {
      filterArray = filterArray.getArrayItem(0);
      parmArray = parmArray.getArrayItem(0);
    } else if (!anyParms) {
      parmArray = QPDFObjectHandle::newNull();
    }
    stream.replaceStreamData(encoded, filterArray, parmArray);
    // Samples are decoded only as far as the image's size needs (more is never read); data a
    // codec decodes is given room for twice the samples it can make (a JPEG of noise is a
    // little larger than its samples), and passing that is no image.
    const bool raw = codec.empty();
    const size_t needed =
        raw ? SampleBytes(out.width, out.height, out.components, out.bitsPerComponent)
            : std::min<size_t>(
                  kMostSampleBytes,
                  std::min<size_t>(SampleBytes(out.width, out.height, 4, 16), kMostSampleBytes) *
                          2 +
                      (1u << 20));
    try {
      bool filtered = false;
      scratch.setSuppressWarnings(true);
      cos::BoundedSink sink(&data, needed, raw ? cos::BoundedSink::kCut : cos::BoundedSink::kRaise);
      try {
        stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_specialized);
      } catch (const cos::StreamTooLarge&) {
        // The sink stopped the decoder; Passed() tells.
      }
      if (sink.Passed() && !raw)
        Damaged(what, "its data decodes to more than " + cos::LimitText(needed) +
                          ", more than its size can need");
      if (!filtered && !sink.Passed())
        Raise(kASErrUnsupported, what + ": its filters' parameters are not supported");
      if (scratch.anyWarnings() && !sink.Passed())
        Damaged(what, "a general filter found damaged data");
    } catch (const HostError&) {
      throw;
    } catch (const std::exception& e) {
      RethrowIfFatal();
      Damaged(what, e.what());
    }
  }

  if (codec == "DCTDecode") {
    DecodedImage jpeg = DecodeDCT(data, IntKey(codecParms, "/ColorTransform", nullptr, -1), what);
    out.samples = std::move(jpeg.samples);
    if (jpeg.width != out.width || jpeg.height != out.height)
      Damaged(what, "the JPEG's size differs from the image's");
    out.components = jpeg.components;
    out.bitsPerComponent = 8;
  } else if (codec == "JPXDecode") {
    const bool opacityInData = IntKey(dict, "/SMaskInData", nullptr, 0) != 0;
    DecodedImage jpx = DecodeJPX(data, opacityInData, out.width, out.height, what);
    if (jpx.width != out.width || jpx.height != out.height)
      Damaged(what, "the JPEG 2000 image's size differs from the image's");
    return jpx;
  } else if (codec == "JBIG2Decode") {
    std::string globals;
    QPDFObjectHandle g = Key(codecParms, "/JBIG2Globals", nullptr);
    if (g.isStream()) {
      try {
        globals = cos::DecodeBounded(g, cos::kOtherStreamLimit);
      } catch (const std::exception& e) {
        RethrowIfFatal();
        Damaged(what, std::string("its JBIG2 globals: ") + e.what());
      }
    }
    out.samples = DecodeJBIG2(data, globals, out.width, out.height, what);
  } else if (codec == "CCITTFaxDecode") {
    out.samples = DecodeCCITT(data, codecParms, out.width, out.height, what);
  } else if (!codec.empty()) {
    Raise(kASErrUnsupported, what + ": the filter " + codec + " is not supported");
  } else {
    out.samples = std::move(data);
  }

  if (!validLayout()) Damaged(what, "its size, components or bits per component are not valid");
  const size_t expected = out.RowBytes() * static_cast<size_t>(out.height);
  if (out.samples.size() < expected)
    Damaged(what, "the data holds " + std::to_string(out.samples.size()) + " bytes of the " +
                      std::to_string(expected) + " its size needs");
  out.samples.resize(expected);
  return out;
}

DecodedImage ImageDecoder::DecodeDCT(const std::string& data, int colorTransform,
                                     const std::string& what) {
  DecodedImage out;
  bool adobe = false, tooLarge = false;
  const std::string failure = DecodeJpeg(data, colorTransform, out, adobe, tooLarge);
  if (!failure.empty()) Damaged(what, "JPEG: " + failure);
  if (tooLarge) TooLarge(what);
  // CMYK stored inverted under an Adobe marker stays as stored: PDF renderers read it so,
  // and such images carry a /Decode array that inverts it.
  (void)adobe;
  return out;
}

JpegHeader ImageDecoder::ReadJpegHeader(const std::string& data, const std::string& what) {
  // libjpeg reads an empty source as a warning and a fake end of image.
  if (data.size() < 4 || static_cast<unsigned char>(data[0]) != 0xFF ||
      static_cast<unsigned char>(data[1]) != 0xD8)
    Damaged(what, "JPEG: no start-of-image marker");
  JpegHeader out;
  const std::string failure = ReadJpeg(data, out);
  if (!failure.empty()) Damaged(what, "JPEG: " + failure);
  if (out.components != 1 && out.components != 3 && out.components != 4)
    Damaged(what, "JPEG: " + std::to_string(out.components) + " components");
  return out;
}

DecodedImage ImageDecoder::DecodeJPX(const std::string& data, bool opacityInData, int width,
                                     int height, const std::string& what) {
  // The header first: openjpeg makes room for every sample it declares before it decodes.
  cos::JpxHeader header;
  std::string why;
  if (!cos::ReadJpxHeader(data, header, why)) Damaged(what, "JPEG 2000: " + why);
  const auto side = [](std::uint32_t n) {
    return static_cast<int>(std::min<std::uint32_t>(n, INT32_MAX));
  };
  CheckSides(side(header.width), side(header.height), what);
  if (header.width != static_cast<std::uint32_t>(width) ||
      header.height != static_cast<std::uint32_t>(height))
    Damaged(what, "JPEG 2000: the codestream declares " + std::to_string(header.width) + " x " +
                      std::to_string(header.height) + " samples, the image " +
                      std::to_string(width) + " x " + std::to_string(height));
  if (header.SampleBytes() > kMostSampleBytes) TooLarge(what);

  const ImageCodecTable& codecs = Codecs();
  SampleBuffer samples, opacity;
  JpxLayout layout;
  CodecOutcome outcome;
  const JpxExpected expected{width, height, kMostSampleBytes};
  codecs.decodeJpx(data.data(), data.size(), opacityInData ? 1 : 0, &expected, &layout,
                   samples.Sink(), opacity.Sink(), &outcome);
  samples.RethrowFailure(what);
  opacity.RethrowFailure(what);
  RaiseOnFailure(outcome, what);
  DecodedImage out;
  out.width = layout.width;
  out.height = layout.height;
  out.components = layout.components;
  out.bitsPerComponent = layout.bitsPerComponent;
  out.samples = std::move(samples.bytes);
  out.opacity = std::move(opacity.bytes);
  return out;
}

std::string ImageDecoder::DecodeJBIG2(const std::string& data, const std::string& globals,
                                      int width, int height, const std::string& what) {
  const ImageCodecTable& codecs = Codecs();
  SampleBuffer out;
  CodecOutcome outcome;
  codecs.decodeJbig2(data.data(), data.size(), globals.data(), globals.size(), width, height,
                     out.Sink(), &outcome);
  out.RethrowFailure(what);
  RaiseOnFailure(outcome, what);
  // JBIG2 paints 1 bits black; the image's samples paint 0 bits black.
  FixBitRows(out.bytes, width, height, true);
  return std::move(out.bytes);
}

std::string ImageDecoder::DecodeCCITT(const std::string& data, QPDFObjectHandle parms, int width,
                                      int height, const std::string& what) {
  const int k = IntKey(parms, "/K", nullptr, 0);
  const bool endOfLine = BoolKey(parms, "/EndOfLine", false);
  const bool byteAlign = BoolKey(parms, "/EncodedByteAlign", false);
  const int columns = IntKey(parms, "/Columns", nullptr, 1728);
  int rows = IntKey(parms, "/Rows", nullptr, 0);
  const bool blackIs1 = BoolKey(parms, "/BlackIs1", false);
  const int damagedRows = IntKey(parms, "/DamagedRowsBeforeError", nullptr, 0);
  if (rows <= 0) rows = height;
  if (columns <= 0 || rows <= 0 || columns != width || rows < height)
    Damaged(what, "CCITT fax: /Columns and /Rows do not match the image's size");
  // Only the image's rows are drawn: rows the data may hold past them are not decoded.
  rows = height;

  const ImageCodecTable& codecs = Codecs();
  const CcittParameters parameters{k, endOfLine, byteAlign, columns, rows, damagedRows};
  SampleBuffer out;
  CodecOutcome outcome;
  codecs.decodeCcitt(data.data(), data.size(), &parameters, out.Sink(), &outcome);
  out.RethrowFailure(what);
  RaiseOnFailure(outcome, what);
  const size_t rowBytes = (static_cast<size_t>(columns) + 7) / 8;
  out.bytes.resize(rowBytes * static_cast<size_t>(height));
  // libtiff gives 1 for black; without /BlackIs1 the image's 0 bits are black.
  FixBitRows(out.bytes, width, height, !blackIs1);
  return std::move(out.bytes);
}

}  // namespace qs::host::image
