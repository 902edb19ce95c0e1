// Embedded font programs through FreeType.
#include "font/FontProgram.h"

#include <cstring>
#include <new>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H
#include FT_FONT_FORMATS_H

#include "font/FontEncodings.h"
#include "font/FontGlyphNames.h"

namespace qs::host::content {

// Opens an embedded font program with FreeType and answers questions about its glyphs: finding
// them by code, name or CID, going back to names or Unicode, and measuring them. Load keeps the
// font bytes and the face in one object, notes the format and picks a built-in encoding for the
// later queries. Although const, several queries select a charmap or load into the face's single
// glyph slot, so they change state that the others share. GlyphForCid and UnicodeOfGlyph build
// their tables on first use. Metrics come out in thousandths of an em.
FT_LibraryRec_* FreeTypeLibrary() {
  // One library serves the whole process. A failed initialisation is remembered as null, so later
  // calls return null without trying again.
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
  // The bytes move into the object before the face is opened, because FT_New_Memory_Face points
  // into them instead of copying. data_ must stay unchanged for as long as the face is open.
  program->data_ = std::move(data);
  program->face_ = std::make_unique<Face>();
  const FT_Error error =
      FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(program->data_.data()),
                         static_cast<FT_Long>(program->data_.size()), 0, &program->face_->face);
  if (error != 0) {
    // Null keeps the Face destructor from closing a face that was not opened.
    program->face_->face = nullptr;
    // Running out of memory is thrown, so the caller does not mistake it for unusable font data,
    // which returns null.
    if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
    return nullptr;
  }
  FT_Face face = program->face_->face;
  const char* format = FT_Get_Font_Format(face);
  if (format != nullptr &&
      (std::strcmp(format, "Type 1") == 0 || std::strcmp(format, "CID Type 1") == 0)) {
    program->format_ = Format::Type1;
  } else if (format != nullptr && std::strcmp(format, "CFF") == 0) {
    // CID-keyed CFF is told apart because GlyphForCid must translate CIDs for it, while other
    // formats take the CID as the glyph index.
    FT_Bool cidKeyed = 0;
    program->format_ = FT_Get_CID_Is_Internally_CID_Keyed(face, &cidKeyed) == 0 && cidKeyed != 0
                           ? Format::CidKeyedCff
                           : Format::Cff;
  } else if (format != nullptr && std::strcmp(format, "TrueType") == 0) {
    program->format_ = Format::TrueType;
  }
  // Picks the first charmap that carries an Adobe encoding. The Unicode charmap that FreeType
  // derives from glyph names is passed over, as it does not reflect the font's own codes.
  if (program->format_ == Format::Type1 || program->format_ == Format::Cff) {
    for (int i = 0; i < face->num_charmaps; ++i) {
      const FT_Encoding encoding = face->charmaps[i]->encoding;
      if (encoding == FT_ENCODING_ADOBE_CUSTOM || encoding == FT_ENCODING_ADOBE_STANDARD ||
          encoding == FT_ENCODING_ADOBE_EXPERT || encoding == FT_ENCODING_ADOBE_LATIN_1) {
        program->builtin_ = i;
        break;
      }
    }
  }
  return program;
}

FontProgram::~FontProgram() = default;

// Returns 0, the index of .notdef, for a missing charmap as well as for an unmapped code, so the
// -1 of FindCharmap can be passed in. The chosen charmap stays selected on the face afterwards.
unsigned FontProgram::Lookup(int charmap, unsigned code) const {
  FT_Face face = face_->face;
  if (charmap < 0 || charmap >= face->num_charmaps) return 0;
  if (FT_Set_Charmap(face, face->charmaps[charmap]) != 0) return 0;
  return FT_Get_Char_Index(face, code);
}

int FontProgram::FindCharmap(int platform, int encoding) const {
  FT_Face face = face_->face;
  for (int i = 0; i < face->num_charmaps; ++i)
    if (face->charmaps[i]->platform_id == platform && face->charmaps[i]->encoding_id == encoding)
      return i;
  return -1;
}

// Goes from code to glyph through the charmap Load picked, then from glyph to name; empty when
// either step finds nothing.
std::string FontProgram::BuiltinGlyphName(unsigned code) const {
  if (builtin_ < 0) return {};
  const unsigned glyph = Lookup(builtin_, code);
  return glyph == 0 ? std::string() : GlyphName(glyph);
}

unsigned FontProgram::GlyphForName(const std::string& name) const {
  FT_Face face = face_->face;
  if (name.empty() || !FT_HAS_GLYPH_NAMES(face)) return 0;
  return FT_Get_Name_Index(face, name.c_str());
}

std::string FontProgram::GlyphName(unsigned glyph) const {
  FT_Face face = face_->face;
  if (!FT_HAS_GLYPH_NAMES(face) || glyph >= static_cast<unsigned>(face->num_glyphs)) return {};
  // FreeType cuts a name that does not fit, so at most 127 characters come back.
  char name[128] = {};
  if (FT_Get_Glyph_Name(face, glyph, name, sizeof name) != 0) return {};
  return name;
}

