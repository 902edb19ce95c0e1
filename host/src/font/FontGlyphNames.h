#pragma once
// Glyph names to Unicode: the Adobe glyph list (generated into FontGlyphListData.cpp by
// gen_font_tables.py), then the "uniXXXX", "uXXXX[XX]" forms and the suffixes that name
// variants (".sc", "_" ligatures of names).

#include <cstddef>
#include <map>
#include <string>

namespace qs::host::content {

struct GlyphListEntry {
  const char* name;
  char32_t value[3];  // up to three code points, zero-padded
};

extern const GlyphListEntry kGlyphList[];
extern const size_t kGlyphListSize;

// The Unicode text of a glyph name in UTF-16 (the glyph list, "uniXXXX", "uXXXX[XX]"); empty
// when the name means nothing known.
std::u16string UnicodeForGlyphName(const std::string& name);

// The text a glyph name stands for when reading: as UnicodeForGlyphName, with ligature
// names ("fi", "ffl", ...) spelled out as their letters, then the names TeX's fonts give
// glyphs that the glyph list lacks ("negationslash", "mapsto", the sized delimiters and
// operators of the extension font, ...). Empty when the name means nothing known.
std::u16string TextForGlyphName(const std::string& name);

// The WinAnsiEncoding code of each character the encoding has (one UTF-16 unit each).
const std::map<char16_t, unsigned char>& WinAnsiCodes();

}  // namespace qs::host::content
