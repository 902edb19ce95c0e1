// The image codec module (see image/ImageCodecModule.h): JPEG 2000 through openjpeg, JBIG2
// through jbig2dec and CCITT fax through libtiff, each from memory.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <openjpeg.h>
#include <tiffio.h>
extern "C" {
#include <jbig2.h>
}

#include <host/HostError.h>

#include "image/ImageCodecModule.h"

namespace {

using qs::host::image::CcittParameters;
using qs::host::image::CodecBuffer;
using qs::host::image::CodecOutcome;
using qs::host::image::ImageCodecTable;
using qs::host::image::JpxExpected;
using qs::host::image::JpxLayout;

void Fail(CodecOutcome* outcome, ASErrorCode error, const std::string& message) {
  outcome->error = error;
  // The message goes through "%s" so that a percent sign in a library's text is not read as a
  // format.
  std::snprintf(outcome->message, sizeof outcome->message, "%s", message.c_str());
}

// Out of memory, or a host buffer that could not be sized: no text.
void OutOfMemory(CodecOutcome* outcome) { Fail(outcome, kASErrNoMemory, {}); }

// Runs `decode`, turning what it throws into the outcome.
template <class Decode>
void Guarded(CodecOutcome* outcome, Decode decode) {
  *outcome = CodecOutcome{};
  // Exceptions derived from std::exception end here, and the caller sees them only as an outcome.
  // A decoder that returns without calling Fail leaves the outcome as reset, which means success.
  try {
    decode();
  } catch (const std::bad_alloc&) {
    OutOfMemory(outcome);
  } catch (const std::exception& e) {
    Fail(outcome, kASErrInternal, e.what());
  }
}

// ---- JPX (openjpeg) from memory.

struct MemoryReader {
  // The reader borrows the bytes. Its three callbacks keep `at` between 0 and `size`, so `size -
  // at` cannot wrap.
  const char* data;
  size_t size;
  size_t at = 0;
};

OPJ_SIZE_T JpxRead(void* buffer, OPJ_SIZE_T size, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  // openjpeg takes -1 as the end of the data; a 0 would not tell it to stop.
  if (r->at >= r->size) return static_cast<OPJ_SIZE_T>(-1);
  const size_t n = std::min<size_t>(size, r->size - r->at);
  std::memcpy(buffer, r->data + r->at, n);
  r->at += n;
  return n;
}

OPJ_OFF_T JpxSkip(OPJ_OFF_T count, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  const auto target = static_cast<OPJ_OFF_T>(r->at) + count;
  if (target < 0) return -1;
  // A skip past the end stops at the end but reports the full count: at 90 of 100 bytes, a skip of
  // 20 leaves `at` at 100 and returns 20. The next read then reports the end.
  r->at = std::min<size_t>(static_cast<size_t>(target), r->size);
  return count;
}

OPJ_BOOL JpxSeek(OPJ_OFF_T at, void* user) {
  auto* r = static_cast<MemoryReader*>(user);
  // Seeking to exactly `size` is allowed and leaves nothing to read.
  if (at < 0 || static_cast<size_t>(at) > r->size) return OPJ_FALSE;
  r->at = static_cast<size_t>(at);
  return OPJ_TRUE;
}

void JpxMessage(const char* message, void* user) {
  auto* text = static_cast<std::string*>(user);
  // The first message is kept, as later ones tend to be consequences of it.
  if (text->empty()) *text = message;
  while (!text->empty() && text->back() == '\n') text->pop_back();
}

// Releases whatever was created so far, so DecodeJpxIn can return at any step.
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

// Whether the image openjpeg read the header of may be decoded: the size its codestream
// declares is the one expected, and its samples within the most expected (openjpeg makes room
// for all of them, and more, before it decodes any); fails the outcome otherwise.
bool JpxHeaderExpected(const opj_image_t& image, const JpxExpected& expected,
                       CodecOutcome* outcome) {
  // The coordinates are unsigned, so a reversed pair would wrap to a huge size; it counts as 0
  // instead. An image from x0 = 8 to x1 = 108 is 100 wide.
  const std::uint64_t width = image.x1 > image.x0 ? image.x1 - image.x0 : 0;
  const std::uint64_t height = image.y1 > image.y0 ? image.y1 - image.y0 : 0;
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  // With an expected width of 0 or less the size is not compared, and only the limit on bytes
  // below applies.
  if (expected.width > 0 && (width != static_cast<std::uint64_t>(expected.width) ||
                             height != static_cast<std::uint64_t>(expected.height))) {
    Fail(outcome, kPDErrDamaged,
         "JPEG 2000: the codestream declares " + size + " samples, the image " +
             std::to_string(expected.width) + " x " + std::to_string(expected.height));
    return false;
  }
  // The bytes of a pixel: each component at 8 bits, or 16 past 8.
  std::uint64_t pixel = 0;
  for (OPJ_UINT32 c = 0; c < image.numcomps; ++c) pixel += image.comps[c].prec > 8 ? 2 : 1;
  std::uint64_t bytes = 0;
  // Two 32-bit sizes multiplied fit in 64 bits, so only the product with `pixel` can overflow. For
  // 100 x 50 with three 8-bit components it is 15000 bytes.
  if (__builtin_mul_overflow(width * height, pixel, &bytes) || bytes > expected.mostSampleBytes) {
    Fail(outcome, kASErrUnsupported,
         "the image is too large: its codestream declares " + size + " samples of " +
             std::to_string(image.numcomps) + " components");
    return false;
  }
  return true;
}

void DecodeJpxIn(const char* data, size_t size, bool opacityInData, const JpxExpected& expected,
                 JpxLayout& out, CodecBuffer samples, CodecBuffer opacity, CodecOutcome* outcome) {
  static const unsigned char kJp2Signature[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' '};
  // Data that opens with the JP2 signature is read as a JP2 file, anything else as a bare
  // codestream.
  const bool jp2 = size >= 8 && std::memcmp(data, kJp2Signature, 8) == 0;
  OpjOwners o;
  std::string message;
  o.codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  if (o.codec == nullptr) return Fail(outcome, kASErrNoMemory, "no JPEG 2000 decoder");
  opj_set_error_handler(o.codec, JpxMessage, &message);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  MemoryReader reader{data, size};
  o.stream = opj_stream_default_create(OPJ_TRUE);
  // The reader lives on this stack frame, so openjpeg gets no function to free it.
  opj_stream_set_user_data(o.stream, &reader, nullptr);
  // openjpeg works out how many bytes are left from this length; a memory stream has no other way
  // to tell it.
  opj_stream_set_user_data_length(o.stream, size);
  opj_stream_set_read_function(o.stream, JpxRead);
  opj_stream_set_skip_function(o.stream, JpxSkip);
  opj_stream_set_seek_function(o.stream, JpxSeek);
  const auto failed = [&] {
    Fail(outcome, kPDErrDamaged,
         "JPEG 2000: " + (message.empty() ? std::string("openjpeg failed") : message));
  };
  if (!opj_setup_decoder(o.codec, &parameters) || !opj_read_header(o.stream, o.codec, &o.image))
    return failed();
  if (!JpxHeaderExpected(*o.image, expected, outcome)) return;
  if (!opj_decode(o.codec, o.stream, o.image) || !opj_end_decompress(o.codec, o.stream))
    return failed();
  const opj_image_t& image = *o.image;
  if (image.numcomps == 0) return Fail(outcome, kPDErrDamaged, "JPEG 2000: no components");
  const opj_image_comp_t& first = image.comps[0];
  // The first component sets the output grid: 50 samples with a step of 2 give a width of 100. The
  // other components are read onto this same grid.
  out.width = static_cast<int>(first.w * first.dx);
  out.height = static_cast<int>(first.h * first.dy);
  int colour = static_cast<int>(image.numcomps);
  bool hasOpacity = false;
  // Opacity can only be the last component. It is recognized by the file's own alpha mark or, when
  // the caller says the data holds opacity, by a count of 2 or 4.
  if (image.comps[image.numcomps - 1].alpha != 0 ||
      (opacityInData && (image.numcomps == 2 || image.numcomps == 4))) {
    hasOpacity = true;
    --colour;
  }
  int precision = 0;
  // The deepest component, opacity included, sets the depth of all: precisions 8, 8, 8 and 12 give
  // 16 bits for each.
  for (OPJ_UINT32 c = 0; c < image.numcomps; ++c)
    precision = std::max<int>(precision, static_cast<int>(image.comps[c].prec));
  out.bitsPerComponent = precision > 8 ? 16 : 8;
  out.components = colour;
  const auto w = static_cast<size_t>(out.width), h = static_cast<size_t>(out.height);
  const size_t bytes = static_cast<size_t>(out.bitsPerComponent) / 8;
  // Each component to the output depth: scaled to its full range, signed values shifted,
  // subsampled components repeated.
  auto sample = [&](OPJ_UINT32 c, size_t x, size_t y) -> unsigned {
    const opj_image_comp_t& comp = image.comps[c];
    // Output column 99 with a step of 2 reads sample 49. The limit to the last sample covers a
    // component that ends before the grid does.
    const size_t cx = std::min<size_t>(x / comp.dx, comp.w - 1);
    const size_t cy = std::min<size_t>(y / comp.dy, comp.h - 1);
    long v = comp.data[cy * comp.w + cx];
    // Moves signed samples to start at 0: at 8 bits, -128 becomes 0 and 127 becomes 255.
    if (comp.sgnd) v += 1L << (comp.prec - 1);
    const long top = (1L << comp.prec) - 1;
    // Samples outside the declared precision would otherwise spill over into neighbouring bytes or
    // wrap.
    v = std::clamp(v, 0L, top);
    const long outTop = bytes == 1 ? 255 : 65535;
    // Adding half of `top` rounds to the nearest value: a 4-bit 7 becomes (7 * 255 + 7) / 15 =
    // 119, and 15 becomes 255. Samples already at the output depth pass unchanged.
    return static_cast<unsigned>(comp.prec == static_cast<OPJ_UINT32>(8 * bytes)
                                     ? v
                                     : (v * outTop + top / 2) / std::max(top, 1L));
  };
  auto put = [&](char*& at, unsigned v) {
    // 16-bit samples go out high byte first.
    if (bytes == 2) *at++ = static_cast<char>(v >> 8);
    *at++ = static_cast<char>(v & 0xFF);
  };
  // Opacity the caller did not ask for is still left out of the colour components, but it is not
  // written anywhere.
  const bool keepOpacity = hasOpacity && opacityInData;
  size_t pixels = 0, sampleBytes = 0, opacityBytes = 0;
  // The sizes are checked before a buffer is requested, since a wrapped product would give a
  // buffer too small for the loops below.
  if (__builtin_mul_overflow(w, h, &pixels) ||
      __builtin_mul_overflow(pixels, static_cast<size_t>(colour) * bytes, &sampleBytes) ||
      __builtin_mul_overflow(pixels, bytes, &opacityBytes))
    return OutOfMemory(outcome);
  char* to = samples.resize(samples.owner, sampleBytes);
  char* toOpacity = keepOpacity ? opacity.resize(opacity.owner, opacityBytes) : nullptr;
  if (to == nullptr || (keepOpacity && toOpacity == nullptr)) return OutOfMemory(outcome);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) {
      // Colour components are interleaved pixel by pixel, without padding between rows; opacity
      // goes to its own buffer in the same order. `put` moves the pointers forward, so the loop
      // order is the output layout.
      for (int c = 0; c < colour; ++c) put(to, sample(static_cast<OPJ_UINT32>(c), x, y));
      if (keepOpacity) put(toOpacity, sample(image.numcomps - 1, x, y));
    }
}

