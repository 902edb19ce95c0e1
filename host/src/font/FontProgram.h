#pragma once
// An embedded font program read through FreeType: what a PDF font dictionary may leave to
// the program (the built-in encoding of a Type 1 font, advances when /Widths is missing).

#include <memory>
#include <string>

struct FT_LibraryRec_;

namespace qs::host::content {

// The one FreeType library of the host (null when FreeType cannot start).
FT_LibraryRec_* FreeTypeLibrary();

class FontProgram {
 public:
  // Loads the program's bytes; null when FreeType cannot read them.
  static std::unique_ptr<FontProgram> Load(std::string data);
  ~FontProgram();
  FontProgram(const FontProgram&) = delete;
  FontProgram& operator=(const FontProgram&) = delete;

  // The name of the glyph the program's own encoding gives a code; empty when none.
  std::string BuiltinGlyphName(unsigned code) const;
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

  std::string data_;
  struct Face;
  std::unique_ptr<Face> face_;
};

}  // namespace qs::host::content
