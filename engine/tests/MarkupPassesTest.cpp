// Redaction marks and the markup passes, on the fixtures of data/make_markup_pdfs.py:
// markup-words.pdf (dictionary words, images at page level and in a scaled form),
// text-runs.pdf (text elements whose runs join into blocks, a run inside a form) and
// patterns.pdf (ten pages of planted numbers, addresses and dates; pages 4 and 9 without);
// and on the pages of many short runs of data/make_many_runs_pdfs.py.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <common/HostOwners.h>
#include <common/KeyValueFile.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <docmodel/CosStrings.h>
#include <docmodel/FixedGeometry.h>
#include <engine/DocumentRedaction.h>
#include <engine/MarkupAllText.h>
#include <engine/MarkupDictionaryWords.h>
#include <engine/MarkupTextPatterns.h>
#include <engine/PageRedaction.h>
#include <engine/RedactingMarks.h>
#include <engine/RedactingSettings.h>
#include <host/HostError.h>
#include <host/HostTestHooks.h>
#include <platform/Unicode.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace markup_passes_test {

using qs::platform::Utf16ToUtf8;
using qs::platform::Utf8ToUtf16;

ASFixed F(double v) { return static_cast<ASFixed>(v * 65536.0 + (v < 0 ? -0.5 : 0.5)); }
ASFixedRect R(double l, double b, double r, double t) {
  return ASFixedRect{F(l), F(t), F(r), F(b)};
}
double D(ASFixed v) { return ASFixedToFloat(v); }

struct Mark {
  std::string subtype;
  ASFixedRect rect;
  std::string contents;
};

std::vector<Mark> Marks(CAcrobatDoc& doc, int pageIndex) {
  std::vector<Mark> marks;
  const PageOwner page(PDDocAcquirePage(doc.HostDoc, pageIndex));
  for (ASInt32 i = 0; i < PDPageGetNumAnnots(page.get()); ++i) {
    const PDAnnot annot = PDPageGetAnnot(page.get(), i);
    Mark mark;
    mark.subtype = ASAtomGetString(PDAnnotGetSubtype(annot));
    PDAnnotGetRect(annot, &mark.rect);
    CStringW text;
    GetCosTextW(CosDictGet(PDAnnotGetCosObj(annot), ASAtomFromString("Contents")), text, false);
    mark.contents = Utf16ToUtf8(text);
    marks.push_back(mark);
  }
  return marks;
}

size_t CountMarks(CAcrobatDoc& doc) {
  size_t n = 0;
  for (int i = 0; i < doc.GetPageCount(); ++i) n += Marks(doc, i).size();
  return n;
}

void ExpectRect(const ASFixedRect& got, double l, double b, double r, double t) {
  EXPECT_NEAR(D(got.left), l, 0.01);
  EXPECT_NEAR(D(got.bottom), b, 0.01);
  EXPECT_NEAR(D(got.right), r, 0.01);
  EXPECT_NEAR(D(got.top), t, 0.01);
}

// vertical.pdf, a fixture of the main job: page 1 holds text at 90 and 270 degrees, pages 2
// and 3 are turned by 90 and 270 degrees with their text upright as shown.
const char* const kVertical = QS_SOURCE_DIR "/qshost/tests/data/job/vertical.pdf";

// Every mark of the page covers one whole value on one line of text running up or down the
// page: at most a line high across it, and longer along it than any glyph.
void ExpectOneMarkPerValue(const std::vector<Mark>& marks, size_t values) {
  EXPECT_EQ(marks.size(), values);
  for (const Mark& m : marks) {
    EXPECT_LE(D(m.rect.right) - D(m.rect.left), 12.0);
    EXPECT_GE(D(m.rect.top) - D(m.rect.bottom), 60.0);
  }
}

class Markup : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    settings_ = std::make_unique<CRedactingSettings>();
    settings_->SaveLogFile = false;
    settings_->PageSelection = 0;
    settings_->Author = "Reviewer";
  }
  void Open(const char* name) {
    ASSERT_TRUE(doc_.Open(CString(QS_ENGINE_TEST_DATA "/") + name)) << name;
  }
  // A mark made directly on the page, as another tool would: subtype, Rect and quads.
  void AddRawMark(int pageIndex, const char* subtype, const ASFixedRect& rect,
                  const std::vector<ASFixed>& quads, const CStringW& contents = u"B1") {
    CAcrobatPage page;
    ASSERT_TRUE(doc_.AcquirePage(page, pageIndex));
    page.AddMarkupAnnot(ASAtomFromString(subtype), u"", u"", contents, settings_->Color, 1, rect,
                        quads);
  }
  bool Add(int pageIndex, const char* subtype, const ASFixedRect& rect, const CStringW& code) {
    const PageOwner page(PDDocAcquirePage(doc_.HostDoc, pageIndex));
    return settings_->AddMarkupAnnot(page.get(), ASAtomFromString(subtype), code, rect);
  }

  std::unique_ptr<CRedactingSettings> settings_;  // made once the host is there
  CAcrobatDoc doc_{false};
  qs::test::TempFolder folder_;
};

// ---- Marks ----

