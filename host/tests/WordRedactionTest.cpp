// Removing or starring out one word of real files, checked with independent tools: the word
// is gone from pdftotext's text, every other word keeps its pdftotext -bbox box, the content
// streams of the page no longer show the word's codes there, and the file passes qpdf
// --check.
// The files cover simple TrueType and Type 1 subsets, Identity-H CID subsets and a
// standard-14 font. Splitting every run of a page into one run per character renders the
// same page. Replacement texts of marked content and text drawn into the clip are
// checked too: neither may keep a removed word.
#include <cmath>
#include <regex>

#include <qpdf/QPDFPageObjectHelper.hh>

#include "ContentTestSupport.h"

namespace word_redaction_test {

using namespace qs::test::content;

struct Word {
  std::string text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // y grows downwards from the page top
};

std::vector<Word> PopplerWords(const std::string& path) {
  int status = 0;
  const std::string out =
      RunCommand("pdftotext -f 1 -l 1 -bbox " + Quote(path) + " -", status, false);
  static const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<Word> words;
  for (std::sregex_iterator it(out.begin(), out.end(), word), end; it != end; ++it) {
    const std::smatch& m = *it;
    words.push_back(Word{m[5], std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
  }
  return words;
}

std::string PageText(const std::string& path) {
  int status = 0;
  return RunCommand("pdftotext -f 1 -l 1 " + Quote(path) + " -", status, false);
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One character of the content model: its text element, index, box and code bytes.
struct Char {
  PDEText text;
  ASInt32 index;
  ASFixedRect box;
  std::u16string unicode;
  std::string codes;
};

// The characters of the top-level text elements and of those in containers and groups.
void CollectChars(PDEContent content, std::vector<Char>& out) {
  const ASInt32 n = impl::PDEContentGetNumElems(content);
  for (ASInt32 i = 0; i < n; ++i) {
    PDEElement element = impl::PDEContentGetElem(content, i);
    const PDEType type = impl::PDEObjectGetType(element);
    if (type == kPDEContainer) CollectChars(impl::PDEContainerGetContent(element), out);
    if (type == kPDEGroup) CollectChars(impl::PDEGroupGetContent(element), out);
    if (type != kPDEText) continue;
    const ASInt32 chars = impl::PDETextGetNumChars(element);
    for (ASInt32 c = 0; c < chars; ++c) {
      Char ch{element, c, {}, {}, {}};
      impl::PDETextGetBBox(element, kPDETextChar, c, &ch.box);
      ASUTF16Val units[16] = {};
      const ASInt32 len = impl::PDETextGetUnicode(element, kPDETextChar, c, units, 16);
      ch.unicode.assign(reinterpret_cast<const char16_t*>(units),
                        static_cast<size_t>(std::min<ASInt32>(len, 16)));
      ASUns8 bytes[8] = {};
      const ASInt32 blen = impl::PDETextGetText(element, kPDETextChar, c, bytes);
      ch.codes.assign(reinterpret_cast<const char*>(bytes),
                      static_cast<size_t>(std::min<ASInt32>(blen, 8)));
      out.push_back(ch);
    }
  }
}

// The bytes the text objects of the page's content streams (and of the forms they draw)
// show: one string per BT ... ET, every string shown inside it joined in order (some tools
// show each glyph with an operator of its own).
class ShownBytes : public QPDFObjectHandle::ParserCallbacks {
 public:
  void handleObject(QPDFObjectHandle obj) override {
    if (!obj.isOperator()) {
      operands_.push_back(obj);
      return;
    }
    const std::string op = obj.getOperatorValue();
    if (op == "BT") shows.emplace_back();
    if ((op == "Tj" || op == "'" || op == "\"" || op == "TJ") && !shows.empty()) {
      std::string& shown = shows.back();
      for (QPDFObjectHandle operand : operands_) {
        if (operand.isString()) shown += operand.getStringValue();
        if (operand.isArray())
          for (QPDFObjectHandle item : operand.aitems())
            if (item.isString()) shown += item.getStringValue();
      }
    }
    operands_.clear();
  }
  void handleEOF() override {}
  std::vector<std::string> shows;

 private:
  std::vector<QPDFObjectHandle> operands_;
};

std::vector<std::string> ShownOnFirstPage(const std::string& path) {
  QPDF qpdf;
  qpdf.processFile(path.c_str());
  ShownBytes shown;
  QPDFPageObjectHelper page(qpdf.getAllPages().at(0));
  page.parseContents(&shown);
  page.forEachFormXObject(true, [&](QPDFObjectHandle& form, QPDFObjectHandle&, std::string const&) {
    QPDFObjectHandle(form).parseAsContents(&shown);
  });
  return shown.shows;
}

size_t ShowCount(const std::vector<std::string>& shows, const std::string& codes) {
  size_t n = 0;
  for (const std::string& s : shows) n += Occurrences(s, codes);
  return n;
}

// The chosen word: its pdftotext box and our characters inside it.
struct Target {
  Word word;
  std::vector<Char> chars;  // in content order
  std::string codes;        // their code bytes joined
};

// A word of six or more ASCII letters whose characters
// (centres inside its box) spell it exactly and sit in one text element.
bool ChooseWord(const std::string& path, PDEContent content, const ASFixedRect& crop,
                Target& target) {
  std::vector<Char> chars;
  CollectChars(content, chars);
  for (const Word& w : PopplerWords(path)) {
    if (w.text.size() < 6 || !std::all_of(w.text.begin(), w.text.end(), [](char c) {
          return std::isalpha(static_cast<unsigned char>(c));
        }))
      continue;
    const double left = ToDouble(crop.left) + w.xMin, right = ToDouble(crop.left) + w.xMax;
    const double top = ToDouble(crop.top) - w.yMin, bottom = ToDouble(crop.top) - w.yMax;
    Target t{w, {}, {}};
    std::u16string spelled;
    for (const Char& c : chars) {
      const double cx = (ToDouble(c.box.left) + ToDouble(c.box.right)) / 2;
      const double cy = (ToDouble(c.box.bottom) + ToDouble(c.box.top)) / 2;
      if (cx < left || cx > right || cy < bottom || cy > top) continue;
      t.chars.push_back(c);
      spelled += c.unicode;
      t.codes += c.codes;
    }
    if (t.chars.empty() || spelled != std::u16string(w.text.begin(), w.text.end())) continue;
    if (!std::all_of(t.chars.begin(), t.chars.end(),
                     [&](const Char& c) { return c.text == t.chars[0].text; }))
      continue;
    target = t;
    return true;
  }
  return false;
}

enum class Edit { Remove, Star };

struct Case {
  const char* name;
  std::string path;
};

void RedactOneWord(const Case& c, Edit edit) {
  SCOPED_TRACE(c.name);
  TempFolder folder;
  const std::string out = folder / "edited.pdf";
  const std::vector<Word> before = PopplerWords(c.path);
  Target target;
  size_t shownBefore = 0;
  {
    Doc doc(c.path);
    Page page(doc, 0);
    ASFixedRect crop{};
    impl::PDPageGetCropBox(page, &crop);
    PageContent content(page);
    ASSERT_TRUE(ChooseWord(c.path, content, crop, target)) << "no word to redact on page 1";
    shownBefore = ShowCount(ShownOnFirstPage(c.path), target.codes);
    EXPECT_GE(shownBefore, 1u) << "the original shows the word's codes";
    PDEText text = target.chars[0].text;
    // Each covered character a run of its own, then remove (last to first) or replace.
    for (const Char& ch : target.chars) {
      impl::PDETextSplitRunAt(text, ch.index);
      if (ch.index + 1 < impl::PDETextGetNumChars(text))
        impl::PDETextSplitRunAt(text, ch.index + 1);
    }
    if (edit == Edit::Remove) {
      for (auto it = target.chars.rbegin(); it != target.chars.rend(); ++it)
        impl::PDETextRemoveChars(text, kPDETextChar, it->index, 1);
    } else {
      const ASUns8 star = '*';
      for (const Char& ch : target.chars)
        impl::PDETextReplaceChars(text, kPDETextChar, ch.index, &star, 1);
    }
    impl::PDPageSetPDEContent(page, nullptr);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  // The word may occur elsewhere on the page: exactly one occurrence, and one showing of
  // its codes, are gone.
  EXPECT_EQ(Occurrences(PageText(out), target.word.text) + 1,
            Occurrences(PageText(c.path), target.word.text))
      << target.word.text;
  EXPECT_EQ(ShowCount(ShownOnFirstPage(out), target.codes) + 1, shownBefore)
      << "codes of " << target.word.text << " still shown";

  // Every other word keeps its text and box; the stars (when starred) take the word's place.
  const std::vector<Word> after = PopplerWords(out);
  std::vector<Word> others;
  // Words outside printable ASCII are left out: poppler places the text of an ActualText
  // span (emoji drawn by Type 3 fonts) from where the span begins, and the writer opens
  // such spans outside the text object's clip and matrix, so their boxes move although
  // they draw in the same place.
  for (const Word& w : before)
    if (std::all_of(w.text.begin(), w.text.end(),
                    [](char ch) { return ch >= 0x20 && ch < 0x7F; }) &&
        !(w.text == target.word.text && w.xMin == target.word.xMin && w.yMin == target.word.yMin))
      others.push_back(w);
  size_t found = 0;
  for (const Word& w : others) {
    const bool same = std::any_of(after.begin(), after.end(), [&](const Word& a) {
      return a.text == w.text && std::abs(a.xMin - w.xMin) < 0.01 &&
             std::abs(a.yMin - w.yMin) < 0.01 && std::abs(a.xMax - w.xMax) < 0.01 &&
             std::abs(a.yMax - w.yMax) < 0.01;
    });
    if (same)
      ++found;
    else
      ADD_FAILURE() << "moved or lost: " << w.text << " at " << w.xMin << "," << w.yMin;
  }
  EXPECT_EQ(found, others.size());
  if (edit == Edit::Star) {
    // The stars sit at the letters' places: narrower than the letters, pdftotext may read
    // them as several words, all inside the word's box.
    size_t stars = 0;
    for (const Word& a : after) {
      const bool inside =
          a.xMin > target.word.xMin - 0.5 && a.xMax < target.word.xMax + 0.5 &&
          std::abs((a.yMin + a.yMax) / 2 - (target.word.yMin + target.word.yMax) / 2) < 3;
      if (inside) stars += static_cast<size_t>(std::count(a.text.begin(), a.text.end(), '*'));
    }
    const bool placed = stars == target.word.text.size();
    // Stars drawn in Helvetica name a font object of the file, which pdffonts lists.
    int status = 0;
    const std::string fonts = RunCommand("pdffonts -f 1 -l 1 " + Quote(out), status);
    EXPECT_EQ(status, 0) << fonts;
    EXPECT_EQ(fonts.find("Error"), std::string::npos) << fonts;
    EXPECT_TRUE(placed) << stars << " stars where " << target.word.text << " was";
  }
}

std::vector<Case> Cases() {
  std::vector<Case> cases = {{"standard-14 fixture", ContentFixture("standard14.pdf")},
                             {"cairo TrueType and CID subsets", ContentFixture("cairo.pdf")}};
  const std::string corpus = CorpusDir();
  if (!corpus.empty()) {
    cases.push_back(
        {"LibreOffice TrueType subset",
         corpus + "/002-trivial-libre-office-writer/002-trivial-libre-office-writer.pdf"});
    cases.push_back(
        {"pdfLaTeX Type 1 subset", corpus + "/004-pdflatex-4-pages/pdflatex-4-pages.pdf"});
    cases.push_back(
        {"Google Docs CID subset", corpus + "/011-google-doc-document/google-doc-document.pdf"});
    cases.push_back({"PDFKit CID font", corpus + "/022-pdfkit/pdfkit.pdf"});
  }
  return cases;
}

TEST(WordRedaction, RemovedWordIsGoneAndNothingElseMoves) {
  for (const Case& c : Cases()) RedactOneWord(c, Edit::Remove);
}

TEST(WordRedaction, StarredWordShowsStarsInItsPlace) {
  for (const Case& c : Cases()) RedactOneWord(c, Edit::Star);
}

// Every text element of a content list, forms, containers and groups included, split into
// one run per character.
void SplitEveryRun(PDEContent content) {
  const ASInt32 n = impl::PDEContentGetNumElems(content);
  for (ASInt32 i = 0; i < n; ++i) {
    PDEElement element = impl::PDEContentGetElem(content, i);
    switch (impl::PDEObjectGetType(element)) {
      case kPDEText:
        for (ASInt32 c = impl::PDETextGetNumChars(element) - 1; c > 0; --c)
          impl::PDETextSplitRunAt(element, c);
        break;
      case kPDEContainer:
        SplitEveryRun(impl::PDEContainerGetContent(element));
        break;
      case kPDEGroup:
        SplitEveryRun(impl::PDEGroupGetContent(element));
        break;
      case kPDEForm:
        SplitEveryRun(impl::PDEFormGetContent(element));
        break;
      default:
        break;
    }
  }
}

TEST(WordRedaction, PagesSplitIntoCharacterRunsRenderTheSame) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string out = folder / "split.pdf";
    {
      Doc doc(c.path);
      Page page(doc, 0);
      {
        PageContent content(page);
        SplitEveryRun(content);
      }
      impl::PDPageSetPDEContent(page, nullptr);
      SaveDoc(doc, out);
    }
    EXPECT_TRUE(PassesQpdfCheck(out));
    // The same characters (pdftotext may group lines and spans differently: see above).
    const auto characters = [](std::string text) {
      text.erase(
          std::remove_if(text.begin(), text.end(),
                         [](char ch) { return std::isspace(static_cast<unsigned char>(ch)); }),
          text.end());
      std::sort(text.begin(), text.end());
      return text;
    };
    EXPECT_EQ(characters(PageText(out)), characters(PageText(c.path)));
    const std::vector<Raster> before = RenderPages(c.path, "", 100),
                              after = RenderPages(out, "", 100);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    const double difference = PixelDifference(before[0], after[0]);
    std::printf("[ split    ] %-40s page 1 pixel difference %.5f\n", c.name, difference);
    EXPECT_LE(difference, 0.0005);
  }
}

// A PDF of one page whose content is given, with Helvetica as /F1; the cross-reference
// table is left to the host's repair.
std::string OnePagePdf(const std::string& content) {
  return "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
         "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
         "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Contents 4 0 R"
         " /Resources << /Font << /F1 5 0 R >> >> >> endobj\n"
         "4 0 obj << /Length " +
         std::to_string(content.size()) + " >> stream\n" + content +
         "\nendstream endobj\n"
         "5 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding "
         ">> endobj\n"
         "trailer << /Root 1 0 R /Size 6 >>\n%%EOF\n";
}

// Text removed from a marked-content sequence must not stay readable through the
// sequence's replacement text (/ActualText, /Alt, /E); an untouched sequence keeps its own.
TEST(WordRedaction, ReplacementTextOfAnEditedSequenceGoes) {
  TempFolder folder;
  const std::string in = folder.Write(
      "spans.pdf", OnePagePdf("/Span << /ActualText (Classified) /Alt (Classified word) >> BDC\n"
                              "BT /F1 12 Tf 20 60 Td (Classified) Tj ET EMC\n"
                              "/Span << /ActualText (Harmless) >> BDC\n"
                              "BT /F1 12 Tf 20 30 Td (Harmless) Tj ET EMC\n"));
  const std::string out = folder / "edited.pdf";
  {
    Doc doc(in);
    Page page(doc, 0);
    PageContent content(page);
    ASSERT_EQ(impl::PDEObjectGetType(impl::PDEContentGetElem(content, 0)), kPDEContainer);
    PDEText text = impl::PDEContentGetElem(
        impl::PDEContainerGetContent(impl::PDEContentGetElem(content, 0)), 0);
    impl::PDETextRemoveChars(text, kPDETextChar, 0, impl::PDETextGetNumChars(text));
    impl::PDPageSetPDEContent(page, nullptr);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  const std::string text = PageText(out);
  EXPECT_EQ(text.find("Classified"), std::string::npos) << text;
  EXPECT_NE(text.find("Harmless"), std::string::npos) << text;
  const std::string all = Uncompressed(out);
  EXPECT_EQ(all.find("Classified"), std::string::npos);
  EXPECT_NE(all.find("/ActualText (Harmless)"), std::string::npos);
}

// Text drawn into the clip (rendering modes 4 to 7) clips what follows it: removed
// characters must go from that clip too, not only from the text element.
TEST(WordRedaction, RemovedClipTextLeavesTheClipToo) {
  TempFolder folder;
  const std::string in = folder.Write(
      "clip.pdf",
      OnePagePdf("q BT 7 Tr /F1 24 Tf 20 40 Td (Secret) Tj ET 0 0 1 rg 0 0 300 100 re f Q\n"));
  const std::string out = folder / "edited.pdf";
  {
    Doc doc(in);
    Page page(doc, 0);
    PageContent content(page);
    PDEText text = impl::PDEContentGetElem(content, 0);
    ASSERT_EQ(impl::PDEObjectGetType(text), kPDEText);
    impl::PDETextRemoveChars(text, kPDETextChar, 0, impl::PDETextGetNumChars(text));
    impl::PDPageSetPDEContent(page, nullptr);
    SaveDoc(doc, out);
  }
  EXPECT_TRUE(PassesQpdfCheck(out));
  EXPECT_EQ(PageText(out).find("Secret"), std::string::npos);
  EXPECT_EQ(Uncompressed(out).find("Secret"), std::string::npos);
  // The fill showed through the letters; with them gone from the clip nothing shows.
  const auto darkest = [](const std::string& path) {
    const std::vector<Raster> pages = RenderPages(path, "", 72);
    return pages.empty()
               ? -1
               : static_cast<int>(static_cast<unsigned char>(*std::min_element(
                     pages[0].gray.begin(), pages[0].gray.end(), [](char a, char b) {
                       return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
                     })));
  };
  EXPECT_LT(darkest(in), 100);
  EXPECT_GT(darkest(out), 250);
}

}  // namespace word_redaction_test
