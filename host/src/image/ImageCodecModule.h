#pragma once
// The JPEG 2000 (openjpeg), JBIG2 (jbig2dec) and CCITT fax (libtiff) decoders live in a
// module of their own, libqsimagecodecs.so (runtime/HostModules.h), loaded the first time
// such an image is decoded: a process that decodes none never maps those libraries.
//
// Decoded samples go into buffers the host owns, sized through `CodecBuffer::resize`. A
// failure comes back as a host error code and a text: kPDErrDamaged with what is wrong with
// the data ("JPEG 2000: ...", "JBIG2: ...", "CCITT fax: ..."), kASErrNoMemory with the
// decoder that could not be made, or kASErrNoMemory with no text when memory ran out or a
// buffer could not be sized.

#include <cstddef>
#include <cstdint>

#include <host/HostTypes.h>

namespace qs::host::image {

struct CodecOutcome {
  ASErrorCode error = 0;  // 0: decoded
  char message[1024] = {};
};

// A host-owned buffer: `resize(owner, size)` gives `size` writable bytes (valid until the
// next resize), or null when they cannot be had. It never throws.
struct CodecBuffer {
  void* owner;
  char* (*resize)(void* owner, std::size_t size);
};

// What a JPEG 2000 image's decoded samples are.
struct JpxLayout {
  int width = 0;
  int height = 0;
  int components = 0;  // colour components, without the opacity channel
  int bitsPerComponent = 0;
};

// What a JPEG 2000 image may be, held against its codestream's size marker before anything
// is decoded (openjpeg makes room for all the marker declares): its dictionary's size (0: any)
// and the most bytes its samples may take.
struct JpxExpected {
  int width = 0;
  int height = 0;
  std::uint64_t mostSampleBytes = 0;
};

// The parameters of CCITT fax data.
struct CcittParameters {
  int k;
  int endOfLine;
  int encodedByteAlign;
  int columns;
  int rows;
  int damagedRowsBeforeError;
};

struct ImageCodecTable {
  std::uint32_t size;  // sizeof(ImageCodecTable) of the module's build
  // JPEG 2000 (a JP2 file or a bare codestream): the colour samples at 8 or 16 bits, rows
  // top to bottom, into `samples`; with `opacityInData`, an opacity channel the data has
  // into `opacity` (left empty otherwise). An image whose header declares another size than
  // `expected`, or more samples, fails before it is decoded: kPDErrDamaged, or
  // kASErrUnsupported with "the image is too large: ...".
  void (*decodeJpx)(const char* data, std::size_t size, int opacityInData,
                    const JpxExpected* expected, JpxLayout* layout, CodecBuffer samples,
                    CodecBuffer opacity, CodecOutcome* outcome);
  // JBIG2 (embedded stream, with its globals when `globalsSize` > 0): the page's top-left
  // `width` by `height` pixels, rows padded to a byte, 1 for black, into `out`.
  void (*decodeJbig2)(const char* data, std::size_t size, const char* globals,
                      std::size_t globalsSize, int width, int height, CodecBuffer out,
                      CodecOutcome* outcome);
  // CCITT fax: `parameters.rows` rows of `parameters.columns` pixels, rows padded to a
  // byte, 1 for black, into `out`.
  void (*decodeCcitt)(const char* data, std::size_t size, const CcittParameters* parameters,
                      CodecBuffer out, CodecOutcome* outcome);
};

}  // namespace qs::host::image

#define QS_IMAGECODECS_MODULE_FILE "libqsimagecodecs.so"
#define QS_IMAGECODECS_MODULE_ENTRY "QsImageCodecsModuleTable"
extern "C" using QsImageCodecsModuleTableProc = const qs::host::image::ImageCodecTable * (*)();
