// Loading fonts: simple fonts (Type 1, MMType1, TrueType, Type 3) and composite fonts
// (Type 0 over CIDFontType0/2). Every fallback leaves a warning that names the font.
#include "font/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

#include <platform/Unicode.h>

#include <host/HostTestHooks.h>
#include "cos/BoundedSink.h"
#include "cos/CosValues.h"

#include "font/FontCMap.h"
#include "font/FontEncodings.h"
#include "font/FontGlyphNames.h"
#include "font/FontProgram.h"
#include "font/FontStandard14.h"
#include "runtime/HostImpl.h"

namespace qs::host::content {
namespace {

// Without anything to read the vertical extent from, glyphs reach this far above and
// below the baseline (thousandths of text space).
constexpr double kDefaultAscent = 750;
constexpr double kDefaultDescent = -250;
// The displacement guessed for a glyph whose width nothing gives.
constexpr double kGuessedWidth = 500;

std::string NameOf(QPDFObjectHandle dict) {
  std::string text;
  if (dict.isIndirect()) text = dict.getObjGen().unparse(' ') + " R";
  QPDFObjectHandle base = dict.isDictionary() ? dict.getKey("/BaseFont") : QPDFObjectHandle();
  if (base.isName())
    text += (text.empty() ? "" : " ") + std::string("(") + base.getName().substr(1) + ")";
  return text.empty() ? "a direct font" : text;
}

const char* const* EncodingTable(const std::string& name) {
  if (name == "/StandardEncoding") return kStandardEncoding;
  if (name == "/WinAnsiEncoding") return kWinAnsiEncoding;
  if (name == "/MacRomanEncoding") return kMacRomanEncoding;
  if (name == "/MacExpertEncoding") return kMacExpertEncoding;
  return nullptr;
}

// The CID-to-Unicode table of a character collection ("Adobe-Japan1", ...) from
// poppler-data's cidToUnicode folder: one hexadecimal code point per line, by CID. Loaded
// once per process; null when the collection has no table.
std::shared_ptr<const std::vector<char32_t>> CollectionUnicode(const std::string& collection) {
  static std::mutex mutex;
  static std::map<std::string, std::shared_ptr<const std::vector<char32_t>>> tables;
  std::lock_guard<std::mutex> lock(mutex);
  if (const auto found = tables.find(collection); found != tables.end()) return found->second;
  std::shared_ptr<const std::vector<char32_t>> table;
  if (collection.find('/') == std::string::npos && collection.find("..") == std::string::npos) {
    const char* dir = std::getenv("QS_CID_TO_UNICODE_DIR");
    std::ifstream in(
        std::string(dir != nullptr && *dir != '\0' ? dir : "/usr/share/poppler/cidToUnicode") +
        "/" + collection);
    if (in) {
      auto values = std::make_shared<std::vector<char32_t>>();
      std::string line;
      while (std::getline(in, line))
        values->push_back(static_cast<char32_t>(std::strtoul(line.c_str(), nullptr, 16)));
      table = values;
    }
  }
  tables[collection] = table;
  return table;
}

// A whole number the document gives (a code, a first character, a CID, a flags word) when
// it lies in [lo, hi], else `fallback`: taken in a type wide enough for any such number,
// so that one far out of range (a NaN or an infinity too) neither overflows nor wraps
// around to name another. A fraction is cut off toward zero.
int64_t WholeIn(QPDFObjectHandle value, int64_t lo, int64_t hi, int64_t fallback) {
  if (!value.isNumber()) return fallback;
  const double v = value.getNumericValue();
  if (!(v > static_cast<double>(lo) - 1 && v < static_cast<double>(hi) + 1)) return fallback;
  return std::clamp(static_cast<int64_t>(v), lo, hi);
}

constexpr int64_t kTopCid = UINT32_MAX;

// Calls visit(code, name) for each glyph name of an encoding's /Differences: a number sets
// the code of the names after it. Codes outside 0 to 255 name nothing, nor do the names
// that follow them up to the next number.
template <typename Visit>
void ForEachDifference(QPDFObjectHandle differences, const Visit& visit) {
  if (!differences.isArray()) return;
  int code = -1;
  for (QPDFObjectHandle item : differences.aitems()) {
    if (item.isNumber()) {
      code = static_cast<int>(WholeIn(item, 0, 255, -1));
    } else if (item.isName() && code >= 0) {
      visit(code, item.getName());
      code = code < 255 ? code + 1 : -1;
    }
  }
}

// The stream's decoded data, no more than `limit` bytes of it; `ok` false (and `tooLarge`, when
// given, true) when it cannot be read or decodes to more.
std::string StreamData(QPDFObjectHandle stream, bool& ok,
                       std::uint64_t limit = cos::kOtherStreamLimit, bool* tooLarge = nullptr) {
  ok = false;
  if (tooLarge != nullptr) *tooLarge = false;
  if (!stream.isStream()) return {};
  try {
    FaultPoint(HostFault::StreamRead);
    std::string data = cos::DecodeBounded(stream, limit);
    ok = true;
    return data;
  } catch (const cos::StreamTooLarge&) {
    if (tooLarge != nullptr) *tooLarge = true;
    return {};
  } catch (const std::exception&) {
    RethrowIfFatal();  // out of memory is no damaged font: its text would be mismeasured
    return {};
  }
}

}  // namespace

class FontLoader {
 public:
  explicit FontLoader(Font& font) : f_(font) {}