// Tries the lookups in order of preference, and glyph 0 at one step means going on to the next. A
// nonsymbolic font starts from the glyph name; a symbolic one goes straight to its raw codes.
unsigned FontProgram::TrueTypeGlyph(unsigned code, bool symbolic, const std::string& name) const {
  const int ms = FindCharmap(3, 1), symbol = FindCharmap(3, 0), mac = FindCharmap(1, 0);
  unsigned glyph = 0;
  const auto viaSymbolic = [&] {
    if (symbol >= 0) {
      // Symbol tables may place their codes in a private-use block: code 0x41 is tried as 0x41,
      // 0xF041, 0xF141 and 0xF241.
      for (unsigned base : {0u, 0xF000u, 0xF100u, 0xF200u})
        if ((glyph = Lookup(symbol, base + code)) != 0) return true;
    }
    return mac >= 0 && (glyph = Lookup(mac, code)) != 0;
  };
  if (!symbolic && !name.empty()) {
    const std::u16string unicode = UnicodeForGlyphName(name);
    // A single lookup takes one code, so a name that stands for several UTF-16 units cannot be
    // found this way.
    if (ms >= 0 && unicode.size() == 1 && (glyph = Lookup(ms, unicode[0])) != 0) return glyph;
    if (mac >= 0) {
      // The (1,0) table is indexed by Mac codes, so the name is first turned back into its
      // MacRoman code. The search stops at the first code with that name, even when the font has
      // no glyph there.
      for (unsigned c = 0; c < 256; ++c) {
        if (kMacRomanEncoding[c] != nullptr && name == kMacRomanEncoding[c]) {
          if ((glyph = Lookup(mac, c)) != 0) return glyph;
          break;
        }
      }
    }
  }
  if (viaSymbolic()) return glyph;
  // A subset that kept only a (3,1) table: the code as Unicode.
  if (ms >= 0 && (glyph = Lookup(ms, code)) != 0) return glyph;
  if ((glyph = GlyphForName(name)) != 0) return glyph;
  return 0;
}

unsigned FontProgram::GlyphForCid(unsigned cid) const {
  FT_Face face = face_->face;
  if (format_ != Format::CidKeyedCff) return cid;
  if (cidToGlyph_.empty()) {
    const auto count = static_cast<unsigned>(face->num_glyphs);
    // The seeded entry for CID 0 makes the table non-empty, so a face that reports no CIDs is not
    // scanned again on the next call.
    cidToGlyph_.assign(1, 0);
    for (unsigned glyph = 0; glyph < count; ++glyph) {
      FT_UInt c = 0;
      if (FT_Get_CID_From_Glyph_Index(face, glyph, &c) != 0) continue;
      // Grows the table to the highest CID seen: CID 5 on a table of one entry makes six, and the
      // gaps hold 0, which is .notdef.
      if (c >= cidToGlyph_.size()) cidToGlyph_.resize(c + 1, 0);
      cidToGlyph_[c] = glyph;
    }
  }
  return cid < cidToGlyph_.size() ? cidToGlyph_[cid] : 0;
}

char32_t FontProgram::UnicodeOfGlyph(unsigned glyph) const {
  FT_Face face = face_->face;
  if (!unicodeBuilt_) {
    // Set before the search, so a font without a usable Unicode charmap is examined once; its
    // table stays empty and the answer is 0.
    unicodeBuilt_ = true;
    int charmap = FindCharmap(3, 1);
    if (charmap < 0) charmap = FindCharmap(3, 10);
    if (charmap < 0) charmap = FindCharmap(0, 3);
    if (charmap < 0) charmap = FindCharmap(0, 4);
    if (charmap >= 0 && FT_Set_Charmap(face, face->charmaps[charmap]) == 0) {
      glyphToUnicode_.assign(static_cast<size_t>(face->num_glyphs), 0);
      FT_UInt index = 0;
      // FreeType walks the codes in ascending order and signals the end with glyph index 0.
      for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0;
           c = FT_Get_Next_Char(face, c, &index)) {
        // The first code of a glyph wins: the lowest, usually the plain character.
        if (index < glyphToUnicode_.size() && glyphToUnicode_[index] == 0)
          glyphToUnicode_[index] = static_cast<char32_t>(c);
      }
    }
  }
  return glyph < glyphToUnicode_.size() ? glyphToUnicode_[glyph] : 0;
}

unsigned FontProgram::GlyphCount() const { return static_cast<unsigned>(face_->face->num_glyphs); }

// A glyph that is out of range or fails to load gives false, because nothing is known about it. So
// does a glyph that is not an outline, such as a bitmap.
bool FontProgram::DrawsNothing(unsigned glyph) const {
  FT_Face face = face_->face;
  if (glyph >= static_cast<unsigned>(face->num_glyphs) ||
      FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
    return false;
  return face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points == 0;
}

// Loaded unscaled, so the width is in font units: 1024 in an em of 2048 gives 500. A result of -1
// means no width could be read, as opposed to a true width of 0.
double FontProgram::Advance(unsigned glyph) const {
  FT_Face face = face_->face;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return -1;
  const double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  return static_cast<double>(face->glyph->metrics.horiAdvance) * 1000.0 / em;
}

double FontProgram::AdvanceForName(const std::string& name) const {
  const unsigned glyph = GlyphForName(name);
  // Glyph 0 counts as not found, so the width of .notdef is not reported for an unknown name.
  return glyph == 0 ? -1 : Advance(glyph);
}

// A symbolic TrueType font maps codes through its (3,0) table, often at 0xF000 + code;
// others through (1,0) or their first table.
double FontProgram::AdvanceForCode(unsigned code) const {
  FT_Face face = face_->face;
  // The charmaps are tried in the face's own order and the first to give a nonzero glyph decides
  // the width.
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
  // An em size of zero falls back to 1000, which avoids a division by zero and leaves the value
  // unchanged.
  const double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  return face->ascender * 1000.0 / em;
}

// Keeps FreeType's sign, negative below the baseline: -512 in an em of 2048 gives -250.
double FontProgram::Descender() const {
  FT_Face face = face_->face;
  const double em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  return face->descender * 1000.0 / em;
}

}  // namespace qs::host::content