TEST_F(Markup, MarkStylesIgnoreCaseButOnlyExactSubtypesAreMarks) {
  settings_->AnnotationType = "square";
  EXPECT_TRUE(settings_->IsAnnotTypeSquare());
  EXPECT_FALSE(settings_->IsAnnotTypeHighlight());
  settings_->SetAnnotTypeStrikeOut();
  EXPECT_EQ(settings_->AnnotationType, "StrikeOut");
  EXPECT_TRUE(settings_->IsAnnotTypeStrikeOut());

  Open("markup-words.pdf");
  const struct {
    const char* subtype;
    bool mark;
  } cases[] = {{"Highlight", true}, {"StrikeOut", true}, {"Underline", true}, {"Square", true},
               {"square", false},   {"Link", false},     {"FreeText", false}};
  for (const auto& c : cases) AddRawMark(0, c.subtype, R(10, 10, 20, 20), {});
  const PageOwner page(PDDocAcquirePage(doc_.HostDoc, 0));
  ASSERT_EQ(PDPageGetNumAnnots(page.get()), static_cast<ASInt32>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(IsRedactingMarkupAnnot(PDPageGetAnnot(page.get(), static_cast<ASInt32>(i))),
              cases[i].mark)
        << cases[i].subtype;
}

TEST_F(Markup, MarkTextsReadBackAsWrittenAndEmptyOnesAreLeftOut) {
  Open("markup-words.pdf");
  settings_->Author = "Żaneta Ōshiro";
  settings_->AnnotationSubject = "Redacting — Ωmega";
  ASSERT_TRUE(Add(0, "Highlight", R(72, 697, 104, 709), u"Ъ(b)(6) 機密"));
  settings_->Author.clear();
  ASSERT_TRUE(Add(0, "Square", R(72, 600, 104, 612), u""));
  EXPECT_EQ(settings_->Log.AnnotationsAdded, 4);

  const PageOwner page(PDDocAcquirePage(doc_.HostDoc, 0));
  const CosObj first = PDAnnotGetCosObj(PDPageGetAnnot(page.get(), 0));
  const auto text = [](CosObj dict, const char* key) {
    CStringW out;
    GetCosTextW(CosDictGet(dict, ASAtomFromString(key)), out, false);
    return Utf16ToUtf8(out);
  };
  EXPECT_EQ(text(first, "T"), "Żaneta Ōshiro");
  EXPECT_EQ(text(first, "Subj"), "Redacting — Ωmega");
  EXPECT_EQ(text(first, "Contents"), "Ъ(b)(6) 機密");
  const CosObj second = PDAnnotGetCosObj(PDPageGetAnnot(page.get(), 1));
  EXPECT_FALSE(CosDictKnown(second, ASAtomFromString("Contents")));
  EXPECT_FALSE(CosDictKnown(second, ASAtomFromString("T")));
  EXPECT_TRUE(CosDictKnown(second, ASAtomFromString("BS")));
}

// A new mark is refused only where the redaction pass would already redact: inside an area
// built from an existing mark's quadrilaterals (or a square's Rect) of a redacted subtype.
TEST_F(Markup, RefusalFollowsTheAreasTheRedactionPassWouldBuild) {
  const ASFixedRect wanted = R(100, 500, 150, 520);
  const std::vector<ASFixed> elsewhere = {F(300), F(320), F(350), F(320),
                                          F(300), F(300), F(350), F(300)};
  const std::vector<ASFixed> over = {F(90), F(530), F(160), F(530), F(90), F(490), F(160), F(490)};
  const struct {
    const char* what;
    const char* subtype;
    ASFixedRect rect;
    std::vector<ASFixed> quads;
    bool redactSquares, needCodes, overlapCheck;
    CStringW code;
    bool refused;
  } cases[] = {
      {"highlight over it", "Highlight", R(90, 490, 160, 530), over, true, false, true, u"B1",
       true},
      {"equal square", "Square", wanted, {}, true, false, true, u"B1", true},
      {"highlight whose Rect encloses it but quads lie elsewhere", "Highlight",
       R(90, 290, 360, 530), elsewhere, true, false, true, u"B1", false},
      {"square not redacted", "Square", R(90, 490, 160, 530), {}, false, false, true, u"B1", false},
      {"codeless square while codes are required",
       "Square",
       R(90, 490, 160, 530),
       {},
       true,
       true,
       true,
       u"",
       false},
      {"square it sticks out of",
       "Square",
       R(101, 500, 150, 520),
       {},
       true,
       false,
       true,
       u"B1",
       false},
      {"link over it", "Link", R(90, 490, 160, 530), {}, true, false, true, u"B1", false},
      {"check off", "Square", R(90, 490, 160, 530), {}, true, false, false, u"B1", false},
  };
  // Each case also runs as a markup pass runs it, with the record of the page's areas that
  // the pass keeps: made by a mark far from the others before the existing mark is added
  // (as the image markup adds marks of its own), then brought up to date.
  for (const bool scoped : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (scoped ? ", in a pass" : ""));
      doc_.Close();
      Open("markup-words.pdf");
      settings_->RedactRectangle = c.redactSquares;
      settings_->DoNotAllowRedactingWithoutExemptionCode = c.needCodes;
      settings_->DoNotAllowOverlappingAnnotations = c.overlapCheck;
      std::optional<CMarkRefusalScope> pass;
      if (scoped) {
        pass.emplace(*settings_);
        EXPECT_TRUE(Add(0, "Highlight", R(400, 50, 450, 60), u"B3"));
      }
      AddRawMark(0, c.subtype, c.rect, c.quads, c.code);
      EXPECT_EQ(Add(0, "Highlight", wanted, u"B2"), !c.refused);
      EXPECT_EQ(Marks(doc_, 0).size(), (c.refused ? 1u : 2u) + (scoped ? 1u : 0u));
    }
  }
  EXPECT_EQ(settings_->MarkRefusal, nullptr);
}

