// The Unicode text of fonts whose dictionaries leave glyphs to the embedded program: the
// fixtures of host/tests/data/fonts (made by make_font_fixtures.py, each holding the text it
// should read), checked on their own and against poppler's pdftotext -raw, word by word, on
// the fixtures and on every file of the corpus.
#include <cstring>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <platform/Unicode.h>

#include "content/PageContent.h"
#include "content/TextExtractor.h"
#include "font/Font.h"
#include "font/FontGlyphNames.h"
#include "pd/PDImpl.h"

#include "PdfTestSupport.h"

namespace font_text_test {

using namespace qs::test::pdf;
namespace content = qs::host::content;

const char* const kFixtures[] = {"type1.pdf", "cff.pdf", "truetype.pdf", "cid.pdf", "type3.pdf"};

std::string FontFixture(const std::string& name) { return Fixture("fonts/" + name); }

bool IsSpace(char16_t c) { return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r'; }

std::u16string WithoutSpaces(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text)
    if (!IsSpace(c)) out += c;
  return out;
}

// One character as read, and what poppler reads for it when its glyph name is one that
// poppler's glyph list lacks (TeX's names, names without a known value): poppler then shows
// the code itself, a guess that the comparison must not hold against the host.
struct ReadChar {
  std::u16string text;     // U+FFFD when the font cannot say
  std::u16string poppler;  // the text poppler gives the same glyph
};

// Each page's characters in content order, as `qshost content` reads them (ContentJson
// prints the same extraction), with the warnings of the extraction.
struct ReadPage {
  std::vector<ReadChar> chars;
  std::vector<std::string> warnings;
};

std::vector<ReadPage> ReadText(const std::string& path, const std::string& password = "") {
  std::vector<ReadPage> pages;
  Doc doc(path, password.empty() ? nullptr : password.c_str());
  const ASInt32 count = impl::PDDocGetNumPages(doc);
  for (ASInt32 i = 0; i < count; ++i) {
    Page page(doc, i);
    PDEContent pde = impl::PDPageAcquirePDEContent(page, nullptr);
    const content::ExtractedText extracted =
        content::ExtractText(static_cast<PDEContentRec&>(*pde));
    ReadPage out;
    out.warnings = extracted.warnings;
    for (const content::ExtractedChar& ch : extracted.chars) {
      ReadChar read;
      read.text = ch.text.empty() ? std::u16string(1, u'\uFFFD') : ch.text;
      read.poppler = read.text;
      const auto& run = ch.element->runs[static_cast<size_t>(ch.run)];
      const content::Font* font = run.gs->text.fontObject.get();
      const auto glyphs = ch.element->Glyphs(run);
      if (font != nullptr && !font->IsComposite()) {
        const uint32_t code = glyphs[static_cast<size_t>(ch.glyph)].ch->code;
        const std::string& name = font->GlyphName(code);
        const std::u16string listed = content::UnicodeForGlyphName(name);
        const bool privateUse = listed.size() == 1 && listed[0] >= 0xE000 && listed[0] < 0xF900;
        if (!name.empty() && (listed.empty() || privateUse))
          read.poppler = std::u16string(1, static_cast<char16_t>(code));
      }
      out.chars.push_back(std::move(read));
    }
    impl::PDPageReleasePDEContent(page, nullptr);
    pages.push_back(std::move(out));
  }
  return pages;
}

std::u16string PageText(const ReadPage& page, bool poppler) {
  std::u16string out;
  for (const ReadChar& c : page.chars) out += poppler ? c.poppler : c.text;
  return WithoutSpaces(out);
}

TEST(FontText, FixturesReadTheTextTheyHold) {
  for (const char* name : kFixtures) {
    const std::string path = FontFixture(name);
    auto qpdf = std::make_unique<QPDF>();
    qpdf->processFile(path.c_str());
    const std::string expected =
        qpdf->getTrailer().getKey("/Info").getKey("/Subject").getUTF8Value();
    const std::vector<ReadPage> pages = ReadText(path);
    ASSERT_EQ(pages.size(), 1u) << name;
    EXPECT_EQ(qs::platform::Utf16ToUtf8(PageText(pages[0], false)),
              qs::platform::Utf16ToUtf8(WithoutSpaces(qs::platform::Utf8ToUtf16(expected))))
        << name;
    EXPECT_EQ(pages[0].warnings, std::vector<std::string>()) << name;
  }
}

TEST(FontText, GlyphNamesGiveText) {
  const struct {
    const char* name;
    const char16_t* text;
  } cases[] = {
      {"fi", u"fi"},  // ligatures spelled out
      {"ffl", u"ffl"},
      {"f_f_i", u"ffi"},
      {"A", u"A"},  // the glyph list
      {"uni00E9", u"\u00E9"},
      {"u1D400", u"\U0001D400"},
      {"negationslash", u"\u0338"},  // TeX's names the glyph list lacks
      {"mapsto", u"\u21A6"},
      {"angbracketleft", u"\u27E8"},
      {"prime", u"\u2032"},
      {"parenleftbigg", u"("},  // the extension font's sizes and pieces
      {"summationdisplay", u"\u2211"},
      {"braceleftbt", u"{"},
      {"period.sc", u"."},
      {"g12", u""},  // nothing known
      {"uni00e9", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qs::platform::Utf16ToUtf8(content::TextForGlyphName(c.name)),
              qs::platform::Utf16ToUtf8(c.text))
        << c.name;
  // The glyph list alone keeps the ligature characters, as program look-ups need them.
  EXPECT_EQ(content::UnicodeForGlyphName("fi"), u"\uFB01");
}

// A character that no font maps is counted in the page's warnings.
TEST(FontText, UnmappedCharactersAreWarned) {
  TempFolder folder;
  auto qpdf = std::make_unique<QPDF>();
  qpdf->processFile(FontFixture("type3.pdf").c_str());
  QPDFObjectHandle firstPage = qpdf->getAllPages()[0];
  QPDFObjectHandle font = firstPage.getKey("/Resources").getKey("/Font").getKey("/F1");
  // Code 1 names a glyph nothing knows.
  font.getKey("/Encoding")
      .replaceKey("/Differences", QPDFObjectHandle::parse("[1 /g17 /a 33 /b /uni00E9 /square]"));
  const std::string written = folder / "unmapped.pdf";  // QPDFWriter keeps the pointer
  QPDFWriter writer(*qpdf, written.c_str());
  writer.write();
  const std::vector<ReadPage> pages = ReadText(folder / "unmapped.pdf");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(qs::platform::Utf16ToUtf8(PageText(pages[0], false)),
            "\xEF\xBF\xBD"
            "ab\xC3\xA9\xE2\x96\xA1");
  ASSERT_EQ(pages[0].warnings.size(), 1u);
  EXPECT_NE(pages[0].warnings[0].find("1 characters of font"), std::string::npos)
      << pages[0].warnings[0];
}

// Simple fonts show a character only with a glyph the program has, found as the text is
// read: by name in a Type 1 program, through the character maps of a TrueType one.
TEST(FontText, GlyphPresenceFollowsTheProgram) {
  Doc doc(FontFixture("truetype.pdf"));
  Page page(doc, 0);
  PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
  QPDFObjectHandle fonts = p.dict.getKey("/Resources").getKey("/Font");
  auto& cache = content::DocContent::Of(*p.doc->cos)->Fonts();
  const struct {
    const char* font;
    char32_t c;
    int code;  // -1: not shown
  } cases[] = {
      {"/F3", U'\u2022', 0x7F},  // WinAnsi bullet (also at 95): Mac code A5 in (1,0)
      {"/F3", U'\u20AC', 0x80},  // the euro: Mac code DB
      {"/F3", U'A', 0x41},
      {"/F3", U'Z', -1},         // no such glyph
      {"/F1", U'\u20AC', 0x80},  // symbolic (3,0): F080
      {"/F1", U'b', 0x62},
      {"/F1", U'c', -1},         // in the program, but no code of this font shows it
      {"/F2", U'\u2022', 0x95},  // symbolic (1,0)
  };
  for (const auto& c : cases) {
    std::shared_ptr<const content::Font> font = cache.Get(fonts.getKey(c.font));
    uint32_t code = 0;
    const bool shown = font->CodeFor(c.c, code);
    EXPECT_EQ(shown ? static_cast<int>(code) : -1, c.code)
        << c.font << " U+" << std::hex << static_cast<uint32_t>(c.c);
  }
  Doc type1(FontFixture("type1.pdf"));
  Page page1(type1, 0);
  PDPageRec& p1 = *static_cast<PDPageRec*>(static_cast<PDPage>(page1));
  std::shared_ptr<const content::Font> symbols =
      content::DocContent::Of(*p1.doc->cos)
          ->Fonts()
          .Get(p1.dict.getKey("/Resources").getKey("/Font").getKey("/F2"));
  uint32_t code = 0;
  EXPECT_TRUE(symbols->CodeFor(U'{', code));
  EXPECT_EQ(code, 0x66u);
  EXPECT_FALSE(symbols->CodeFor(U'f', code));
}

enum class Names { Kept, None, Unknown };

// A TrueType program with its 'post' table as `names` says: kept; made format 3 (a header
// of 32 bytes that names nothing), as printer drivers' subsets are; or format 2 naming every
// glyph but .notdef "g1", "g2", ..., names of no known character (the new table goes at the
// end of the program).
std::string WithGlyphNames(std::string ttf, Names names) {
  const auto number = [&ttf](size_t at, int bytes) {
    size_t n = 0;
    for (int k = 0; k < bytes; ++k) n = (n << 8) | static_cast<unsigned char>(ttf[at + k]);
    return n;
  };
  const auto bytes = [](size_t n, int count) {
    std::string out;
    for (int k = count - 1; k >= 0; --k) out += static_cast<char>((n >> (8 * k)) & 0xFF);
    return out;
  };
  size_t post = 0, glyphs = 0;
  for (size_t i = 0, tables = number(4, 2); i < tables; ++i) {
    const size_t record = 12 + 16 * i;
    if (ttf.compare(record, 4, "post") == 0) post = record;
    if (ttf.compare(record, 4, "maxp") == 0) glyphs = number(number(record + 8, 4) + 4, 2);
  }
  if (post == 0 || names == Names::Kept) return ttf;
  const size_t offset = number(post + 8, 4);
  if (names == Names::None) {
    ttf.replace(offset, 4, bytes(0x30000, 4));
    ttf.replace(post + 12, 4, bytes(32, 4));
    return ttf;
  }
  std::string table = bytes(0x20000, 4) + ttf.substr(offset + 4, 28) + bytes(glyphs, 2);
  std::string strings;
  for (size_t g = 0; g < glyphs; ++g) {
    table += bytes(g == 0 ? 0 : 258 + g - 1, 2);
    if (g == 0) continue;
    const std::string name = "g" + std::to_string(g);
    strings += static_cast<char>(name.size()) + name;
  }
  table += strings;
  ttf.append(-ttf.size() % 4, '\0');
  ttf.replace(post + 8, 8, bytes(ttf.size(), 4) + bytes(table.size(), 4));
  return ttf + table;
}

// Symbolic TrueType subsets whose glyphs nothing names (no /Encoding, no ToUnicode, a 'post'
// table without names, or with names of no known character): each code that the (3,0) map
// (F1, at F000 + code) or the (1,0) map (F2) gives a glyph reads as WinAnsiEncoding's
// character, as poppler reads such fonts and MuPDF those without names; a code neither maps
// stays unknown (U+FFFD, warned), as MuPDF leaves it, and a code that /Differences names
// reads as its name. The same fonts with their names read alike. Only a font's own word lets
// a code draw a character of new text: the names do, a guess does not.
TEST(FontText, UnnamedSymbolicTrueTypeCodesReadAsWinAnsi) {
  const struct {
    Names names;           // the programs' 'post' names
    const char* encoding;  // F1's /Encoding; null: none
    const char* lines[2];  // F1's codes 41 62 31 80 43, F2's codes 63 42 95 5A
    bool mupdf;            // MuPDF reads the lines alike (else U+FFFD for the glyphs named)
    int codeForB;          // the code CodeFor gives F1's "b"; -1: none
  } cases[] = {
      {Names::Kept, nullptr, {"Ab1\u20ac\ufffd", "cB\u2022\ufffd"}, true, 0x62},
      {Names::None, nullptr, {"Ab1\u20ac\ufffd", "cB\u2022\ufffd"}, true, -1},
      {Names::Unknown, nullptr, {"Ab1\u20ac\ufffd", "cB\u2022\ufffd"}, false, -1},
      {Names::None, "<< /Differences [65 /Z] >>", {"Zb1\u20ac\ufffd", "cB\u2022\ufffd"}, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.names == Names::Kept   ? "with names"
                             : c.names == Names::None ? "without names"
                                                      : "with unknown names") +
                 ", " + (c.encoding != nullptr ? c.encoding : "no /Encoding"));
    TempFolder folder;
    auto qpdf = std::make_unique<QPDF>();
    qpdf->processFile(FontFixture("truetype.pdf").c_str());
    QPDFObjectHandle page = qpdf->getAllPages()[0];
    QPDFObjectHandle fonts = page.getKey("/Resources").getKey("/Font");
    for (const char* key : {"/F1", "/F2"}) {
      QPDFObjectHandle file = fonts.getKey(key).getKey("/FontDescriptor").getKey("/FontFile2");
      const auto data = file.getStreamData(qpdf_dl_generalized);
      const std::string program(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
      file.replaceStreamData(WithGlyphNames(program, c.names), QPDFObjectHandle::newNull(),
                             QPDFObjectHandle::newNull());
    }
    if (c.encoding != nullptr)
      fonts.getKey("/F1").replaceKey("/Encoding", QPDFObjectHandle::parse(c.encoding));
    page.replaceKey("/Contents", qpdf->newStream("BT /F1 14 Tf 20 150 Td <4162318043> Tj ET\n"
                                                 "BT /F2 14 Tf 20 110 Td <6342955A> Tj ET\n"));
    const std::string written = folder / "unnamed.pdf";  // QPDFWriter keeps the pointer
    QPDFWriter writer(*qpdf, written.c_str());
    writer.write();

    const std::vector<ReadPage> pages = ReadText(written);
    ASSERT_EQ(pages.size(), 1u);
    std::u16string expected;
    for (const char* line : c.lines) expected += qs::platform::Utf8ToUtf16(line);
    EXPECT_EQ(qs::platform::Utf16ToUtf8(PageText(pages[0], false)),
              qs::platform::Utf16ToUtf8(expected));
    // One unknown character of each font.
    EXPECT_EQ(pages[0].warnings.size(), 2u) << ::testing::PrintToString(pages[0].warnings);
    // MuPDF reads the same lines; poppler reads the codes the fonts map alike (and guesses
    // the others from their codes too).
    int status = -1;
    const std::string mupdf =
        RunCommand("mutool draw -q -F txt -o - " + Quote(written) + " 2>/dev/null", status, false);
    const std::string poppler =
        RunCommand("pdftotext -raw -enc UTF-8 " + Quote(written) + " -", status, false);
    for (const char* line : c.lines) {
      const std::string mapped(line, std::strlen(line) - 3);  // without the U+FFFD
      EXPECT_NE(poppler.find(mapped), std::string::npos) << mapped << "\n" << poppler;
      if (c.mupdf) {
        EXPECT_NE(mupdf.find(line), std::string::npos) << line << "\n" << mupdf;
      }
    }

    Doc doc(written);
    Page p(doc, 0);
    PDPageRec& rec = *static_cast<PDPageRec*>(static_cast<PDPage>(p));
    std::shared_ptr<const content::Font> f1 =
        content::DocContent::Of(*rec.doc->cos)
            ->Fonts()
            .Get(rec.dict.getKey("/Resources").getKey("/Font").getKey("/F1"));
    uint32_t code = 0;
    EXPECT_EQ(f1->CodeFor(U'b', code) ? static_cast<int>(code) : -1, c.codeForB);
  }
}

// The program is read only when the dictionary leaves glyphs open: with /Differences and
// ToUnicode covering every code that has a width, a damaged program goes unread (no warning)
// and the text is right; without them the same program is read and its damage warned.
TEST(FontText, ProgramsAreReadOnlyWhenTheDictionaryLeavesGlyphsOpen) {
  const struct {
    const char* encoding;  // null: none
    const char* text;      // the page's text
    bool warned;           // the damaged program is warned about
  } cases[] = {
      {"<< /Differences [48 /minus 102 /braceleft /braceright 106 /bar 110 /backslash] >>",
       "ab...\xCE\xB1,x{|\\}\xE2\x88\x92", false},
      {"<< /Differences [102 /braceleft /braceright 106 /bar 110 /backslash] >>",
       "ab...\xCE\xB1,x{|\\}0", true},  // code 48 is left to the program: read as the base
      // An unreadable program leaves the standard encoding.
      {nullptr, "ab...\xCE\xB1,xfjng0", true},
  };
  for (const auto& c : cases) {
    TempFolder folder;
    auto qpdf = std::make_unique<QPDF>();
    qpdf->processFile(FontFixture("type1.pdf").c_str());
    QPDFObjectHandle firstPage = qpdf->getAllPages()[0];
    QPDFObjectHandle font = firstPage.getKey("/Resources").getKey("/Font").getKey("/F2");
    std::string widths = "[";
    for (int code = 0; code < 112; ++code)
      widths +=
          (code == 48 || code == 102 || code == 103 || code == 106 || code == 110) ? " 500" : " 0";
    font.replaceKey("/Widths", QPDFObjectHandle::parse(widths + "]"));
    if (c.encoding != nullptr) font.replaceKey("/Encoding", QPDFObjectHandle::parse(c.encoding));
    font.getKey("/FontDescriptor")
        .getKey("/FontFile")
        .replaceStreamData("not a font program", QPDFObjectHandle::newNull(),
                           QPDFObjectHandle::newNull());
    const std::string written = folder / "lazy.pdf";  // QPDFWriter keeps the pointer
    QPDFWriter writer(*qpdf, written.c_str());
    writer.write();
    const std::vector<ReadPage> pages = ReadText(folder / "lazy.pdf");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(qs::platform::Utf16ToUtf8(PageText(pages[0], false)), c.text)
        << (c.encoding ? c.encoding : "no /Encoding");
    Doc doc(folder / "lazy.pdf");
    Page page(doc, 0);
    PDPageRec& p = *static_cast<PDPageRec*>(static_cast<PDPage>(page));
    std::shared_ptr<const content::Font> loaded =
        content::DocContent::Of(*p.doc->cos)
            ->Fonts()
            .Get(p.dict.getKey("/Resources").getKey("/Font").getKey("/F2"));
    bool warned = false;
    for (const std::string& w : loaded->Warnings())
      warned = warned || w.find("FreeType cannot read") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << (c.encoding ? c.encoding : "no /Encoding");
  }
}

// poppler's words, by page, from a copy without annotations (their appearances are no page
// content).
std::vector<std::vector<std::u16string>> PopplerWords(const std::string& path,
                                                      const std::string& password,
                                                      const TempFolder& folder) {
  const std::string copy = folder / "plain.pdf";
  {
    QPDF qpdf;
    qpdf.processFile(path.c_str(), password.empty() ? nullptr : password.c_str());
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(qpdf).getAllPages())
      page.getObjectHandle().removeKey("/Annots");
    QPDFWriter writer(qpdf, copy.c_str());
    writer.setPreserveEncryption(false);
    writer.write();
  }
  int status = 0;
  const std::string out =
      RunCommand("pdftotext -raw -enc UTF-8 " + Quote(copy) + " -", status, false);
  std::vector<std::vector<std::u16string>> pages(1);
  const std::u16string text = qs::platform::Utf8ToUtf16(out);
  std::u16string word;
  for (char16_t c : text + u" ") {
    if (c == u'\f' || IsSpace(c)) {
      if (!word.empty()) pages.back().push_back(word);
      word.clear();
      if (c == u'\f') pages.emplace_back();
    } else {
      word += c;
    }
  }
  return pages;
}

// Whether poppler maps every character of a word: no control or private-use characters
// (codes it passes through), no U+FFFD, and no marks or right-to-left text it composes or
// reorders by its own layout.
bool PopplerMaps(const std::u16string& word) {
  for (char16_t c : word) {
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0xE000 && c < 0xF900) ||
        c == 0xFFFD || (c >= 0x0300 && c < 0x0370) || (c >= 0x0590 && c < 0x0900) ||
        (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0xFB1D && c < 0xFE00) || (c >= 0xFE70 && c < 0xFF00))
      return false;
  }
  return true;
}

