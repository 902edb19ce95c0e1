#pragma once
// Fonts installed on the system (fontconfig + FreeType), and the composite fonts made from
// them for new text.
//
// A system font is found by a Windows face name and mapped to an installed metric-compatible
// TrueType face (docs/fonts.md). A PDEFont made from it is an embedded font: Type0 with
// Identity-H over a CIDFontType2 whose CIDs are the face's glyph ids. When content that
// uses it is written into a document, the document gets one indirect font object for it,
// whose embedded program is a subset of the face holding every glyph that document's
// content written so far uses (rewritten in place as more glyphs are used). What one
// document uses never goes into another's subset.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <host/PDETypes.h>

#include "content/PDEImpl.h"
#include "cos/CosImpl.h"
#include "font/Font.h"

// A system font found by PDFindSysFont: host-owned, cached, never freed.
struct PDSysFontRec {
  std::string askedName;  // the name asked for, as given
  std::string askedType;  // "TrueType" or "Type0" (what the caller asked; TrueType when none)
  std::string family;     // the installed family used ("Liberation Sans", ...)
  std::string file;       // the face's file and its index in it
  int index = 0;
  bool bold = false;
  bool italic = false;
};

// The encoding of a font made from a system font (PDSysEncodingCreateFromCMapName).
struct PDSysEncodingRec : PDEObjectRec {
  explicit PDSysEncodingRec(std::string name)
      : PDEObjectRec(kPDESysEncoding), cmapName(std::move(name)) {}
  std::string cmapName;
};

namespace qs::host::content {

struct SysFace;

// One glyph of new text in a system font: the font that shows it and the character.
struct SysGlyph {
  std::shared_ptr<const Font> font;  // the PDEFont's font, or a fallback face's
  FontChar ch;                       // code = CID = glyph id, two bytes
};

// The objects of one embedded font in one document.
struct EmbeddedDocObjects {
  QPDFObjectHandle font = QPDFObjectHandle::newNull();  // Type0, indirect
  QPDFObjectHandle cidFont = QPDFObjectHandle::newNull();
  QPDFObjectHandle descriptor = QPDFObjectHandle::newNull();
  QPDFObjectHandle program = QPDFObjectHandle::newNull();  // FontFile2
  QPDFObjectHandle toUnicode = QPDFObjectHandle::newNull();
  std::map<unsigned, std::u16string> used;  // glyph id → Unicode text, this document's
  unsigned long changes = 0;                // counts changes of `used`
  unsigned long version = 0;                // the count of changes written
};

class EmbeddedFont : public std::enable_shared_from_this<EmbeddedFont> {
 public:
  // A font over the face of a system font; null when the face cannot be read.
  static std::shared_ptr<EmbeddedFont> Create(const PDSysFontRec& sysFont);
  // The embedded font whose Font this is; null for every other font.
  static EmbeddedFont* Of(const Font* font);
  ~EmbeddedFont();
  EmbeddedFont(const EmbeddedFont&) = delete;
  EmbeddedFont& operator=(const EmbeddedFont&) = delete;

  // The font of the runs that use it. Holding it keeps this object alive.
  std::shared_ptr<const Font> GetFont();
  const std::string& PostScriptName() const;

  // The glyphs of `text` (Unicode code points): each character in this face, or in a
  // fallback face when this one lacks it, or as this face's .notdef when no face has it.
  std::vector<SysGlyph> Map(const std::u32string& text);
  // The glyphs of a line of text (UTF-16, in the order it is read) in the order they are
  // shown, left to right. The Unicode bidirectional algorithm orders the line (one
  // paragraph, of the direction of its first strong character); each right-to-left run is
  // shaped (letters joined, ligatures, mirrored brackets) in the face that has all of its
  // characters (this face, else the fallback face of the first it lacks), else each stretch
  // in the face that has it; left-to-right runs are mapped as Map maps them. The first
  // glyph of a shaped cluster carries the cluster's text, in the order it is read, the
  // others none (noCharacter); a mirrored bracket's text is the bracket it depicts.
  // The marks of direction (platform::IsBidiControl) steer the order and show nothing. A
  // line without right-to-left characters or such marks, or when the platform cannot
  // order text, is mapped as Map maps it. Host errors rise (the shaping module cannot be loaded).
  std::vector<SysGlyph> MapLine(const std::u16string& text);

  // Records a glyph as used by content written into `doc`.
  void UseIn(CosDocRec& doc, unsigned glyph, const std::u16string& text);
  // This font's indirect font object in `doc`, made on first use and brought up to date
  // with the glyphs `doc` uses (fallback faces' objects are not included: each of them is
  // an EmbeddedFont of its own).
  QPDFObjectHandle ObjectFor(CosDocRec& doc);
  // Brings this font's objects in `doc` up to date, and those of its fallbacks that `doc`
  // uses.
  void WriteAll(CosDocRec& doc);

 private:
  EmbeddedFont() = default;
  std::shared_ptr<EmbeddedFont> FallbackFor(char32_t c);
  // The face that draws `c` in Map: this one, a fallback, or this one's .notdef (null).
  EmbeddedFont* OwnerOf(char32_t c);
  // The glyphs of the right-to-left run [from, to) of `text`, shaped, left to right.
  void ShapeRightToLeft(const std::u16string& text, size_t from, size_t to,
                        std::vector<SysGlyph>& out);
  // Appends the glyphs of [from, to) of `text` shaped in this face as one run.
  void ShapeIn(const std::u16string& text, size_t from, size_t to, std::vector<SysGlyph>& out);
  // The objects of `doc`, made empty on first use; those of documents closed since are
  // dropped first, so a font that lives on (the system-font cache) holds nothing of them.
  EmbeddedDocObjects& DocObjects(CosDocRec& doc);
  void Refresh(CosDocRec& doc, EmbeddedDocObjects& objects);

  std::shared_ptr<SysFace> face_;
  std::shared_ptr<const Font> font_;            // the template font (all widths), never written
  std::map<ASUns32, EmbeddedDocObjects> docs_;  // by Cos document serial
  std::map<std::string, std::shared_ptr<EmbeddedFont>> fallbacks_;  // by face file
  std::map<char32_t, std::string> fallbackFor_;  // character → face file ("" none)
  bool isFallback_ = false;
};

// The family used for a name that stands for no installed family.
extern const char* const kFallbackFamily;

// The installed TrueType face for a Windows face name (family, file, style of `out`);
// false when neither it nor the fallback family is installed.
bool FindSystemFace(const std::string& askedName, PDSysFontRec& out);

// Finds an installed TrueType face whose character set has `c`, other than `exceptFile`
// (DejaVu Sans first, then what fontconfig sorts after it); false when none has it.
bool FindFallbackFace(char32_t c, const std::string& exceptFile, std::string& file, int& index);

}  // namespace qs::host::content
