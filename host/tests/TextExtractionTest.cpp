// Text extraction from the element tree: every character names the text element, run and
// glyph it comes from, and that glyph has the character's box and text; the characters are
// the ones an interpretation of the page draws (forms entered), in the same order; and a
// word found through them is removed by removing exactly the glyphs they name.
#include <cmath>

#include <platform/Unicode.h>

#include "content/ContentInterpreter.h"
#include "content/PageContent.h"
#include "content/TextExtractor.h"
#include "content/TextLayout.h"

#include "ContentTestSupport.h"

namespace text_extraction_test {

using namespace qs::test::content;
namespace content = qs::host::content;

const char* const kFixtures[] = {"structure.pdf", "invisible.pdf",  "standard14.pdf",
                                 "type3.pdf",     "vertical.pdf",   "cairo.pdf",
                                 "reportlab.pdf", "ghostscript.pdf"};

// What an interpretation of the page shows, forms entered: the independent account of the
// characters the tree must give.
struct Drawn {
  std::u16string text;
  content::Rect box;
  int render;
};

class DrawnText : public content::ContentConsumer {
 public:
  bool EntersForms() const override { return true; }
  void Text(const content::TextEvent& event) override {
    for (const content::PlacedGlyph& g : event.glyphs)
      drawn.push_back(Drawn{g.ch->text, g.box, event.state->text.render});
  }
  std::vector<Drawn> drawn;
};

std::vector<Drawn> Interpret(PDPage page) {
  PDPageRec& p = *static_cast<PDPageRec*>(page);
  DrawnText consumer;
  content::ContentInterpreter interpreter(consumer, content::DocContent::Of(*p.doc->cos)->Fonts());
  std::vector<std::string> problems;
  interpreter.Run(content::PageContentData(p.dict, problems), content::PageResources(p.dict));
  return consumer.drawn;
}

bool Near(const content::Rect& a, const content::Rect& b, double tolerance) {
  return a.valid == b.valid && std::fabs(a.left - b.left) <= tolerance &&
         std::fabs(a.bottom - b.bottom) <= tolerance && std::fabs(a.right - b.right) <= tolerance &&
         std::fabs(a.top - b.top) <= tolerance;
}

std::u16string Unicode(PDEText text, ASInt32 index) {
  const ASInt32 n = impl::PDETextGetUnicode(text, kPDETextChar, index, nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  impl::PDETextGetUnicode(text, kPDETextChar, index, reinterpret_cast<ASUTF16Val*>(out.data()), n);
  return out;
}

TEST(TextExtraction, EveryCharacterNamesTheGlyphItComesFrom) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    Doc doc(ContentFixture(name));
    for (ASInt32 i = 0; i < impl::PDDocGetNumPages(doc); ++i) {
      Page page(doc, i);
      PageContent held(page);
      const content::ExtractedText extracted =
          content::ExtractText(static_cast<PDEContentRec&>(*held.get()));
      const std::vector<Drawn> drawn = Interpret(page);
      ASSERT_EQ(extracted.chars.size(), drawn.size()) << "page " << i + 1;
      EXPECT_TRUE(extracted.warnings.empty());
      for (size_t k = 0; k < drawn.size(); ++k) {
        const content::ExtractedChar& ch = extracted.chars[k];
        SCOPED_TRACE("page " + std::to_string(i + 1) + " character " + std::to_string(k));
        EXPECT_EQ(ch.text, drawn[k].text);
        EXPECT_EQ(ch.render, drawn[k].render);
        EXPECT_TRUE(Near(ch.box, drawn[k].box, 1e-6));

        // The identity: the element-wide index and (run, glyph) name the same glyph.
        ASSERT_NE(ch.element, nullptr);
        const content::PlacedChar placed = content::CharAt(*ch.element, ch.index, "test");
        ASSERT_EQ(placed.runIndex, ch.run);
        const PDETextRec::Run& run = ch.element->runs[static_cast<size_t>(ch.run)];
        ASSERT_EQ(placed.glyph, &ch.element->Glyphs(run)[static_cast<size_t>(ch.glyph)]);
        EXPECT_EQ(impl::PDETextGetRunForChar(ch.element, ch.index), ch.run);
        EXPECT_EQ(Unicode(ch.element, ch.index),
                  ch.text.empty() ? std::u16string(1, u'\uFFFD') : ch.text);
        EXPECT_EQ(ch.render, run.gs->text.render);
        // The glyph's box in its element's space, taken to the page, is the character's.
        const content::Rect own = content::GlyphBox(run, *placed.glyph);
        const content::Point offset = run.Offset(*placed.glyph);
        const content::Rect onPage =
            content::LayoutGlyph(run.gs->text, *placed.glyph->ch,
                                 content::Matrix::Translate(offset.x, offset.y).Then(run.Tm()),
                                 run.gs->ctm.Then(ch.toStart))
                .box;
        EXPECT_TRUE(Near(onPage, ch.box, 1e-9));
        const content::Matrix& m = ch.toStart;
        if (m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0) {
          EXPECT_TRUE(Near(own, ch.box, 1e-9));
          ASFixedRect fixed;
          impl::PDETextGetBBox(ch.element, kPDETextChar, ch.index, &fixed);
          EXPECT_TRUE(Near(content::FromFixed(fixed), ch.box, 1.0 / 4096));
        }
      }
    }
  }
}