// While a pass keeps its record of the areas, marks removed from the page, or replaced by
// others so that the page holds as many as before, no longer refuse: the page is read anew.
TEST_F(Markup, RefusalInAPassReadsThePageAnewWhenItsMarksChanged) {
  Open("markup-words.pdf");
  settings_->DoNotAllowOverlappingAnnotations = true;
  CMarkRefusalScope pass(*settings_);
  EXPECT_EQ(settings_->MarkRefusal, &pass);
  const ASFixedRect wanted = R(100, 500, 150, 520);
  const ASFixedRect over = R(90, 490, 160, 530);
  ASSERT_TRUE(Add(0, "Square", over, u"B1"));
  EXPECT_FALSE(Add(0, "Highlight", wanted, u"B2"));
  const auto removeFirst = [&] {
    const PageOwner page(PDDocAcquirePage(doc_.HostDoc, 0));
    PDPageRemoveAnnot(page.get(), 0);
  };
  removeFirst();  // fewer marks than were read
  EXPECT_TRUE(Add(0, "Highlight", wanted, u"B2"));
  EXPECT_EQ(Marks(doc_, 0).size(), 1u);
  // Now the square over it again, then the highlight and the square swap places: as many
  // marks as were read, the last of them another one.
  ASSERT_TRUE(Add(0, "Square", over, u"B1"));
  EXPECT_FALSE(Add(0, "Highlight", wanted, u"B2"));
  removeFirst();
  ASSERT_TRUE(Add(0, "Highlight", R(400, 50, 450, 60), u"B3"));
  EXPECT_FALSE(Add(0, "Highlight", wanted, u"B2"));  // the square is still there
  removeFirst();  // the square goes, and a mark made outside the pass takes its place
  AddRawMark(0, "Highlight", R(400, 150, 450, 160), {}, u"B4");
  EXPECT_TRUE(Add(0, "Highlight", wanted, u"B2"));
}

// The pass keeps the record of the page it last marked alone: a page it comes back to is read
// anew, and its marks still refuse what they cover.
TEST_F(Markup, RefusalInAPassHoldsOnAPageItComesBackTo) {
  Open("markup-words.pdf");
  settings_->DoNotAllowOverlappingAnnotations = true;
  CMarkRefusalScope pass(*settings_);
  const ASFixedRect wanted = R(100, 500, 150, 520);
  const ASFixedRect over = R(90, 490, 160, 530);
  ASSERT_TRUE(Add(0, "Square", over, u"B1"));
  ASSERT_TRUE(Add(1, "Square", over, u"B1"));
  EXPECT_FALSE(Add(0, "Highlight", wanted, u"B2"));
  ASSERT_TRUE(Add(0, "Highlight", R(400, 50, 450, 60), u"B3"));
  EXPECT_FALSE(Add(1, "Highlight", wanted, u"B2"));
  EXPECT_FALSE(Add(0, "Highlight", R(405, 52, 445, 58), u"B4"));
  EXPECT_EQ(Marks(doc_, 0).size(), 2u);
  EXPECT_EQ(Marks(doc_, 1).size(), 1u);
}

TEST_F(Markup, DirectModeGathersAreasWithoutMarks) {
  Open("markup-words.pdf");
  settings_->PerformDirectRedacting = true;
  settings_->DirectRedactingActive = 1;
  AddRawMark(0, "Square", R(0, 0, 600, 800), {});
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(Add(0, "Highlight", R(72, 697, 104, 709), u"B3"));
  EXPECT_EQ(Marks(doc_, 0).size(), 1u);
  ASSERT_EQ(settings_->DirectRedactingAreas.size(), 2u);
  EXPECT_EQ(settings_->DirectRedactingAreas[1].Code, u"B3");
  EXPECT_EQ(settings_->Log.AnnotationsAdded, 0);
}

TEST_F(Markup, MarkToPagesRunsFromTheStartPageToTheLast) {
  Open("patterns.pdf");
  EXPECT_TRUE(settings_->AddMarkupToPages(doc_.HostDoc, 7, GetSquareAtom(), u"B4",
                                          R(10, 10, 40, 40), true));
  EXPECT_TRUE(settings_->AddMarkupToPages(doc_.HostDoc, 2, GetSquareAtom(), u"B4",
                                          R(10, 10, 40, 40), false));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Marks(doc_, i).size(), (i == 2 || i >= 7) ? 1u : 0u) << "page " << i + 1;
}

// The rectangle helpers are host calls: the plug-in must be loaded.
class MarkLines : public qs::test::PlugInTest {};

// A glyph's quadrilateral on text turned by `degrees` (a multiple of 90): its box from
// `from` to `to` along the line and from `low` to `high` across it, in the frame of the line
// (turned about the point (300, 400) of the page), its corners in the reading direction.
ASFixedQuad TurnedQuad(int degrees, double from, double to, double low, double high) {
  const int c = degrees == 0 ? 1 : degrees == 180 ? -1 : 0;
  const int s = degrees == 90 ? 1 : degrees == 270 ? -1 : 0;
  const auto at = [&](double along, double across) {
    return ASFixedPoint{F(300 + c * along - s * across), F(400 + s * along + c * across)};
  };
  ASFixedQuad quad{};
  quad.bl = at(from, low);
  quad.br = at(to, low);
  quad.tr = at(to, high);
  quad.tl = at(from, high);
  return quad;
}

