#include "image/ImageDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <openjpeg.h>
#include <tiffio.h>
extern "C" {
#include <jbig2.h>
}

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>

#include "runtime/HostImpl.h"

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
  QPDFObjectHandle v = Key(dict, full, abbreviation);
  return v.isNumber() ? static_cast<int>(v.getNumericValue()) : fallback;
}

bool BoolKey(QPDFObjectHandle dict, const char* key, bool fallback) {
  QPDFObjectHandle v = Key(dict, key, nullptr);
  return v.isBool() ? v.getBoolValue() : fallback;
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
                       bool& adobeMarker) {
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

// ---- JPX (openjpeg) from memory.

struct MemoryReader {
  const std::string* data;
  size_t at = 0;
};

OPJ_SIZE_T JpxRead(void* buffer, OPJ_SIZE_T size, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  if (r->at >= r->data->size()) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(size, r->data->size() - r->at);
  std::memcpy(buffer, r->data->data() + r->at, n);
  r->at += n;
  return n;
}

OPJ_OFF_T JpxSkip(OPJ_OFF_T count, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  const auto target = static_cast<OPJ_OFF_T>(r->at) + count;
  if (target < 0) return -1;
  r->at = std::min<size_t>(static_cast<size_t>(target), r->data->size());
  return count;
}

OPJ_BOOL JpxSeek(OPJ_OFF_T at, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  if (at < 0 || static_cast<size_t>(at) > r->data->size()) return OPJ_FALSE;
  r->at = static_cast<size_t>(at);
  return OPJ_TRUE;
}

void JpxMessage(const char* message, void* user) {
  auto* text = static_cast<std::string*>(user);
  if (text->empty()) *text = message;
  while (!text->empty() && text->back() == '\n') text->pop_back();
}

struct OpjOwners {
  opj_codec_t* codec = nullptr;
  opj_stream_t* stream = nullptr;
  opj_image_t* image = nullptr;
  ~OpjOwners() {
    if (image != nullptr) opj_image_destroy(image);
    if (stream != nullptr) opj_stream_destroy(stream);
    if (codec != nullptr) opj_destroy_codec(codec);
  }
};

// ---- CCITT fax through libtiff: the data becomes the one strip of a TIFF in memory.

struct TiffMemory {
  std::string bytes;
  size_t at = 0;
  std::string error;
  int warnings = 0;
};

tmsize_t TiffRead(thandle_t h, void* buffer, tmsize_t size) {
  auto* m = static_cast<TiffMemory*>(h);
  if (m->at >= m->bytes.size()) return 0;
  const size_t n = std::min<size_t>(static_cast<size_t>(size), m->bytes.size() - m->at);
  std::memcpy(buffer, m->bytes.data() + m->at, n);
  m->at += n;
  return static_cast<tmsize_t>(n);
}
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  size_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->bytes.size() : 0;
  m->at = base + static_cast<size_t>(offset);
  return static_cast<toff_t>(m->at);
}
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes.size(); }
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffErrorHandler(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* m = static_cast<TiffMemory*>(user);
  if (m->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    m->error = text;
  }
  return 1;
}

int TiffWarningHandler(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* m = static_cast<TiffMemory*>(user);
  ++m->warnings;
  if (m->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    m->error = text;
  }
  return 1;
}

