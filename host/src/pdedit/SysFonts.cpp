// System fonts through fontconfig and FreeType, and the embedded composite fonts made from
// them (subsets through HarfBuzz). See docs/fonts.md.
#include "pdedit/SysFonts.h"
#include "font/FontProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>

#include <platform/FontconfigExit.h>
#include <platform/Unicode.h>
#include <platform/UnicodeModule.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include "pdedit/FontSubsetModule.h"
#include "runtime/HostImpl.h"
#include "runtime/HostModules.h"

namespace qs::host::content {

// A face of a font file, read once and kept for the life of the host.
struct SysFace {
  std::string file;
  int index = 0;
  std::string data;  // the whole file: FreeType and HarfBuzz read it in place
  FT_Face face = nullptr;
  std::string psName;
  double upem = 1000;
  QsFontShaper* shaper = nullptr;  // opened on the first shaped run
  bool shaperTried = false;
  ~SysFace();
  // The glyph of a character; 0 when the face has none.
  unsigned Glyph(char32_t c) const { return FT_Get_Char_Index(face, c); }
  // The advance of a glyph in thousandths of text space, rounded as /W holds it.
  double Width(unsigned glyph) const {
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE, &advance) != 0) return 0;
    return static_cast<double>(std::lround(static_cast<double>(advance) * 1000.0 / upem));
  }
  double Scaled(double units) const { return std::round(units * 1000.0 / upem); }
};

namespace {

FT_Library Library() { return FreeTypeLibrary(); }

// The font subset module, loaded once (thread-safe); raises when it cannot be loaded.
const FontSubsetTable& Subsetter() {
  return ModuleTable<FontSubsetTable>(QS_FONTSUBSET_MODULE_FILE, QS_FONTSUBSET_MODULE_ENTRY,
                                      "the font subsetter", "a font subset module");
}

}  // namespace

SysFace::~SysFace() {
  if (shaper != nullptr) Subsetter().shaperClose(shaper);
  if (face != nullptr) FT_Done_Face(face);
}

namespace {

// The configuration is loaded once and given back at exit with everything fontconfig keeps,
// so leak checkers see no memory of it left.
FcConfig* Config() {
  static FcConfig* config = [] {
    FcConfig* loaded = FcInitLoadConfigAndFonts();
    qs::platform::ReleaseBeforeFontconfigExit([] { FcConfigDestroy(Config()); });
    return loaded;
  }();
  return config;
}

std::shared_ptr<SysFace> LoadFace(const std::string& file, int index) {
  static std::map<std::pair<std::string, int>, std::shared_ptr<SysFace>> faces;
  auto& slot = faces[{file, index}];
  if (slot) return slot;
  auto face = std::make_shared<SysFace>();
  face->file = file;
  face->index = index;
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  face->data = bytes.str();
  if (Library() == nullptr ||
      FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(face->data.data()),
                         static_cast<FT_Long>(face->data.size()), index, &face->face) != 0) {
    face->face = nullptr;
    return nullptr;
  }
  FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
  if (face->face->units_per_EM > 0) face->upem = face->face->units_per_EM;
  const char* ps = FT_Get_Postscript_Name(face->face);
  std::string name = ps != nullptr ? ps : "";
  std::string clean;
  for (char c : name)
    if (c > ' ' && c < 127 && std::strchr("()<>[]{}/%#", c) == nullptr) clean += c;
  face->psName = clean.empty() ? "Font" : clean;
  slot = face;
  return face;
}

bool IsTrueType(FcPattern* font) {
  FcChar8* format = nullptr;
  return FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
         std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0;
}

// A family name without blanks, in lower case: how fontconfig compares them.
std::string FamilyKey(const std::string& family) {
  std::string key;
  for (char c : family)
    if (c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

bool HasFamily(FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n)
    if (FamilyKey(reinterpret_cast<const char*>(name)) == FamilyKey(family)) return true;
  return false;
}

bool FileOf(FcPattern* font, std::string& file, int& index) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch) return false;
  file = reinterpret_cast<const char*>(path);
  index = 0;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  return true;
}

