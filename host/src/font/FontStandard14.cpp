// Which standard font a base font name means, and glyph widths of the standard fonts.
#include "font/FontStandard14.h"

#include <algorithm>
#include <cstring>

namespace qs::host::content {
namespace {

// Each `standard` must match a name in kStandard14Fonts exactly: FindStandard14 hands it to
// ByName, so a misspelt one gives null, just as an unknown font does.
struct Alias {
  const char* name;
  const char* standard;
};

// Names that producers use for the standard fonts (with the style after a comma or a
// hyphen), mapped to the standard name.
constexpr Alias kAliases[] = {
    {"Arial", "Helvetica"},
    {"Arial,Bold", "Helvetica-Bold"},
    {"Arial,Italic", "Helvetica-Oblique"},
    {"Arial,BoldItalic", "Helvetica-BoldOblique"},
    {"Arial-Bold", "Helvetica-Bold"},
    {"Arial-Italic", "Helvetica-Oblique"},
    {"Arial-BoldItalic", "Helvetica-BoldOblique"},
    {"ArialMT", "Helvetica"},
    {"Arial-BoldMT", "Helvetica-Bold"},
    {"Arial-ItalicMT", "Helvetica-Oblique"},
    {"Arial-BoldItalicMT", "Helvetica-BoldOblique"},
    {"Helvetica,Bold", "Helvetica-Bold"},
    {"Helvetica,Italic", "Helvetica-Oblique"},
    {"Helvetica,BoldItalic", "Helvetica-BoldOblique"},
    {"Helvetica-Italic", "Helvetica-Oblique"},
    {"Helvetica-BoldItalic", "Helvetica-BoldOblique"},
    {"CourierNew", "Courier"},
    {"CourierNew,Bold", "Courier-Bold"},
    {"CourierNew,Italic", "Courier-Oblique"},
    {"CourierNew,BoldItalic", "Courier-BoldOblique"},
    {"CourierNewPSMT", "Courier"},
    {"CourierNewPS-BoldMT", "Courier-Bold"},
    {"CourierNewPS-ItalicMT", "Courier-Oblique"},
    {"CourierNewPS-BoldItalicMT", "Courier-BoldOblique"},
    {"Courier,Bold", "Courier-Bold"},
    {"Courier,Italic", "Courier-Oblique"},
    {"Courier,BoldItalic", "Courier-BoldOblique"},
    {"Courier-Italic", "Courier-Oblique"},
    {"Courier-BoldItalic", "Courier-BoldOblique"},
    {"TimesNewRoman", "Times-Roman"},
    {"TimesNewRoman,Bold", "Times-Bold"},
    {"TimesNewRoman,Italic", "Times-Italic"},
    {"TimesNewRoman,BoldItalic", "Times-BoldItalic"},
    {"TimesNewRomanPSMT", "Times-Roman"},
    {"TimesNewRomanPS-BoldMT", "Times-Bold"},
    {"TimesNewRomanPS-ItalicMT", "Times-Italic"},
    {"TimesNewRomanPS-BoldItalicMT", "Times-BoldItalic"},
    {"Times", "Times-Roman"},
    {"Times,Bold", "Times-Bold"},
    {"Times,Italic", "Times-Italic"},
    {"Times,BoldItalic", "Times-BoldItalic"},
    {"Symbol,Bold", "Symbol"},
    {"Symbol,Italic", "Symbol"},
    {"Symbol,BoldItalic", "Symbol"},
};

// Compares whole names, case included. The result points into the static font table, so the caller
// never frees it.
const Standard14Font* ByName(const std::string& name) {
  for (const Standard14Font& font : kStandard14Fonts)
    if (name == font.name) return &font;
  return nullptr;
}

}  // namespace

const Standard14Font* FindStandard14(const std::string& baseFont) {
  // A copy, because the steps below cut it down. A name that is only a tag, such as "ABCDEF+", has
  // 7 characters and is kept whole.
  std::string name = baseFont;
  // A subset tag: six capital letters and a plus sign.
  if (name.size() > 7 && name[6] == '+' &&
      std::all_of(name.begin(), name.begin() + 6, [](char c) { return c >= 'A' && c <= 'Z'; }))
    name = name.substr(7);
  // Spaces go after the tag, whose test relies on fixed positions: "ABCDEF+Times New Roman,Bold"
  // becomes "TimesNewRoman,Bold", which the aliases turn into Times-Bold.
  name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
  if (const Standard14Font* font = ByName(name)) return font;
  // An alias is resolved in one step: its target is looked up among the standard names, not among
  // the aliases again.
  for (const Alias& alias : kAliases)
    if (name == alias.name) return ByName(alias.standard);
  return nullptr;
}

int Standard14Width(const Standard14Font& font, const char* glyph) {
  // Must come before the search, since strcmp cannot take null. The -1 keeps a missing glyph
  // distinct from one of width 0.
  if (glyph == nullptr) return -1;
  const Standard14Glyph* end = font.glyphs + font.glyphCount;
  // The binary search needs the glyphs sorted in strcmp's byte order, where "Z" comes before "a";
  // in any other order, glyphs that are present could be missed.
  const Standard14Glyph* found = std::lower_bound(
      font.glyphs, end, glyph,
      [](const Standard14Glyph& g, const char* key) { return std::strcmp(g.name, key) < 0; });
  // lower_bound stops at the first name not below the key, which may be a different glyph or the
  // end. The end is tested first because it must not be dereferenced.
  if (found == end || std::strcmp(found->name, glyph) != 0) return -1;
  return found->width;
}

}  // namespace qs::host::content
