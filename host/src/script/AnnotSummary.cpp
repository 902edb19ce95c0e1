#include "script/AnnotSummary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <platform/Unicode.h>
#include <platform/UnicodeModule.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "as/OutputFile.h"
#include "cos/CosImpl.h"
#include "cos/StreamData.h"
#include "font/FontEncodings.h"
#include "font/FontGlyphNames.h"
#include "font/FontStandard14.h"
#include "pd/PDImpl.h"
#include "pdedit/SysFonts.h"
#include "runtime/HostImpl.h"

namespace qs::host::script {
namespace {

constexpr double kWidth = 612, kHeight = 792, kMargin = 54, kSize = 10, kLeading = 13;
constexpr size_t kLineChars = 95;
constexpr int kMaxSummaryNames = 10000;

// UTF-8 text as a PDF string in WinAnsiEncoding (Helvetica's), a tab as a blank; false
// when the encoding lacks a character of it.
bool WinAnsiLiteral(const std::string& utf8, std::string& literal) {
  const auto& codes = content::WinAnsiCodes();
  literal = "(";
  for (char16_t c : qs::platform::Utf8ToUtf16(utf8)) {
    const auto found = codes.find(c == u'\t' ? u' ' : c);
    if (found == codes.end()) return false;
    const unsigned char b = found->second;
    if (b == '(' || b == ')' || b == '\\') literal += '\\';
    literal += static_cast<char>(b);
  }
  literal += ")";
  return true;
}

// The fonts of the summary's lines: Helvetica for the lines WinAnsiEncoding holds; for the
// others a system font, each character it lacks in a fallback face that has it (the fonts
// made from system fonts for new text, embedded as subsets of the glyphs drawn).
class SummaryFonts {
 public:
  explicit SummaryFonts(CosDocRec& doc) : doc_(doc) {}

  // The operators that draw the line at the current text position: "/F 10 Tf" and "Tj" for
  // each run of one font.
  std::string Show(const std::string& line) {
    std::string literal;
    if (WinAnsiLiteral(line, literal)) return "/F1 " + Size() + " Tf " + literal + " Tj";
    std::string out;
    content::EmbeddedFont* current = nullptr;
    for (const content::SysGlyph& g : Glyphs(line)) {
      content::EmbeddedFont* font = content::EmbeddedFont::Of(g.font.get());
      if (font == nullptr) continue;
      if (font != current) {
        if (current != nullptr) out += "> Tj ";
        out += Name(font) + " " + Size() + " Tf <";
        current = font;
      }
      font->UseIn(doc_, g.ch.cid, g.ch.text);
      static const char kHex[] = "0123456789ABCDEF";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(g.ch.cid >> shift) & 0xF];
    }
    if (current != nullptr) out += "> Tj";
    return out;
  }

  // The advance of a character in points, as Show draws it in a line WinAnsiEncoding holds
  // (Helvetica; -1 when the encoding lacks it) and in any other line (the face that has it).
  double WinAnsiWidth(char32_t c) {
    const auto& codes = content::WinAnsiCodes();
    const auto found = c > 0xFFFF ? codes.end() : codes.find(static_cast<char16_t>(c));
    if (found == codes.end()) return -1;
    static const content::Standard14Font* helvetica = content::FindStandard14("Helvetica");
    const char* glyph = content::kWinAnsiEncoding[found->second];
    const int width = glyph != nullptr ? content::Standard14Width(*helvetica, glyph) : -1;
    return (width >= 0 ? width : 500) * kSize / 1000.0;
  }
  // The width in points of a line that WinAnsiEncoding does not hold, as Show draws it
  // (right-to-left runs shaped).
  double ShownWidth(const std::string& line) {
    double width = 0;
    for (const content::SysGlyph& g : Glyphs(line)) width += g.ch.width * kSize / 1000.0;
    return width;
  }
  double UnicodeWidth(char32_t c) {
    auto known = unicodeWidths_.find(c);
    if (known != unicodeWidths_.end()) return known->second;
    EnsureUnicode();
    const std::vector<content::SysGlyph> glyphs = unicode_->Map(std::u32string(1, c));
    const double width = glyphs.empty() ? 0 : glyphs[0].ch.width * kSize / 1000.0;
    return unicodeWidths_[c] = width;
  }

