// Glyph names to Unicode.
#include "font/FontGlyphNames.h"

#include <algorithm>
#include <cstring>

#include <platform/Unicode.h>

namespace qs::host::content {
namespace {

bool IsHex(const std::string& s, size_t from, size_t count) {
  if (s.size() < from + count) return false;
  for (size_t i = from; i < from + count; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i])) ||
        std::islower(static_cast<unsigned char>(s[i])))
      return false;
  return true;
}

bool Scalar(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// One component of a glyph name (no suffix, no underscore).
std::u16string Component(const std::string& name) {
  std::u16string out;
  if (name.empty()) return out;
  const auto found = std::lower_bound(kGlyphList, kGlyphList + kGlyphListSize, name,
                                      [](const GlyphListEntry& e, const std::string& key) {
                                        return std::strcmp(e.name, key.c_str()) < 0;
                                      });
  if (found != kGlyphList + kGlyphListSize && name == found->name) {
    for (char32_t c : found->value)
      if (c != 0) platform::AppendUtf16(out, c);
    return out;
  }
  // uniXXXX[XXXX...]: one or more UTF-16 code units in groups of four.
  if (name.size() >= 7 && name.compare(0, 3, "uni") == 0 && (name.size() - 3) % 4 == 0 &&
      IsHex(name, 3, name.size() - 3)) {
    for (size_t i = 3; i < name.size(); i += 4) {
      const char32_t c = static_cast<char32_t>(std::stoul(name.substr(i, 4), nullptr, 16));
      if (!Scalar(c)) return {};
      platform::AppendUtf16(out, c);
    }
    return out;
  }
  // uXXXX to uXXXXXX: one code point.
  if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && IsHex(name, 1, name.size() - 1)) {
    const char32_t c = static_cast<char32_t>(std::stoul(name.substr(1), nullptr, 16));
    if (Scalar(c)) platform::AppendUtf16(out, c);
    return out;
  }
  return out;
}

}  // namespace

std::u16string UnicodeForGlyphName(const std::string& full) {
  // A suffix after the first period names a variant of the same character.
  std::string name = full.substr(0, full.find('.'));
  std::u16string out;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = name.find('_', start);
    out +=
        Component(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace qs::host::content