// The rule is the same in every direction: along the line a gap below 10 points joins, across
// it tops and bottoms must each stay within 2 points.
TEST_F(MarkLines, QuadsMergePerLineInTheTextsOwnDirection) {
  const struct {
    double gap, rise;
    size_t lines;
  } cases[] = {{9, 0, 1}, {12, 0, 2}, {0, 1.5, 1}, {0, 2.5, 2}, {-5, 0, 1}};
  for (int degrees : {0, 90, 180, 270}) {
    for (const auto& c : cases) {
      const std::vector<ASFixedQuad> quads = {
          TurnedQuad(degrees, 0, 28, 0, 12),
          TurnedQuad(degrees, 28 + c.gap, 58, c.rise, 12 + c.rise)};
      EXPECT_EQ(MergeLineQuads(quads).size(), c.lines)
          << degrees << " degrees, gap " << c.gap << ", rise " << c.rise;
    }
    // Eleven glyphs of one line, as a number on turned text is: one rectangle around them.
    std::vector<ASFixedQuad> number;
    for (int k = 0; k < 11; ++k) number.push_back(TurnedQuad(degrees, 6.0 * k, 6.0 * k + 6, 0, 12));
    const std::vector<ASFixedRect> one = MergeLineQuads(number);
    ASSERT_EQ(one.size(), 1u) << degrees;
    ASFixedRect expected{};
    FixedQuadToRect(TurnedQuad(degrees, 0, 66, 0, 12), expected);
    ExpectRect(one[0], D(expected.left), D(expected.bottom), D(expected.right), D(expected.top));
  }
  EXPECT_TRUE(MergeLineQuads({}).empty());
  const auto one =
      MergeLineQuads({TurnedQuad(0, 72, 100, 100, 112), TurnedQuad(0, 109, 130, 100, 113)});
  ASSERT_EQ(one.size(), 1u);
  ExpectRect(one[0], 72 + 300, 100 + 400, 130 + 300, 113 + 400);
  // A glyph without width gives its direction by its height: a line running up the page that
  // starts with one is still one line.
  const auto up = MergeLineQuads(
      {TurnedQuad(90, 0, 0, 0, 12), TurnedQuad(90, 0, 6, 0, 12), TurnedQuad(90, 6, 12, 0, 12)});
  EXPECT_EQ(up.size(), 1u);
  // Two lines of text running up the page, 14 points apart: two rectangles.
  EXPECT_EQ(MergeLineQuads({TurnedQuad(90, 0, 6, 0, 12), TurnedQuad(90, 0, 6, -14, -2)}).size(),
            2u);
}

// ---- All text ----

TEST_F(Markup, AllTextMarksBlocksOfRunsInPageSpaceAndOnlyOnce) {
  Open("text-runs.pdf");
  settings_->AnnotationType = "Highlight";
  settings_->AnnotationNote = "Ωnote";
  settings_->DoNotAllowOverlappingAnnotations = true;
  ASSERT_TRUE(MarkupAllText(*settings_, doc_));
  const std::vector<Mark> marks = Marks(doc_, 0);
  // Alpha+Beta, Gamma, Delta (its own element), Upper+Lower 8 pt below, Upper, Lower 12 pt
  // below.
  ASSERT_EQ(marks.size(), 6u);
  for (const Mark& m : marks) {
    EXPECT_EQ(m.subtype, "Square");
    EXPECT_EQ(m.contents, "Ωnote");
  }
  ExpectRect(marks[0].rect, 72, 697.384, 142.368, 708.748);
  ExpectRect(marks[1].rect, 167.368, 697.384, 210.04, 708.748);
  const std::vector<Mark> form = Marks(doc_, 1);
  ASSERT_EQ(form.size(), 1u);
  ExpectRect(form[0].rect, 300, 397.384, 332.016, 408.748);
  EXPECT_EQ(settings_->Log.WordsHighlighted, 7);
  EXPECT_EQ(settings_->Log.PagesProcessed, 2);

  ASSERT_TRUE(MarkupAllText(*settings_, doc_));
  EXPECT_EQ(CountMarks(doc_), 7u);
}

