// Embedded font programs through FreeType.
#include "font/FontProgram.h"

#include <mutex>
#include <new>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace qs::host::content {

FT_LibraryRec_* FreeTypeLibrary() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    return lib;
  }();
  return library;
}

namespace {

FT_Library Library() { return FreeTypeLibrary(); }

}  // namespace

struct FontProgram::Face {
  FT_Face face = nullptr;
  ~Face() {
    if (face != nullptr) FT_Done_Face(face);
  }
};

std::unique_ptr<FontProgram> FontProgram::Load(std::string data) {
  FT_Library lib = Library();
  if (lib == nullptr || data.empty()) return nullptr;
  std::unique_ptr<FontProgram> program(new FontProgram);
  program->data_ = std::move(data);
  program->face_ = std::make_unique<Face>();
  const FT_Error error =
      FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(program->data_.data()),
                         static_cast<FT_Long>(program->data_.size()), 0, &program->face_->face);
  if (error != 0) {
    program->face_->face = nullptr;
    if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
    return nullptr;
  }
  return program;
}

FontProgram::~FontProgram() = default;

std::string FontProgram::BuiltinGlyphName(unsigned code) const {
  FT_Face face = face_->face;
  if (!FT_HAS_GLYPH_NAMES(face)) return {};
  for (int i = 0; i < face->num_charmaps; ++i) {
    const FT_Encoding encoding = face->charmaps[i]->encoding;
    if (encoding != FT_ENCODING_ADOBE_CUSTOM && encoding != FT_ENCODING_ADOBE_STANDARD &&
        encoding != FT_ENCODING_ADOBE_EXPERT)
      continue;
    if (FT_Set_Charmap(face, face->charmaps[i]) != 0) continue;
    const FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph == 0) return {};
    char name[128] = {};
    if (FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0) return {};
    return name;
  }
  return {};
}

double FontProgram::Advance(unsigned glyph) const {
  FT_Face face = face_->face;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return -1;
  const double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  return static_cast<double>(face->glyph->metrics.horiAdvance) * 1000.0 / em;
}

double FontProgram::AdvanceForName(const std::string& name) const {
  FT_Face face = face_->face;
  if (!FT_HAS_GLYPH_NAMES(face)) return -1;
  const FT_UInt glyph = FT_Get_Name_Index(face, name.c_str());
  return glyph == 0 ? -1 : Advance(glyph);
}

// A symbolic TrueType font maps codes through its (3,0) table, often at 0xF000 + code;
// others through (1,0) or their first table.
double FontProgram::AdvanceForCode(unsigned code) const {
  FT_Face face = face_->face;
  for (int i = 0; i < face->num_charmaps; ++i) {
    if (FT_Set_Charmap(face, face->charmaps[i]) != 0) continue;
    FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph == 0 && face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL)
      glyph = FT_Get_Char_Index(face, 0xF000 + code);
    if (glyph != 0) return Advance(glyph);
  }
  return -1;
}

double FontProgram::Ascender() const {
  FT_Face face = face_->face;
  const double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  return face->ascender * 1000.0 / em;
}

double FontProgram::Descender() const {
  FT_Face face = face_->face;
  const double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  return face->descender * 1000.0 / em;
}

}  // namespace qs::host::content
