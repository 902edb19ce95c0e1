#pragma once
// What a JPEG 2000 image declares of itself, read before anything of it is decoded. openjpeg
// (in the host's image codec module and in poppler alike) makes room for the whole image its
// codestream's size marker (SIZ) declares, four bytes a sample of every component, whatever
// the image's dictionary says: a codestream of a few bytes can declare 40,000 × 40,000
// samples. So the size is read from the data first and held against the image's dictionary
// and the limits on images (cos/StreamLimits.h).

#include <cstdint>
#include <string>
#include <string_view>

#include <qpdf/QPDFObjectHandle.hh>

namespace qs::host::cos {

struct JpxHeader {
  std::uint32_t width = 0;  // the image area: Xsiz - XOsiz
  std::uint32_t height = 0;
  std::uint32_t components = 0;
  std::uint32_t bitsPerComponent = 0;  // the deepest component's

  // The bytes of the samples it decodes to: every component at 8 bits, or 16 past 8.
  std::uint64_t SampleBytes() const;
};

// Reads the size marker of a JP2 file (in its codestream box) or of a bare codestream. False,
// with what is wrong in `why`, when the data holds no such marker where a decoder reads it.
bool ReadJpxHeader(std::string_view data, JpxHeader& out, std::string& why);

// The data the codec of an image stream (its last filter) reads: its stored data through the
// general filters before it, no further than `limit` (raises StreamTooLarge past it, and
// std::runtime_error when those filters cannot be decoded).
std::string CodecInput(QPDFObjectHandle image, std::uint64_t limit);

}  // namespace qs::host::cos