// `expected` and `layout` must not be null. The layout is filled before the buffers are sized, so
// a filled layout does not mean success: the outcome decides.
void DecodeJpx(const char* data, size_t size, int opacityInData, const JpxExpected* expected,
               JpxLayout* layout, CodecBuffer samples, CodecBuffer opacity, CodecOutcome* outcome) {
  *layout = JpxLayout{};
  Guarded(outcome, [&] {
    DecodeJpxIn(data, size, opacityInData != 0, *expected, *layout, samples, opacity, outcome);
  });
}

// ---- JBIG2 (jbig2dec).

struct Jbig2Errors {
  std::string fatal;
};

void Jbig2Message(void* data, const char* message, Jbig2Severity severity, uint32_t) {
  auto* errors = static_cast<Jbig2Errors*>(data);
  // Warnings and lesser messages are dropped. The first fatal one is kept and checked even where
  // jbig2dec's own return value reports no failure.
  if (severity == JBIG2_SEVERITY_FATAL && errors->fatal.empty()) errors->fatal = message;
}

void DecodeJbig2In(const char* data, size_t size, const char* globals, size_t globalsSize,
                   int width, int height, CodecBuffer out, CodecOutcome* outcome) {
  Jbig2Errors errors;
  Jbig2GlobalCtx* global = nullptr;
  // In a PDF the segments shared by several images come apart from the image data. They are parsed
  // first, in a context of their own, which the page's context then consults.
  if (globalsSize > 0) {
    Jbig2Ctx* g = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, nullptr, Jbig2Message, &errors);
    if (g == nullptr) return Fail(outcome, kASErrNoMemory, "no JBIG2 decoder");
    if (jbig2_data_in(g, reinterpret_cast<const unsigned char*>(globals), globalsSize) < 0) {
      jbig2_ctx_free(g);
      return Fail(outcome, kPDErrDamaged, "JBIG2 globals: " + errors.fatal);
    }
    // The global context takes over `g`, so `g` must not be freed separately from here on.
    global = jbig2_make_global_ctx(g);
  }
  Jbig2Ctx* ctx = jbig2_ctx_new(nullptr, JBIG2_OPTIONS_EMBEDDED, global, Jbig2Message, &errors);
  if (ctx == nullptr) {
    if (global != nullptr) jbig2_global_ctx_free(global);
    return Fail(outcome, kASErrNoMemory, "no JBIG2 decoder");
  }
  size_t produced = 0;
  // Tells a refused buffer from a page that could not be used. Both are reported only after the
  // contexts are freed below.
  bool sized = true;
  Jbig2Image* page = nullptr;
  if (jbig2_data_in(ctx, reinterpret_cast<const unsigned char*>(data), size) >= 0 &&
      errors.fatal.empty()) {
    // Embedded data may lack the segment that ends a page. Without this call such a page would
    // stay open and jbig2_page_out would return none.
    jbig2_complete_page(ctx);
    page = jbig2_page_out(ctx);
  }
  // A larger page is accepted and cropped at the right and bottom; a smaller one is refused rather
  // than padded.
  if (page != nullptr && errors.fatal.empty() && static_cast<int>(page->width) >= width &&
      static_cast<int>(page->height) >= height) {
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    const size_t total = rowBytes * static_cast<size_t>(height);
    char* to = out.resize(out.owner, total);
    sized = to != nullptr;
    if (sized) {
      produced = total;
      // Rows are copied one by one because the page's stride can be longer than the packed output
      // row: 10 pixels need 2 bytes here, whatever the stride. The bits keep JBIG2's sense, in
      // which 1 is black.
      for (int y = 0; y < height; ++y)
        std::memcpy(to + rowBytes * static_cast<size_t>(y),
                    page->data + static_cast<size_t>(page->stride) * static_cast<size_t>(y),
                    rowBytes);
    }
  }
  const bool decoded = page != nullptr;
  // The page goes back before its context is freed, and the page context is freed before the
  // globals it refers to.
  if (page != nullptr) jbig2_release_page(ctx, page);
  jbig2_ctx_free(ctx);
  if (global != nullptr) jbig2_global_ctx_free(global);
  if (!sized) return OutOfMemory(outcome);
  if (produced == 0)
    Fail(outcome, kPDErrDamaged,
         "JBIG2: " + (!errors.fatal.empty() ? errors.fatal
                      : decoded             ? std::string("the page is smaller than the image")
                                            : std::string("no page")));
}