// A figure label set with no advance has a box without width, and text of no size at all
// (before any Tf, in a font of size 0, through a matrix of zeros) has a point for a box: it
// is marked all the same, and redacting the marks leaves no text on the page, not even a
// string that draws nothing (data/find_text_leaks.py reads the content's strings).
TEST_F(Markup, AllTextMarksTextWithoutWidthOrSize) {
  const struct {
    const char* file;
    std::vector<const char*> words;
    size_t marks;
  } cases[] = {
      {"zero-width.pdf", {"Label", "b"}, 2},
      {"no-size.pdf", {"Label", "Unset", "Nought", "Flat"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    doc_.Close();
    Open(c.file);
    ASSERT_TRUE(MarkupAllText(*settings_, doc_));
    EXPECT_EQ(CountMarks(doc_), c.marks);
    settings_->SaveLogFile = false;
    ASSERT_TRUE(RedactDocument(*settings_, doc_));
    const std::string out = folder_ / "redacted.pdf";
    ASSERT_TRUE(doc_.SaveAs(CString(out)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
    for (const char* word : c.words) {
      int status = 0;
      const std::string leaks = qs::test::RunCommand(
          "/usr/bin/python3 " + qs::test::Quote(QS_ENGINE_TEST_DATA "/find_text_leaks.py") + " " +
              qs::test::Quote(out) + " " + word,
          status);
      EXPECT_EQ(status, 0) << word << ": " << leaks;
    }
  }
}

// The mark of text without size is a small square around the point where the text stands.
TEST_F(Markup, AllTextMarksOfTextWithoutSizeSurroundItsPoint) {
  Open("no-size.pdf");
  ASSERT_TRUE(MarkupAllText(*settings_, doc_));
  const std::vector<Mark> marks = Marks(doc_, 0);
  ASSERT_EQ(marks.size(), 4u);
  ExpectRect(marks[0].rect, 71, 649, 73, 651);
  ExpectRect(marks[1].rect, 71, 599, 73, 601);
  ExpectRect(marks[2].rect, 299, 299, 301, 301);
}

// Text moved to the ends of the range of page coordinates (far-text.pdf, made by
// data/make_far_text_pdf.py): each run far off is marked where the range ends, its box as
// tall as the text and as wide as it is tall, and redacting the marks takes every
// character of the page.
TEST_F(Markup, AllTextMarksTextAtTheEndsOfTheRange) {
  Open("far-text.pdf");
  ASSERT_TRUE(MarkupAllText(*settings_, doc_));
  const std::vector<Mark> marks = Marks(doc_, 0);
  ASSERT_EQ(marks.size(), 6u);
  ExpectRect(marks[0].rect, 72, 717.384, 130.704, 728.748);         // Alpha Beta
  ExpectRect(marks[1].rect, -32768, 697.384, -32756.636, 708.748);  // Gamma
  ExpectRect(marks[2].rect, -32768, 497.384, -32756.636, 508.748);  // West
  ExpectRect(marks[3].rect, 32756.636, 397.384, 32768, 408.748);    // East
  ExpectRect(marks[4].rect, 100, -32768, 131.356, -32736.644);      // South
  ExpectRect(marks[5].rect, 100, 32738.66, 129.34, 32768);          // North
  ASSERT_TRUE(RedactDocument(*settings_, doc_));
  EXPECT_EQ(settings_->Log.CharactersRedacted, 33);
}

// The marks are drawn where the words are: each all-text mark's red border surrounds a word
// that pdftotext finds inside it.
TEST_F(Markup, AllTextMarksShowOverTheirWordsInPoppler) {
  Open("text-runs.pdf");
  settings_->Color.SetFromCOLORREF(0x0000FF);  // red
  ASSERT_TRUE(MarkupAllText(*settings_, doc_));
  const std::string saved = folder_ / "marked.pdf";
  ASSERT_TRUE(doc_.SaveAs(CString(saved)));
  const std::string png = folder_ / "page";
  const std::string command =
      "pdftoppm -r 72 -f 1 -l 1 -singlefile '" + saved + "' '" + png + "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string ppm = folder_.Read("page.ppm");
  int width = 0, height = 0, max = 0, used = 0;
  ASSERT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &max, &used), 3);
  const unsigned char* pixels = reinterpret_cast<const unsigned char*>(ppm.data()) + used + 1;
  const auto isRed = [&](int x, int y) {
    const unsigned char* p = pixels + 3 * (y * width + x);
    return p[0] > 200 && p[1] < 80 && p[2] < 80;
  };
  // The first block's left edge at x = 72, its middle height at y = 792 - 703.
  int red = 0;
  for (int x = 70; x <= 74; ++x) red += isRed(x, 792 - 703) ? 1 : 0;
  EXPECT_GT(red, 0);
  EXPECT_FALSE(isRed(300, 300));
}

// ---- Dictionary words and images ----

class DictionaryMarkup : public Markup {
 protected:
  void SetUp() override {
    Markup::SetUp();
    CabinetOwner file(ASCabNew());
    ASCabPutInt(file.get(), "NumGroups", 1);
    CRedactingDictionary d;
    d.Name = "People";
    d.AddEntry(u"Tessa Marlowe", u"(b)(6)");
    d.AddEntry(u"Marlowe", u"(b)(7)");
    d.AddEntry(u"Quillfeather", u"(b)(5)");
    d.AddEntry(u"219-09-9999", u"(b)(6)");
    d.AddEntry(u"jordan.whitcombe@example.org", u"(b)(6)");
    CabinetOwner cab(ASCabNew());
    d.Save(cab.get());
    ASCabPutCab(file.get(), "Dict0", cab.release());
    const CString path = folder_ / "dicts.cfs";
    ASSERT_TRUE(SaveDictionaryFile(file.get(), path));
    SetUserDictionaryFile(path);
    settings_->DictionaryToUse = "People";
    settings_->AnnotationType = "Highlight";
    settings_->DoNotAllowOverlappingAnnotations = true;
  }
  void TearDown() override { SetUserDictionaryFile(""); }
};

TEST_F(DictionaryMarkup, EveryOccurrenceGetsItsCodeOneMarkPerCloseLine) {
  Open("markup-words.pdf");
  ASSERT_TRUE(MarkupDictionaryWords(*settings_, doc_, true, false));
  std::vector<std::string> codes;
  const std::vector<Mark> marks = Marks(doc_, 0);
  for (const Mark& m : marks) codes.push_back(m.contents);
  // 12 pt apart: two marks; 9 pt apart: one; the word "Marlowe" inside either phrase mark is
  // refused; "Quillfeather" twice.
  EXPECT_EQ(codes, (std::vector<std::string>{"(b)(6)", "(b)(6)", "(b)(6)", "(b)(5)", "(b)(5)"}));
  ASSERT_EQ(marks.size(), 5u);
  ExpectRect(marks[0].rect, 72, 697.384, 104.676, 708.748);
  ExpectRect(marks[1].rect, 116.676, 697.384, 162.012, 708.748);
  ExpectRect(marks[2].rect, 72, 657.384, 159.012, 668.748);
  for (const Mark& m : marks) EXPECT_EQ(m.subtype, "Highlight");
  EXPECT_TRUE(settings_->Dictionary.GetWordList().empty());
  EXPECT_TRUE(Marks(doc_, 1).empty());
}

// Text running up or down the page, on an upright page or as the text of a turned one: one
// mark per occurrence, as on upright text.
TEST_F(DictionaryMarkup, TurnedTextGetsOneMarkPerLine) {
  ASSERT_TRUE(doc_.Open(CString(kVertical)));
  ASSERT_TRUE(MarkupDictionaryWords(*settings_, doc_, true, false));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    ExpectOneMarkPerValue(Marks(doc_, i), 2);
  }
}

TEST_F(DictionaryMarkup, ImagesAreMarkedInPageSpaceInsideFormsToo) {
  Open("markup-words.pdf");
  settings_->DictionaryToUse = "No such dictionary";  // image mode needs none
  settings_->AnnotationNote = "Ωnote";
  ASSERT_TRUE(MarkupDictionaryWords(*settings_, doc_, false, true));
  ASSERT_TRUE(MarkupDictionaryWords(*settings_, doc_, false, true));
  const std::vector<Mark> marks = Marks(doc_, 1);
  ASSERT_EQ(marks.size(), 4u);  // every image, again, even under a mark
  ExpectRect(marks[0].rect, 72, 600, 122, 640);
  ExpectRect(marks[1].rect, 300, 400, 340, 420);  // 20 x 10 in a form scaled by 2
  EXPECT_EQ(marks[0].subtype, "Square");
  EXPECT_EQ(marks[0].contents, "Ωnote");
  EXPECT_EQ(settings_->Log.ImagesHighlighted, 2);
  EXPECT_FALSE(MarkupDictionaryWords(*settings_, doc_, true, false));  // unknown dictionary
}

// A page whose content stream cannot be read is a failed page, never a page without the
// words: the dictionary pass and the all-text pass answer false and mark nothing there.
TEST_F(DictionaryMarkup, UnreadablePageContentFailsThePass) {
  Open("markup-words.pdf");
  qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrFileRead);
  EXPECT_FALSE(MarkupDictionaryWords(*settings_, doc_, true, false));
  qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrFileRead);
  EXPECT_FALSE(MarkupAllText(*settings_, doc_));
  qs::host::ClearHostFault();
  EXPECT_TRUE(Marks(doc_, 0).empty());
  // Read again, the page gives its words.
  EXPECT_TRUE(MarkupDictionaryWords(*settings_, doc_, true, false));
  EXPECT_EQ(Marks(doc_, 0).size(), 5u);
}

