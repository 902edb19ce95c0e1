// The annotation steps of redacting a page, on annot-under.pdf (made by
// data/make_annot_under_pdf.py): what lies under the marks goes or is cleared, what lies
// beside them stays, the field tree loses the fields left without widgets, boxes and codes
// render where they belong on pages rotated 0 and 90, and a failure keeps its mark. The
// saved files are read back with qpdf (data/annot_facts.py), pdftoppm and pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/AnnotRedaction.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace annot_redaction_test {

using qs::test::Quote;
using qs::test::RunCommand;
using qs::test::TempFolder;

const std::string kFixture = QS_ENGINE_TEST_DATA "/annot-under.pdf";

std::string Facts(const std::string& pdf) {
  int status = 0;
  const std::string out = RunCommand(
      "/usr/bin/python3 " + Quote(QS_ENGINE_TEST_DATA "/annot_facts.py") + " " + Quote(pdf), status,
      false);
  EXPECT_EQ(status, 0) << out;
  return out;
}

// The line of the facts that starts with `prefix`, without it; "(none)" when there is none.
std::string Fact(const std::string& facts, const std::string& prefix) {
  size_t start = 0;
  while (start < facts.size()) {
    const size_t end = facts.find('\n', start);
    const std::string line = facts.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "(none)";
}

bool HasAnyCase(const std::string& haystack, const std::string& needle) {
  return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                     [](char a, char b) { return std::tolower(a) == std::tolower(b); }) !=
         haystack.end();
}

struct PageRun {
  std::vector<CRedactingArea> areas;
  bool annotsRedacted = false;
};

class AnnotRedactionTest : public qs::test::PlugInTest {
 protected:
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_TRUE(doc.Open(CString(kFixture)));
    settings = std::make_unique<CRedactingSettings>();
    settings->SaveLogFile = true;
    settings->FillBoxes = true;
    settings->FillBoxesColor.SetRGB(0.8, 0.8, 0.8);
    settings->StrokeBoxes = false;
    settings->AddExemptionBoxes = true;
    settings->WatermarkText.FontSize = 20;
    settings->WatermarkText.FillColor.SetRGB(1, 0, 0);
    settings->RedactingChar = '*';
  }

  // The annotation steps of the page redaction in their order, the content committed.
  PageRun Redact(int pageIndex) {
    PageRun run;
    CAcrobatPage page;
    EXPECT_TRUE(doc.AcquirePage(page, pageIndex));
    CollectPageRedactingAreas(*settings, page, pageIndex + 1, run.areas);
    EXPECT_TRUE(page.AcquireContent());
    run.annotsRedacted = RedactAnnotationsUnderAreas(*settings, page, run.areas);
    DrawRedactionBoxes(*settings, page, page.Content, run.areas);
    DrawExemptionCodes(*settings, page, page.Content, run.areas);
    DeleteUsedMarks(*settings, page, run.areas);
    page.ContentChanged = true;
    EXPECT_TRUE(page.CommitContent());
    return run;
  }

  std::string Save() {
    const std::string path = folder / "out.pdf";
    EXPECT_TRUE(doc.SaveAs(CString(path)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(path));
    return path;
  }

  TempFolder folder;
  CAcrobatDoc doc{false};
  std::unique_ptr<CRedactingSettings> settings;  // made once the plug-in is loaded
};