// Takes the installed faces fontconfig sorts first for a pattern (the pattern's own
// family first, then by closeness), in order, until `take` accepts one; the pattern is
// destroyed. False when none was taken.
bool TakeSortedFace(FcPattern* pattern, const std::function<bool(FcPattern*)>& take) {
  FcConfigSubstitute(Config(), pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcFontSet* set = FcFontSort(Config(), pattern, FcFalse, nullptr, &result);
  bool found = false;
  for (int i = 0; set != nullptr && i < set->nfont && !found; ++i) found = take(set->fonts[i]);
  if (set != nullptr) FcFontSetDestroy(set);
  FcPatternDestroy(pattern);
  return found;
}

// The installed TrueType face of a family closest to the style; false when the family
// has no TrueType face.
bool FindFace(const std::string& family, bool bold, bool italic, std::string& file, int& index) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  return TakeSortedFace(pattern, [&](FcPattern* font) {
    return IsTrueType(font) && HasFamily(font, family) && FileOf(font, file, index);
  });
}

bool IsInstalledFamily(const std::string& family) {
  std::string file;
  int index = 0;
  return !family.empty() && FindFace(family, false, false, file, index);
}

// The installed family a Windows face name stands for (empty: the name has a style suffix
// only), and the style its suffix asks for.
std::string MapFamily(const std::string& asked, bool& bold, bool& italic) {
  std::string name = asked;
  static const char* const kSuffixes[] = {"BoldItalic", "BoldOblique", "Bold", "Italic", "Oblique"};
  for (bool stripped = true; stripped;) {
    stripped = false;
    for (const char* suffix : kSuffixes) {
      const size_t n = std::strlen(suffix);
      if (name.size() <= n || name.compare(name.size() - n, n, suffix) != 0) continue;
      name.resize(name.size() - n);
      while (!name.empty() && (name.back() == ',' || name.back() == '-' || name.back() == ' '))
        name.pop_back();
      if (std::strstr(suffix, "Bold") != nullptr) bold = true;
      if (std::strstr(suffix, "Italic") != nullptr || std::strstr(suffix, "Oblique") != nullptr)
        italic = true;
      stripped = !name.empty();
      break;
    }
  }
  const std::string key = FamilyKey(name);
  static const std::map<std::string, std::string> kMetricCompatible = {
      {"arial", "Liberation Sans"},
      {"timesnewroman", "Liberation Serif"},
      {"couriernew", "Liberation Mono"},
      {"calibri", "Carlito"},
      {"cambria", "Caladea"}};
  const auto mapped = kMetricCompatible.find(key);
  if (mapped != kMetricCompatible.end()) return mapped->second;
  if (IsInstalledFamily(name)) return name;
  if (name != asked && IsInstalledFamily(asked)) {
    bold = italic = false;
    return asked;
  }
  return kFallbackFamily;
}

std::string Hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

std::string Utf16Hex(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) out += Hex4(u);
  return out;
}

QPDFObjectHandle Name(const std::string& name) { return QPDFObjectHandle::newName("/" + name); }

QPDFObjectHandle Int(long long v) { return QPDFObjectHandle::newInteger(v); }

QPDFObjectHandle DescriptorFor(const SysFace& f, const std::string& fontName, bool italic) {
  FT_Face face = f.face;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  const double italicAngle = post != nullptr ? static_cast<double>(post->italicAngle) / 65536.0 : 0;
  int flags = 4;  // symbolic: the glyphs are reached by CID, not by a standard encoding
  if (FT_IS_FIXED_WIDTH(face)) flags |= 1;
  if (italic || italicAngle != 0 || (face->style_flags & FT_STYLE_FLAG_ITALIC)) flags |= 64;
  const double ascent = f.Scaled(face->ascender);
  const double capHeight = os2 != nullptr && os2->version >= 2 && os2->sCapHeight > 0
                               ? f.Scaled(os2->sCapHeight)
                               : ascent;
  const int weight = os2 != nullptr && os2->usWeightClass > 0 ? os2->usWeightClass : 400;
  const long stemV = std::lround(10 + 220.0 * (weight - 50) / 900.0);
  QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
  d.replaceKey("/Type", Name("FontDescriptor"));
  d.replaceKey("/FontName", Name(fontName));
  d.replaceKey("/Flags", Int(flags));
  d.replaceKey("/FontBBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                Int(static_cast<long long>(f.Scaled(face->bbox.xMin))),
                                Int(static_cast<long long>(f.Scaled(face->bbox.yMin))),
                                Int(static_cast<long long>(f.Scaled(face->bbox.xMax))),
                                Int(static_cast<long long>(f.Scaled(face->bbox.yMax)))}));
  d.replaceKey("/ItalicAngle", QPDFObjectHandle::newReal(italicAngle, 2, true));
  d.replaceKey("/Ascent", Int(static_cast<long long>(ascent)));
  d.replaceKey("/Descent", Int(static_cast<long long>(f.Scaled(face->descender))));
  d.replaceKey("/CapHeight", Int(static_cast<long long>(capHeight)));
  d.replaceKey("/StemV", Int(stemV));
  return d;
}