// ---- Text patterns ----

class PatternMarkup : public Markup {
 protected:
  void SetUp() override {
    Markup::SetUp();
    CMapStringToString patterns;
    ASSERT_TRUE(LoadKeyValueFile(patterns, QS_SOURCE_DIR "/resources/shipped/Patterns.txt"));
    SetBuiltInPatterns(patterns);
    CPatternMatchingSettings& p = settings_->PatternMatchingSettings;
    p.MarkupSSN = p.MarkupEmails = p.MarkupDates = p.MarkupAddress = true;
    p.ExemptionCode = u"(b)(3)";
    settings_->AnnotationType = "Highlight";
    Open("patterns.pdf");
  }
  void TearDown() override {
    qs::host::SetHostCancelProc(nullptr, nullptr);
    SetDirectPageRedactor(nullptr);
  }
};

TEST_F(PatternMarkup, UnreadablePageContentFailsThePass) {
  qs::host::InjectHostFault(qs::host::HostFault::StreamRead, kASErrFileRead);
  EXPECT_FALSE(MarkupTextPatterns(*settings_, doc_));
  qs::host::ClearHostFault();
  EXPECT_TRUE(Marks(doc_, 0).empty());
}

TEST_F(PatternMarkup, EveryPlantedItemIsMarkedWithThePatternCode) {
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i + 1);
    const std::vector<Mark> marks = Marks(doc_, i);
    if (i == 3 || i == 8) {
      EXPECT_TRUE(marks.empty());
      continue;
    }
    ASSERT_EQ(marks.size(), 4u);
    // Each mark lies on its own planted line (baselines 700, 660, 620, 580).
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(marks[k].contents, "(b)(3)");
      EXPECT_NEAR(D(marks[k].rect.bottom), 700 - 40.0 * k - 2.616, 0.01);
    }
  }
  EXPECT_EQ(settings_->DirectRedactingActive, 0);
}

// A custom expression that can match the empty string marks all it finds, as the same
// expression that cannot does.
TEST_F(PatternMarkup, ACustomPatternThatCanMatchNothingMarksAllItFinds) {
  CPatternMatchingSettings& p = settings_->PatternMatchingSettings;
  p.UseCustomPattern = true;
  p.CustomRegExp = u"[0-9]+";
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
  const size_t marks = CountMarks(doc_);
  EXPECT_GT(marks, 20u);
  Open("patterns.pdf");
  p.CustomRegExp = u"[0-9]*";
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
  EXPECT_EQ(CountMarks(doc_), marks);
}

TEST_F(PatternMarkup, TurnedTextGetsOneMarkPerMatch) {
  doc_.Close();
  ASSERT_TRUE(doc_.Open(CString(kVertical)));
  settings_->PatternMatchingSettings.MarkupPhones = true;
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
  // A social security number, a phone number and an e-mail address on every page.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    ExpectOneMarkPerValue(Marks(doc_, i), 3);
  }
  EXPECT_EQ(settings_->Log.AnnotationsAdded, 2 * 9);
}