  void Load(QPDFObjectHandle dict) {
    f_.dict_ = dict;
    name_ = NameOf(dict);
    if (!dict.isDictionary()) {
      LoadStandIn(dict);
      return;
    }
    QPDFObjectHandle subtype = dict.getKey("/Subtype");
    f_.subtype_ = subtype.isName() ? subtype.getName() : "";
    QPDFObjectHandle base = dict.getKey("/BaseFont");
    f_.baseFont_ = base.isName() ? base.getName().substr(1) : "";
    if (f_.subtype_ == "/Type0") {
      f_.kind_ = Font::Kind::Type0;
      LoadComposite();
      return;
    }
    if (f_.subtype_ == "/Type1") {
      f_.kind_ = Font::Kind::Type1;
    } else if (f_.subtype_ == "/MMType1") {
      f_.kind_ = Font::Kind::MMType1;
    } else if (f_.subtype_ == "/TrueType") {
      f_.kind_ = Font::Kind::TrueType;
    } else if (f_.subtype_ == "/Type3") {
      f_.kind_ = Font::Kind::Type3;
    } else {
      Warn("has the unknown subtype " + (f_.subtype_.empty() ? "(none)" : f_.subtype_) +
           "; read as a Type 1 font");
      f_.kind_ = Font::Kind::Type1;
    }
    LoadSimple();
  }

 private:
  void Warn(const std::string& what) { f_.warnings_.push_back("font " + name_ + " " + what); }

  // A font the page names but does not have (`given` is null, a reference to no object or
  // an object that is no dictionary) is read as MuPDF reads it: a simple font of no name,
  // which MuPDF loads as Times-Roman with the standard encoding and measures with that
  // font's own widths (a code the encoding leaves undefined shows .notdef, 250 wide).
  // Poppler draws and reads nothing of such text; shown as MuPDF shows it, it is searched
  // and redacted as any text.
  void LoadStandIn(QPDFObjectHandle given) {
    const std::string how =
        "; its text is read as Times-Roman with the standard encoding, as "
        "MuPDF reads it";
    if (!given.isNull())
      Warn("is not a dictionary" + how);
    else if (given.isIndirect())
      Warn("names no object of the file" + how);
    else
      f_.warnings_.push_back("a font is missing" + how);
    f_.standIn_ = true;
    f_.kind_ = Font::Kind::Type1;
    f_.dict_ = QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /Encoding /StandardEncoding >>");
    f_.baseFont_ = "Times-Roman";
    LoadSimple();
    // Nothing of it is in the file: the font is what the page gave, and has no name.
    f_.dict_ = given;
    f_.baseFont_.clear();
  }

  QPDFObjectHandle Descriptor(QPDFObjectHandle dict) {
    QPDFObjectHandle descriptor = dict.getKey("/FontDescriptor");
    return descriptor.isDictionary() ? descriptor : QPDFObjectHandle::newNull();
  }

  // The embedded program's stream and its key; null when none is embedded.
  static QPDFObjectHandle ProgramStream(QPDFObjectHandle descriptor, const char** which) {
    if (descriptor.isDictionary()) {
      for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) {
        QPDFObjectHandle stream = descriptor.getKey(key);
        if (!stream.isStream()) continue;
        if (which != nullptr) *which = key + 1;
        return stream;
      }
    }
    return QPDFObjectHandle::newNull();
  }

  // The embedded program, read on first use: only what the dictionary leaves open asks
  // for it. Null when there is none or it cannot be read (a warning says which).
  const FontProgram* Program() {
    if (programTried_) return program_.get();
    programTried_ = true;
    const char* key = "";
    QPDFObjectHandle stream = ProgramStream(descriptor_, &key);
    if (stream.isNull()) return nullptr;
    bool ok = false, tooLarge = false;
    std::string data = StreamData(stream, ok, cos::kFontProgramLimit, &tooLarge);
    if (tooLarge) {
      Warn(std::string("has a ") + key + " larger than " + cos::LimitText(cos::kFontProgramLimit) +
           "; the font is left out");
      return nullptr;
    }
    if (!ok) {
      Warn(std::string("has an unreadable ") + key);
      return nullptr;
    }
    program_ = FontProgram::Load(std::move(data));
    if (!program_) Warn(std::string("has a ") + key + " that FreeType cannot read");
    return program_.get();
  }

  // Ascent and descent from the descriptor, else its font box, else `fallback`.
  void VerticalExtent(QPDFObjectHandle descriptor, const Standard14Font* standard) {
    double ascent = 0, descent = 0;
    if (descriptor.isDictionary()) {
      ascent = cos::NumberOr(descriptor.getKey("/Ascent"), 0);
      descent = cos::NumberOr(descriptor.getKey("/Descent"), 0);
      if (descent > 0) descent = -descent;  // some producers write it positive
      // A descent of 0 is a value left out more often than a font without descenders:
      // the font's box says how deep its glyphs go.
      if (descent == 0) {
        QPDFObjectHandle bbox = descriptor.getKey("/FontBBox");
        if (bbox.isArray() && bbox.getArrayNItems() == 4)
          descent = std::max(-1000.0, std::min(0.0, cos::NumberOr(bbox.getArrayItem(1), 0)));
      }
      if (ascent <= 0 || ascent > 3000 || descent < -3000 || ascent - descent < 100) {
        QPDFObjectHandle bbox = descriptor.getKey("/FontBBox");
        if (bbox.isArray() && bbox.getArrayNItems() == 4) {
          const double bottom = cos::NumberOr(bbox.getArrayItem(1), 0);
          const double top = cos::NumberOr(bbox.getArrayItem(3), 0);
          if (top > bottom) {
            ascent = top;
            descent = std::min(0.0, bottom);
          }
        }
      }
    }
    if (ascent <= 0 && standard != nullptr) {
      ascent = standard->ascent;
      descent = standard->descent;
    }
    if (ascent <= 0 && Program() != nullptr && program_->Ascender() > 0) {
      ascent = program_->Ascender();
      descent = std::min(0.0, program_->Descender());
    }
    if (ascent <= 0) {
      ascent = kDefaultAscent;
      descent = kDefaultDescent;
    }
    f_.ascent_ = ascent;
    f_.descent_ = descent;
  }

  // What the stages of a simple font share: its descriptor and what it says.
  struct Simple {
    QPDFObjectHandle descriptor;
    bool type3 = false;
    bool embedded = false;                     // the descriptor has a font program
    bool symbolic = false;                     // flags: symbolic and not non-symbolic
    const Standard14Font* standard = nullptr;  // a standard font, neither embedded nor Type 3
    QPDFObjectHandle differences;              // the encoding's /Differences, when any
    double missing = -1;                       // /MissingWidth, negative when none
  };

