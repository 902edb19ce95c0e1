// Bates numbers and text watermarks drawn onto pages.
#include "batch/PageStamps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <platform/Unicode.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "cos/CosImpl.h"
#include "font/FontEncodings.h"
#include "font/FontGlyphNames.h"
#include "font/FontStandard14.h"
#include "pdedit/SysFonts.h"
#include "runtime/HostImpl.h"

namespace qs::host::batch {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLeading = 1.2;  // line distance as a multiple of the font size

std::string Num(double value) {
  if (!std::isfinite(value)) value = 0;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

// The standard font a name means, Helvetica for a name that means none and for the symbol
// faces (which have no WinAnsiEncoding).
const content::Standard14Font& FontFor(const std::string& name) {
  const content::Standard14Font* font = content::FindStandard14(name);
  if (font == nullptr || font->builtin != nullptr) font = content::FindStandard14("Helvetica");
  return *font;
}

std::string AtomText(ASConstCab cab, const char* key, const char* fallback) {
  if (cab == nullptr || impl::ASCabGetType(cab, key) != kASValueAtom) return fallback;
  const char* text = impl::ASAtomGetString(impl::ASCabGetAtom(cab, key, ASAtomNull));
  return text != nullptr && *text != 0 ? text : fallback;
}

std::string TextValue(ASConstCab cab, const char* key) {
  if (cab == nullptr) return {};
  switch (impl::ASCabGetType(cab, key)) {
    case kASValueText:
      return platform::Utf16ToUtf8(impl::ASTextGetUnicode(impl::ASCabGetText(cab, key)));
    case kASValueString:
      return impl::ASCabGetString(cab, key);
    default:
      return {};
  }
}

double DoubleValue(ASConstCab cab, const char* key, double fallback) {
  if (cab == nullptr) return fallback;
  switch (impl::ASCabGetType(cab, key)) {
    case kASValueDouble:
      return impl::ASCabGetDouble(cab, key, fallback);
    case kASValueInteger:
      return impl::ASCabGetInt(cab, key, 0);
    default:
      return fallback;
  }
}

ASInt32 IntValue(ASConstCab cab, const char* key, ASInt32 fallback) {
  return cab != nullptr && impl::ASCabGetType(cab, key) == kASValueInteger
             ? impl::ASCabGetInt(cab, key, fallback)
             : fallback;
}

bool BoolValue(ASConstCab cab, const char* key, bool fallback) {
  return cab != nullptr && impl::ASCabGetType(cab, key) == kASValueBool
             ? impl::ASCabGetBool(cab, key, fallback) != 0
             : fallback;
}

// The cabinet at a path of keys separated by "/"; null when a part is missing.
ASConstCab SubCab(ASConstCab cab, const std::string& path) {
  size_t start = 0;
  while (cab != nullptr && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string key =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (impl::ASCabGetType(cab, key.c_str()) != kASValueCabinet) return nullptr;
    cab = impl::ASCabGetCab(cab, key.c_str());
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return cab;
}

// The fill colour operator of "<prefix>1".."<prefix>4" in the colour space named.
std::string FillColour(ASConstCab cab, const char* prefix, const std::string& space) {
  double c[4];
  for (int i = 0; i < 4; ++i) {
    const std::string key = prefix + std::to_string(i + 1);
    c[i] = std::clamp(DoubleValue(cab, key.c_str(), i == 3 ? 1.0 : 0.0), 0.0, 1.0);
  }
  if (space == "DeviceGray") return Num(c[0]) + " g\n";
  if (space == "DeviceCMYK")
    return Num(c[0]) + " " + Num(c[1]) + " " + Num(c[2]) + " " + Num(c[3]) + " k\n";
  return Num(c[0]) + " " + Num(c[1]) + " " + Num(c[2]) + " rg\n";
}

// UTF-8 text as WinAnsiEncoding bytes, "?" for a character the encoding lacks.
std::string WinAnsiBytes(const std::string& utf8) {
  const auto& codes = content::WinAnsiCodes();
  std::string out;
  for (char16_t c : platform::Utf8ToUtf16(utf8)) {
    const auto found = codes.find(c == u'\t' ? u' ' : c);
    out += static_cast<char>(found != codes.end() ? found->second : '?');
  }
  return out;
}

// Whether WinAnsiEncoding has every character of the UTF-8 text (a tab is drawn as a space).
bool IsWinAnsi(const std::string& utf8) {
  const auto& codes = content::WinAnsiCodes();
  for (char16_t c : platform::Utf8ToUtf16(utf8))
    if (codes.find(c == u'\t' ? u' ' : c) == codes.end()) return false;
  return true;
}

std::string Literal(const std::string& bytes) {
  std::string out = "(";
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
}

double TextWidth(const content::Standard14Font& font, const std::string& bytes, double size) {
  double width = 0;
  for (unsigned char b : bytes) {
    const char* glyph = content::kWinAnsiEncoding[b];
    const int w = glyph != nullptr ? content::Standard14Width(font, glyph) : -1;
    width += w >= 0 ? w : 500;
  }
  return width * size / 1000.0;
}

struct Box {
  double left, bottom, right, top;
};

Box CropBox(QPDFObjectHandle page) {
  QPDFObjectHandle::Rectangle r = QPDFPageObjectHelper(page).getCropBox().getArrayAsRectangle();
  return {std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
          std::max(r.lly, r.ury)};
}

// Puts one stamp on the page: `draw` gets the font's resource name and answers the content.
class PageStamper {
 public:
  PageStamper(PDDocRec& doc, const content::Standard14Font& font, double opacity)
      : doc_(doc), qpdf_(*doc.cos->qpdf), opacity_(opacity) {
    // Resources and boxes inherited from the page tree are made the pages' own, so that a
    // resource added to one page reaches no other through a shared ancestor.
    QPDFPageDocumentHelper(qpdf_).pushInheritedAttributesToPage();
    font_ = qpdf_.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /Encoding /WinAnsiEncoding >>"));
    font_.replaceKey("/BaseFont", QPDFObjectHandle::newName("/" + std::string(font.name)));
    if (opacity_ < 1) {
      state_ = qpdf_.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /ExtGState >>"));
      state_.replaceKey("/ca", QPDFObjectHandle::newReal(opacity_, 3));
      state_.replaceKey("/CA", QPDFObjectHandle::newReal(opacity_, 3));
    }
  }

  // Fonts drawn besides the standard one (a Unicode text's faces): `draw` gets their
  // resource names after the standard font's, in the order given.
  void SetFonts(std::vector<QPDFObjectHandle> fonts) { fonts_ = std::move(fonts); }

  // `draw` gets the standard font's resource name and answers the content.
  template <typename Draw>
  void Stamp(QPDFObjectHandle page, bool behind, Draw draw) {
    StampWith(page, behind, [&](const std::vector<std::string>& names) { return draw(names[0]); });
  }

  // `draw` gets the resource names of all the fonts and answers the content.
  template <typename Draw>
  void StampWith(QPDFObjectHandle page, bool behind, Draw draw) {
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!resources.isDictionary()) {
      resources = QPDFObjectHandle::newDictionary();
      page.replaceKey("/Resources", resources);
    }
    int suffix = 1;
    std::vector<std::string> fontNames;
    fontNames.push_back(resources.getUniqueResourceName("/QsStampF", suffix));
    Category(resources, "/Font").replaceKey(fontNames.back(), font_);
    for (const QPDFObjectHandle& font : fonts_) {
      fontNames.push_back(resources.getUniqueResourceName("/QsStampF", suffix));
      Category(resources, "/Font").replaceKey(fontNames.back(), font);
    }
    std::string content = "q\n";
    if (state_.isInitialized()) {
      const std::string stateName = resources.getUniqueResourceName("/QsStampGS", suffix);
      Category(resources, "/ExtGState").replaceKey(stateName, state_);
      content += stateName + " gs\n";
    }
    content += draw(fontNames) + "Q\n";
    QPDFPageObjectHelper helper(page);
    if (behind) {
      helper.addPageContents(QPDFObjectHandle::newStream(&qpdf_, content), true);
    } else {
      helper.addPageContents(QPDFObjectHandle::newStream(&qpdf_, "q\n"), true);
      helper.addPageContents(QPDFObjectHandle::newStream(&qpdf_, "Q\n" + content), false);
    }
    cos::MarkChanged(*doc_.cos);
  }

 private:
  static QPDFObjectHandle Category(QPDFObjectHandle resources, const char* key) {
    QPDFObjectHandle category = resources.getKey(key);
    if (!category.isDictionary()) {
      category = QPDFObjectHandle::newDictionary();
      resources.replaceKey(key, category);
    }
    return category;
  }

  PDDocRec& doc_;
  QPDF& qpdf_;
  double opacity_;
  QPDFObjectHandle font_;
  std::vector<QPDFObjectHandle> fonts_;
  QPDFObjectHandle state_;
};

// A line drawn in the faces of an installed font: runs of glyph ids, each in one face.
struct FaceRun {
  size_t font = 0;    // index into UnicodeLines::fonts
  std::string codes;  // two bytes a glyph
};
struct UnicodeLine {
  std::vector<FaceRun> runs;
  double width = 0;  // thousandths of the size
};
struct UnicodeLines {
  std::vector<content::EmbeddedFont*> fonts;
  std::vector<UnicodeLine> lines;
};

// Lines outside WinAnsiEncoding drawn in the installed Unicode font, each character in a
// face that has it (the font's own or a fallback), in the order the line is shown (its
// right-to-left runs shaped), the glyphs recorded as used in `doc` so
// that each face's subset holds them. Raises, naming the character, when no installed face
// has one: a stamp never shows a missing glyph in place of what it was given.
UnicodeLines MapUnicodeLines(PDDocRec& doc, const std::vector<std::string>& lines,
                             std::shared_ptr<content::EmbeddedFont>& keep, const char* command) {
  PDSysFontRec face;
  if (!keep &&
      (!content::FindSystemFace("Arial", face) || !(keep = content::EmbeddedFont::Create(face))))
    Raise(kASErrUnsupported, std::string(command) + ": no installed font can draw the text");
  UnicodeLines out;
  for (const std::string& line : lines) {
    std::u16string units;
    for (size_t at = 0; at < line.size();) {
      const char32_t c = platform::DecodeUtf8(line, at);
      platform::AppendUtf16(units, c == U'\t' ? U' ' : c);
    }
    UnicodeLine drawn;
    // In the order the line is shown, its right-to-left runs shaped.
    for (const content::SysGlyph& g : keep->MapLine(units)) {
      if (g.ch.cid == 0) {
        size_t at = 0;
        const char32_t c = g.ch.text.empty() ? 0 : platform::DecodeUtf16(g.ch.text, at);
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        Raise(kASErrUnsupported,
              std::string(command) + ": no installed font has the character " + code);
      }
      content::EmbeddedFont* owner = content::EmbeddedFont::Of(g.font.get());
      owner->UseIn(*doc.cos, g.ch.cid, g.ch.text);
      size_t index = std::find(out.fonts.begin(), out.fonts.end(), owner) - out.fonts.begin();
      if (index == out.fonts.size()) out.fonts.push_back(owner);
      if (drawn.runs.empty() || drawn.runs.back().font != index) drawn.runs.push_back({index, {}});
      drawn.runs.back().codes += static_cast<char>(g.ch.cid >> 8);
      drawn.runs.back().codes += static_cast<char>(g.ch.cid & 0xFF);
      drawn.width += g.ch.width;
    }
    out.lines.push_back(std::move(drawn));
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out + ">";
}

// Pages first..last of the document, -1 meaning the first or the last page.
std::pair<int, int> PageSpan(int first, int last, int count) {
  if (first < 0) first = 0;
  if (last < 0 || last >= count) last = count - 1;
  return {first, last};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

}  // namespace

void StampBatesNumbers(PDDocRec& doc, ASConstCab params) {
  ASConstCab headFoot = SubCab(params, "HeadFoot");
  ASConstCab command = SubCab(params, "HeadFootCmd");
  struct Field {
    ASConstCab cab;
    bool footer;
    int position;  // 0 left, 1 centre, 2 right
  };
  std::vector<Field> fields;
  static const char* const kPositions[] = {"LEFT", "CENTER", "RIGHT"};
  for (int footer = 0; footer < 2; ++footer) {
    for (int position = 0; position < 3; ++position) {
      const std::string path =
          std::string(footer ? "HeadFoot/FOOTER/Foot/" : "HeadFoot/HEADER/Head/") +
          kPositions[position];
      ASConstCab field = SubCab(params, path);
      if (field != nullptr && IntValue(field, "0Field", 0) == 1)
        fields.push_back({field, footer != 0, position});
    }
  }
  if (fields.empty()) return;

  const std::vector<QPDFObjectHandle> pages = pd::Pages(doc);
  const auto [first, last] = PageSpan(IntValue(command, "START", 0), IntValue(command, "END", -1),
                                      static_cast<int>(pages.size()));
  const double top = DoubleValue(command, "TopMargin", 36),
               bottom = DoubleValue(command, "BottomMargin", 36);
  const double left = DoubleValue(command, "LeftMargin", 36),
               right = DoubleValue(command, "RightMargin", 36);
  const std::string colour =
      FillColour(headFoot, "Color", AtomText(headFoot, "ColorSpace", "DeviceRGB"));

  // A prefix or suffix outside WinAnsiEncoding makes its numbers drawn in the installed
  // Unicode font; one with a character no installed font has stops the command before any
  // page is stamped.
  std::shared_ptr<content::EmbeddedFont> unicodeFont;
  for (const Field& field : fields) {
    const std::string affixes =
        TextValue(field.cab, "0BatesPrefix") + TextValue(field.cab, "0BatesSuffix");
    if (!IsWinAnsi(affixes))
      MapUnicodeLines(doc, {affixes + "0123456789"}, unicodeFont, "BatesCmd");
  }

  for (const Field& field : fields) {
    const content::Standard14Font& font = FontFor(AtomText(
        field.cab, "0FontName", AtomText(headFoot, "DefaultFontName", "Helvetica").c_str()));
    const double size =
        DoubleValue(field.cab, "0FontSize", DoubleValue(headFoot, "DefaultFontSize", 10));
    if (!(size > 0)) Raise(kASErrBadParameter, "BatesCmd: the font size must be above 0");
    const int digits = std::clamp<int>(IntValue(field.cab, "0BatesNumDigits", 6), 1, 32);
    const ASInt32 start = IntValue(field.cab, "0BatesStartNum", 1);
    const std::string prefix = TextValue(field.cab, "0BatesPrefix");
    const std::string suffix = TextValue(field.cab, "0BatesSuffix");
    const bool plain = IsWinAnsi(prefix + suffix);
    PageStamper stamper(doc, font, 1.0);
    for (int p = first; p <= last; ++p) {
      char number[48];
      std::snprintf(number, sizeof number, "%0*lld", digits,
                    static_cast<long long>(start) + (p - first));
      const std::string text = prefix + number + suffix;
      std::string bytes;
      UnicodeLines unicode;
      double width = 0;
      if (plain) {
        bytes = WinAnsiBytes(text);
        width = TextWidth(font, bytes, size);
      } else {
        unicode = MapUnicodeLines(doc, {text}, unicodeFont, "BatesCmd");
        width = unicode.lines[0].width * size / 1000.0;
        std::vector<QPDFObjectHandle> faces;
        for (content::EmbeddedFont* face : unicode.fonts)
          faces.push_back(face->ObjectFor(*doc.cos));
        stamper.SetFonts(std::move(faces));
      }
      const Box box = CropBox(pages[static_cast<size_t>(p)]);
      const double x = field.position == 0   ? box.left + left
                       : field.position == 2 ? box.right - right - width
                                             : (box.left + box.right - width) / 2;
      const double y = field.footer ? box.bottom + bottom : box.top - top - size;
      stamper.StampWith(
          pages[static_cast<size_t>(p)], false, [&](const std::vector<std::string>& fontNames) {
            std::string ops = colour + "BT " + fontNames[0] + " " + Num(size) + " Tf 1 0 0 1 " +
                              Num(x) + " " + Num(y) + " Tm ";
            if (plain) return ops + Literal(bytes) + " Tj ET\n";
            for (const FaceRun& run : unicode.lines[0].runs)
              ops += fontNames[run.font + 1] + " " + Num(size) + " Tf " + Hex(run.codes) + " Tj ";
            return ops + "ET\n";
          });
    }
  }
  // Each face's subset now holds the glyphs drawn.
  if (unicodeFont) unicodeFont->WriteAll(*doc.cos);
}

void StampWatermark(PDDocRec& doc, ASConstCab settings) {
  if (BoolValue(settings, "FROM_FILE", false))
    Raise(kASErrUnsupported,
          "WaterBackCmd: a page of another file as a watermark is not supported");
  const std::vector<std::string> lines = Lines(TextValue(settings, "SRCTEXT"));
  const content::Standard14Font& font = FontFor(AtomText(settings, "FONT_NAME", "Helvetica"));
  double scale = DoubleValue(settings, "SCALE", 1.0);
  if (!(scale > 0)) scale = 1.0;
  const double size = DoubleValue(settings, "FONT_SIZE", 35.0) * scale;
  if (!(size > 0) || !std::isfinite(size))
    Raise(kASErrBadParameter, "WaterBackCmd: the font size must be above 0");
  const double opacity = std::clamp(DoubleValue(settings, "OPACITY", 1.0), 0.0, 1.0);
  const double angle = DoubleValue(settings, "ROTATION", 0) * kPi / 180.0;
  const std::string colour =
      FillColour(settings, "COLOR", AtomText(settings, "COLORSPACE", "DeviceRGB"));
  const bool behind = BoolValue(settings, "BACKGROUND", false);
  const bool even = BoolValue(settings, "EVEN", true), odd = BoolValue(settings, "ODD", true);
  const int horizontal = IntValue(settings, "HORIZ_ALIGN", 1),
            vertical = IntValue(settings, "VERT_ALIGN", 1);
  const double dx = DoubleValue(settings, "HORIZ_VALUE", 0),
               dy = DoubleValue(settings, "VERT_VALUE", 0);
  const int textAlign = IntValue(settings, "TEXT_ALIGN", 0);

  // Lines outside WinAnsiEncoding make the whole text drawn in the installed Unicode font.
  bool plain = true;
  for (const std::string& line : lines) plain = plain && IsWinAnsi(line);
  std::shared_ptr<content::EmbeddedFont> unicodeFont;
  UnicodeLines unicode;
  if (!plain) unicode = MapUnicodeLines(doc, lines, unicodeFont, "WaterBackCmd");

  std::vector<std::string> encoded;
  std::vector<double> widths;
  double blockWidth = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (plain) {
      encoded.push_back(WinAnsiBytes(lines[i]));
      widths.push_back(TextWidth(font, encoded.back(), size));
    } else {
      widths.push_back(unicode.lines[i].width * size / 1000.0);
    }
    blockWidth = std::max(blockWidth, widths.back());
  }
  const double blockHeight = size * kLeading * static_cast<double>(lines.size());
  const double c = std::cos(angle), s = std::sin(angle);
  // The rotated block's extent, which the alignments place on the page.
  const double extentX = std::abs(blockWidth * c) + std::abs(blockHeight * s);
  const double extentY = std::abs(blockWidth * s) + std::abs(blockHeight * c);

  const std::vector<QPDFObjectHandle> pages = pd::Pages(doc);
  const auto [first, last] =
      PageSpan(IntValue(settings, "START", -1), IntValue(settings, "END", -1),
               static_cast<int>(pages.size()));
  PageStamper stamper(doc, font, opacity);
  if (!plain) {
    std::vector<QPDFObjectHandle> objects;
    for (content::EmbeddedFont* face : unicode.fonts) objects.push_back(face->ObjectFor(*doc.cos));
    stamper.SetFonts(std::move(objects));
  }
  for (int p = first; p <= last; ++p) {
    const bool oddPage = (p + 1) % 2 == 1;
    if ((oddPage && !odd) || (!oddPage && !even)) continue;
    const Box box = CropBox(pages[static_cast<size_t>(p)]);
    const double cx = horizontal == 0   ? box.left + extentX / 2 + dx
                      : horizontal == 2 ? box.right - extentX / 2 - dx
                                        : (box.left + box.right) / 2 + dx;
    const double cy = vertical == 0   ? box.top - extentY / 2 - dy
                      : vertical == 2 ? box.bottom + extentY / 2 + dy
                                      : (box.bottom + box.top) / 2 + dy;
    stamper.StampWith(
        pages[static_cast<size_t>(p)], behind, [&](const std::vector<std::string>& fontNames) {
          std::string ops = colour + Num(c) + " " + Num(s) + " " + Num(-s) + " " + Num(c) + " " +
                            Num(cx) + " " + Num(cy) + " cm\nBT " + fontNames[0] + " " + Num(size) +
                            " Tf\n";
          for (size_t i = 0; i < lines.size(); ++i) {
            const double x = -blockWidth / 2 + (textAlign == 1   ? (blockWidth - widths[i]) / 2
                                                : textAlign == 2 ? blockWidth - widths[i]
                                                                 : 0);
            // Baselines from the block's top, a fifth of the size above each line's bottom.
            const double y =
                blockHeight / 2 - size * kLeading * static_cast<double>(i + 1) + size * 0.25;
            ops += "1 0 0 1 " + Num(x) + " " + Num(y) + " Tm ";
            if (plain) {
              ops += Literal(encoded[i]) + " Tj\n";
              continue;
            }
            // Each run in its face; the text position moves on by the glyphs drawn.
            for (const FaceRun& run : unicode.lines[i].runs)
              ops += fontNames[run.font + 1] + " " + Num(size) + " Tf " + Hex(run.codes) + " Tj ";
            ops += "\n";
          }
          return ops + "ET\n";
        });
  }
  // Each face's subset now holds the glyphs drawn.
  if (unicodeFont) unicodeFont->WriteAll(*doc.cos);
}

}  // namespace qs::host::batch