// The fixtures cover what the walk must enter: text in nested forms (taken to the page
// through both forms' matrices and the CTMs at their Do), in marked content, and text
// that draws nothing.
TEST(TextExtraction, FormsAndInvisibleTextAreExtracted) {
  struct Case {
    const char* file;
    const char16_t* text;
    int inForms;    // characters of the text drawn through forms
    int invisible;  // characters of it in render mode 3 or 7
  };
  const Case cases[] = {
      {"structure.pdf",
       u"Tagged textIn span after spanOuter form textInner form textOuter form "
       u"textInner form text",
       60, 0},
      {"invisible.pdf",
       u"Visible start mode three endWhite on whiteClipped awayBefore marked afterHidden in form "
       u"shown in formClip only",
       28, 11 + 14 + 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Doc doc(ContentFixture(c.file));
    Page page(doc, 0);
    PageContent held(page);
    const content::ExtractedText extracted =
        content::ExtractText(static_cast<PDEContentRec&>(*held.get()));
    std::u16string text;
    int inForms = 0, invisible = 0;
    for (const content::ExtractedChar& ch : extracted.chars) {
      text += ch.text;
      const content::Matrix& m = ch.toStart;
      if (!(m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0)) ++inForms;
      if (ch.render == 3 || ch.render == 7) ++invisible;
    }
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(inForms, c.inForms);
    EXPECT_EQ(invisible, c.invisible);
  }
}

// A word found in the extracted text of one form drawn twice: removing the glyphs its
// characters name removes that drawing's word and nothing else.
TEST(TextExtraction, RemovingTheNamedGlyphsRemovesTheWordFound) {
  Doc doc(ContentFixture("structure.pdf"));
  Page page(doc, 0);
  PageContent held(page);
  auto& root = static_cast<PDEContentRec&>(*held.get());
  const auto textOf = [&] {
    std::u16string text;
    for (const content::ExtractedChar& ch : content::ExtractText(root).chars) text += ch.text;
    return text;
  };
  const std::vector<content::ExtractedChar> chars = content::ExtractText(root).chars;
  std::u16string text;
  for (const content::ExtractedChar& ch : chars) text += ch.text;
  const size_t first = text.find(u"Inner");
  ASSERT_NE(first, std::u16string::npos);
  ASSERT_NE(text.find(u"Inner", first + 1), std::u16string::npos);  // drawn twice
  const content::Rect kept = chars[text.find(u"Inner", first + 1)].box;
  // The word's five characters are one element's, consecutive.
  const content::ExtractedChar& start = chars[first];
  for (size_t k = 1; k < 5; ++k) {
    EXPECT_EQ(chars[first + k].element, start.element);
    EXPECT_EQ(chars[first + k].index, start.index + static_cast<int>(k));
  }
  impl::PDETextRemoveChars(start.element, kPDETextChar, start.index, 5);
  const std::u16string after = textOf();
  EXPECT_EQ(after, text.substr(0, first) + text.substr(first + 5));
  // The other drawing's word is still there, where it was.
  const std::vector<content::ExtractedChar> again = content::ExtractText(root).chars;
  const size_t left = after.find(u"Inner");
  ASSERT_NE(left, std::u16string::npos);
  EXPECT_TRUE(Near(again[left].box, kept, 1e-9));
}

// A form that draws itself is entered once, as when it is drawn.
TEST(TextExtraction, AFormThatDrawsItselfIsEnteredOnce) {
  TempFolder folder;
  const std::string path = folder / "self.pdf";
  {
    QPDF qpdf;
    qpdf.emptyPDF();
    QPDFObjectHandle font = qpdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    QPDFObjectHandle form = qpdf.newStream("BT /F1 10 Tf 0 0 Td (Self) Tj ET /Me Do");
    form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
    form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 100 100]"));
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/Font", QPDFObjectHandle::newDictionary());
    resources.getKey("/Font").replaceKey("/F1", font);
    resources.replaceKey("/XObject", QPDFObjectHandle::newDictionary());
    resources.getKey("/XObject").replaceKey("/Me", form);
    form.getDict().replaceKey("/Resources", resources);
    QPDFObjectHandle page = qpdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>"));
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", qpdf.newStream("q 1 0 0 1 100 100 cm /Me Do Q"));
    qpdf.addPage(page, false);
    QPDFWriter writer(qpdf, path.c_str());
    writer.write();
  }
  Doc doc(path);
  Page page(doc, 0);
  PageContent held(page);
  const content::ExtractedText extracted =
      content::ExtractText(static_cast<PDEContentRec&>(*held.get()));
  std::u16string text;
  for (const content::ExtractedChar& ch : extracted.chars) text += ch.text;
  EXPECT_EQ(text, u"Self");
  EXPECT_EQ(extracted.warnings.size(), 1u);
  EXPECT_EQ(Interpret(page).size(), 4u);
}

