#pragma once
// A font of the page content model, loaded once per font dictionary and never changed
// after loading. It answers one question for every consumer: the next character of a
// shown string, with its code, CID, Unicode text, displacement and vertical origin.
// Geometry is in thousandths of text space (glyph space × 1000 for Type 3 fonts, through
// their /FontMatrix).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "runtime/ContentGeometry.h"

namespace qs::host::content {

class CMap;
class FontProgram;
struct Standard14Font;

struct FontChar {
  uint32_t code = 0;       // the code as read, big-endian
  int length = 1;          // its length in bytes
  uint32_t cid = 0;        // the CID of a composite font; the code for a simple font
  std::u16string text;     // its Unicode text; empty when the font cannot say (or maps it to none)
  double width = 0;        // horizontal displacement w0 (thousandths of text space)
  double vwidth = 0;       // vertical displacement w1 (negative goes down), composite fonts
  Point vorigin;           // the vertical origin (v) relative to the horizontal one
  bool estimated = false;  // its displacement is a guess (see Font::Estimated)
  // ToUnicode maps the code to no character (`<>`, as shaping engines write it for the
  // further glyphs of a cluster whose text its first glyph carries): it adds nothing to the
  // text, and is no unknown character.
  bool noCharacter = false;
  // Such a code's glyph draws nothing (an empty outline in the embedded program: a cluster's
  // space), so its advance is a gap. False for every other code.
  bool drawsNothing = false;
  bool operator==(const FontChar& o) const {
    return code == o.code && length == o.length && cid == o.cid && text == o.text &&
           noCharacter == o.noCharacter && drawsNothing == o.drawsNothing && width == o.width &&
           vwidth == o.vwidth && vorigin.x == o.vorigin.x && vorigin.y == o.vorigin.y &&
           estimated == o.estimated;
  }
};

class Font {
 public:
  enum class Kind { Type1, MMType1, TrueType, Type3, Type0, Unknown };

  // Loads the font of a font dictionary. Fails only for out of memory (and cancel): what
  // cannot be read becomes a warning and an estimated font. `depth` stops Type 3 fonts whose glyphs
  // use fonts.
  static std::shared_ptr<const Font> Load(QPDFObjectHandle dict);

  // Decodes the character that starts at `pos` of a shown string.
  FontChar NextChar(std::string_view bytes, size_t pos) const;
  // The same character as the font's own record: every glyph of one code shares it, and it
  // lives as long as the font, so a glyph that keeps the font alive may point to it.
  const FontChar& Char(std::string_view bytes, size_t pos) const;
  // A record equal to `ch` that the font keeps (for characters made outside NextChar, such
  // as a system font's glyphs): equal records are kept once.
  const FontChar& Keep(const FontChar& ch) const;

  Kind GetKind() const { return kind_; }
  const std::string& Subtype() const { return subtype_; }            // "/Type1", ...
  const std::string& BaseFont() const { return baseFont_; }          // without the slash
  const std::string& EncodingName() const { return encodingName_; }  // "WinAnsiEncoding", ...
  QPDFObjectHandle Dict() const { return dict_; }
  bool IsComposite() const { return kind_ == Kind::Type0; }
  bool IsVertical() const { return vertical_; }
  // Word spacing applies to the single-byte code 32 only.
  bool IsSingleByteSpace(const FontChar& ch) const { return ch.length == 1 && ch.code == 32; }
  // Type 3 fonts map glyph space to text space through this matrix (identity scaled by
  // 1/1000 for every other font).
  const Matrix& FontMatrix() const { return fontMatrix_; }
  // The vertical extent of every glyph, thousandths of text space (descent < 0).
  double Ascent() const { return ascent_; }
  double Descent() const { return descent_; }
  // True when the font's metrics or encoding could not be read and its geometry is a
  // guess; the warnings say why.
  bool Estimated() const { return estimated_; }
  // True for the font read in place of one the page names but does not have (no such
  // resource, a reference to no object, an object that is no dictionary): Times-Roman with
  // the standard encoding and the standard font's widths, as MuPDF draws and reads it.
  // Dict() is then what the page gave (null or the object that is no font); no new text is
  // drawn in it (CodeFor).
  bool IsStandIn() const { return standIn_; }
  // Why the font cannot tell the text of `ch`, a character of its own whose text is empty
  // (and not a code mapped to no character), U+FFFD or private-use: a phrase such as "no
  // ToUnicode and no glyph names" or "its ToUnicode maps them to private-use characters".
  std::string UnreadableReason(const FontChar& ch) const;
  const std::vector<std::string>& Warnings() const { return warnings_; }
  // The code of a simple font that shows the character `c`: the encoding has a code for
  // it, its width is known and its glyph is there (in the embedded program, checked
  // through FreeType; in the standard font's metrics; in the Type 3 font's procedures).
  // False for composite fonts and for a font that cannot show it.
  bool CodeFor(char32_t c, uint32_t& code) const;
  // The glyph name a simple font gives a code (from its encoding, /Differences or program);
  // empty when none, and for composite fonts.
  const std::string& GlyphName(uint32_t code) const {
    static const std::string kNone;
    return kind_ == Kind::Type0 || code > 255 ? kNone : glyphNames_[code];
  }
  // The Type 3 glyph procedure of a code (null for others).
  QPDFObjectHandle CharProc(uint32_t code) const;
  QPDFObjectHandle Type3Resources() const { return type3Resources_; }