void Put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

}  // namespace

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
    try {
      bool filtered = false;
      scratch.setSuppressWarnings(true);
      Pl_String sink("image", nullptr, data);
      stream.pipeStreamData(&sink, &filtered, 0, qpdf_dl_specialized);
      if (!filtered) Raise(kASErrUnsupported, what + ": its filters' parameters are not supported");
      if (scratch.anyWarnings()) Damaged(what, "a general filter found damaged data");
    } catch (const HostError&) {
      throw;
    } catch (const std::exception& e) {
      RethrowIfFatal();
      Damaged(what, e.what());
    }
  }

  const bool isMask = [&] {
    QPDFObjectHandle m = Key(dict, "/ImageMask", "/IM");
    return m.isBool() && m.getBoolValue();
  }();
  DecodedImage out;
  out.width = IntKey(dict, "/Width", "/W", 0);
  out.height = IntKey(dict, "/Height", "/H", 0);
  out.bitsPerComponent = isMask ? 1 : IntKey(dict, "/BitsPerComponent", "/BPC", 0);
  out.components = isMask ? 1 : spaceComponents;
  const std::string codec = general < filters.size() ? filters[general] : "";
  QPDFObjectHandle codecParms = general < filters.size() ? parms[general] : QPDFObjectHandle();

  if (codec == "DCTDecode") {
    DecodedImage jpeg = DecodeDCT(data, IntKey(codecParms, "/ColorTransform", nullptr, -1), what);
    out.samples = std::move(jpeg.samples);
    if (jpeg.width != out.width || jpeg.height != out.height)
      Damaged(what, "the JPEG's size differs from the image's");
    out.components = jpeg.components;
    out.bitsPerComponent = 8;
  } else if (codec == "JPXDecode") {
    const bool opacityInData = IntKey(dict, "/SMaskInData", nullptr, 0) != 0;
    DecodedImage jpx = DecodeJPX(data, opacityInData, what);
    if (jpx.width != out.width || jpx.height != out.height)
      Damaged(what, "the JPEG 2000 image's size differs from the image's");
    return jpx;
  } else if (codec == "JBIG2Decode") {
    std::string globals;
    QPDFObjectHandle g = Key(codecParms, "/JBIG2Globals", nullptr);
    if (g.isStream()) {
      try {
        auto buffer = g.getStreamData(qpdf_dl_generalized);
        globals.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
      } catch (const std::exception& e) {
        RethrowIfFatal();
        Damaged(what, std::string("its JBIG2 globals: ") + e.what());
      }
    }
    out.samples = DecodeJBIG2(data, globals, out.width, out.height, what);
    out.bitsPerComponent = 1;
    out.components = 1;
  } else if (codec == "CCITTFaxDecode") {
    out.samples = DecodeCCITT(data, codecParms, out.width, out.height, what);
    out.bitsPerComponent = 1;
    out.components = 1;
  } else if (!codec.empty()) {
    Raise(kASErrUnsupported, what + ": the filter " + codec + " is not supported");
  } else {
    out.samples = std::move(data);
  }

  const int bpc = out.bitsPerComponent;
  if (out.width <= 0 || out.height <= 0 || out.components <= 0 ||
      (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16))
    Damaged(what, "its size, components or bits per component are not valid");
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
  bool adobe = false;
  const std::string failure = DecodeJpeg(data, colorTransform, out, adobe);
  if (!failure.empty()) Damaged(what, "JPEG: " + failure);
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

