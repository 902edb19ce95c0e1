// System fonts: the mapping of Windows face names to installed faces, and text in fonts
// made from them, embedded as subsets with Unicode maps, across pages and fallback faces.
#include <filesystem>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "pdedit/SysFonts.h"

#include "ContentTestSupport.h"
#include "WordsTestSupport.h"

namespace sys_font_test {

using namespace qs::test::content;

std::string PageText(const std::string& path, int page) {
  std::string s = Shell("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                        " " + Quote(path) + " -");
  while (!s.empty() && (s.back() == '\n' || s.back() == '\f')) s.pop_back();
  return s;
}

PDSysFont Find(const char* name, const char* type = "Type0") {
  PDEFontAttrs attrs{};
  attrs.name = Atom(name);
  attrs.type = Atom(type);
  return impl::PDFindSysFont(&attrs, sizeof attrs, kPDSysFontMatchNameAndCharSet);
}

// A font over a system font, as the text stamp makes it.
PDEFont UnicodeFont(const char* name) {
  PDSysFont sys = Find(name);
  EXPECT_NE(sys, nullptr);
  PDSysEncoding encoding = impl::PDSysEncodingCreateFromCMapName(Atom("Identity-H"));
  PDEFont font = impl::PDEFontCreateFromSysFontAndEncoding(sys, encoding, Atom(name), 0x5C);
  impl::PDERelease(encoding);
  return font;
}

void AddText(PDPage page, PDEFont font, const std::u16string& text, double y) {
  PageContent content(page);
  PDEText element = impl::PDETextCreate();
  const ASFixedMatrix m{18 << 16, 0, 0, 18 << 16, 72 << 16, static_cast<ASFixed>(y * 65536)};
  impl::PDETextAdd(element, kPDETextRun, 0, reinterpret_cast<const ASUns8*>(text.data()),
                   static_cast<ASInt32>(text.size() * 2), font, nullptr, 0, nullptr, 0, &m,
                   nullptr);
  impl::PDEContentAddElem(content, kPDEAfterLast, element);
  impl::PDERelease(element);
  impl::PDPageSetPDEContent(page, nullptr);
}

TEST(SysFont, WindowsNamesMapToInstalledFaces) {
  struct Case {
    const char* asked;
    const char* family;
    const char* file;  // the face file's name
  };
  const Case cases[] = {
      {"Arial", "Liberation Sans", "LiberationSans-Regular.ttf"},
      {"Arial,Bold", "Liberation Sans", "LiberationSans-Bold.ttf"},
      {"TimesNewRoman-BoldItalic", "Liberation Serif", "LiberationSerif-BoldItalic.ttf"},
      {"Courier New", "Liberation Mono", "LiberationMono-Regular.ttf"},
      {"Calibri", "Carlito", "Carlito-Regular.ttf"},
      {"Cambria,Italic", "Caladea", "Caladea-Italic.ttf"},
      {"DejaVu Serif", "DejaVu Serif", "DejaVuSerif.ttf"},
      {"NoSuchFace", "DejaVu Sans", "DejaVuSans.ttf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    PDSysFont font = Find(c.asked);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->family, c.family);
    EXPECT_EQ(std::filesystem::path(font->file).filename(), c.file);
    EXPECT_EQ(Find(c.asked), font);  // cached
    PDEFontAttrs attrs{};
    impl::PDSysFontGetAttrs(font, &attrs, sizeof attrs);
    EXPECT_STREQ(impl::ASAtomGetString(attrs.name), c.asked);
    EXPECT_STREQ(impl::ASAtomGetString(attrs.type), "Type0");
    EXPECT_GT(attrs.ascent, 0);
  }
  EXPECT_EQ(Find("Arial", "Type1"), Find("Arial", "Type1"));  // the type is only checked when asked
  PDEFontAttrs attrs{};
  attrs.name = Atom("Arial");
  attrs.type = Atom("Type1");
  EXPECT_EQ(impl::PDFindSysFont(&attrs, sizeof attrs, kPDSysFontMatchFontType), nullptr);
  EXPECT_EQ(ErrorOf([] { impl::PDSysEncodingCreateFromCMapName(Atom("Identity-V")); }),
            kASErrUnsupported);
}

// Latin, Greek, Cyrillic, a CJK character (from a fallback face) and a character no face
// has (a surrogate pair): the text reads back exactly, the fonts are embedded subset CID
// TrueType fonts with Unicode maps, and the programs are far smaller than the faces.
TEST(SysFont, UnicodeTextIsEmbeddedAsSubsets) {
  TempFolder folder;
  const std::string path = BlankPdf(folder / "blank.pdf", 1);
  const std::string out = folder / "out.pdf";
  const std::u16string text = u"Grüße Ωμέγα Привет 中 \U0010FFFD!";
  PDSysFont sys = Find("Arial");
  {
    Doc doc(path);
    Page page(doc, 0);
    PDEFont font = UnicodeFont("Arial");
    AddText(page, font, text, 700);
    {
      PageContent content(page);
      PDEText element = impl::PDEContentGetElem(content, 0);
      // The CJK character stands in a run of its own (the fallback face); the others in
      // the font made from Arial.
      EXPECT_EQ(impl::PDETextGetNumRuns(element), 3);
      EXPECT_EQ(impl::PDETextGetNumChars(element), 23);
      EXPECT_EQ(impl::PDETextGetFont(element, kPDETextRun, 0), font);
    }
    impl::PDERelease(font);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  std::u16string expected = text;
  EXPECT_EQ(PageText(out, 1), "Grüße Ωμέγα Привет 中 \xF4\x8F\xBF\xBD!");
  const std::string fonts = Shell("pdffonts " + Quote(out));
  const size_t line = fonts.find("+LiberationSans ");
  ASSERT_NE(line, std::string::npos) << fonts;
  EXPECT_NE(fonts.substr(line, fonts.find('\n', line) - line)
                .find("CID TrueType      Identity-H       yes yes yes"),
            std::string::npos)
      << fonts;
  EXPECT_NE(fonts.find("+DroidSansFallback"), std::string::npos) << fonts;
  // Every embedded program is a subset: a small part of its face.
  QPDF qpdf;
  qpdf.processFile(out.c_str());
  int programs = 0;
  for (QPDFObjectHandle object : qpdf.getAllObjects()) {
    if (!object.isDictionary() || !object.getKey("/FontFile2").isStream()) continue;
    ++programs;
    const size_t size = object.getKey("/FontFile2").getStreamData(qpdf_dl_generalized)->getSize();
    const std::string name = object.getKey("/FontName").getName();
    EXPECT_EQ(name[7], '+') << name;
    const std::string face = name.find("LiberationSans") != std::string::npos
                                 ? sys->file
                                 : "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
    EXPECT_LT(size * 10, std::filesystem::file_size(face)) << name;
  }
  EXPECT_EQ(programs, 2);
}

// Right-to-left text is drawn in the order it is shown, shaped, and the word finder reads
// its words as written: a lam-alef (one glyph for two letters), letters with marks (glyphs
// of their own), a bracketed word (its brackets drawn mirrored) beside the same brackets in
// Latin text, and digits.
TEST(SysFont, RightToLeftTextIsReadAsWritten) {
  TempFolder folder;
  const std::string path = BlankPdf(folder / "blank.pdf", 1);
  const std::string out = folder / "out.pdf";
  {
    Doc doc(path);
    Page page(doc, 0);
    PDEFont font = UnicodeFont("Arial");
    AddText(page, font,
            u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 "
            u"(\u05E9\u05DC\u05D5\u05DD) 42 "
            u"\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627",
            700);
    AddText(page, font, u"(x) \u0644\u0627", 650);
    impl::PDERelease(font);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  Doc doc(out);
  std::vector<std::string> words;
  for (const qs::test::words::ShownWord& w : qs::test::words::FinderWords(doc, 0))
    words.push_back(w.text);
  std::vector<std::string> expected;
  for (const char* w : {"السلام", "عليكم", "(שלום)", "42", "مَرْحَبًا", "(x)", "لا"})
    expected.push_back(qs::test::words::Nfkc(w));
  EXPECT_EQ(words, expected);
}

// One font on two pages, the second with glyphs the first did not use: one font object
// serves both and holds every glyph, so both pages read back.
TEST(SysFont, PagesSharingAFontReadBack) {
  TempFolder folder;
  const std::string path = BlankPdf(folder / "blank.pdf", 2);
  const std::string out = folder / "out.pdf";
  {
    Doc doc(path);
    PDEFont font = UnicodeFont("Calibri");
    {
      Page page(doc, 0);
      AddText(page, font, u"abc", 700);
    }
    {
      Page page(doc, 1);
      AddText(page, font, u"xyz Жж abc", 700);
    }
    impl::PDEFontSubsetNow(font, doc.Cos());
    impl::PDERelease(font);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  EXPECT_EQ(PageText(out, 1), "abc");
  EXPECT_EQ(PageText(out, 2), "xyz Жж abc");
  QPDF qpdf;
  qpdf.processFile(out.c_str());
  std::vector<QPDFObjGen> used;
  for (QPDFObjectHandle page : qpdf.getAllPages())
    for (auto [name, font] : page.getKey("/Resources").getKey("/Font").ditems())
      used.push_back(font.getObjGen());
  ASSERT_EQ(used.size(), 2u);
  EXPECT_EQ(used[0], used[1]);
}

// One font used in two documents: the first shows a character from a fallback face, the
// second only Latin letters. The second document's subset holds its own glyphs and no
// fallback face, whatever the first one used.
TEST(SysFont, GlyphsUsedInOneDocumentStayOutOfAnother) {
  TempFolder folder;
  const std::string blank = BlankPdf(folder / "blank.pdf", 1);
  const std::string outA = folder / "a.pdf", outB = folder / "b.pdf";
  PDEFont font = UnicodeFont("Arial");
  {
    Doc a(blank);
    Page page(a, 0);
    AddText(page, font, u"Grüße 中", 700);
    impl::PDEFontSubsetNow(font, a.Cos());
    SaveDoc(a, outA);
  }
  {
    Doc b(blank);
    Page page(b, 0);
    AddText(page, font, u"abc", 700);
    impl::PDEFontSubsetNow(font, b.Cos());
    SaveDoc(b, outB);
  }
  impl::PDERelease(font);
  EXPECT_EQ(PageText(outA, 1), "Grüße 中");
  EXPECT_EQ(PageText(outB, 1), "abc");
  EXPECT_TRUE(PassesQpdfCheck(outB));
  EXPECT_EQ(Shell("pdffonts " + Quote(outB)).find("DroidSansFallback"), std::string::npos);
  QPDF qpdf;
  qpdf.processFile(outB.c_str());
  int fonts = 0;
  for (QPDFObjectHandle object : qpdf.getAllObjects()) {
    if (!object.isDictionary() || !object.getKey("/ToUnicode").isStream()) continue;
    ++fonts;
    // The Unicode map and the widths name a, b and c only.
    const auto data = object.getKey("/ToUnicode").getStreamData(qpdf_dl_generalized);
    const std::string cmap(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    EXPECT_NE(cmap.find("3 beginbfchar"), std::string::npos) << cmap;
    QPDFObjectHandle widths = object.getKey("/DescendantFonts").getArrayItem(0).getKey("/W");
    int glyphs = 0;
    for (int i = 1; i < widths.getArrayNItems(); i += 2)
      glyphs += widths.getArrayItem(i).getArrayNItems();
    EXPECT_EQ(glyphs, 3);
  }
  EXPECT_EQ(fonts, 1);
}

}  // namespace sys_font_test