void DecodeJbig2(const char* data, size_t size, const char* globals, size_t globalsSize, int width,
                 int height, CodecBuffer out, CodecOutcome* outcome) {
  Guarded(outcome,
          [&] { DecodeJbig2In(data, size, globals, globalsSize, width, height, out, outcome); });
}

// ---- CCITT fax through libtiff: the data becomes the one strip of a TIFF in memory.

struct TiffMemory {
  // The complete TIFF, header and fax data. `at` may lie past its end after a seek, which TiffRead
  // answers with 0 bytes.
  std::string bytes;
  size_t at = 0;
  // The first text libtiff reports, be it an error or a warning.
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
// The TIFF is opened for reading only, so there is nothing to write.
tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  size_t base = whence == SEEK_CUR ? m->at : whence == SEEK_END ? m->bytes.size() : 0;
  // Offsets are unsigned, and a move backwards arrives as a wrapped value that the addition wraps
  // back: from 100, an offset of -10 gives 90.
  m->at = base + static_cast<size_t>(offset);
  return static_cast<toff_t>(m->at);
}
// Nothing to close: the memory belongs to DecodeCcittIn.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->bytes.size(); }
// Returning 0 says that the data cannot be mapped, so libtiff goes through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

int TiffErrorHandler(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* m = static_cast<TiffMemory*>(user);
  if (m->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    m->error = text;
  }
  // A nonzero result tells libtiff the message is handled, which keeps it from its global handler
  // and the standard error output.
  return 1;
}