  ~Font();

 private:
  Font() = default;
  friend class FontLoader;

  double SimpleWidth(uint32_t code, bool& estimated) const;
  double CidWidth(uint32_t cid) const;

  Kind kind_ = Kind::Unknown;
  std::string subtype_;
  std::string baseFont_;
  std::string encodingName_;
  mutable QPDFObjectHandle dict_ = QPDFObjectHandle::newNull();
  bool vertical_ = false;
  Matrix fontMatrix_{0.001, 0, 0, 0.001, 0, 0};
  double ascent_ = 0;
  double descent_ = 0;
  bool estimated_ = false;
  bool standIn_ = false;
  std::vector<std::string> warnings_;
  // What the font's ToUnicode entry is, for UnreadableReason.
  enum class ToUnicodeState : uint8_t { None, Unreadable, Unknown, Present };
  ToUnicodeState toUnicodeState_ = ToUnicodeState::None;
  // A symbolic TrueType font whose glyphs nothing names and whose character maps number
  // them below 32, where WinAnsiEncoding has no character: a subset numbered its own way
  // (as pdftops and Ghostscript renumber the glyphs they embed), whose codes are not read
  // as WinAnsiEncoding's characters.
  bool ownNumbering_ = false;
  // A composite font's character collection ("Adobe-Identity"), and whether it has a
  // descendant CID font.
  std::string collection_;
  bool hasCidFont_ = true;

  // Simple fonts: widths by code, glyph names by code (after the encoding), Unicode by code.
  bool hasWidths_ = false;
  double widths_[256] = {};
  bool widthKnown_[256] = {};
  double missingWidth_ = 0;
  std::string glyphNames_[256];
  std::u16string unicode_[256];
  bool unicodeKnown_[256] = {};
  bool noCharacter_[256] = {};   // ToUnicode maps the code to no character ...
  bool drawsNothing_[256] = {};  // ... and its glyph draws nothing
  // The font has a glyph for the code (see CodeFor). Decided when the program is read for
  // other reasons, else on the first CodeFor: a program the dictionary makes unnecessary is
  // read only when a glyph's presence is asked for.
  mutable bool glyphPresent_[256] = {};
  mutable std::once_flag glyphsOnce_;
  // What deciding the glyphs needs: the program's stream (null when none is embedded), the
  // standard font's metrics, the symbolic flag, and for each code whether its text comes
  // from the font itself (ToUnicode, /Differences, the program) rather than from a standard
  // encoding's names.
  mutable QPDFObjectHandle programStream_ = QPDFObjectHandle::newNull();
  const Standard14Font* standard_ = nullptr;
  bool embedded_ = false;
  bool symbolic_ = false;
  bool textFromFont_[256] = {};
  void FindGlyphs(const FontProgram* program) const;
  mutable QPDFObjectHandle charProcs_ = QPDFObjectHandle::newNull();
  mutable QPDFObjectHandle type3Resources_;

  // Composite fonts: the encoding CMap, the CID widths and vertical metrics.
  std::shared_ptr<const CMap> encoding_;
  struct WidthRange {
    uint32_t first = 0;
    uint32_t last = 0;
    double width = 0;  // or vertical: w1
    double vx = 0;
    double vy = 0;
  };
  std::vector<WidthRange> cidWidths_;    // sorted by first
  std::vector<WidthRange> cidVertical_;  // sorted by first
  double defaultWidth_ = 1000;
  double defaultVY_ = 880;
  double defaultW1_ = -1000;
  // The character collection's CID-to-Unicode table, for composite fonts without ToUnicode.
  std::shared_ptr<const std::vector<char32_t>> cidToUnicode_;
  // A composite font's embedded program, read on the first code that ToUnicode leaves
  // open: CIDs become glyphs through /CIDToGIDMap (CIDFontType2) or the charset of a
  // CID-keyed CFF program, and a glyph's name or character map gives its text.
  mutable QPDFObjectHandle cidProgramStream_ = QPDFObjectHandle::newNull();
  mutable QPDFObjectHandle cidToGidMap_ = QPDFObjectHandle::newNull();
  bool cidTrueType_ = false;
  mutable std::once_flag cidProgramOnce_;
  mutable std::mutex cidProgramMutex_;  // FreeType faces are not shared between threads
  mutable std::unique_ptr<FontProgram> cidProgram_;
  mutable std::string cidToGid_;  // two bytes a CID, big-endian; empty for the identity
  unsigned CidGlyph(uint32_t cid) const;
  std::u16string ProgramText(uint32_t cid) const;

  std::shared_ptr<const CMap> toUnicode_;

  // The records Char and Keep hand out. A simple font's 256 are made when it is loaded; a
  // composite font's on first use, by code and code length. Node-based maps, so that a
  // record never moves once handed out.
  std::unique_ptr<FontChar[]> simpleChars_;
  mutable std::mutex charsMutex_;
  mutable std::unordered_map<uint64_t, FontChar> compositeChars_;
  mutable std::unordered_multimap<uint64_t, FontChar> keptChars_;
};

}  // namespace qs::host::content