  // A simple font (Type 1, TrueType, Type 3): its program, encoding, widths, glyphs,
  // Unicode values and vertical extent, in that order (each stage uses the ones before).
  void LoadSimple() {
    Simple s;
    s.type3 = f_.kind_ == Font::Kind::Type3;
    s.descriptor = Descriptor(f_.dict_);
    s.embedded = s.descriptor.isDictionary() && (s.descriptor.getKey("/FontFile").isStream() ||
                                                 s.descriptor.getKey("/FontFile2").isStream() ||
                                                 s.descriptor.getKey("/FontFile3").isStream());
    s.standard = s.type3 || s.embedded ? nullptr : FindStandard14(f_.baseFont_);
    if (!s.type3) descriptor_ = s.descriptor;
    // A 32-bit word, written unsigned or signed.
    const auto flags =
        static_cast<uint32_t>(s.descriptor.isDictionary()
                                  ? WholeIn(s.descriptor.getKey("/Flags"), INT32_MIN, UINT32_MAX, 0)
                                  : 0);
    s.symbolic = (flags & 4) != 0 && (flags & 32) == 0;
    if (s.type3) LoadType3Procs();
    LoadBaseEncoding(s);
    ApplyDifferences(s);
    LoadSimpleWidths(s);
    LoadSimpleUnicode(s);
    if (s.type3) {
      Type3Extent();
    } else {
      VerticalExtent(s.descriptor, s.standard);
    }
    f_.standard_ = s.standard;
    f_.embedded_ = s.embedded;
    f_.symbolic_ = s.symbolic;
    // With the program at hand its glyphs are found now; otherwise on the first CodeFor.
    if (s.type3 || !s.embedded || programTried_) {
      std::call_once(f_.glyphsOnce_, [this] { f_.FindGlyphs(program_.get()); });
    } else {
      f_.programStream_ = ProgramStream(s.descriptor, nullptr);
    }
  }

  // A Type 3 font's matrix, glyph procedures and resources.
  void LoadType3Procs() {
    if (!cos::MatrixFromArray(f_.dict_.getKey("/FontMatrix"), f_.fontMatrix_)) {
      Warn("has no valid /FontMatrix; 0.001 is used");
      f_.estimated_ = true;
    }
    f_.charProcs_ = f_.dict_.getKey("/CharProcs");
    f_.type3Resources_ = f_.dict_.getKey("/Resources");
  }

  // The glyph names before /Differences: the named base table, else the font's own
  // (built-in) encoding, else the standard encoding (not for Type 3 fonts nor symbolic
  // TrueType fonts, whose codes mean what their program says).
  void LoadBaseEncoding(Simple& s) {
    const char* const* table = nullptr;
    QPDFObjectHandle encoding = f_.dict_.getKey("/Encoding");
    std::string baseName;
    if (encoding.isName()) {
      baseName = encoding.getName();
    } else if (encoding.isDictionary()) {
      if (encoding.getKey("/BaseEncoding").isName())
        baseName = encoding.getKey("/BaseEncoding").getName();
      s.differences = encoding.getKey("/Differences");
    } else if (!encoding.isNull()) {
      Warn("has an /Encoding that is neither a name nor a dictionary");
    }
    if (!baseName.empty()) {
      table = EncodingTable(baseName);
      if (table == nullptr)
        Warn("has the unknown encoding " + baseName);
      else
        f_.encodingName_ = baseName.substr(1);
    }
    const bool trueType = f_.kind_ == Font::Kind::TrueType;
    if (table == nullptr) {
      const FontProgram* program =
          s.embedded && !trueType && !DictionarySettles(s) ? Program() : nullptr;
      if (s.standard != nullptr && s.standard->builtin != nullptr) {
        table = s.standard->builtin;
        f_.encodingName_ = "FontSpecific";
      } else if (program != nullptr && program->HasBuiltinEncoding()) {
        // An embedded Type 1 or CFF program's own encoding; a CFF program's gaps are
        // filled from the standard encoding, as viewers do.
        const bool cff = program->GetFormat() == FontProgram::Format::Cff;
        for (int c = 0; c < 256; ++c) {
          f_.glyphNames_[c] = program->BuiltinGlyphName(static_cast<unsigned>(c));
          f_.textFromFont_[c] = !f_.glyphNames_[c].empty();
          if (f_.glyphNames_[c].empty() && cff && kStandardEncoding[c] != nullptr)
            f_.glyphNames_[c] = kStandardEncoding[c];
        }
        f_.encodingName_ = "FontSpecific";
      } else if (trueType && !s.symbolic) {
        table = kWinAnsiEncoding;
        f_.encodingName_ = "WinAnsiEncoding";
      } else if (!s.type3 && !(s.symbolic && trueType)) {
        table = kStandardEncoding;
        f_.encodingName_ = "StandardEncoding";
      }
    }
    if (table != nullptr) {
      for (int c = 0; c < 256; ++c) f_.glyphNames_[c] = table[c] != nullptr ? table[c] : "";
      // A standard font's own table is the font's.
      if (s.standard != nullptr && table == s.standard->builtin)
        for (bool& own : f_.textFromFont_) own = true;
    }
  }

  // Whether the dictionary alone says what every code that the font's /Widths give a width
  // shows: /Differences names it or ToUnicode maps it. The base encoding is then moot and
  // the program need not be read for it.
  bool DictionarySettles(const Simple& s) {
    QPDFObjectHandle widths = f_.dict_.getKey("/Widths");
    QPDFObjectHandle differences = s.differences;
    if (!widths.isArray() || !differences.isArray()) return false;
    bool named[256] = {};
    ForEachDifference(differences, [&](int code, const std::string&) { named[code] = true; });
    LoadToUnicode();
    const int first = FirstChar();
    const int n = std::min(widths.getArrayNItems(), 256 - first);
    for (int i = 0; i < n; ++i) {
      const int c = first + i;
      if (named[c] || cos::NumberOr(widths.getArrayItem(i), 0) == 0) continue;
      std::u16string text;
      if (!f_.toUnicode_ || !f_.toUnicode_->Unicode(static_cast<uint32_t>(c), 1, text))
        return false;
    }
    return true;
  }