TEST_F(AnnotRedactionTest, UnderTheMarkGoesOrIsClearedBesideItStays) {
  const PageRun run = Redact(0);
  EXPECT_TRUE(run.annotsRedacted);
  ASSERT_EQ(run.areas.size(), 2u);
  EXPECT_EQ(run.areas[0].Code, "b(7)");
  EXPECT_EQ(run.areas[0].UseCount, 0u);  // over nothing: done, its mark goes too
  EXPECT_EQ(run.areas[1].Code, "EX7");
  EXPECT_EQ(run.areas[1].UseCount, 7u);  // free text, widget, stamp, ink, note, link, file
  EXPECT_EQ(run.areas[1].FailCount, 0u);
  EXPECT_EQ(settings->Log.FormFieldsDeleted, 1);

  const std::string saved = Save();
  const std::string facts = Facts(saved);
  // The marks went (by their handles, though the annotations before them were removed), the
  // one that covered something with its pop-up and its reply; the note's pop-up and reply
  // went with it.
  EXPECT_EQ(Fact(facts, "page 1: "),
            "FreeText[*********************\\n******] Stamp[Keep stamp] Widget");
  EXPECT_EQ(Fact(facts, "freetext 1: "), "contents=*********************\\n****** rc=no ap=yes");
  // The field keeps its value for its widget on page 2.
  EXPECT_EQ(Fact(facts, "field name: "), "value=John Secret kids=1");
  EXPECT_EQ(Fact(facts, "field keep: "), "value=Keep value kids=0");
  EXPECT_EQ(Fact(facts, "co: "), "name");

  const std::string file = qs::test::Uncompressed(saved);
  for (const char* gone :
       {"Secret Unicode text", "rich text", "Stamp Secret", "Ink Secret", "Note Secret",
        "Reply Secret", "secret@example", "Attached Secret", "secret.txt", "Mark reply"})
    EXPECT_FALSE(HasAnyCase(file, gone)) << gone;
  for (const char* kept : {"Keep stamp", "Keep value", "Keep this line"})
    EXPECT_TRUE(HasAnyCase(file, kept)) << kept;
}

TEST_F(AnnotRedactionTest, FieldLeavesTheFormWithItsValueWhenNoWidgetIsLeft) {
  Redact(0);
  const PageRun second = Redact(1);
  EXPECT_TRUE(second.annotsRedacted);
  const std::string saved = Save();
  const std::string facts = Facts(saved);
  EXPECT_EQ(Fact(facts, "page 2: "), "");
  EXPECT_EQ(Fact(facts, "field name: "), "(none)");
  EXPECT_EQ(Fact(facts, "field keep: "), "value=Keep value kids=0");
  EXPECT_EQ(Fact(facts, "co: "), "");
  EXPECT_FALSE(HasAnyCase(qs::test::Uncompressed(saved), "John Secret"));
}

TEST_F(AnnotRedactionTest, FreeTextContentsBecomeTheReplacementCharacter) {
  struct Case {
    char32_t replacement;
    const char* contents;
  } cases[] = {
      {U'*', "contents=*********************\\n****** rc=no ap=yes"},
      // A blank overwrites too: free text is never shortened.
      {U' ', "contents=                     \\n       rc=no ap=yes"},
      // Outside ASCII the contents are written as UTF-16.
      {U'\u00D7', "contents=×××××××××××××××××××××\\n×××××× rc=no ap=yes"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(doc.Open(CString(kFixture)));
    settings->RedactingChar = c.replacement;
    Redact(0);
    EXPECT_EQ(Fact(Facts(Save()), "freetext 1: "), c.contents)
        << static_cast<unsigned>(c.replacement);
  }
}

TEST_F(AnnotRedactionTest, FailureKeepsTheMarkAndIsLogged) {
  // Page 3: the note under the mark goes, the widget's field tree loops and cannot be
  // taken apart.
  const PageRun run = Redact(2);
  EXPECT_FALSE(run.annotsRedacted);
  ASSERT_EQ(run.areas.size(), 1u);
  EXPECT_EQ(run.areas[0].UseCount, 1u);
  EXPECT_EQ(run.areas[0].FailCount, 1u);
  const CStringArray& lines = settings->Log.GetLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const CString& line) {
    return line.find(
               "Page 3, the annotation (Widget) under a redacting area could not be "
               "redacted") == 0;
  }));
  const std::string facts = Facts(Save());
  EXPECT_EQ(Fact(facts, "page 3: "), "Widget Square[AB]");
}