// The marks grow and move as the page is shown: left, top, right and bottom are the edges on
// the screen, and the offset moves along the shown line.
TEST_F(PatternMarkup, ExpandGrowsEveryEdgeOutwardAsShown) {
  const struct {
    const char* file;
    int page, rotation;
  } cases[] = {
      {QS_ENGINE_TEST_DATA "/patterns.pdf", 0, 0}, {kVertical, 1, 90}, {kVertical, 2, 270}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rotation);
    const CString file = c.file;
    settings_->ModifyAnnots = false;
    ASSERT_TRUE(doc_.Open(file));
    ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
    const ASFixedRect plain = Marks(doc_, c.page)[0].rect;
    ASSERT_TRUE(doc_.Open(file));
    settings_->ModifyAnnots = true;
    settings_->ExpandRedactingAnnots = ASFixedRect{F(1), F(2), F(3), F(4)};
    settings_->OffsetRedactingAnnots = ASFixedPoint{F(0.5), 0};
    ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
    const ASFixedRect grown = Marks(doc_, c.page)[0].rect;
    const double l = D(plain.left), b = D(plain.bottom), r = D(plain.right), t = D(plain.top);
    switch (c.rotation) {
      case 0:  // the page's edges as shown
        ExpectRect(grown, l - 1 + 0.5, b - 4, r + 3 + 0.5, t + 2);
        break;
      case 90:  // shown left is the page's bottom, shown top its left
        ExpectRect(grown, l - 2, b - 1 + 0.5, r + 4, t + 3 + 0.5);
        break;
      case 270:  // shown left is the page's top, shown top its right
        ExpectRect(grown, l - 4, b - 3 - 0.5, r + 2, t + 1 - 0.5);
        break;
    }
  }
}

TEST_F(PatternMarkup, FontFilterDoesNotOutliveThePass) {
  settings_->PatternMatchingSettings.FontFilter.MatchFontName = true;
  settings_->PatternMatchingSettings.FontFilter.FontName = "Courier";
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
  EXPECT_EQ(CountMarks(doc_), 0u);  // the text is Helvetica
  EXPECT_FALSE(settings_->Dictionary.WordFontFilter.MatchFontName);
}

int gCancelCalls = 0;
ASBool CancelAtSixthPage(void*) { return ++gCancelCalls == 6; }

TEST_F(PatternMarkup, CancelAtAPageKeepsTheMarksBeforeIt) {
  gCancelCalls = 0;
  qs::host::SetHostCancelProc(CancelAtSixthPage, nullptr);
  qs::host::ClearRecordedAlerts();
  EXPECT_FALSE(MarkupTextPatterns(*settings_, doc_));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(Marks(doc_, i).size(), (i < 5 && i != 3) ? 4u : 0u) << "page " << i + 1;
  EXPECT_EQ(settings_->Log.PagesProcessed, 5);
  ASSERT_FALSE(qs::host::RecordedAlerts().empty());
  EXPECT_EQ(qs::host::RecordedAlerts().back().text, kCanceledByUserText);
  EXPECT_EQ(settings_->DirectRedactingActive, 0);
}

std::vector<std::pair<int, size_t>> gRedacted;
// Records the page and its areas, then redacts it (a page whose values stayed would fail the
// pass's check).
bool RecordPage(CRedactingSettings& settings, CAcrobatPage& page,
                std::vector<CRedactingArea>& areas) {
  gRedacted.emplace_back(page.GetPageNumber(), areas.size());
  for (const CRedactingArea& a : areas) EXPECT_EQ(a.Code, "(b)(3)");
  return RedactPage(settings, page, areas);
}

TEST_F(PatternMarkup, DirectModeRedactsOnlyPagesWithMatchesAndMakesNoMarks) {
  gRedacted.clear();
  SetDirectPageRedactor(RecordPage);
  settings_->PerformDirectRedacting = true;
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
  EXPECT_EQ(CountMarks(doc_), 0u);
  std::vector<int> pages;
  for (const auto& [page, areas] : gRedacted) {
    pages.push_back(page);
    EXPECT_EQ(areas, 4u);
  }
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 9}));
  EXPECT_EQ(settings_->Log.AnnotationsAdded, 0);
}

// A page that the page redactor could not redact fully fails the pass, as it fails the
// redaction of marks; the pages after it are still redacted.
bool FailFifthPage(CRedactingSettings& settings, CAcrobatPage& page,
                   std::vector<CRedactingArea>& areas) {
  RecordPage(settings, page, areas);
  return page.GetPageNumber() != 4;
}

TEST_F(PatternMarkup, DirectModeFailsForAPageThatCouldNotBeRedacted) {
  gRedacted.clear();
  SetDirectPageRedactor(FailFifthPage);
  settings_->PerformDirectRedacting = true;
  EXPECT_FALSE(MarkupTextPatterns(*settings_, doc_));
  std::vector<int> pages;
  for (const auto& [page, areas] : gRedacted) pages.push_back(page);
  EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 9}));
  EXPECT_EQ(settings_->Log.PagesProcessed, 10);
  EXPECT_EQ(settings_->DirectRedactingActive, 0);

  // Through the page redactor itself: content painted with a pattern under the address of
  // page 2 fails closed, and so does the pass; page 1 is redacted all the same.
  SetDirectPageRedactor(nullptr);
  doc_.Close();
  const std::string copy = folder_ / "email-over-pattern.pdf";  // the log goes beside it
  std::filesystem::copy_file(QS_ENGINE_TEST_DATA "/email-over-pattern.pdf", copy);
  ASSERT_TRUE(doc_.Open(CString(copy)));
  settings_->SaveLogFile = true;
  EXPECT_FALSE(MarkupTextPatterns(*settings_, doc_));
  bool said = false;
  for (const CString& line : settings_->Log.GetLines())
    said = said || line.rfind("Page 2: Content painted with a pattern", 0) == 0;
  EXPECT_TRUE(said);
  std::vector<ASInt32> redacted;
  CollectRedactedPages(*settings_, doc_, redacted);
  ASSERT_FALSE(redacted.empty());
  EXPECT_EQ(redacted[0], 0);
}