  void ApplyDifferences(const Simple& s) {
    ForEachDifference(s.differences, [&](int code, const std::string& name) {
      f_.glyphNames_[code] = name.substr(1);
      f_.textFromFont_[code] = true;
    });
  }

  // /FirstChar: 0 to 255, and 0 when it is missing or outside (a warning says so once).
  int FirstChar() {
    QPDFObjectHandle value = f_.dict_.getKey("/FirstChar");
    const int first = static_cast<int>(WholeIn(value, 0, 255, -1));
    if (first >= 0) return first;
    if (value.isNumber() && !firstCharWarned_) {
      Warn("has /FirstChar " + value.unparse() + " outside 0 to 255; 0 is used");
      firstCharWarned_ = true;
    }
    return 0;
  }

  // Widths: /FirstChar and /Widths, /MissingWidth for the codes outside them; without
  // /Widths the standard font's metrics or the program's own advances.
  void LoadSimpleWidths(Simple& s) {
    QPDFObjectHandle widths = f_.dict_.getKey("/Widths");
    s.missing =
        s.descriptor.isDictionary() ? cos::NumberOr(s.descriptor.getKey("/MissingWidth"), -1) : -1;
    const double missing = s.missing;
    const double scale = s.type3 ? f_.fontMatrix_.a * 1000.0 : 1.0;
    if (widths.isArray()) {
      f_.hasWidths_ = true;
      const int first = FirstChar();
      const int n = widths.getArrayNItems();
      for (int i = 0; i < n && first + i < 256; ++i) {
        QPDFObjectHandle w = widths.getArrayItem(i);
        if (!w.isNumber()) continue;
        f_.widths_[first + i] = w.getNumericValue() * scale;
        f_.widthKnown_[first + i] = true;
      }
    } else if (s.type3) {
      Warn("has no /Widths; its glyphs are measured with guessed widths");
      f_.estimated_ = true;
    } else if (s.standard == nullptr && Program() == nullptr) {
      Warn(
          "has no /Widths, no font program and is no standard font; its glyphs are "
          "measured with guessed widths");
      f_.estimated_ = true;
    }
    for (int c = 0; c < 256; ++c) {
      if (f_.widthKnown_[c]) continue;
      if (missing >= 0) {
        f_.widths_[c] = missing * scale;
        f_.widthKnown_[c] = true;
        continue;
      }
      const std::string& glyph = f_.glyphNames_[c];
      double w = -1;
      if (s.standard != nullptr)
        w = Standard14Width(*s.standard, glyph.empty() ? ".notdef" : glyph.c_str());
      if (w < 0 && !f_.hasWidths_ && s.standard == nullptr && Program() != nullptr) {
        if (!glyph.empty()) w = program_->AdvanceForName(glyph);
        if (w < 0 && f_.kind_ == Font::Kind::TrueType)
          w = program_->AdvanceForCode(static_cast<unsigned>(c));
      }
      if (w >= 0) {
        f_.widths_[c] = w;
        f_.widthKnown_[c] = !f_.hasWidths_ || s.standard != nullptr;
      } else {
        f_.widths_[c] = f_.hasWidths_ ? 0 : kGuessedWidth;
      }
    }
    f_.missingWidth_ = missing >= 0 ? missing * scale : 0;
  }

  // Unicode: ToUnicode first, then the glyph name (the glyph list, ligatures, TeX's names),
  // then for a TrueType program the name or Unicode its tables give the code's glyph. A code
  // that ToUnicode maps to no character (`<>`) has none.
  void LoadSimpleUnicode(const Simple& s) {
    LoadToUnicode();
    int unnamed = 0;
    std::vector<int> open;  // codes that neither ToUnicode nor a glyph name settles
    for (int c = 0; c < 256; ++c) {
      std::u16string text;
      if (f_.toUnicode_ && f_.toUnicode_->Unicode(static_cast<uint32_t>(c), 1, text)) {
        if (text.empty()) {
          f_.noCharacter_[c] = true;
          continue;
        }
        if (!IsControl(text)) {
          f_.unicode_[c] = text;
          f_.unicodeKnown_[c] = true;
          f_.textFromFont_[c] = true;
          continue;
        }
      }
      if (!f_.glyphNames_[c].empty()) {
        text = TextForGlyphName(f_.glyphNames_[c]);
        if (!text.empty()) {
          f_.unicode_[c] = text;
          f_.unicodeKnown_[c] = true;
          continue;
        }
      }
      // Codes outside /Widths are shown by no sensible content: they need no program.
      if (!f_.hasWidths_ || f_.widthKnown_[c]) open.push_back(c);
      if (!f_.glyphNames_[c].empty()) ++unnamed;
    }
    if (f_.kind_ == Font::Kind::TrueType && s.embedded && !open.empty() && Program() != nullptr &&
        program_->GetFormat() == FontProgram::Format::TrueType) {
      f_.ownNumbering_ = s.symbolic && NumbersItsOwnWay(open, s);
      for (int c : open) {
        std::string& name = f_.glyphNames_[c];
        const unsigned glyph = program_->TrueTypeGlyph(static_cast<unsigned>(c), s.symbolic, name);
        if (glyph == 0) continue;
        const std::string post = program_->GlyphName(glyph);
        std::u16string text = TextForGlyphName(post);
        if (text.empty()) {
          if (const char32_t u = program_->UnicodeOfGlyph(glyph); u != 0)
            platform::AppendUtf16(text, u);
        }
        if (text.empty() && s.symbolic && name.empty()) {
          // A symbolic subset whose glyphs nothing names (a 'post' table without names, or
          // names of no known character) and whose character map gives no Unicode: the
          // code is read as WinAnsiEncoding's character, as poppler and MuPDF read it
          // whichever of the (3,0) and (1,0) tables maps it. A guess, not the font's own
          // word: the code is not used to draw new text (FindGlyphs). A subset that numbers
          // its glyphs its own way is not read so: its codes have no known text.
          if (const char* guess = kWinAnsiEncoding[c]; guess != nullptr && !f_.ownNumbering_) {
            f_.unicode_[c] = TextForGlyphName(guess);
            f_.unicodeKnown_[c] = !f_.unicode_[c].empty();
          }
          continue;
        }
        if (text.empty()) continue;
        if (!name.empty()) --unnamed;
        if (name.empty()) name = post;
        f_.unicode_[c] = text;
        f_.unicodeKnown_[c] = true;
        f_.textFromFont_[c] = true;
      }
    }
    if (unnamed > 0 && !f_.toUnicode_)
      Warn("has " + std::to_string(unnamed) + " glyph names without a known Unicode value");
    FindGlyphsDrawingNothing(s);
  }