int TiffWarningHandler(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* m = static_cast<TiffMemory*>(user);
  // The fax decoder reports damaged rows as warnings, so their number is later held against the
  // damage the caller allows.
  ++m->warnings;
  if (m->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    m->error = text;
  }
  return 1;
}

// Low byte first, to match the "II" byte order of the header built below.
void Put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// Whether the data begins with an end-of-line code: after any zero fill bits, eleven or more
// zeros and a 1.
bool StartsWithEndOfLine(const char* data, size_t size) {
  size_t zeros = 0;
  for (size_t at = 0; at < size; ++at) {
    const auto byte = static_cast<unsigned char>(data[at]);
    if (byte == 0) {
      zeros += 8;
      continue;
    }
    // Counts the zeros above the byte's highest 1 bit; __builtin_clz works on a full unsigned, so
    // the extra 24 bits are taken off. The bytes 00 10 give 8 + 3 = 11 zeros, an end-of-line code;
    // 00 20 give 10, which is not. A zero byte must not get here, as the builtin is undefined for
    // 0.
    zeros += static_cast<size_t>(__builtin_clz(byte)) - (sizeof(unsigned) - 1) * 8;
    return zeros >= 11;
  }
  // Nothing but zeros, or no data: there is no 1 bit to end a code.
  return false;
}