// A code that ToUnicode maps to no character (`<>`: the further glyphs of a cluster whose
// text another glyph carries) adds nothing to the text and is no unknown character: no
// U+FFFD, no warning, no letter from the font's encoding in its place. Its glyph is
// extracted all the same (the word finder places it), and one whose glyph draws nothing (a
// space glyph of the embedded program, or a blank by name) says so.
TEST(TextExtraction, CodesMappedToNoCharacterAddNoText) {
  TempFolder folder;
  const std::string simple = folder / "simple.pdf";
  {
    // Helvetica whose ToUnicode gives "l" the text "ld", and "d" and the blank no character.
    QPDF qpdf;
    qpdf.emptyPDF();
    QPDFObjectHandle font = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    font.replaceKey("/ToUnicode",
                    qpdf.newStream("/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
                                   "1 begincodespacerange <00> <FF> endcodespacerange "
                                   "3 beginbfchar <6C> <006C0064> <64> <> <20> <> endbfchar "
                                   "endcmap end end"));
    QPDFObjectHandle page = qpdf.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 612 792] /Resources << /Font << >> >> >>"));
    page.getKey("/Resources").getKey("/Font").replaceKey("/F1", font);
    page.replaceKey("/Contents", qpdf.newStream("BT /F1 12 Tf 72 700 Td (Leopold Ann) Tj ET"));
    qpdf.addPage(page, false);
    QPDFWriter writer(qpdf, simple.c_str());
    writer.write();
  }
  const struct {
    std::string path;
    const char16_t* text;  // the characters' texts, joined
    int none;              // characters mapped to no character ...
    int empty;             // ... of which draw nothing
  } cases[] = {
      {simple, u"LeopoldAnn", 2, 1},
      // "Le" on the L, "ld" on the l, "Sa" on the a, "ge" on the g, ...; the blank between
      // "Ines" and "Moreau" is a space glyph mapped to no character.
      {fs::path(QS_SOURCE_DIR) / "qshost/tests/data/job/cluster-codes.pdf",
       u"Counsel Leopold Sauvage present"
       u"SSN 179-44-6035verified"
       u"Mail d.nakamura@example.jptoday"
       u"Witness InesMoreausigned"
       u"Values kept on this page",
       11, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Doc doc(c.path);
    Page page(doc, 0);
    PageContent held(page);
    const content::ExtractedText extracted =
        content::ExtractText(static_cast<PDEContentRec&>(*held.get()));
    std::u16string text;
    int none = 0, empty = 0;
    for (const content::ExtractedChar& ch : extracted.chars) {
      text += ch.text;
      if (!ch.noCharacter) {
        EXPECT_FALSE(ch.drawsNothing);
        continue;
      }
      ++none;
      empty += ch.drawsNothing ? 1 : 0;
      EXPECT_TRUE(ch.text.empty());
      EXPECT_TRUE(ch.box.valid);
      EXPECT_EQ(Unicode(ch.element, ch.index), u"");
    }
    EXPECT_EQ(qs::platform::Utf16ToUtf8(text), qs::platform::Utf16ToUtf8(c.text));
    EXPECT_EQ(none, c.none);
    EXPECT_EQ(empty, c.empty);
    EXPECT_EQ(extracted.warnings, std::vector<std::string>());
  }
}

}  // namespace text_extraction_test
