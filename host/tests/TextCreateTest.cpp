// New text through the content model: text elements and runs in standard fonts, the fonts
// made by name, and replacing characters in fonts that cannot show the replacement.
#include <algorithm>
#include <cstring>
#include <map>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "content/PageContent.h"

#include "ContentTestSupport.h"

namespace text_create_test {

using namespace qs::test::content;

ASFixed Fx(double v) { return static_cast<ASFixed>(v * 65536.0); }
ASFixedMatrix At(double size, double x, double y) {
  return ASFixedMatrix{Fx(size), 0, 0, Fx(size), Fx(x), Fx(y)};
}

PDEFontAttrs Attrs(const char* name, const char* type) {
  PDEFontAttrs attrs{};
  attrs.name = Atom(name);
  attrs.type = Atom(type);
  return attrs;
}

PDEFont Helvetica() {
  const PDEFontAttrs attrs = Attrs("Helvetica", "Type1");
  return impl::PDEFontCreate(&attrs, sizeof attrs, 0, 255, nullptr, nullptr,
                             Atom("WinAnsiEncoding"), nullptr, 0, 0, 0);
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\f' || s.back() == ' ')) s.pop_back();
  return s;
}

// The words pdftotext -bbox finds on page 1, with their boxes.
std::vector<std::pair<std::string, std::string>> Words(const std::string& path) {
  const std::string html = Shell("pdftotext -f 1 -l 1 -bbox " + Quote(path) + " -");
  std::vector<std::pair<std::string, std::string>> words;
  for (size_t pos = html.find("<word "); pos != std::string::npos;
       pos = html.find("<word ", pos + 1)) {
    const size_t close = html.find('>', pos);
    const size_t end = html.find("</word>", close);
    words.emplace_back(html.substr(close + 1, end - close - 1), html.substr(pos, close - pos));
  }
  return words;
}

// Helvetica text added to a new page: the file is sound, the text (with WinAnsi
// characters) reads back, and the standard font is not embedded.
TEST(TextCreate, StandardFontTextIsWrittenUnembedded) {
  TempFolder folder;
  const std::string path = BlankPdf(folder / "blank.pdf", 1);
  const std::string out = folder / "out.pdf";
  {
    Doc doc(path);
    Page page(doc, 0);
    PageContent content(page);
    PDEFont font = Helvetica();
    PDEText text = impl::PDETextCreate();
    EXPECT_EQ(impl::PDETextGetNumRuns(text), 0);
    const std::string bytes = "Caf\xE9 costs \x80 5";  // WinAnsi: e acute, euro
    const ASFixedMatrix m = At(24, 72, 700);
    impl::PDETextAdd(text, kPDETextRun, 0, reinterpret_cast<const ASUns8*>(bytes.data()),
                     static_cast<ASInt32>(bytes.size()), font, nullptr, 0, nullptr, 0, &m, nullptr);
    ASSERT_EQ(impl::PDETextGetNumChars(text), static_cast<ASInt32>(bytes.size()));
    // The box comes from the standard metrics: "Caf" then e acute (556) at 24 points.
    ASFixedRect box{};
    impl::PDETextGetBBox(text, kPDETextRun, 0, &box);
    EXPECT_NEAR(ToDouble(box.left), 72, 0.01);
    impl::PDETextGetBBox(text, kPDETextChar, 3, &box);
    EXPECT_NEAR(ToDouble(box.right) - ToDouble(box.left), 0.556 * 24, 0.01);
    impl::PDEContentAddElem(content, kPDEAfterLast, text);
    impl::PDERelease(text);
    impl::PDERelease(font);
    impl::PDPageSetPDEContent(page, nullptr);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  EXPECT_EQ(Trim(Shell("pdftotext " + Quote(out) + " -")), "Café costs € 5");
  const std::string fonts = Shell("pdffonts " + Quote(out));
  EXPECT_NE(
      fonts.find("Helvetica                            Type 1            WinAnsi          no  no"),
      std::string::npos)
      << fonts;
  const auto words = Words(out);
  ASSERT_FALSE(words.empty());
  EXPECT_NE(words[0].second.find("xMin=\"72.0"), std::string::npos) << words[0].second;
}

// A pass that makes the same standard font for every text it adds (a code in each area it
// redacts) writes one font object, named by every page, not one for each text; another
// font stays a font of its own. The texts still read and the file is sound.
TEST(TextCreate, TheSameFontMadeAgainIsOneFontObject) {
  TempFolder folder;
  const std::string path = BlankPdf(folder / "blank.pdf", 2);
  const std::string out = folder / "out.pdf";
  {
    Doc doc(path);
    for (int index = 0; index < 2; ++index) {
      Page page(doc, index);
      PageContent content(page);
      for (int line = 0; line < 3; ++line) {
        // A font of its own for each text, made and let go, as each drawn code does.
        const PDEFontAttrs attrs = Attrs(line == 2 ? "Times-Roman" : "Helvetica", "Type1");
        PDEFont font = impl::PDEFontCreate(&attrs, sizeof attrs, 0, 255, nullptr, nullptr,
                                           Atom("WinAnsiEncoding"), nullptr, 0, 0, 0);
        PDEText text = impl::PDETextCreate();
        const ASFixedMatrix m = At(12, 72, 700 - 20 * line);
        const std::string word = "code" + std::to_string(index) + std::to_string(line);
        impl::PDETextAdd(text, kPDETextRun, 0, reinterpret_cast<const ASUns8*>(word.data()),
                         static_cast<ASInt32>(word.size()), font, nullptr, 0, nullptr, 0, &m,
                         nullptr);
        impl::PDEContentAddElem(content, kPDEAfterLast, text);
        impl::PDERelease(text);
        impl::PDERelease(font);
      }
      impl::PDPageSetPDEContent(page, nullptr);
    }
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  const std::string objects =
      Shell("qpdf --qdf --object-streams=disable " + Quote(out) + " - | grep -a '/BaseFont'");
  EXPECT_EQ(std::count(objects.begin(), objects.end(), '\n'), 2) << objects;
  EXPECT_NE(objects.find("/Helvetica"), std::string::npos) << objects;
  EXPECT_NE(objects.find("/Times-Roman"), std::string::npos) << objects;
  EXPECT_EQ(Trim(Shell("pdftotext -f 2 -l 2 " + Quote(out) + " -")), "code10\ncode11\ncode12");
}

// What PDEFontCreate refuses: missing arguments are bad parameters; what it cannot build
// (programs, encoding arrays, unknown fonts without widths, other types) is unsupported.
TEST(TextCreate, FontCreateRefusesWhatItCannotBuild) {
  const PDEFontAttrs helvetica = Attrs("Helvetica", "Type1");
  const PDEFontAttrs unknown = Attrs("NoSuchFont", "Type1");
  const PDEFontAttrs type3 = Attrs("Helvetica", "Type3");
  const char* const differences[256] = {};
  const ASInt16 widths[2] = {500, 600};
  const auto create = [](const PDEFontAttrs* attrs, ASInt32 first, ASInt32 last, const ASInt16* w,
                         const char* const* enc, ASStm stm) {
    return ErrorOf([&] {
      PDEFont f = impl::PDEFontCreate(attrs, sizeof(PDEFontAttrs), first, last, w, enc, ASAtomNull,
                                      stm, 0, 0, 0);
      impl::PDERelease(f);
    });
  };
  EXPECT_EQ(create(nullptr, 0, 255, nullptr, nullptr, nullptr), kASErrBadParameter);
  EXPECT_EQ(create(&helvetica, 5, 4, widths, nullptr, nullptr), kASErrBadParameter);
  EXPECT_EQ(create(&helvetica, 0, 255, nullptr, differences, nullptr), kASErrUnsupported);
  EXPECT_EQ(create(&helvetica, 0, 255, nullptr, nullptr,
                   reinterpret_cast<ASStm>(const_cast<ASInt16*>(widths))),
            kASErrUnsupported);
  EXPECT_EQ(create(&unknown, 0, 255, nullptr, nullptr, nullptr), kASErrUnsupported);
  EXPECT_EQ(create(&type3, 0, 255, nullptr, nullptr, nullptr), kASErrUnsupported);
  // Widths given: they measure the text, whatever the name.
  PDEFont font = impl::PDEFontCreate(&unknown, sizeof unknown, 65, 66, widths, nullptr, ASAtomNull,
                                     nullptr, 0, 0, 0);
  PDEText text = impl::PDETextCreate();
  const ASFixedMatrix m = At(10, 0, 0);
  impl::PDETextAdd(text, kPDETextRun, 0, reinterpret_cast<const ASUns8*>("AB"), 2, font, nullptr, 0,
                   nullptr, 0, &m, nullptr);
  ASFixedRect box{};
  impl::PDETextGetBBox(text, kPDETextChar, 1, &box);
  EXPECT_NEAR(ToDouble(box.left), 5, 0.001);
  EXPECT_NEAR(ToDouble(box.right), 11, 0.001);
  impl::PDERelease(text);
  impl::PDERelease(font);
}

// PDETextAdd puts a run after the run at `index` (-1, or 0 with no runs: first); another
// index, another flag or no font raise.
TEST(TextCreate, RunsAreAddedAfterTheIndexedRun) {
  PDEFont font = Helvetica();
  PDEText text = impl::PDETextCreate();
  const ASFixedMatrix m = At(10, 0, 0);
  const auto add = [&](ASInt32 index, const char* s, PDETextFlags flags = kPDETextRun,
                       PDEFont f = nullptr) {
    return ErrorOf([&] {
      impl::PDETextAdd(text, flags, index, reinterpret_cast<const ASUns8*>(s),
                       static_cast<ASInt32>(strlen(s)), f != nullptr ? f : font, nullptr, 0,
                       nullptr, 0, &m, nullptr);
    });
  };
  EXPECT_EQ(add(1, "x"), kASErrBadParameter);  // no run 1 yet
  EXPECT_EQ(add(0, "a"), kASErrNone);
  EXPECT_EQ(add(0, "c"), kASErrNone);   // after a
  EXPECT_EQ(add(0, "b"), kASErrNone);   // after a, before c
  EXPECT_EQ(add(-1, "0"), kASErrNone);  // first
  EXPECT_EQ(add(4, "x"), kASErrBadParameter);
  EXPECT_EQ(add(0, "x", kPDETextChar), kASErrBadParameter);
  PDEText notAFont = impl::PDETextCreate();
  EXPECT_EQ(add(0, "x", kPDETextRun, notAFont), kASErrBadParameter);
  impl::PDERelease(notAFont);
  std::string order;
  for (ASInt32 r = 0; r < impl::PDETextGetNumRuns(text); ++r) {
    ASUns8 b = 0;
    impl::PDETextGetText(text, kPDETextRun, r, &b);
    order += static_cast<char>(b);
  }
  EXPECT_EQ(order, "0abc");
  impl::PDERelease(text);
  impl::PDERelease(font);
}

// A replacement whose characters need two fonts other than the run's (one in Helvetica,
// one only in the fallback face) is refused before anything changes: the run keeps its
// font and its characters, so no glyph is left drawn in a font that is not its own.
TEST(TextCreate, ReplacementNeedingTwoFontsChangesNothing) {
  const PDEFontAttrs attrs = Attrs("NoSuchFont", "Type1");
  const ASInt16 widths[2] = {500, 600};
  PDEFont font = impl::PDEFontCreate(&attrs, sizeof attrs, 65, 66, widths, nullptr, ASAtomNull,
                                     nullptr, 0, 0, 0);
  PDEText text = impl::PDETextCreate();
  const ASFixedMatrix m = At(10, 0, 0);
  impl::PDETextAdd(text, kPDETextRun, 0, reinterpret_cast<const ASUns8*>("AB"), 2, font, nullptr, 0,
                   nullptr, 0, &m, nullptr);
  const auto& runs = static_cast<PDETextRec*>(text)->runs;
  const auto* before = runs.front().gs->text.fontObject.get();
  const std::string starOmega("\xFE\xFF\x00\x2A\x03\xA9", 6);  // UTF-16 "*" and omega
  EXPECT_EQ(ErrorOf([&] {
              impl::PDETextReplaceChars(text, kPDETextChar, 0,
                                        reinterpret_cast<const ASUns8*>(starOmega.data()),
                                        static_cast<ASInt32>(starOmega.size()));
            }),
            kASErrUnsupported);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs.front().gs->text.fontObject.get(), before);
  ASUns8 bytes[4] = {};
  EXPECT_EQ(impl::PDETextGetText(text, kPDETextRun, 0, bytes), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 2), "AB");
  impl::PDERelease(text);
  impl::PDERelease(font);
}

// Replacing the characters of a word in an embedded subset font: a character the subset
// holds stays in that font, one it lacks is drawn in Helvetica at the same place; either
// way the other words keep their boxes, the replacement is extracted, and no replaced
// character is left in the content.
TEST(TextCreate, ReplacedCharactersInSubsetFontsStayInPlace) {
  struct Case {
    const char* fixture;
    const char* word;         // the word replaced (its characters appear nowhere else)
    std::string replacement;  // a PDF text string
    const char* expected;     // the word's text afterwards
    bool helvetica;           // the replacement is drawn in Helvetica
  };
  const Case cases[] = {
      // cairo's WinAnsi TrueType subset holds only the glyphs drawn: no asterisk.
      {"cairo.pdf", "Cairo", "*", "*****", true},
      {"cairo.pdf", "Cairo", std::string("\xFE\xFF\x00\x2A", 4), "*****", true},  // UTF-16 "*"
      {"cairo.pdf", "Cairo", "a", "aaaaa", false},  // the subset has "a"
      // reportlab's subsets always carry the ASCII range: the asterisk is there.
      {"reportlab.pdf", "Embedded", "*", "********", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.expected);
    TempFolder folder;
    const std::string in = ContentFixture(c.fixture);
    const std::string out = folder / "out.pdf";
    const auto before = Words(in);
    {
      Doc doc(in);
      Page page(doc, 0);
      PageContent content(page);
      // The text element and the first character of the word.
      PDEText text = nullptr;
      ASInt32 first = -1;
      for (ASInt32 e = 0; e < impl::PDEContentGetNumElems(content) && first < 0; ++e) {
        PDEElement el = impl::PDEContentGetElem(content, e);
        if (impl::PDEObjectGetType(el) != kPDEText) continue;
        std::u16string all;
        for (ASInt32 i = 0; i < impl::PDETextGetNumChars(el); ++i) {
          ASUTF16Val u[4] = {};
          impl::PDETextGetUnicode(el, kPDETextChar, i, u, 4);
          all += static_cast<char16_t>(u[0]);
        }
        const std::string word = c.word;
        const size_t at = all.find(std::u16string(word.begin(), word.end()));
        if (at != std::u16string::npos) text = el, first = static_cast<ASInt32>(at);
      }
      ASSERT_GE(first, 0);
      const ASInt32 n = static_cast<ASInt32>(strlen(c.word));
      for (ASInt32 i = first; i < first + n; ++i)
        impl::PDETextReplaceChars(text, kPDETextChar, i,
                                  reinterpret_cast<const ASUns8*>(c.replacement.data()),
                                  static_cast<ASInt32>(c.replacement.size()));
      impl::PDPageSetPDEContent(page, nullptr);
      SaveDoc(doc, out);
    }
    EXPECT_TRUE(PassesQpdfCheck(out));
    // Every other word is where it was; what is new is the replacement (split into words
    // where narrower glyphs leave gaps).
    const auto after = Words(out);
    std::string added;
    for (const auto& word : after)
      if (std::find(before.begin(), before.end(), word) == before.end()) added += word.first;
    EXPECT_EQ(added, c.expected);
    for (const auto& word : before) {
      if (word.first == c.word) continue;
      EXPECT_NE(std::find(after.begin(), after.end(), word), after.end()) << word.first;
    }
    // A Helvetica font more than the page had.
    const auto helveticas = [](const std::string& path) {
      QPDF qpdf;
      qpdf.processFile(path.c_str());
      int n = 0;
      for (auto [name, font] :
           QPDFObjectHandle(qpdf.getAllPages().at(0)).getKey("/Resources").getKey("/Font").ditems())
        if (font.getKey("/BaseFont").isName() && font.getKey("/BaseFont").getName() == "/Helvetica")
          ++n;
      return n;
    };
    EXPECT_EQ(helveticas(out), helveticas(in) + (c.helvetica ? 1 : 0));
    // Read back, no glyph of the page shows a character of the word that the rest of the
    // page does not have.
    Doc doc(out);
    Page page(doc, 0);
    PageContent content(page);
    std::map<char16_t, int> counts;
    for (ASInt32 e = 0; e < impl::PDEContentGetNumElems(content); ++e) {
      PDEElement el = impl::PDEContentGetElem(content, e);
      if (impl::PDEObjectGetType(el) != kPDEText) continue;
      for (ASInt32 i = 0; i < impl::PDETextGetNumChars(el); ++i) {
        ASUTF16Val u[4] = {};
        impl::PDETextGetUnicode(el, kPDETextChar, i, u, 4);
        ++counts[static_cast<char16_t>(u[0])];
      }
    }
    std::map<char16_t, int> expectedCounts;
    for (const auto& [word, box] : after)
      for (char ch : word)
        if (static_cast<unsigned char>(ch) < 0x80) ++expectedCounts[static_cast<char16_t>(ch)];
    for (char ch : std::string(c.word))
      EXPECT_EQ(counts[static_cast<char16_t>(ch)], expectedCounts[static_cast<char16_t>(ch)]) << ch;
  }
}

}  // namespace text_create_test