  // Whether a symbolic TrueType font numbers its glyphs its own way: one of the codes that
  // neither ToUnicode nor a glyph name settles lies below 32 (where WinAnsiEncoding has no
  // character and text drawn in it has none either) and has a glyph that neither a name in
  // the program nor its character map's Unicode value says the text of. Printer drivers
  // that embed fonts by their WinAnsiEncoding codes never use those codes; subsets numbered
  // from 1 (pdftops' Type 42 fonts, as Ghostscript writes them back) always do.
  bool NumbersItsOwnWay(const std::vector<int>& open, const Simple& s) {
    for (int c : open) {
      if (c >= 32) break;  // `open` is in order of code
      if (c == 0 || !f_.glyphNames_[c].empty()) continue;
      const unsigned glyph = program_->TrueTypeGlyph(static_cast<unsigned>(c), s.symbolic, "");
      if (glyph != 0 && TextForGlyphName(program_->GlyphName(glyph)).empty() &&
          program_->UnicodeOfGlyph(glyph) == 0)
        return true;
    }
    return false;
  }

  // Which codes that ToUnicode maps to no character show a glyph that draws nothing (a
  // space): its glyph in the embedded program has no outline, or a font that is not
  // embedded names a blank.
  void FindGlyphsDrawingNothing(const Simple& s) {
    if (s.type3 || std::none_of(std::begin(f_.noCharacter_), std::end(f_.noCharacter_),
                                [](bool none) { return none; }))
      return;
    const FontProgram* program = s.embedded ? Program() : nullptr;
    for (int c = 0; c < 256; ++c) {
      if (!f_.noCharacter_[c]) continue;
      const std::string& name = f_.glyphNames_[c];
      if (!s.embedded) {
        const std::u16string text = TextForGlyphName(name);
        f_.drawsNothing_[c] = !text.empty() && std::all_of(text.begin(), text.end(),
                                                           [](char16_t u) { return u == u' '; });
        continue;
      }
      if (program == nullptr) continue;
      const unsigned glyph =
          program->GetFormat() == FontProgram::Format::TrueType
              ? program->TrueTypeGlyph(static_cast<unsigned>(c), s.symbolic, name)
              : program->GlyphForName(name);
      f_.drawsNothing_[c] = glyph != 0 && program->DrawsNothing(glyph);
    }
  }

  // A Type 3 font's ascent and descent: its /FontBBox's vertical extent in text space.
  void Type3Extent() {
    QPDFObjectHandle bbox = f_.dict_.getKey("/FontBBox");
    double top = 0, bottom = 0;
    if (bbox.isArray() && bbox.getArrayNItems() == 4) {
      // Through the font matrix's y column.
      const Matrix& m = f_.fontMatrix_;
      const double y1 = cos::NumberOr(bbox.getArrayItem(1), 0),
                   y3 = cos::NumberOr(bbox.getArrayItem(3), 0);
      top = std::max(y1, y3) * m.d * 1000.0;
      bottom = std::min(y1, y3) * m.d * 1000.0;
      if (top < bottom) std::swap(top, bottom);
    }
    if (top > bottom) {
      f_.ascent_ = top;
      f_.descent_ = bottom;
    } else {
      f_.ascent_ = kDefaultAscent;
      f_.descent_ = kDefaultDescent;
    }
  }

  static bool IsControl(const std::u16string& text) {
    return text.empty() || (text.size() == 1 && text[0] < 0x20 && text[0] != 0x09 &&
                            text[0] != 0x0A && text[0] != 0x0D);
  }

  void LoadToUnicode() {
    if (toUnicodeLoaded_) return;
    toUnicodeLoaded_ = true;
    QPDFObjectHandle toUnicode = f_.dict_.getKey("/ToUnicode");
    using State = Font::ToUnicodeState;
    if (toUnicode.isStream()) {
      bool ok = false;
      const std::string data = StreamData(toUnicode, ok);
      if (ok) {
        f_.toUnicode_ = CMap::Parse(data);
      } else {
        Warn("has an unreadable /ToUnicode");
      }
      f_.toUnicodeState_ = f_.toUnicode_ ? State::Present : State::Unreadable;
    } else if (toUnicode.isName() && toUnicode.getName() != "/Identity") {
      f_.toUnicode_ = CMap::Predefined(toUnicode.getName().substr(1));
      f_.toUnicodeState_ = f_.toUnicode_ ? State::Present : State::Unknown;
    }
  }