// A mark stays only where something under it could not be redacted; one with nothing left
// to redact under it is done.
TEST_F(AnnotRedactionTest, MarksStayOnlyWhereSomethingUnderThemFailed) {
  struct Case {
    const char* name;
    ASUns32 uses, failures;
    bool markStays;
  } cases[] = {
      {"unused", 0, 0, false},
      {"used", 1, 0, false},
      {"used, then failed", 1, 1, true},
      {"failed only", 0, 1, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(doc.Open(CString(kFixture)));
    CAcrobatPage fresh;
    ASSERT_TRUE(doc.AcquirePage(fresh, 0));
    std::vector<CRedactingArea> areas;
    CollectPageRedactingAreas(*settings, fresh, 1, areas);
    ASSERT_EQ(areas.size(), 2u);
    areas[1].UseCount = c.uses;
    areas[1].FailCount = c.failures;
    DeleteUsedMarks(*settings, fresh, areas);
    bool found = false;
    for (int i = 0; i < fresh.GetAnnotCount(); ++i)
      found = found || fresh.GetAnnot(i) == areas[1].Annot;
    EXPECT_EQ(found, c.markStays) << c.name;
  }
}

// The fill colour ("r g b") in effect where the saved file's content shows `shown` (the last
// "rg" before it in qpdf's uncompressed form); empty when it is not there.
std::string FillColourAt(const std::string& pdf, const std::string& shown) {
  const std::string file = qs::test::Uncompressed(pdf);
  const size_t at = file.find(shown);
  if (at == std::string::npos) return {};
  const size_t op = file.rfind(" rg\n", at);
  if (op == std::string::npos) return {};
  const size_t line = file.rfind('\n', op);
  return file.substr(line + 1, op - line - 1);
}

TEST_F(AnnotRedactionTest, ACodeIsNeverDrawnInTheColourOfItsBox) {
  struct Case {
    const char* name;
    bool fill;
    double box[3], code[3];
    const char* drawn;
  } cases[] = {
      {"black on black", true, {0, 0, 0}, {0, 0, 0}, "1 1 1"},
      {"the default blue on navy", true, {0, 0, 0.4}, {0, 0, 200 / 255.0}, "1 1 1"},
      {"white on light gray", true, {0.9, 0.9, 0.9}, {1, 1, 1}, "0 0 0"},
      {"white on yellow", true, {1, 1, 0}, {1, 1, 1}, "0 0 0"},
      // Colours that can be told apart stay as chosen.
      {"red on black", true, {0, 0, 0}, {1, 0, 0}, "1 0 0"},
      {"red on gray", true, {0.8, 0.8, 0.8}, {1, 0, 0}, "1 0 0"},
      // Without a fill there is no box colour to avoid.
      {"black, no fill", false, {0, 0, 0}, {0, 0, 0}, "0 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(doc.Open(CString(kFixture)));
    settings->FillBoxes = c.fill;
    settings->StrokeBoxes = !c.fill;
    settings->FillBoxesColor.SetRGB(c.box[0], c.box[1], c.box[2]);
    settings->WatermarkText.FillColor.SetRGB(c.code[0], c.code[1], c.code[2]);
    Redact(0);
    EXPECT_EQ(FillColourAt(Save(), "(EX7) Tj"), c.drawn);
  }
  // A stroked code is judged by its stroke colour.
  ASSERT_TRUE(doc.Open(CString(kFixture)));
  settings->FillBoxes = true;
  settings->FillBoxesColor.SetRGB(0, 0, 0);
  settings->WatermarkText.RenderMode = 1;
  settings->WatermarkText.FillColor.SetRGB(1, 1, 1);
  settings->WatermarkText.StrokeColor.SetRGB(0, 0, 0);
  Redact(0);
  const std::string file = qs::test::Uncompressed(Save());
  const size_t code = file.find("(EX7) Tj");
  ASSERT_NE(code, std::string::npos);
  const size_t stroke = file.rfind(" RG\n", code);
  ASSERT_NE(stroke, std::string::npos);
  EXPECT_EQ(file.substr(file.rfind('\n', stroke) + 1, stroke - file.rfind('\n', stroke) - 1),
            "1 1 1");
}

// ---- Boxes and codes, rendered ----

struct Rendered {
  int width = 0, height = 0;
  std::string rgb;
  bool Red(int col, int row) const {
    const size_t at = (static_cast<size_t>(row) * width + col) * 3;
    return static_cast<unsigned char>(rgb[at]) > 180 &&
           static_cast<unsigned char>(rgb[at + 1]) < 90 &&
           static_cast<unsigned char>(rgb[at + 2]) < 90;
  }
  bool Gray(int col, int row) const {
    const size_t at = (static_cast<size_t>(row) * width + col) * 3;
    for (int k = 0; k < 3; ++k)
      if (std::abs(static_cast<unsigned char>(rgb[at + k]) - 204) > 6) return false;
    return true;
  }
};

Rendered Render(const std::string& pdf, int page) {
  Rendered out;
  int status = 0;
  const std::string n = std::to_string(page);
  const std::string ppm =
      RunCommand("pdftoppm -r 72 -f " + n + " -l " + n + " " + Quote(pdf), status, false);
  if (status != 0 || ppm.compare(0, 2, "P6") != 0) {
    ADD_FAILURE() << "pdftoppm failed";
    return out;
  }
  std::istringstream header(ppm);
  std::string magic;
  int maxValue = 0;
  header >> magic >> out.width >> out.height >> maxValue;
  out.rgb = ppm.substr(static_cast<size_t>(header.tellg()) + 1);
  return out;
}

TEST_F(AnnotRedactionTest, BoxesAndCodesLandWhereTheTableSaysOnPagesTurnedBy0And90) {
  Redact(0);
  Redact(1);
  Redact(2);
  const std::string saved = Save();
  // Each area's box as shown (columns and rows of a 72 dpi rendering, from the top left):
  // on an unturned page x is the column and 792 - y the row; turned by 90, y is the column
  // and x the row. The code starts CodePos (5, 1) from the box's top left corner as shown,
  // reading left to right, its capitals 20 points high at most.
  struct Case {
    int page;
    int left, top, right, bottom;  // the box as shown
  } cases[] = {
      {1, 40, 792 - 660, 260, 792 - 190},
      {2, 490, 40, 700, 210},
      {3, 490, 40, 700, 330},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const Rendered image = Render(saved, c.page);
    ASSERT_GT(image.width, 0);
    // The fill, inset by one point.
    EXPECT_TRUE(image.Gray(c.right - 4, c.bottom - 4));
    EXPECT_FALSE(image.Gray(c.right + 3, c.bottom + 3));
    int left = image.width, top = image.height, right = -1, bottom = -1;
    // Inside the box's edges, where a mark that stays draws its red border.
    for (int row = c.top + 3; row < c.bottom - 3; ++row)
      for (int col = c.left + 3; col < c.right - 3; ++col)
        if (image.Red(col, row)) {
          left = std::min(left, col);
          right = std::max(right, col);
          top = std::min(top, row);
          bottom = std::max(bottom, row);
        }
    ASSERT_GE(right, 0) << "no code drawn";
    EXPECT_NEAR(left, c.left + 5, 3);
    EXPECT_GE(top, c.top + 3);
    EXPECT_LE(top, c.top + 1 + 9);
    EXPECT_LE(bottom, c.top + 1 + 20 + 5);
    EXPECT_GT(right - left, bottom - top);  // reads across the page as shown
  }
  // The text matrices: turned by exactly the page's rotation (an angle measured with a
  // rounded pi leaves codes on turned pages slanted), anchored as the table says.
  const std::string file = qs::test::Uncompressed(saved);
  EXPECT_NE(file.find("20 0 0 20 45 639 Tm"), std::string::npos);   // left + 5, top - 20 - 1
  EXPECT_NE(file.find("0 20 -20 0 61 495 Tm"), std::string::npos);  // left + 1 + 20, bottom + 5
  // The mark over nothing: no box.
  const Rendered first = Render(saved, 1);
  EXPECT_FALSE(first.Gray(475, 792 - 125));

  // Codes outside the standard fonts' characters are drawn as themselves, upright on the
  // turned page.
  int status = 0;
  const std::string text = RunCommand("pdftotext -f 2 -l 2 " + Quote(saved) + " -", status, false);
  EXPECT_NE(text.find("Кодекс"), std::string::npos) << text;
  EXPECT_NE(RunCommand("pdftotext -f 3 -l 3 " + Quote(saved) + " -", status, false).find("AB"),
            std::string::npos);
}

}  // namespace annot_redaction_test
