#pragma once
// The most the host decodes of one stream, by what the stream is for. A stream's filters
// can make gigabytes of a few kilobytes; each limit is set well above what a real page
// needs, so that no real document meets it, and far below what would take the machine.
// docs/page-content.md states them for users.

#include <cstdint>
#include <string>

namespace qs::host::cos {

// A page's content (all its content streams together), and each form's, each pattern's and
// each glyph procedure's. The largest content of real pages (maps, plots of millions of
// points) is a few tens of MB decoded.
inline constexpr std::uint64_t kContentStreamLimit = 256ull << 20;

// One embedded font program. The largest real fonts (whole CJK faces) are some 20-30 MB.
inline constexpr std::uint64_t kFontProgramLimit = 64ull << 20;

// One object stream, decoded. Object streams hold dictionaries and arrays only, a few
// hundred objects each as writers make them: a few MB at most.
inline constexpr std::uint64_t kObjectStreamLimit = 256ull << 20;

// The cross-reference streams of a file, decoded, all together. A file's entries take 5 to 10
// bytes each, and no real file numbers more than 8,388,607 objects (the most most readers
// take): some 60 MB at most.
inline constexpr std::uint64_t kCrossReferenceStreamLimit = 64ull << 20;

// One image's samples (width × height × components × bits per component, in bytes): an A0
// poster scanned at 600 dpi in CMYK is some 2 GB, a page at 600 dpi in colour 100 MB.
inline constexpr std::uint64_t kImageSampleLimit = 2ull << 30;

// An image's width or height, in samples: a metre at 6,000 dpi is some 236,000.
inline constexpr std::uint64_t kImageSideLimit = 1ull << 18;

// Any other stream whose data the host reads whole (character maps, appearances, functions,
// embedded files, metadata, a stream read through the Cos calls).
inline constexpr std::uint64_t kOtherStreamLimit = 256ull << 20;

// A limit as people read it: "256 MB", "64 MB", "2 GB".
std::string LimitText(std::uint64_t bytes);

}  // namespace qs::host::cos