  void LoadComposite() {
    QPDFObjectHandle dict = f_.dict_;
    QPDFObjectHandle encoding = dict.getKey("/Encoding");
    if (encoding.isName()) {
      f_.encodingName_ = encoding.getName().substr(1);
      f_.encoding_ = CMap::Predefined(f_.encodingName_);
      if (!f_.encoding_) Warn("uses the CMap " + f_.encodingName_ + ", which is not installed");
    } else if (encoding.isStream()) {
      bool ok = false;
      const std::string data = StreamData(encoding, ok);
      if (ok) f_.encoding_ = CMap::Parse(data);
      QPDFObjectHandle name = encoding.getDict().getKey("/CMapName");
      f_.encodingName_ = name.isName() ? name.getName().substr(1) : "";
      if (!f_.encoding_) Warn("has an unreadable embedded CMap");
    } else {
      Warn("has no /Encoding CMap");
    }
    if (!f_.encoding_) {
      f_.encoding_ = CMap::Predefined("Identity-H");
      f_.estimated_ = true;
    }
    f_.vertical_ = f_.encoding_->WMode() == 1;

    QPDFObjectHandle cidFont;
    QPDFObjectHandle descendants = dict.getKey("/DescendantFonts");
    if (descendants.isArray() && descendants.getArrayNItems() > 0)
      cidFont = descendants.getArrayItem(0);
    if (!cidFont.isDictionary()) {
      f_.hasCidFont_ = false;
      Warn("has no descendant CID font; its glyphs are measured with guessed widths");
      f_.estimated_ = true;
      f_.defaultWidth_ = kGuessedWidth;
      f_.ascent_ = kDefaultAscent;
      f_.descent_ = kDefaultDescent;
      LoadToUnicode();
      return;
    }
    f_.defaultWidth_ = cos::NumberOr(cidFont.getKey("/DW"), 1000);
    ReadCidWidths(cidFont.getKey("/W"), false);
    QPDFObjectHandle dw2 = cidFont.getKey("/DW2");
    if (dw2.isArray() && dw2.getArrayNItems() == 2) {
      f_.defaultVY_ = cos::NumberOr(dw2.getArrayItem(0), 880);
      f_.defaultW1_ = cos::NumberOr(dw2.getArrayItem(1), -1000);
    }
    if (f_.vertical_) ReadCidWidths(cidFont.getKey("/W2"), true);
    QPDFObjectHandle descriptor = Descriptor(cidFont);
    VerticalExtent(descriptor, nullptr);
    LoadToUnicode();
    f_.cidProgramStream_ = ProgramStream(descriptor, nullptr);
    QPDFObjectHandle cidSubtype = cidFont.getKey("/Subtype");
    f_.cidTrueType_ = cidSubtype.isName() && cidSubtype.getName() == "/CIDFontType2";
    f_.cidToGidMap_ = cidFont.getKey("/CIDToGIDMap");
    QPDFObjectHandle info = cidFont.getKey("/CIDSystemInfo");
    if (info.isDictionary() && info.getKey("/Registry").isString() &&
        info.getKey("/Ordering").isString())
      f_.collection_ = info.getKey("/Registry").getStringValue() + "-" +
                       info.getKey("/Ordering").getStringValue();
    if (!f_.toUnicode_) {
      // The character collection's own CID-to-Unicode table (poppler-data), when it has one.
      if (!f_.collection_.empty()) f_.cidToUnicode_ = CollectionUnicode(f_.collection_);
      if (!f_.cidToUnicode_ && f_.cidProgramStream_.isNull())
        Warn("has no /ToUnicode; its text is not known");
    }
  }