void DecodeCcittIn(const char* data, size_t size, const CcittParameters& p, CodecBuffer out,
                   CodecOutcome* outcome) {
  const int k = p.k;
  // Group 3 data that opens with an end-of-line code is read as data with end-of-line codes,
  // whether or not /EndOfLine says so (writers often leave the key out), as viewers read it.
  const bool endOfLine = p.endOfLine != 0 || (k >= 0 && StartsWithEndOfLine(data, size));
  const bool byteAlign = p.encodedByteAlign != 0;
  const int columns = p.columns;
  const int rows = p.rows;
  // Group 4; Group 3 two-dimensional or with end-of-line codes; else Group 3 one-dimensional
  // rows without end-of-line codes (TIFF's modified Huffman).
  const unsigned compression = k < 0                  ? COMPRESSION_CCITTFAX4
                               : (k > 0 || endOfLine) ? COMPRESSION_CCITTFAX3
                                                      : COMPRESSION_CCITTRLE;
  // libtiff keeps pointers to `m`, so it is declared before the TIFF handle and outlives it.
  TiffMemory m;
  std::string& t = m.bytes;
  // A TIFF header: little-endian mark, the number 42, and the offset of the directory, which
  // follows at once at byte 8.
  t = "II";
  Put16(t, 42);
  Put32(t, 8);
  struct Entry {
    unsigned tag, type;
    uint32_t value;
  };
  // TIFF wants directory entries in ascending order of tag. All the rows form a single strip, so
  // the strip's rows equal the image's and its byte count is `size`. Entry 273, the strip's
  // offset, is filled in below.
  std::vector<Entry> entries = {{256, 4, static_cast<uint32_t>(columns)},
                                {257, 4, static_cast<uint32_t>(rows)},
                                {258, 3, 1},
                                {259, 3, compression},
                                {262, 3, 0},
                                {273, 4, 0},
                                {277, 3, 1},
                                {278, 4, static_cast<uint32_t>(rows)},
                                {279, 4, static_cast<uint32_t>(size)}};
  // The Group 3 options: bit 0 for two-dimensional coding, bit 2 for fill bits that align the
  // end-of-line codes; both together give 5. The tag is higher than the others, so appending it
  // keeps the order.
  if (compression == COMPRESSION_CCITTFAX3)
    entries.push_back({292, 4, (k > 0 ? 1u : 0u) | (byteAlign ? 4u : 0u)});
  // Header, entry count, 12 bytes an entry, and the link to a next directory: 9 entries put the
  // data at 8 + 2 + 108 + 4 = 122, and 10 put it at 134. This must match exactly what is written
  // below.
  const uint32_t dataAt = 8 + 2 + 12 * static_cast<uint32_t>(entries.size()) + 4;
  Put16(t, static_cast<unsigned>(entries.size()));
  for (Entry e : entries) {
    Put16(t, e.tag);
    Put16(t, e.type);
    Put32(t, 1);
    if (e.tag == 273) e.value = dataAt;
    // Each value field has 4 bytes. A 16-bit value fills the first two, and zeros pad the rest to
    // keep the entry at 12 bytes.
    if (e.type == 3) {
      Put16(t, e.value);
      Put16(t, 0);
    } else {
      Put32(t, e.value);
    }
  }
  // A next-directory offset of 0 ends the list.
  Put32(t, 0);
  t.append(data, size);

  std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                       TIFFOpenOptionsFree);
  if (!options) return Fail(outcome, kASErrNoMemory, "no CCITT decoder");
  // Handlers set on this one handle keep decodes apart: each reports to its own TiffMemory, and
  // libtiff's process-wide handlers stay untouched.
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), TiffErrorHandler, &m);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), TiffWarningHandler, &m);
  // "r" opens for reading and "m" turns memory mapping off. The name serves only for libtiff's
  // messages.
  TIFF* tiff = TIFFClientOpenExt("ccitt", "rm", &m, TiffRead, TiffWrite, TiffSeek, TiffClose,
                                 TiffSize, TiffMap, TiffUnmap, options.get());
  if (tiff == nullptr) return Fail(outcome, kPDErrDamaged, "CCITT fax: " + m.error);
  std::unique_ptr<TIFF, void (*)(TIFF*)> owner(tiff, TIFFClose);
  int mode = 0;
  TIFFGetField(tiff, TIFFTAG_FAXMODE, &mode);
  // The fax mode is a setting of the codec, not a field in the TIFF. libtiff's modified Huffman
  // starts with byte alignment on, which would misread rows packed without it, so the alignment
  // bits are cleared and set again only on request.
  mode &= ~(FAXMODE_BYTEALIGN | FAXMODE_WORDALIGN);
  if (byteAlign) mode |= FAXMODE_BYTEALIGN;
  // Without end-of-line codes the decoder must not search for one before each row.
  if (!endOfLine) mode |= FAXMODE_NOEOL;
  TIFFSetField(tiff, TIFFTAG_FAXMODE, mode);
  // One bit a pixel, with rows filled up to a byte: 1728 columns take 216 bytes.
  const size_t rowBytes = (static_cast<size_t>(columns) + 7) / 8;
  const size_t total = rowBytes * static_cast<size_t>(rows);
  char* to = out.resize(out.owner, total);
  if (to == nullptr) return OutOfMemory(outcome);
  // Warnings from opening the TIFF are not damaged rows, so the count starts over with the
  // decoding.
  m.warnings = 0;
  const tmsize_t got = TIFFReadEncodedStrip(tiff, 0, to, static_cast<tmsize_t>(total));
  // With 2 damaged rows allowed, two warnings pass and a third fails. A short strip fails whatever
  // the count. The buffer keeps the rows decoded so far even when the outcome is a failure.
  if (got < 0 || static_cast<size_t>(got) < total || m.warnings > p.damagedRowsBeforeError ||
      (!m.error.empty() && m.warnings == 0))
    Fail(outcome, kPDErrDamaged,
         "CCITT fax: " + (m.error.empty() ? std::string("short data") : m.error));
}

void DecodeCcitt(const char* data, size_t size, const CcittParameters* parameters, CodecBuffer out,
                 CodecOutcome* outcome) {
  Guarded(outcome, [&] { DecodeCcittIn(data, size, *parameters, out, outcome); });
}

}  // namespace

// Exported under a plain C name, so it can be looked up by that name. The static table lasts as
// long as the module is loaded, and its first field gives the size the module was built with.
extern "C" __attribute__((visibility("default"))) const ImageCodecTable*
QsImageCodecsModuleTable() {
  static const ImageCodecTable table{sizeof(ImageCodecTable), &DecodeJpx, &DecodeJbig2,
                                     &DecodeCcitt};
  return &table;
}