std::u16string Plain(std::u16string text) {
  static const std::pair<char16_t, const char16_t*> kLigatures[] = {{u'\uFB00', u"ff"},
                                                                    {u'\uFB01', u"fi"},
                                                                    {u'\uFB02', u"fl"},
                                                                    {u'\uFB03', u"ffi"},
                                                                    {u'\uFB04', u"ffl"}};
  std::u16string out;
  for (char16_t c : text) {
    bool done = false;
    for (const auto& [ligature, letters] : kLigatures) {
      if (c == ligature) {
        out += letters;
        done = true;
      }
    }
    // Spacing accents: poppler sets them over their letter as combining marks.
    if (!done && (c == u'\u02DC' || c == u'\u02D9' || c == u'\u00A8' || c == u'\u02C6' ||
                  c == u'\u02C7' || c == u'\u00B4' || c == u'\u02CB' || c == u'\u00AF' ||
                  c == u'\u02D8' || c == u'\u02DA' || (c >= 0x0300 && c < 0x0370)))
      done = true;
    if (!done) out += c;
  }
  return out;
}

struct Agreement {
  int words = 0;
  int skipped = 0;
  std::vector<std::string> differing;  // page and word
};

Agreement CompareWithPoppler(const std::string& path, const std::string& password = "") {
  Agreement result;
  TempFolder folder;
  const auto poppler = PopplerWords(path, password, folder);
  const std::vector<ReadPage> ours = ReadText(path, password);
  for (size_t i = 0; i < ours.size() && i < poppler.size(); ++i) {
    const std::u16string text = Plain(PageText(ours[i], false));
    const std::u16string guessed = Plain(PageText(ours[i], true));
    for (const std::u16string& word : poppler[i]) {
      if (!PopplerMaps(word)) {
        ++result.skipped;
        continue;
      }
      ++result.words;
      const std::u16string w = Plain(word);
      if (text.find(w) == std::u16string::npos && guessed.find(w) == std::u16string::npos)
        result.differing.push_back("page " + std::to_string(i + 1) + " \"" +
                                   qs::platform::Utf16ToUtf8(word) + "\"");
    }
  }
  return result;
}