TEST_F(PatternMarkup, DirectModeWithoutTheRequiredCodeSaysSoAndRedactsNothing) {
  gRedacted.clear();
  SetDirectPageRedactor(RecordPage);
  settings_->PerformDirectRedacting = true;
  settings_->DoNotAllowRedactingWithoutExemptionCode = true;
  settings_->PatternMatchingSettings.ExemptionCode = u"  ";
  EXPECT_FALSE(MarkupTextPatterns(*settings_, doc_));
  EXPECT_TRUE(gRedacted.empty());
  EXPECT_EQ(CountMarks(doc_), 0u);
}

// Direct mode through the page redactor itself: the saved file holds none of the planted
// items, makes no marks and asks for a full save.
TEST_F(PatternMarkup, DirectModeRedactsThePlantedItemsOutOfTheFile) {
  settings_->PerformDirectRedacting = true;
  settings_->SaveLogFile = false;
  ASSERT_TRUE(MarkupTextPatterns(*settings_, doc_));
  EXPECT_EQ(CountMarks(doc_), 0u);
  EXPECT_NE(PDDocGetFlags(doc_.HostDoc) & PDDocRequiresFullSave, 0u);
  qs::test::TempFolder temp;
  const std::string out = temp / "direct.pdf";
  ASSERT_TRUE(doc_.SaveAs(CString(out)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  int status = 0;
  const std::string text = qs::test::RunCommand("pdftotext " + qs::test::Quote(out) + " -", status);
  const std::string raw = qs::test::Uncompressed(out);
  for (const char* item : {"507-12-3450", "clerk0@example.com", "2006-11-10", "507-12-3457"}) {
    EXPECT_EQ(text.find(item), std::string::npos) << item;
    EXPECT_EQ(raw.find(item), std::string::npos) << item;
  }
  EXPECT_NE(text.find("Page 4 of the planted numbers"), std::string::npos);
}

// ---- Pages of many short runs ----
// many-runs.pdf and alternating-runs.pdf (data/make_many_runs_pdfs.py) hold 6,000 runs of
// two letters in one text element. Each pass asks the host for the element's characters
// and runs by index, and the redaction edits it character by character: the host steps
// over or moves a few runs for each character, never the runs from the start of the
// element (some 36 million steps for one look-up of each character here).

constexpr std::uint64_t kManyRuns = 6000;
constexpr std::uint64_t kStepsAllowed = 10 * 2 * kManyRuns;

// The host's run steps taken since it was made.
class RunSteps {
 public:
  std::uint64_t Taken() const { return qs::host::HostTextRunSteps() - start_; }

 private:
  std::uint64_t start_ = qs::host::HostTextRunSteps();
};

// The text pdftotext finds in a part of the first page (x from `left`, `width` wide), with
// white space left out.
std::string TextIn(const std::string& path, int left, int width) {
  int status = 0;
  std::string text =
      qs::test::RunCommand("pdftotext -f 1 -l 1 -x " + std::to_string(left) + " -y 0 -W " +
                               std::to_string(width) + " -H 792 " + qs::test::Quote(path) + " -",
                           status);
  std::erase_if(text, [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
  return text;
}

TEST_F(Markup, AllTextOfManyRunsIsMarkedAndRedactedAtAFewStepsACharacter) {
  Open("many-runs.pdf");
  {
    const RunSteps steps;
    ASSERT_TRUE(MarkupAllText(*settings_, doc_));
    EXPECT_LE(steps.Taken(), kStepsAllowed);
  }
  EXPECT_FALSE(Marks(doc_, 0).empty());
  {
    const RunSteps steps;
    ASSERT_TRUE(RedactDocument(*settings_, doc_));
    EXPECT_LE(steps.Taken(), kStepsAllowed);
  }
  EXPECT_EQ(settings_->Log.CharactersRedacted, static_cast<std::int32_t>(2 * kManyRuns + 25));
  const std::string out = folder_ / "redacted.pdf";
  ASSERT_TRUE(doc_.SaveAs(CString(out)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  EXPECT_EQ(TextIn(out, 0, 612), "??????");  // only the two marks' notes, drawn in their boxes
}

// An area over the left half of the page covers every other run of the element: the
// redaction removes or replaces them one by one, splitting each run whose replacement its
// font cannot show, and the runs of the right half stay as they were.
TEST_F(Markup, EveryOtherRunOfALongElementIsRedactedAtAFewStepsACharacter) {
  const struct {
    char32_t replacement;
    const char* left;  // what stays of the left half
  } cases[] = {{U' ', ""}, {U'X', "X"}, {U'\u2588', "\u2588"}};
  std::string right;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.replacement));
    doc_.Close();
    Open("alternating-runs.pdf");
    ASSERT_TRUE(Add(0, "Square", R(0, 0, 303, 792), u""));
    settings_->RedactingChar = c.replacement;
    settings_->Log.CharactersRedacted = 0;
    {
      const RunSteps steps;
      ASSERT_TRUE(RedactDocument(*settings_, doc_));
      EXPECT_LE(steps.Taken(), kStepsAllowed);
    }
    EXPECT_EQ(settings_->Log.CharactersRedacted, static_cast<std::int32_t>(kManyRuns));
    const std::string out = folder_ / "redacted.pdf";
    ASSERT_TRUE(doc_.SaveAs(CString(out)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
    std::string left = TextIn(out, 0, 300);
    if (*c.left != '\0') {
      EXPECT_EQ(left.size() % std::strlen(c.left), 0u);
      for (size_t at = 0; (at = left.find(c.left, at)) != std::string::npos;)
        left.erase(at, std::strlen(c.left));
    }
    EXPECT_EQ(left, "");
    // The right half keeps all its runs, the same each time.
    const std::string kept = TextIn(out, 300, 312);
    EXPECT_EQ(kept.size(), kManyRuns);
    if (right.empty()) right = kept;
    EXPECT_EQ(kept, right);
  }
}

}  // namespace markup_passes_test