  // The font resources of every page (the embedded fonts brought up to date with every
  // glyph the summary draws).
  QPDFObjectHandle Resources() {
    QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", doc_.qpdf->makeIndirectObject(QPDFObjectHandle::parse(
                                "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                "/Encoding /WinAnsiEncoding >>")));
    for (const auto& [font, name] : names_) fonts.replaceKey(name, font->ObjectFor(doc_));
    return doc_.qpdf->makeIndirectObject(fonts);
  }

 private:
  static std::string Size() { return std::to_string(static_cast<int>(kSize)); }
  // The glyphs of a line in the system font, in the order they are shown, a tab as a blank.
  // The blanks that indent the line stay at its left end, whatever its direction.
  std::vector<content::SysGlyph> Glyphs(const std::string& line) {
    EnsureUnicode();
    std::u16string units = qs::platform::Utf8ToUtf16(line);
    std::replace(units.begin(), units.end(), u'\t', u' ');
    const size_t indent = std::min(units.find_first_not_of(u' '), units.size());
    std::vector<content::SysGlyph> glyphs = unicode_->MapLine(units.substr(0, indent));
    for (content::SysGlyph& g : unicode_->MapLine(units.substr(indent)))
      glyphs.push_back(std::move(g));
    return glyphs;
  }
  void EnsureUnicode() {
    if (unicode_) return;
    PDSysFontRec rec;
    if (content::FindSystemFace("Arial", rec)) unicode_ = content::EmbeddedFont::Create(rec);
    if (!unicode_) Raise(kASErrGeneral, "annotation summary: no system font for the text");
  }
  const std::string& Name(content::EmbeddedFont* font) {
    auto found = names_.find(font);
    if (found == names_.end())
      found = names_.emplace(font, "/U" + std::to_string(names_.size() + 1)).first;
    return found->second;
  }

  CosDocRec& doc_;
  std::shared_ptr<content::EmbeddedFont> unicode_;
  std::map<content::EmbeddedFont*, std::string> names_;
  std::map<char32_t, double> unicodeWidths_;
};

std::string Text(QPDFObjectHandle value) {
  if (value.isString()) return value.getUTF8Value();
  if (value.isName()) return value.getName().substr(1);
  return {};
}

// The width of a line as SummaryFonts::Show draws it, built a character at a time.
class LineWidth {
 public:
  explicit LineWidth(SummaryFonts& fonts) : fonts_(fonts) {}
  void Add(char32_t c) {
    if (c == U'\t') c = U' ';
    const double narrow = fonts_.WinAnsiWidth(c);
    if (narrow < 0) winAnsi_ = false;
    winAnsiWidth_ += narrow;
    unicodeWidth_ += fonts_.UnicodeWidth(c);
  }
  double Points() const { return winAnsi_ ? winAnsiWidth_ : unicodeWidth_; }