void Report(const std::string& name, const Agreement& a) {
  std::printf("[ words    ] %-48s words %5d skipped %4d differing %zu\n", name.c_str(), a.words,
              a.skipped, a.differing.size());
  for (size_t i = 0; i < a.differing.size() && i < 10; ++i)
    std::printf("[ words    ]   %s\n", a.differing[i].c_str());
}

TEST(FontText, FixturesAgreeWithPdftotext) {
  for (const char* name : kFixtures) {
    const Agreement a = CompareWithPoppler(FontFixture(name));
    Report(name, a);
    // poppler reads no text from a CID font with neither ToUnicode nor a collection table.
    if (std::string(name) != "cid.pdf") {
      EXPECT_GT(a.words, 0) << name;
    }
    EXPECT_EQ(a.differing.size(), 0u) << name;
  }
}

// Words that differ for reasons other than fonts, each with its reason.
const struct {
  const char* file;
  size_t words;
} kKnownDifferences[] = {
    // Four flags whose spans carry /ActualText: poppler reads the replacement text, the host's
    // characters are the glyphs' own (ToUnicode to private-use values).
    {"011-google-doc-document/google-doc-document.pdf", 4},
};

TEST(FontText, CorpusAgreesWithPdftotext) {
  const std::string corpus = CorpusDir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus beside the checkout (set QS_CORPUS_DIR)";
  for (const auto& entry : fs::recursive_directory_iterator(corpus)) {
    if (entry.path().extension() != ".pdf") continue;
    const std::string path = entry.path().string();
    const std::string password = path.find("password") != std::string::npos ? "openpassword" : "";
    try {
      Doc probe(path, password.empty() ? nullptr : password.c_str());
    } catch (const HostError& e) {
      std::printf("[ words    ] %s: not opened (%s)\n", path.c_str(), e.Detail().c_str());
      continue;
    }
    const Agreement a = CompareWithPoppler(path, password);
    const std::string name = fs::relative(entry.path(), corpus).string();
    Report(name, a);
    size_t allowed = 0;
    for (const auto& known : kKnownDifferences)
      if (name == known.file) allowed = known.words;
    EXPECT_LE(a.differing.size(), allowed) << path;
  }
}

}  // namespace font_text_test
