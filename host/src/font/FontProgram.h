#pragma once
// An embedded font program read through FreeType: what a PDF font dictionary may leave to
// the program. A Type 1 or CFF program's built-in encoding and glyph names, a TrueType
// program's character maps and 'post' names, a CID-keyed program's charset, and advances
// when /Widths is missing.

#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;

namespace qs::host::content {

// The one FreeType library of the host (null when FreeType cannot start).
FT_LibraryRec_* FreeTypeLibrary();

class FontProgram {
 public:
  enum class Format { Type1, Cff, CidKeyedCff, TrueType, Other };

  // Loads the program's bytes; null when FreeType cannot read them.
  static std::unique_ptr<FontProgram> Load(std::string data);
  ~FontProgram();
  FontProgram(const FontProgram&) = delete;
  FontProgram& operator=(const FontProgram&) = delete;

  Format GetFormat() const { return format_; }
  // True when a Type 1 or CFF program has an encoding of its own (standard or custom).
  bool HasBuiltinEncoding() const { return builtin_ >= 0; }
  // The name of the glyph the program's own encoding gives a code; empty when none.
  std::string BuiltinGlyphName(unsigned code) const;

  // The glyph index of a glyph name (Type 1 and CFF names, a TrueType 'post' table); 0
  // when the program has no such glyph.
  unsigned GlyphForName(const std::string& name) const;
  // The name of a glyph index; empty when the program names no glyphs.
  std::string GlyphName(unsigned glyph) const;
  // A simple TrueType font's glyph for a code (ISO 32000-2 9.6.5.4): a symbolic font maps
  // the code through its (3,0) table (as is, or at F000, F100, F200 + code), else through
  // (1,0); a non-symbolic one maps the Unicode of `name` through (3,1), the code of `name`
  // in MacRomanEncoding through (1,0), then falls back to the symbolic tables. The 'post'
  // name comes last. 0 when nothing gives a glyph.
  unsigned TrueTypeGlyph(unsigned code, bool symbolic, const std::string& name) const;
  // The glyph of a CID: through the charset of a CID-keyed CFF program, else the CID itself.
  unsigned GlyphForCid(unsigned cid) const;
  // The Unicode value a (3,1) or (0,x) table gives a glyph; 0 when none does.
  char32_t UnicodeOfGlyph(unsigned glyph) const;
  unsigned GlyphCount() const;
  // True when the glyph has an outline with no points (a space); false when it draws
  // something or cannot be loaded.
  bool DrawsNothing(unsigned glyph) const;

  // The advance of a glyph found by name, or by code through the program's character
  // map, in thousandths of an em; -1 when there is no such glyph.
  double AdvanceForName(const std::string& name) const;
  double AdvanceForCode(unsigned code) const;
  // Ascender and descender in thousandths of an em (0 when the program has none).
  double Ascender() const;
  double Descender() const;

 private:
  FontProgram() = default;
  double Advance(unsigned glyph) const;
  int FindCharmap(int platform, int encoding) const;
  unsigned Lookup(int charmap, unsigned code) const;

  std::string data_;
  struct Face;
  std::unique_ptr<Face> face_;
  Format format_ = Format::Other;
  int builtin_ = -1;  // the charmap of the built-in encoding
  mutable std::vector<unsigned> cidToGlyph_;
  mutable std::vector<char32_t> glyphToUnicode_;
  mutable bool unicodeBuilt_ = false;
};

}  // namespace qs::host::content