QPDFObjectHandle CidSystemInfo() {
  QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
  info.replaceKey("/Registry", QPDFObjectHandle::newString("Adobe"));
  info.replaceKey("/Ordering", QPDFObjectHandle::newString("Identity"));
  info.replaceKey("/Supplement", Int(0));
  return info;
}

QPDFObjectHandle Type0Dict(const std::string& baseFont, QPDFObjectHandle cidFont) {
  QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
  d.replaceKey("/Type", Name("Font"));
  d.replaceKey("/Subtype", Name("Type0"));
  d.replaceKey("/BaseFont", Name(baseFont));
  d.replaceKey("/Encoding", Name("Identity-H"));
  d.replaceKey("/DescendantFonts",
               QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{cidFont}));
  return d;
}

QPDFObjectHandle CidFontDict(const std::string& baseFont, QPDFObjectHandle descriptor) {
  QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
  d.replaceKey("/Type", Name("Font"));
  d.replaceKey("/Subtype", Name("CIDFontType2"));
  d.replaceKey("/BaseFont", Name(baseFont));
  d.replaceKey("/CIDSystemInfo", CidSystemInfo());
  d.replaceKey("/FontDescriptor", descriptor);
  d.replaceKey("/DW", Int(1000));
  d.replaceKey("/CIDToGIDMap", Name("Identity"));
  return d;
}

std::map<const Font*, EmbeddedFont*>& Registry() {
  static std::map<const Font*, EmbeddedFont*> registry;
  return registry;
}

}  // namespace

const char* const kFallbackFamily = "DejaVu Sans";

bool FindSystemFace(const std::string& askedName, PDSysFontRec& out) {
  bool bold = false, italic = false;
  std::string family = MapFamily(askedName, bold, italic);
  std::string file;
  int index = 0;
  if (!FindFace(family, bold, italic, file, index)) {
    family = kFallbackFamily;
    if (!FindFace(family, bold, italic, file, index)) return false;
  }
  out.family = family;
  out.file = file;
  out.index = index;
  out.bold = bold;
  out.italic = italic;
  return true;
}

bool FindFallbackFace(char32_t c, const std::string& exceptFile, std::string& file, int& index) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFallbackFamily));
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, c);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcCharSetDestroy(wanted);
  return TakeSortedFace(pattern, [&](FcPattern* font) {
    FcCharSet* chars = nullptr;
    std::string f;
    int n = 0;
    if (!IsTrueType(font) || FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch ||
        !FcCharSetHasChar(chars, c) || !FileOf(font, f, n) || f == exceptFile)
      return false;
    file = f;
    index = n;
    return true;
  });
}

// ---- EmbeddedFont ----