 private:
  SummaryFonts& fonts_;
  bool winAnsi_ = true;
  double winAnsiWidth_ = 0;
  double unicodeWidth_ = 0;
};

std::u32string Chars(const std::string& utf8) {
  std::u32string out;
  for (size_t at = 0; at < utf8.size();) out += qs::platform::DecodeUtf8(utf8, at);
  return out;
}

std::string Utf8(const std::u32string& chars) {
  std::string out;
  for (char32_t c : chars) qs::platform::AppendUtf8(out, c);
  return out;
}

// True when the text may hold letters of a right-to-left script (Hebrew is the first).
bool HasRightToLeftLetters(const std::u32string& text) {
  return std::any_of(text.begin(), text.end(), [](char32_t c) {
    return (c >= 0x0590 && c < 0x0900) || (c >= 0xFB1D && c < 0xFF00) ||
           (c >= 0x10800 && c < 0x11000) || (c >= 0x1E800 && c < 0x1F000);
  });
}

// The text in lines that fit between the page's margins as drawn, of at most kLineChars
// characters, broken at a blank where the line has one and else between two characters.
void AddWrapped(std::vector<std::string>& lines, const std::string& prefix, const std::string& text,
                SummaryFonts& fonts) {
  const double room = kWidth - 2 * kMargin;
  std::u32string line = Chars(prefix);
  auto flush = [&] {
    lines.push_back(Utf8(line));
    line = U"    ";
  };
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::u32string rest = Chars(text.substr(start, end - start));
    // The lines of a right-to-left paragraph keep its direction, each drawn on its own.
    const size_t firstLine = lines.size();
    const bool rightToLeft =
        HasRightToLeftLetters(rest) &&
        qs::platform::IsRightToLeftParagraph(qs::platform::Utf8ToUtf16(Utf8(line + rest)));
    for (;;) {
      LineWidth width(fonts);
      for (char32_t c : line) width.Add(c);
      size_t fit = 0;
      while (fit < rest.size() && line.size() + fit < kLineChars) {
        width.Add(rest[fit]);
        if (width.Points() > room) break;
        ++fit;
      }
      // Letters of right-to-left runs are shaped: the line's width as drawn is not the sum
      // of theirs.
      while (fit > 1 && HasRightToLeftLetters(rest.substr(0, fit)) &&
             fonts.ShownWidth(Utf8(line + rest.substr(0, fit))) > room)
        --fit;
      if (fit == rest.size()) {
        line += rest;
        flush();
        break;
      }
      // At least one character goes on each line, however wide.
      size_t cut = std::max<size_t>(fit, 1);
      const size_t blank = rest.rfind(U' ', cut);
      if (blank != std::u32string::npos && blank > 0) cut = blank;
      line += rest.substr(0, cut);
      rest.erase(0, cut);
      while (!rest.empty() && rest[0] == U' ') rest.erase(0, 1);
      flush();
      if (rest.empty()) break;
    }
    if (rightToLeft && lines.size() - firstLine > 1)
      for (size_t i = firstLine; i < lines.size(); ++i)
        lines[i] = qs::platform::Utf16ToUtf8(
            qs::platform::KeepParagraphDirection(qs::platform::Utf8ToUtf16(lines[i]), rightToLeft));
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
}

// The lines of the summary: a heading, then per page its annotations (pop-ups, links and
// widgets are no comments).
std::vector<std::string> SummaryLines(PDDocRec& doc, int first, int last, SummaryFonts& fonts) {
  std::vector<std::string> lines;
  const std::string name = std::filesystem::path(doc.path).filename().string();
  lines.push_back("Summary of comments on " +
                  (name.empty() ? std::string("a new document") : name));
  lines.emplace_back();
  const std::vector<QPDFObjectHandle>& pages = pd::Pages(doc);
  int total = 0;
  for (int i = first; i <= last; ++i) {
    QPDFObjectHandle page = pages[i];
    QPDFObjectHandle annots = page.getKey("/Annots");
    if (!annots.isArray()) continue;
    int number = 0;
    for (QPDFObjectHandle annot : annots.aitems()) {
      if (!annot.isDictionary()) continue;
      const std::string subtype = Text(annot.getKey("/Subtype"));
      if (subtype == "Popup" || subtype == "Link" || subtype == "Widget") continue;
      if (number == 0) lines.push_back("Page " + std::to_string(i + 1));
      ++number;
      ++total;
      std::string head = "  Number: " + std::to_string(number) + "   Type: " + subtype;
      const std::string author = Text(annot.getKey("/T"));
      if (!author.empty()) head += "   Author: " + author;
      const std::string date = Text(annot.getKey("/M"));
      if (!date.empty()) head += "   Date: " + date;
      AddWrapped(lines, "", head, fonts);
      const std::string subject = Text(annot.getKey("/Subj"));
      if (!subject.empty()) AddWrapped(lines, "    Subject: ", subject, fonts);
      const std::string contents = Text(annot.getKey("/Contents"));
      if (!contents.empty()) AddWrapped(lines, "    ", contents, fonts);
    }
    if (number > 0) lines.emplace_back();
  }
  if (total == 0) lines.push_back("The document has no comments on these pages.");
  return lines;
}

}  // namespace

