#pragma once
// Metrics of the standard 14 fonts (generated into FontStandard14Data.cpp by
// gen_font_tables.py from the AFM files of fonts-urw-base35), and the look-up of a font
// name that means one of them.

#include <cstddef>
#include <string>

namespace qs::host::content {

struct Standard14Glyph {
  const char* name;
  int width;  // thousandths of text space
};

struct Standard14Font {
  const char* name;  // "Helvetica", ...
  int ascent;        // thousandths of text space: top of "d" (symbol faces: font box top)
  int descent;       // bottom of "p" (symbol faces: font box bottom), negative
  int bbox[4];       // the font box: left, bottom, right, top
  const Standard14Glyph* glyphs;  // sorted by name
  size_t glyphCount;
  const char* const* builtin;  // the built-in encoding of Symbol and ZapfDingbats, else null
};

extern const Standard14Font kStandard14Fonts[14];

// The standard font that a base font name means: the 14 names, their common aliases
// ("Arial" → Helvetica, "TimesNewRoman,Bold" → Times-Bold, ...) and subset prefixes
// ("ABCDEF+Helvetica"); null when it names none.
const Standard14Font* FindStandard14(const std::string& baseFont);

// The width of a glyph of a standard font, or -1 when the font has no such glyph.
int Standard14Width(const Standard14Font& font, const char* glyph);

}  // namespace qs::host::content
