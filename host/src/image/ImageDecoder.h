#pragma once
// Decodes the samples of an image XObject or inline image: qpdf's pipelines for the
// general filters (Flate, LZW, RunLength, ASCIIHex, ASCII85, with predictors), libjpeg for
// DCT, openjpeg for JPX, jbig2dec for JBIG2 and libtiff for CCITT fax. The result is the
// image's samples as the PDF describes them: rows top to bottom, each padded to a byte,
// in the image's own colour space (indices of an Indexed space, the components of a
// Separation, DeviceN, Lab or ICCBased space), before any /Decode array.
//
// Data that cannot be decoded (damaged, truncated, an unknown filter) raises a host error
// (kPDErrDamaged or kASErrUnsupported) naming the image; it never yields partial samples.
// Sizes come from the document: they are checked before anything of that size is made, and
// samples past kMaxSampleBytes (the host's image calls count bytes in an ASInt32) raise
// kASErrUnsupported.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

namespace qs::host::image {

// The most bytes of samples an image can have.
constexpr size_t kMaxSampleBytes = INT32_MAX;

// What a JPEG's header says: its size, its number of components and whether an Adobe
// marker is present (whose four-component data is stored inverted).
struct JpegHeader {
  int width = 0;
  int height = 0;
  int components = 0;
  bool adobeMarker = false;
};

struct DecodedImage {
  std::string samples;
  int width = 0;
  int height = 0;
  int bitsPerComponent = 0;
  int components = 0;
  // A JPX image with /SMaskInData: its opacity channel (one component of the same bits);
  // empty otherwise.
  std::string opacity;

  size_t RowBytes() const {
    return (static_cast<size_t>(width) * components * bitsPerComponent + 7) / 8;
  }
};

class ImageDecoder {
 public:
  // `dict` is the image's dictionary (an inline image's with abbreviated keys and names
  // as written); `encoded` its data as stored; `spaceComponents` the component count of
  // its colour space (ignored for masks; for JPX without /ColorSpace the codestream's).
  // `what` names the image in errors.
  static DecodedImage Decode(QPDFObjectHandle dict, const std::string& encoded, int spaceComponents,
                             const std::string& what);

  // A number of the document as an int: integers and reals past int's range saturate at
  // its ends, reals are truncated; `fallback` when `value` is no number.
  static int IntOf(QPDFObjectHandle value, int fallback);

  // The filter names of a /Filter value (a name or an array), abbreviations expanded,
  // without the slash; and their /DecodeParms (null where absent), one per filter.
  static std::vector<std::string> Filters(QPDFObjectHandle filter);
  static std::vector<QPDFObjectHandle> Parms(QPDFObjectHandle parms, size_t count);

  // The codecs, each on data that only that filter encodes.
  // DCT: `colorTransform` is the /ColorTransform parameter (-1 when absent).
  static DecodedImage DecodeDCT(const std::string& data, int colorTransform,
                                const std::string& what);
  // The header of a JPEG (baseline or progressive, 8 bits); raises kPDErrDamaged when the
  // data is no JPEG or its header is damaged.
  static JpegHeader ReadJpegHeader(const std::string& data, const std::string& what);
  // JPX: the image must be `width` × `height`, as its codestream's header declares; it is
  // checked before anything is decoded (a size that differs raises kPDErrDamaged, samples past
  // what an image may have kASErrUnsupported).
  static DecodedImage DecodeJPX(const std::string& data, bool opacityInData, int width, int height,
                                const std::string& what);
  static std::string DecodeJBIG2(const std::string& data, const std::string& globals, int width,
                                 int height, const std::string& what);
  static std::string DecodeCCITT(const std::string& data, QPDFObjectHandle parms, int width,
                                 int height, const std::string& what);
};

}  // namespace qs::host::image