  // /W: c [w1 w2 ...] or c_first c_last w; /W2: c [w1y vx vy ...] or c_first c_last w1y vx vy.
  void ReadCidWidths(QPDFObjectHandle array, bool vertical) {
    if (!array.isArray()) return;
    auto& out = vertical ? f_.cidVertical_ : f_.cidWidths_;
    const int n = array.getArrayNItems();
    const int group = vertical ? 3 : 1;
    for (int i = 0; i < n;) {
      QPDFObjectHandle first = array.getArrayItem(i);
      if (!first.isNumber()) {
        ++i;
        continue;
      }
      // CIDs below 0 count as 0; those past the top of the CID range have no width here.
      const int64_t c = first.getNumericValue() < 0 ? 0 : WholeIn(first, 0, kTopCid, -1);
      if (i + 1 < n && array.getArrayItem(i + 1).isArray()) {
        QPDFObjectHandle list = array.getArrayItem(i + 1);
        const int m = list.getArrayNItems();
        for (int k = 0; k + group <= m && c >= 0 && c + k / group <= kTopCid; k += group) {
          Font::WidthRange r;
          r.first = r.last = static_cast<uint32_t>(c + k / group);
          r.width = cos::NumberOr(list.getArrayItem(k), 0);
          if (vertical) {
            r.vx = cos::NumberOr(list.getArrayItem(k + 1), 0);
            r.vy = cos::NumberOr(list.getArrayItem(k + 2), 0);
          }
          out.push_back(r);
        }
        i += 2;
      } else {
        if (i + 1 + group >= n) break;  // c_first c_last and the values of the range
        QPDFObjectHandle last = array.getArrayItem(i + 1);
        if (!last.isNumber()) {
          ++i;
          continue;
        }
        const int64_t to = last.getNumericValue() < 0 ? 0 : WholeIn(last, 0, kTopCid, -1);
        if (c < 0 || to < 0) {
          i += 2 + group;
          continue;
        }
        Font::WidthRange r;
        r.first = static_cast<uint32_t>(c);
        r.last = static_cast<uint32_t>(to);
        r.width = cos::NumberOr(array.getArrayItem(i + 2), 0);
        if (vertical) {
          r.vx = cos::NumberOr(array.getArrayItem(i + 3), 0);
          r.vy = cos::NumberOr(array.getArrayItem(i + 4), 0);
        }
        if (r.last >= r.first) out.push_back(r);
        i += 2 + group;
      }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }

  Font& f_;
  std::string name_;
  QPDFObjectHandle descriptor_ = QPDFObjectHandle::newNull();
  bool programTried_ = false;
  bool toUnicodeLoaded_ = false;
  bool firstCharWarned_ = false;
  std::unique_ptr<FontProgram> program_;
};

// Which codes have a glyph: in the embedded program (the glyph its name, or for a TrueType
// program its character maps, give the code), in the standard font's metrics, or (a font
// that is neither embedded nor standard) wherever the encoding names a glyph. An embedded
// symbolic font's code counts only where the font itself says what it shows: a standard
// encoding's names mean nothing for codes that subsets number as they please.
void Font::FindGlyphs(const FontProgram* program) const {
  const bool type3 = kind_ == Kind::Type3;
  for (int c = 0; c < 256; ++c) {
    const std::string& glyph = glyphNames_[c];
    bool present = false;
    if (type3) {
      present = !glyph.empty();
    } else if (embedded_) {
      if (program != nullptr) {
        if (program->GetFormat() == FontProgram::Format::TrueType) {
          present = program->TrueTypeGlyph(static_cast<unsigned>(c), symbolic_,
                                           glyph == ".notdef" ? std::string() : glyph) != 0;
        } else {
          present = !glyph.empty() && glyph != ".notdef" && program->GlyphForName(glyph) != 0;
        }
      }
      if (symbolic_ && !textFromFont_[c]) present = false;
    } else if (standard_ != nullptr) {
      present = !glyph.empty() && Standard14Width(*standard_, glyph.c_str()) >= 0;
    } else {
      present = !glyph.empty();
    }
    glyphPresent_[c] = present;
  }
}

std::shared_ptr<const Font> Font::Load(QPDFObjectHandle dict) {
  std::shared_ptr<Font> font(new Font);
  FontLoader(*font).Load(dict);
  if (font->kind_ != Kind::Type0) {
    font->simpleChars_ = std::make_unique<FontChar[]>(256);
    for (unsigned code = 0; code < 256; ++code) {
      const char byte = static_cast<char>(code);
      font->simpleChars_[code] = font->NextChar(std::string_view(&byte, 1), 0);
    }
  }
  return font;
}

Font::~Font() = default;

bool Font::CodeFor(char32_t c, uint32_t& code) const {
  if (kind_ == Kind::Type0 || kind_ == Kind::Unknown || standIn_) return false;
  std::call_once(glyphsOnce_, [this] {
    std::unique_ptr<FontProgram> program;
    bool ok = false;
    std::string data = StreamData(programStream_, ok, cos::kFontProgramLimit);
    if (ok) program = FontProgram::Load(std::move(data));
    FindGlyphs(program.get());
  });
  std::u16string text;
  platform::AppendUtf16(text, c);
  for (uint32_t k = 0; k < 256; ++k) {
    if (!unicodeKnown_[k] || unicode_[k] != text || !glyphPresent_[k]) continue;
    if (hasWidths_ && !widthKnown_[k]) continue;
    if (kind_ == Kind::Type3 && CharProc(k).isNull()) continue;
    code = k;
    return true;
  }
  return false;
}

namespace {

bool HasPrivateUse(const std::u16string& text) {
  for (size_t i = 0; i < text.size();) {
    const char32_t c = platform::DecodeUtf16(text, i);
    if ((c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFD)) return true;
  }
  return false;
}

}  // namespace

std::string Font::UnreadableReason(const FontChar& ch) const {
  std::u16string mapped;
  const bool inToUnicode = toUnicode_ && toUnicode_->Unicode(ch.code, ch.length, mapped);
  if (HasPrivateUse(ch.text)) {
    if (inToUnicode && mapped == ch.text)
      return "its ToUnicode maps them to private-use characters";
    if (kind_ != Kind::Type0 && ch.code < 256 && !glyphNames_[ch.code].empty() &&
        TextForGlyphName(glyphNames_[ch.code]) == ch.text)
      return "their glyph names are private-use code points";
    return "its program gives them private-use code points only";
  }
  if (standIn_)
    return "no such font, and the standard encoding it is read with has no character for their "
           "codes";
  std::string toUnicode;
  switch (toUnicodeState_) {
    case ToUnicodeState::None:
      toUnicode = "no ToUnicode";
      break;
    case ToUnicodeState::Unreadable:
      toUnicode = "an unreadable ToUnicode";
      break;
    case ToUnicodeState::Unknown:
      toUnicode = "a ToUnicode CMap that is not installed";
      break;
    case ToUnicodeState::Present:
      toUnicode = !inToUnicode ? "a ToUnicode without their codes"
                  : mapped.find(u'\uFFFD') != std::u16string::npos
                      ? "a ToUnicode that maps them to U+FFFD"
                      : "a ToUnicode that maps them to control characters";
      break;
  }
  if (kind_ == Kind::Type0) {
    if (!hasCidFont_) return "a Type 0 font with no descendant CID font and " + toUnicode;
    std::string reason = "a CID font with " + toUnicode;
    // The collection's table is read only for a font without ToUnicode.
    if (toUnicodeState_ != ToUnicodeState::Present) {
      if (collection_.empty())
        reason += " and no character collection";
      else if (!cidToUnicode_)
        reason += " and a non-Unicode ordering, " + collection_;
      else
        reason += ", whose ordering " + collection_ + " has no character for them";
    }
    if (!cidProgramStream_.isNull()) reason += ", and no glyph names in its program";
    return reason;
  }
  if (ownNumbering_ || ch.code > 255 || glyphNames_[ch.code].empty() ||
      glyphNames_[ch.code] == ".notdef")
    return toUnicode + " and no glyph names";
  return toUnicode + " and glyph names of no known character";
}

QPDFObjectHandle Font::CharProc(uint32_t code) const {
  if (kind_ != Kind::Type3 || code > 255 || !charProcs_.isDictionary())
    return QPDFObjectHandle::newNull();
  const std::string& glyph = glyphNames_[code];
  if (glyph.empty()) return QPDFObjectHandle::newNull();
  return charProcs_.getKey("/" + glyph);
}

double Font::CidWidth(uint32_t cid) const {
  auto it = std::upper_bound(cidWidths_.begin(), cidWidths_.end(), cid,
                             [](uint32_t c, const WidthRange& r) { return c < r.first; });
  while (it != cidWidths_.begin()) {
    --it;
    if (cid >= it->first && cid <= it->last) return it->width;
    if (it->last < cid && cid - it->first > 0x10000) break;  // it->first <= cid
  }
  return defaultWidth_;
}

FontChar Font::NextChar(std::string_view bytes, size_t pos) const {
  FontChar ch;
  if (kind_ != Kind::Type0) {
    const auto code = static_cast<unsigned char>(bytes[pos]);
    ch.code = ch.cid = code;
    ch.length = 1;
    ch.width = widths_[code];
    ch.estimated = estimated_ || !widthKnown_[code];
    if (unicodeKnown_[code]) ch.text = unicode_[code];
    ch.noCharacter = noCharacter_[code];
    ch.drawsNothing = drawsNothing_[code];
    return ch;
  }
  ch.length = encoding_->CodeLength(bytes, pos);
  ch.code = CodeValue(bytes.substr(pos, static_cast<size_t>(ch.length)));
  bool found = false;
  ch.cid = encoding_->Cid(ch.code, ch.length, found);
  ch.width = CidWidth(ch.cid);
  ch.estimated = estimated_;
  if (vertical_) {
    ch.vwidth = defaultW1_;
    ch.vorigin = Point{ch.width / 2, defaultVY_};
    auto it = std::upper_bound(cidVertical_.begin(), cidVertical_.end(), ch.cid,
                               [](uint32_t c, const WidthRange& r) { return c < r.first; });
    while (it != cidVertical_.begin()) {
      --it;
      if (ch.cid >= it->first && ch.cid <= it->last) {
        ch.vwidth = it->width;
        ch.vorigin = Point{it->vx, it->vy};
        break;
      }
    }
  }
  std::u16string text;
  if (toUnicode_ && toUnicode_->Unicode(ch.code, ch.length, text)) {
    ch.text = text;
    ch.noCharacter = text.empty();
    if (ch.noCharacter) {
      const unsigned glyph = CidGlyph(ch.cid);
      const std::lock_guard<std::mutex> lock(cidProgramMutex_);
      ch.drawsNothing = glyph != 0 && cidProgram_->DrawsNothing(glyph);
    }
  } else if (!(text = ProgramText(ch.cid)).empty()) {
    ch.text = text;
  } else if (cidToUnicode_ && ch.cid < cidToUnicode_->size() && (*cidToUnicode_)[ch.cid] != 0) {
    platform::AppendUtf16(ch.text, (*cidToUnicode_)[ch.cid]);
  }
  return ch;
}

// The embedded program's glyph of a CID: through /CIDToGIDMap (CIDFontType2) or the charset
// of a CID-keyed CFF program, else the CID itself. 0 when there is no program or no glyph.
unsigned Font::CidGlyph(uint32_t cid) const {
  if (cidProgramStream_.isNull()) return 0;
  std::call_once(cidProgramOnce_, [this] {
    bool ok = false;
    std::string data = StreamData(cidProgramStream_, ok, cos::kFontProgramLimit);
    if (ok) cidProgram_ = FontProgram::Load(std::move(data));
    if (cidTrueType_ && cidToGidMap_.isStream()) {
      cidToGid_ = StreamData(cidToGidMap_, ok);
      if (!ok || cidToGid_.empty()) cidToGid_ = std::string(2, '\0');  // reads as no glyph
    }
  });
  if (!cidProgram_) return 0;
  unsigned glyph = cid;
  if (cidTrueType_) {
    if (!cidToGid_.empty()) {
      if (2 * static_cast<size_t>(cid) + 1 >= cidToGid_.size()) return 0;
      glyph = (static_cast<unsigned char>(cidToGid_[2 * cid]) << 8) |
              static_cast<unsigned char>(cidToGid_[2 * cid + 1]);
    }
  } else if (cidProgram_->GetFormat() == FontProgram::Format::CidKeyedCff) {
    const std::lock_guard<std::mutex> lock(cidProgramMutex_);
    glyph = cidProgram_->GlyphForCid(cid);
  }
  const std::lock_guard<std::mutex> lock(cidProgramMutex_);
  return glyph < cidProgram_->GlyphCount() ? glyph : 0;
}

// The text the embedded program gives a CID: its glyph's name (a TrueType 'post' table, a
// CFF program that names its glyphs), else the Unicode value a TrueType character map gives
// the glyph. Empty when there is no program or it says nothing.
std::u16string Font::ProgramText(uint32_t cid) const {
  const unsigned glyph = CidGlyph(cid);
  if (glyph == 0) return {};
  const std::lock_guard<std::mutex> lock(cidProgramMutex_);
  std::u16string text = TextForGlyphName(cidProgram_->GlyphName(glyph));
  if (text.empty()) {
    if (const char32_t u = cidProgram_->UnicodeOfGlyph(glyph); u != 0)
      platform::AppendUtf16(text, u);
  }
  return text;
}

namespace {

uint64_t CharKey(uint32_t code, int length) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(length)) << 32) | code;
}

}  // namespace

const FontChar& Font::Char(std::string_view bytes, size_t pos) const {
  if (simpleChars_) return simpleChars_[static_cast<unsigned char>(bytes[pos])];
  const int length = encoding_->CodeLength(bytes, pos);
  const uint64_t key = CharKey(CodeValue(bytes.substr(pos, static_cast<size_t>(length))), length);
  const std::lock_guard<std::mutex> lock(charsMutex_);
  auto found = compositeChars_.find(key);
  if (found == compositeChars_.end())
    found = compositeChars_.emplace(key, NextChar(bytes, pos)).first;
  return found->second;
}

const FontChar& Font::Keep(const FontChar& ch) const {
  const uint64_t key = CharKey(ch.code, ch.length);
  const std::lock_guard<std::mutex> lock(charsMutex_);
  const auto [first, last] = keptChars_.equal_range(key);
  for (auto it = first; it != last; ++it)
    if (it->second == ch) return it->second;
  return keptChars_.emplace(key, ch)->second;
}

}  // namespace qs::host::content