std::shared_ptr<EmbeddedFont> EmbeddedFont::Create(const PDSysFontRec& sysFont) {
  std::shared_ptr<SysFace> face = LoadFace(sysFont.file, sysFont.index);
  if (!face) return nullptr;
  std::shared_ptr<EmbeddedFont> font(new EmbeddedFont);
  font->face_ = face;
  // The template: every glyph's width, so that the font measures any code it is given.
  QPDFObjectHandle widths = QPDFObjectHandle::newArray();
  const long glyphs = face->face->num_glyphs;
  for (long g = 0; g < glyphs;) {
    const double w = face->Width(static_cast<unsigned>(g));
    long last = g;
    while (last + 1 < glyphs && face->Width(static_cast<unsigned>(last + 1)) == w) ++last;
    widths.appendItem(Int(g));
    widths.appendItem(Int(last));
    widths.appendItem(Int(static_cast<long long>(w)));
    g = last + 1;
  }
  QPDFObjectHandle cid =
      CidFontDict(face->psName, DescriptorFor(*face, face->psName, sysFont.italic));
  cid.replaceKey("/W", widths);
  font->font_ = Font::Load(Type0Dict(face->psName, cid));
  Registry()[font->font_.get()] = font.get();
  return font;
}

EmbeddedFont* EmbeddedFont::Of(const Font* font) {
  if (font == nullptr) return nullptr;
  const auto found = Registry().find(font);
  return found != Registry().end() ? found->second : nullptr;
}

EmbeddedFont::~EmbeddedFont() { Registry().erase(font_.get()); }

// An aliasing pointer: the runs that hold the font keep this object (and so the glyphs
// they use) alive.
std::shared_ptr<const Font> EmbeddedFont::GetFont() {
  return std::shared_ptr<const Font>(shared_from_this(), font_.get());
}

const std::string& EmbeddedFont::PostScriptName() const { return face_->psName; }

EmbeddedDocObjects& EmbeddedFont::DocObjects(CosDocRec& doc) {
  std::erase_if(docs_, [](const auto& entry) { return !cos::IsOpen(entry.first); });
  return docs_[doc.serial];
}

void EmbeddedFont::UseIn(CosDocRec& doc, unsigned glyph, const std::u16string& text) {
  EmbeddedDocObjects& o = DocObjects(doc);
  auto [it, inserted] = o.used.emplace(glyph, text);
  if (!inserted && it->second.empty() && !text.empty()) {
    it->second = text;
    inserted = true;
  }
  if (inserted) ++o.changes;
}

std::shared_ptr<EmbeddedFont> EmbeddedFont::FallbackFor(char32_t c) {
  auto known = fallbackFor_.find(c);
  if (known == fallbackFor_.end()) {
    std::string file;
    int index = 0;
    if (!FindFallbackFace(c, face_->file, file, index)) file.clear();
    std::string key = file.empty() ? "" : file + "#" + std::to_string(index);
    if (!file.empty() && fallbacks_.find(key) == fallbacks_.end()) {
      PDSysFontRec rec;
      rec.file = file;
      rec.index = index;
      std::shared_ptr<EmbeddedFont> fallback = Create(rec);
      if (fallback) {
        fallback->isFallback_ = true;
        fallbacks_[key] = fallback;
      } else {
        key.clear();
      }
    }
    known = fallbackFor_.emplace(c, key).first;
  }
  if (known->second.empty()) return nullptr;
  return fallbacks_[known->second];
}

std::vector<SysGlyph> EmbeddedFont::Map(const std::u32string& text) {
  std::vector<SysGlyph> out;
  for (char32_t c : text) {
    EmbeddedFont* owner = this;
    unsigned glyph = face_->Glyph(c);
    if (glyph == 0 && !isFallback_) {
      std::shared_ptr<EmbeddedFont> fallback = FallbackFor(c);
      if (fallback) {
        glyph = fallback->face_->Glyph(c);
        if (glyph != 0) owner = fallback.get();
      }
    }
    SysGlyph g;
    g.font = owner->GetFont();
    g.ch.code = g.ch.cid = glyph;
    g.ch.length = 2;
    g.ch.text.clear();
    platform::AppendUtf16(g.ch.text, c);
    g.ch.width = owner->face_->Width(glyph);
    out.push_back(std::move(g));
  }
  return out;
}

EmbeddedFont* EmbeddedFont::OwnerOf(char32_t c) {
  if (face_->Glyph(c) != 0 || isFallback_) return face_->Glyph(c) != 0 ? this : nullptr;
  std::shared_ptr<EmbeddedFont> fallback = FallbackFor(c);
  return fallback && fallback->face_->Glyph(c) != 0 ? fallback.get() : nullptr;
}