DecodedImage ImageDecoder::DecodeJPX(const std::string& data, bool opacityInData,
                                     const std::string& what) {
  static const unsigned char kJp2Signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' '};
  const bool jp2 = data.size() >= 8 && std::memcmp(data.data(), kJp2Signature, 8) == 0;
  OpjOwners o;
  std::string message;
  o.codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  if (o.codec == nullptr) Raise(kASErrNoMemory, what + ": no JPEG 2000 decoder");
  opj_set_error_handler(o.codec, JpxMessage, &message);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  MemoryReader reader{&data};
  o.stream = opj_stream_default_create(OPJ_TRUE);
  opj_stream_set_user_data(o.stream, &reader, nullptr);
  opj_stream_set_user_data_length(o.stream, data.size());
  opj_stream_set_read_function(o.stream, JpxRead);
  opj_stream_set_skip_function(o.stream, JpxSkip);
  opj_stream_set_seek_function(o.stream, JpxSeek);
  if (!opj_setup_decoder(o.codec, &parameters) || !opj_read_header(o.stream, o.codec, &o.image) ||
      !opj_decode(o.codec, o.stream, o.image) || !opj_end_decompress(o.codec, o.stream))
    Damaged(what, "JPEG 2000: " + (message.empty() ? std::string("openjpeg failed") : message));
  const opj_image_t& image = *o.image;
  if (image.numcomps == 0) Damaged(what, "JPEG 2000: no components");
  DecodedImage out;
  const opj_image_comp_t& first = image.comps[0];
  out.width = static_cast<int>(first.w * first.dx);
  out.height = static_cast<int>(first.h * first.dy);
  int colour = static_cast<int>(image.numcomps);
  bool hasOpacity = false;
  if (image.comps[image.numcomps - 1].alpha != 0 ||
      (opacityInData && (image.numcomps == 2 || image.numcomps == 4))) {
    hasOpacity = true;
    --colour;
  }
  int precision = 0;
  for (OPJ_UINT32 c = 0; c < image.numcomps; ++c)
    precision = std::max<int>(precision, static_cast<int>(image.comps[c].prec));
  out.bitsPerComponent = precision > 8 ? 16 : 8;
  out.components = colour;
  const auto w = static_cast<size_t>(out.width), h = static_cast<size_t>(out.height);
  const size_t bytes = out.bitsPerComponent / 8;
  // Each component to the output depth: scaled to its full range, signed values shifted,
  // subsampled components repeated.
  auto sample = [&](OPJ_UINT32 c, size_t x, size_t y) -> unsigned {
    const opj_image_comp_t& comp = image.comps[c];
    const size_t cx = std::min<size_t>(x / comp.dx, comp.w - 1);
    const size_t cy = std::min<size_t>(y / comp.dy, comp.h - 1);
    long v = comp.data[cy * comp.w + cx];
    if (comp.sgnd) v += 1L << (comp.prec - 1);
    const long top = (1L << comp.prec) - 1;
    v = std::clamp(v, 0L, top);
    const long outTop = bytes == 1 ? 255 : 65535;
    return static_cast<unsigned>(comp.prec == static_cast<OPJ_UINT32>(8 * bytes)
                                     ? v
                                     : (v * outTop + top / 2) / std::max(top, 1L));
  };
  auto put = [&](std::string& s, unsigned v) {
    if (bytes == 2) s.push_back(static_cast<char>(v >> 8));
    s.push_back(static_cast<char>(v & 0xFF));
  };
  out.samples.reserve(w * h * static_cast<size_t>(colour) * bytes);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      for (int c = 0; c < colour; ++c) put(out.samples, sample(static_cast<OPJ_UINT32>(c), x, y));
      if (hasOpacity) put(out.opacity, sample(image.numcomps - 1, x, y));
    }
  if (!opacityInData) out.opacity.clear();
  return out;
}

namespace {

struct Jbig2Errors {
  std::string fatal;
};

void Jbig2Message(void* data, const char* message, Jbig2Severity severity, uint32_t) {
  auto* errors = static_cast<Jbig2Errors*>(data);
  if (severity == JBIG2_SEVERITY_FATAL && errors->fatal.empty()) errors->fatal = message;
}

}  // namespace