std::string WriteAnnotSummary(PDDocRec& doc, const std::string& outputPath, int first, int last) {
  const int count = static_cast<int>(pd::Pages(doc).size());
  if (first < 0) first = 0;
  if (last < 0 || last >= count) last = count - 1;
  // The summary beside the document never replaces a file of that name: it takes the first
  // free "<name>_summary_n.pdf".
  const bool besideDocument = outputPath.empty();
  if (besideDocument && doc.path.empty())
    Raise(kASErrBadParameter, "annotation summary: a new document needs an output path");

  // A document of the host's own, so that the fonts made from system fonts can be embedded
  // in it; closed on every path.
  struct Made {
    PDDoc doc = impl::PDDocCreate();
    ~Made() {
      try {
        impl::PDDocClose(doc);
      } catch (...) {
      }
    }
  } made;
  CosDocRec& cosDoc = *pd::Doc(made.doc, "annotation summary").cos;
  QPDF& summary = *cosDoc.qpdf;
  SummaryFonts fonts(cosDoc);
  const std::vector<std::string> lines = SummaryLines(doc, first, last, fonts);
  QPDFPageDocumentHelper pageHelper(summary);
  std::vector<QPDFObjectHandle> pages;
  const size_t perPage = static_cast<size_t>((kHeight - 2 * kMargin) / kLeading);
  for (size_t start = 0; start < lines.size(); start += perPage) {
    std::string content = "BT " + std::to_string(static_cast<int>(kLeading)) + " TL " +
                          std::to_string(static_cast<int>(kMargin)) + " " +
                          std::to_string(static_cast<int>(kHeight - kMargin)) + " Td\n";
    for (size_t i = start; i < lines.size() && i < start + perPage; ++i)
      content += fonts.Show(lines[i]) + " T*\n";
    content += "ET\n";
    QPDFObjectHandle page =
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] /Resources << >> >>");
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&summary, content));
    pages.push_back(summary.makeIndirectObject(page));
  }
  // The fonts are complete once every line is drawn.
  const QPDFObjectHandle resources = fonts.Resources();
  for (QPDFObjectHandle& page : pages) {
    page.getKey("/Resources").replaceKey("/Font", resources);
    pageHelper.addPage(QPDFPageObjectHelper(page), false);
  }
  std::string bytes;
  try {
    cos::KeepEmptyStreamsUnfiltered(summary);
    QPDFWriter writer(summary);
    writer.setOutputMemory();
    writer.setStaticID(false);
    writer.write();
    std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    bytes.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (...) {
    RaiseCurrentException();
  }
  // Written through the host's output file: beside the target and renamed into place, never
  // through a link.
  if (!besideDocument) {
    OutputFile out(outputPath);
    out.Write(bytes.data(), bytes.size());
    out.Commit();
    return outputPath;
  }
  const std::filesystem::path path(doc.path);
  for (int n = 0; n < kMaxSummaryNames; ++n) {
    const std::string name =
        path.stem().string() + "_summary" + (n == 0 ? std::string() : "_" + std::to_string(n));
    const std::string target = (path.parent_path() / (name + ".pdf")).string();
    struct stat info {};
    if (lstat(target.c_str(), &info) == 0) continue;
    OutputFile out(target);
    out.Write(bytes.data(), bytes.size());
    if (out.CommitNew()) return target;
  }
  Raise(kASErrFileWrite, "annotation summary: no free name beside " + doc.path);
}

}  // namespace qs::host::script