std::vector<SysGlyph> EmbeddedFont::MapLine(const std::u16string& text) {
  const auto mapped = [&](size_t from, size_t to) {
    std::u32string chars;
    for (size_t at = from; at < to;) {
      const char32_t c = platform::DecodeUtf16(text, at);
      if (!platform::IsBidiControl(c)) chars += c;
    }
    return Map(chars);
  };
  // Hebrew is the first right-to-left script of Unicode: a line below it has none.
  const bool maybeRightToLeft = std::any_of(text.begin(), text.end(), [](char16_t u) {
    return (u >= 0x0590 && !(u >= 0x0900 && u < 0xD800) && !(u >= 0xE000 && u < 0xFB1D)) ||
           platform::IsBidiControl(u);
  });
  std::string error;
  const platform::UnicodeTable* unicode =
      maybeRightToLeft && text.size() < 0x7FFFFFFF ? platform::LoadUnicodeModule(error) : nullptr;
  if (unicode == nullptr) return mapped(0, text.size());
  std::vector<std::uint8_t> levels(text.size());
  std::int32_t status = 0;
  unicode->bidiLevels(text.data(), static_cast<std::int32_t>(text.size()), levels.data(), &status);
  if (platform::UnicodeFailed(status) ||
      std::none_of(levels.begin(), levels.end(), [](std::uint8_t l) { return (l & 1) != 0; }))
    return mapped(0, text.size());

  // The level runs in the order read (the marks of direction, which show nothing, left
  // out), then shown: from the highest level down to the lowest odd one, each stretch of
  // runs at that level or above turns around.
  struct Run {
    size_t from, to;
    std::uint8_t level;
  };
  std::vector<Run> runs;
  for (size_t at = 0; at < text.size();) {
    const size_t start = at;
    const char32_t c = platform::DecodeUtf16(text, at);
    if (platform::IsBidiControl(c)) continue;
    if (!runs.empty() && runs.back().to == start && runs.back().level == levels[start])
      runs.back().to = at;
    else
      runs.push_back({start, at, levels[start]});
  }
  std::uint8_t highest = 0, lowestOdd = 0xFF;
  for (const Run& run : runs) {
    highest = std::max(highest, run.level);
    if ((run.level & 1) != 0) lowestOdd = std::min(lowestOdd, run.level);
  }
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].level >= level) ++j;
      std::reverse(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(j));
      i = j;
    }
  }
  std::vector<SysGlyph> out;
  for (const Run& run : runs) {
    if ((run.level & 1) != 0)
      ShapeRightToLeft(text, run.from, run.to, out);
    else
      for (SysGlyph& g : mapped(run.from, run.to)) out.push_back(std::move(g));
  }
  return out;
}

void EmbeddedFont::ShapeRightToLeft(const std::u16string& text, size_t from, size_t to,
                                    std::vector<SysGlyph>& out) {
  // One face for the whole run where one has all of its characters, so that its letters
  // join and it reads in one style.
  EmbeddedFont* whole = this;
  for (size_t at = from; at < to && whole != nullptr;) {
    const char32_t c = platform::DecodeUtf16(text, at);
    if (whole->face_->Glyph(c) != 0) continue;
    if (whole != this) {
      whole = nullptr;
      break;
    }
    whole = OwnerOf(c);
    for (size_t again = from; whole != nullptr && again < at;)
      if (whole->face_->Glyph(platform::DecodeUtf16(text, again)) == 0) whole = nullptr;
  }
  if (whole != nullptr) {
    whole->ShapeIn(text, from, to, out);
    return;
  }
  // Else stretches of the characters each face draws, the last read shown first.
  std::vector<std::pair<EmbeddedFont*, std::pair<size_t, size_t>>> stretches;
  for (size_t at = from; at < to;) {
    const size_t start = at;
    EmbeddedFont* owner = OwnerOf(platform::DecodeUtf16(text, at));
    if (owner == nullptr) owner = this;
    if (!stretches.empty() && stretches.back().first == owner)
      stretches.back().second.second = at;
    else
      stretches.push_back({owner, {start, at}});
  }
  for (auto it = stretches.rbegin(); it != stretches.rend(); ++it)
    it->first->ShapeIn(text, it->second.first, it->second.second, out);
}