std::string ImageDecoder::DecodeJBIG2(const std::string& data, const std::string& globals,
                                      int width, int height, const std::string& what) {
  Jbig2Errors errors;
  Jbig2GlobalCtx* global = nullptr;
  if (!globals.empty()) {
    Jbig2Ctx* g = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, nullptr, Jbig2Message, &errors);
    if (g == nullptr) Raise(kASErrNoMemory, what + ": no JBIG2 decoder");
    if (jbig2_data_in(g, reinterpret_cast<const unsigned char*>(globals.data()), globals.size()) <
        0) {
      jbig2_ctx_free(g);
      Damaged(what, "JBIG2 globals: " + errors.fatal);
    }
    global = jbig2_make_global_ctx(g);
  }
  Jbig2Ctx* ctx = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, global, Jbig2Message, &errors);
  if (ctx == nullptr) {
    if (global != nullptr) jbig2_global_ctx_free(global);
    Raise(kASErrNoMemory, what + ": no JBIG2 decoder");
  }
  std::string out;
  Jbig2Image* page = nullptr;
  if (jbig2_data_in(ctx, reinterpret_cast<const unsigned char*>(data.data()), data.size()) >= 0 &&
      errors.fatal.empty()) {
    jbig2_complete_page(ctx);
    page = jbig2_page_out(ctx);
  }
  if (page != nullptr && errors.fatal.empty() && static_cast<int>(page->width) >= width &&
      static_cast<int>(page->height) >= height) {
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    out.resize(rowBytes * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
      std::memcpy(out.data() + rowBytes * static_cast<size_t>(y),
                  page->data + static_cast<size_t>(page->stride) * static_cast<size_t>(y),
                  rowBytes);
  }
  const bool decoded = page != nullptr;
  const std::string fatal = errors.fatal;
  if (page != nullptr) jbig2_release_page(ctx, page);
  jbig2_ctx_free(ctx);
  if (global != nullptr) jbig2_global_ctx_free(global);
  if (out.empty())
    Damaged(what, "JBIG2: " + (!fatal.empty() ? fatal
                               : decoded      ? std::string("the page is smaller than the image")
                                              : std::string("no page")));
  // JBIG2 paints 1 bits black; the image's samples paint 0 bits black.
  FixBitRows(out, width, height, true);
  return out;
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

  // Group 4; Group 3 two-dimensional or with end-of-line codes; else Group 3 one-dimensional
  // rows without end-of-line codes (TIFF's modified Huffman).
  const unsigned compression = k < 0                  ? COMPRESSION_CCITTFAX4
                               : (k > 0 || endOfLine) ? COMPRESSION_CCITTFAX3
                                                      : COMPRESSION_CCITTRLE;
  TiffMemory m;
  std::string& t = m.bytes;
  t = "II";
  Put16(t, 42);
  Put32(t, 8);
  struct Entry {
    unsigned tag, type;
    uint32_t value;
  };
  std::vector<Entry> entries = {{256, 4, static_cast<uint32_t>(columns)},
                                {257, 4, static_cast<uint32_t>(rows)},
                                {258, 3, 1},
                                {259, 3, compression},
                                {262, 3, 0},
                                {273, 4, 0},
                                {277, 3, 1},
                                {278, 4, static_cast<uint32_t>(rows)},
                                {279, 4, static_cast<uint32_t>(data.size())}};
  if (compression == COMPRESSION_CCITTFAX3)
    entries.push_back({292, 4, (k > 0 ? 1u : 0u) | (byteAlign ? 4u : 0u)});
  const uint32_t dataAt = 8 + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
  Put16(t, static_cast<unsigned>(entries.size()));
  for (Entry e : entries) {
    Put16(t, e.tag);
    Put16(t, e.type);
    Put32(t, 1);
    if (e.tag == 273) e.value = dataAt;
    if (e.type == 3) {
      Put16(t, e.value);
      Put16(t, 0);
    } else {
      Put32(t, e.value);
    }
  }
  Put32(t, 0);
  t += data;

  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                       TIFFOpenOptionsFree);
  if (!options) Raise(kASErrNoMemory, what + ": no CCITT decoder");
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffErrorHandler, &m);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffWarningHandler, &m);
  TIFF* tiff = TIFFClientOpenExt("ccitt", "rm", &m, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                 TiffSize, TiffMap, TiffUnmap, options.get());
  if (tiff == nullptr) Damaged(what, "CCITT fax: " + m.error);
  std::unique_ptr<TIFF, void (*)(TIFF*)> owner(tiff, TIFFClose);
  int mode = 0;
  TIFFGetField(tiff, TIFFTAG_FAXMODE, &mode);
  mode &= ~(FAXMODE_BYTEALIGN | FAXMODE_WORDALIGN);
  if (byteAlign) mode |= FAXMODE_BYTEALIGN;
  if (!endOfLine) mode |= FAXMODE_NOEOL;
  TIFFSetField(tiff, TIFFTAG_FAXMODE, mode);
  const size_t rowBytes = (static_cast<size_t>(columns) + 7) / 8;
  std::string out(rowBytes * static_cast<size_t>(rows), '\0');
  m.warnings = 0;
  const tmsize_t got = TIFFReadEncodedStrip(tiff, 0, out.data(), static_cast<tmsize_t>(out.size()));
  if (got < 0 || static_cast<size_t>(got) < out.size() || m.warnings > damagedRows ||
      (!m.error.empty() && m.warnings == 0))
    Damaged(what, "CCITT fax: " + (m.error.empty() ? std::string("short data") : m.error));
  out.resize(rowBytes * static_cast<size_t>(height));
  // libtiff gives 1 for black; without /BlackIs1 the image's 0 bits are black.
  FixBitRows(out, width, height, !blackIs1);
  return out;
}

}  // namespace qs::host::image