namespace {

// The text of a glyph of a right-to-left run: its characters in the order they are read
// (a ligature's, lam-alef's), but a bracket, drawn mirrored, as the bracket the glyph
// depicts, which is what that glyph stands for wherever else it is used (one glyph has one
// text in the map), and what readers that take a mirrored glyph for its mirror expect.
std::u16string ShownText(const std::u16string& cluster) {
  size_t at = 0;
  const char32_t c = platform::DecodeUtf16(cluster, at);
  std::string error;
  const platform::UnicodeTable* unicode = platform::LoadUnicodeModule(error);
  if (at != cluster.size() || unicode == nullptr) return cluster;
  std::u16string out;
  platform::AppendUtf16(out,
                        static_cast<char32_t>(unicode->charMirror(static_cast<std::int32_t>(c))));
  return out;
}

}  // namespace

void EmbeddedFont::ShapeIn(const std::u16string& text, size_t from, size_t to,
                           std::vector<SysGlyph>& out) {
  const FontSubsetTable& module = Subsetter();
  if (!face_->shaperTried) {
    face_->shaperTried = true;
    face_->shaper = module.shaperOpen(face_->data.data(), face_->data.size(),
                                      static_cast<unsigned>(face_->index));
  }
  std::vector<std::uint32_t> glyphs(2 * (to - from) + 8);
  std::vector<std::uint32_t> clusters(glyphs.size());
  size_t count = SIZE_MAX;
  for (int attempt = 0; attempt < 2 && face_->shaper != nullptr; ++attempt) {
    count = module.shape(face_->shaper, text.data(), text.size(), from, to - from, 1, glyphs.data(),
                         clusters.data(), glyphs.size());
    if (count == SIZE_MAX || count <= glyphs.size()) break;
    glyphs.resize(count);
    clusters.resize(count);
    count = SIZE_MAX;
  }
  if (count == SIZE_MAX) {
    // Not shaped: the characters in their faces, the last read shown first.
    std::u32string chars;
    for (size_t at = from; at < to;) chars += platform::DecodeUtf16(text, at);
    std::reverse(chars.begin(), chars.end());
    for (SysGlyph& g : Map(chars)) out.push_back(std::move(g));
    return;
  }
  const std::shared_ptr<const Font> font = GetFont();
  std::vector<std::uint32_t> starts(clusters.begin(), clusters.begin() + static_cast<long>(count));
  std::sort(starts.begin(), starts.end());
  std::vector<bool> given(to - from, false);  // a cluster whose text a glyph carries
  for (size_t k = 0; k < count; ++k) {
    const size_t cluster = std::clamp<size_t>(clusters[k], from, to - 1);
    // The cluster's characters run to the next cluster of the run.
    const auto next = std::upper_bound(starts.begin(), starts.end(), cluster);
    const size_t end = next == starts.end() ? to : std::min<size_t>(*next, to);
    SysGlyph g;
    g.font = font;
    g.ch.code = g.ch.cid = glyphs[k];
    g.ch.length = 2;
    if (!given[cluster - from]) {
      given[cluster - from] = true;
      g.ch.text = ShownText(text.substr(cluster, end - cluster));
    }
    g.ch.noCharacter = g.ch.text.empty();
    g.ch.width = face_->Width(glyphs[k]);
    out.push_back(std::move(g));
  }
}

QPDFObjectHandle EmbeddedFont::ObjectFor(CosDocRec& doc) {
  EmbeddedDocObjects& o = DocObjects(doc);
  if (o.font.isNull()) {
    QPDF& qpdf = *doc.qpdf;
    o.program = qpdf.newStream();
    o.toUnicode = qpdf.newStream();
    o.descriptor = qpdf.makeIndirectObject(DescriptorFor(*face_, face_->psName, false));
    o.descriptor.replaceKey("/FontFile2", o.program);
    o.cidFont = qpdf.makeIndirectObject(CidFontDict(face_->psName, o.descriptor));
    o.font = qpdf.makeIndirectObject(Type0Dict(face_->psName, o.cidFont));
    o.font.replaceKey("/ToUnicode", o.toUnicode);
    Refresh(doc, o);
  } else if (o.version != o.changes) {
    Refresh(doc, o);
  }
  return o.font;
}

void EmbeddedFont::WriteAll(CosDocRec& doc) {
  ObjectFor(doc);
  for (auto& [key, fallback] : fallbacks_)
    if (fallback->docs_.count(doc.serial) != 0) fallback->ObjectFor(doc);
}

// Rewrites the program, widths, Unicode map and names of the font's objects in `doc` for
// the glyphs used so far. The glyph ids stay those of the face (CID = GID).
void EmbeddedFont::Refresh(CosDocRec& doc, EmbeddedDocObjects& o) {
  std::vector<std::uint32_t> glyphs;
  std::vector<std::uint32_t> unicodes;
  for (const auto& [glyph, text] : o.used) {
    glyphs.push_back(glyph);
    if (glyph != 0 && !text.empty()) {
      size_t pos = 0;
      unicodes.push_back(platform::DecodeUtf16(text, pos));
    }
  }
  struct Program {
    std::string bytes;
    std::exception_ptr failure;
  } made;
  FontSubsetOutcome outcome;
  Subsetter().subset(
      face_->data.data(), face_->data.size(), static_cast<unsigned>(face_->index), glyphs.data(),
      glyphs.size(), unicodes.data(), unicodes.size(), face_->psName.c_str(),
      [](void* user, const char* bytes, std::size_t size) {
        auto* p = static_cast<Program*>(user);
        try {
          p->bytes.assign(bytes, size);
        } catch (...) {
          p->failure = std::current_exception();
        }
      },
      &made, &outcome);
  if (made.failure) std::rethrow_exception(made.failure);
  if (outcome.error != 0) Raise(outcome.error, outcome.message);
  const std::string program = std::move(made.bytes);

  // The subset tag: six capitals from the glyph set, so another set gets another tag.
  unsigned long long hash = 1469598103934665603ull;
  for (const auto& entry : o.used) hash = (hash ^ entry.first) * 1099511628211ull;
  std::string tag;
  for (int i = 0; i < 6; ++i, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  const std::string baseFont = tag + "+" + face_->psName;

  o.program.replaceStreamData(program, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  o.program.getDict().replaceKey("/Length1", Int(static_cast<long long>(program.size())));

  QPDFObjectHandle widths = QPDFObjectHandle::newArray();
  for (auto it = o.used.begin(); it != o.used.end();) {
    const unsigned first = it->first;
    QPDFObjectHandle run = QPDFObjectHandle::newArray();
    unsigned next = first;
    for (; it != o.used.end() && it->first == next; ++it, ++next)
      run.appendItem(Int(static_cast<long long>(face_->Width(it->first))));
    widths.appendItem(Int(first));
    widths.appendItem(run);
  }
  o.cidFont.replaceKey("/W", widths);

  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  // A glyph used only as a further glyph of a shaped cluster maps to no character ("<>").
  std::vector<std::pair<unsigned, std::u16string>> entries(o.used.begin(), o.used.end());
  for (size_t i = 0; i < entries.size(); i += 100) {
    const size_t n = std::min<size_t>(100, entries.size() - i);
    cmap += std::to_string(n) + " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k)
      cmap += "<" + Hex4(entries[k].first) + "> <" + Utf16Hex(entries[k].second) + ">\n";
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  o.toUnicode.replaceStreamData(cmap, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());

  o.font.replaceKey("/BaseFont", Name(baseFont));
  o.cidFont.replaceKey("/BaseFont", Name(baseFont));
  o.descriptor.replaceKey("/FontName", Name(baseFont));
  o.version = o.changes;
  cos::MarkChanged(doc);
}

}  // namespace qs::host::content

// ---- The PDSysFont calls ----

namespace qs::host::impl {

using namespace qs::host::content;

namespace {

std::string AtomName(ASAtom atom) {
  if (atom == ASAtomNull) return {};
  return ASAtomGetString(atom);
}

}  // namespace

// The system font for a Windows face name: Arial, Times New Roman, Courier New, Calibri
// and Cambria map to their metric-compatible faces, a name that is an installed family is
// used as it is, and any other name gets the fallback face. Only TrueType faces are used.
PDSysFont PDFindSysFont(const PDEFontAttrs* attrs, ASUns32 attrsSize, ASUns32 flags) {
  if (attrs == nullptr || attrsSize < offsetof(PDEFontAttrs, type) + sizeof(ASAtom))
    Raise(kASErrBadParameter, "PDFindSysFont: no font attributes");
  const std::string name = AtomName(attrs->name);
  if (name.empty()) Raise(kASErrBadParameter, "PDFindSysFont: no font name");
  std::string type = AtomName(attrs->type);
  if (type.empty()) type = "TrueType";
  // Only TrueType faces are found; a caller that insists on another type finds none.
  if ((flags & kPDSysFontMatchFontType) && type != "TrueType" && type != "Type0") return nullptr;
  static std::map<std::string, std::unique_ptr<PDSysFontRec>> cache;
  auto& slot = cache[name + "\n" + type];
  if (!slot) {
    auto rec = std::make_unique<PDSysFontRec>();
    rec->askedName = name;
    rec->askedType = type;
    if (!FindSystemFace(name, *rec)) return nullptr;
    slot = std::move(rec);
  }
  return slot.get();
}

void PDSysFontGetAttrs(PDSysFont font, PDEFontAttrs* attrs, ASUns32 attrsSize) {
  if (font == nullptr) Raise(kASErrBadParameter, "PDSysFontGetAttrs: no system font");
  if (attrs == nullptr) Raise(kASErrBadParameter, "PDSysFontGetAttrs: no attribute record");
  PDEFontAttrs out{};
  out.name = ASAtomFromString(font->askedName.c_str());
  out.type = ASAtomFromString(font->askedType.c_str());
  out.encoding = ASAtomNull;
  if (std::shared_ptr<SysFace> face = LoadFace(font->file, font->index)) {
    QPDFObjectHandle descriptor = DescriptorFor(*face, face->psName, font->italic);
    out.ascent = ToFixed(descriptor.getKey("/Ascent").getNumericValue());
    out.descent = ToFixed(descriptor.getKey("/Descent").getNumericValue());
    out.fontBBox = ASFixedRect{0, out.ascent, 0, out.descent};
    out.flags = static_cast<ASUns32>(descriptor.getKey("/Flags").getIntValue());
  }
  std::memcpy(attrs, &out, std::min<size_t>(attrsSize, sizeof out));
}

PDSysEncoding PDSysEncodingCreateFromCMapName(ASAtom cmapName) {
  const std::string name = AtomName(cmapName);
  if (name != "Identity-H")
    Raise(kASErrUnsupported,
          "PDSysEncodingCreateFromCMapName: only Identity-H is supported, not \"" + name + "\"");
  return new PDSysEncodingRec(name);
}

// Each character in the font's face, else in a fallback face (EmbeddedFont::Map); a lone
// surrogate shows nothing. The faces found for a character are remembered.
ASBool PDSysFontCanShowText(PDSysFont font, const ASUTF16Val* text, ASInt32 length) {
  if (font == nullptr) Raise(kASErrBadParameter, "PDSysFontCanShowText: no system font");
  if (text == nullptr || length <= 0) return true;
  const std::shared_ptr<SysFace> face = LoadFace(font->file, font->index);
  if (!face) return false;
  static std::map<std::pair<std::string, char32_t>, bool> fallbackHas;
  const std::u16string_view units(text, static_cast<size_t>(length));
  for (size_t at = 0; at < units.size();) {
    const bool lone =
        qs::platform::IsSurrogate(units[at]) && !qs::platform::IsSurrogatePairAt(units, at);
    const char32_t c = qs::platform::DecodeUtf16(units, at);
    if (lone) return false;
    if (face->Glyph(c) != 0) continue;
    const auto key = std::make_pair(font->file, c);
    auto known = fallbackHas.find(key);
    if (known == fallbackHas.end()) {
      std::string file;
      int index = 0;
      known = fallbackHas.emplace(key, FindFallbackFace(c, font->file, file, index)).first;
    }
    if (!known->second) return false;
  }
  return true;
}

}  // namespace qs::host::impl
