// Bates numbers through the host's header and footer command: numbered from the start
// number with leading zeros on the pages of the range, placed by position and margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/BatesCommand.h>
#include <testsupport/PlugInFixture.h>
#include <testsupport/TestFiles.h>

namespace bates_command_test {

using qs::test::Quote;
using qs::test::RunCommand;

const std::string kTenPages = std::string(QS_DOCMODEL_TEST_DATA) + "/navigation.pdf";

class BatesCommandTest : public qs::test::PlugInTest {};

std::string PageBoxes(const std::string& path, int page) {
  int status = 0;
  return qs::test::PdftotextPage(path, page, status, "-bbox");
}

// The word's box on the page as pdftotext gives it; xMin of -1 when it is not there.
struct WordBox {
  double xMin = -1, yMin = -1, xMax = -1, yMax = -1;
};
WordBox FindWord(const std::string& boxes, const std::string& word) {
  WordBox box;
  const size_t at = boxes.find(">" + word + "<");
  if (at == std::string::npos) return box;
  const size_t start = boxes.rfind("<word", at);
  auto value = [&](const char* key) {
    return std::stod(boxes.substr(boxes.find(key, start) + std::string(key).size()));
  };
  box.xMin = value("xMin=\"");
  box.yMin = value("yMin=\"");
  box.xMax = value("xMax=\"");
  box.yMax = value("yMax=\"");
  return box;
}

TEST_F(BatesCommandTest, NumbersThePagesOfTheRange) {
  qs::test::TempFolder folder;
  const std::string copy = folder / "ten.pdf";
  std::filesystem::copy_file(kTenPages, copy);
  CAcrobatDoc doc{false};
  ASSERT_TRUE(doc.Open(CString(copy)));

  CBatesSettings footer;
  footer.Prefix = u"QS-";
  footer.StartNumber = 41;
  footer.DigitCount = 5;
  footer.FirstPage = 0;
  footer.LastPage = 3;
  footer.Position = 2;
  footer.InFooter = 1;
  ASSERT_EQ(RunBatesCommand(doc, footer), kAVCommandDone);

  CBatesSettings header;  // the defaults: page 1 only, on the left of the header
  header.Suffix = u"/H";
  ASSERT_EQ(RunBatesCommand(doc, header), kAVCommandDone);

  CBatesSettings nowhere;  // no number field: nothing is drawn
  nowhere.Prefix = u"NOWHERE";
  nowhere.Position = 3;
  nowhere.LastPage = -1;
  ASSERT_EQ(RunBatesCommand(doc, nowhere), kAVCommandDone);

  const std::string out = folder / "numbered.pdf";
  ASSERT_TRUE(doc.SaveAs(CString(out)));
  EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
  for (int page = 1; page <= 10; ++page) {
    const std::string boxes = PageBoxes(out, page);
    char number[16];
    std::snprintf(number, sizeof number, "QS-%05d", 40 + page);
    const WordBox box = FindWord(boxes, number);
    if (page <= 4) {
      ASSERT_GE(box.xMin, 0) << "page " << page << "\n" << boxes;
      // Right-aligned 36 points from the right edge, in the footer 36 points up (pdftotext
      // measures from the top of the 792-point page).
      EXPECT_NEAR(box.xMax, 612 - 36, 1.5);
      EXPECT_NEAR(box.yMax, 792 - 36, 3.5);
    } else {
      EXPECT_LT(box.xMin, 0) << "page " << page;
    }
    EXPECT_EQ(boxes.find("NOWHERE"), std::string::npos);
  }
  const WordBox head = FindWord(PageBoxes(out, 1), "000001/H");
  ASSERT_GE(head.xMin, 0);
  EXPECT_NEAR(head.xMin, 36, 1.5);
  EXPECT_NEAR(head.yMin, 36, 3.5);  // the top of the 10-point text at the top margin
  EXPECT_LT(FindWord(PageBoxes(out, 2), "000002/H").xMin, 0);
}

// Prefixes and suffixes outside WinAnsiEncoding are drawn in installed faces that have their
// characters, never as "?"; one with a character no installed face has stops the command
// before any page is numbered.
TEST_F(BatesCommandTest, AffixesOutsideWinAnsiAreDrawnOrRefused) {
  using Words = std::vector<std::string>;
  const struct {
    const char16_t* prefix;
    const char16_t* suffix;
    Words shown;  // page 1's number as pdftotext -bbox reads it, its words from left to
                  // right, each as written; none when the run is refused
  } cases[] = {
      {u"Дело-", u"-机密", {"Дело-000001-机密"}},
      {u"QS-", u" \u05D3\u05E3", {"QS-000001", "דף"}},  // a Hebrew suffix, read right to left
      {u"Секрет-", u"\U0010FFFD", {}},                  // a private-use character no face has
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.empty() ? "refused" : c.shown[0]);
    qs::test::TempFolder folder;
    const std::string copy = folder / "ten.pdf";
    std::filesystem::copy_file(kTenPages, copy);
    CAcrobatDoc doc{false};
    ASSERT_TRUE(doc.Open(CString(copy)));
    CBatesSettings settings;
    settings.Prefix = c.prefix;
    settings.Suffix = c.suffix;
    settings.LastPage = 1;
    EXPECT_EQ(RunBatesCommand(doc, settings) == kAVCommandDone, !c.shown.empty());
    const std::string out = folder / "numbered.pdf";
    ASSERT_TRUE(doc.SaveAs(CString(out)));
    EXPECT_TRUE(qs::test::PassesQpdfCheck(out));
    for (int page = 1; page <= 2; ++page) {
      int status = 0;
      const std::string text = qs::test::PdftotextPage(out, page, status);
      EXPECT_EQ(text.find('?'), std::string::npos) << text;
      EXPECT_EQ(text.find(page == 1 ? "000001" : "000002") != std::string::npos, !c.shown.empty())
          << text;
    }
    if (!c.shown.empty()) {
      int status = 0;
      const std::vector<Words> lines = qs::test::ShownWords(out, 1, status);
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.shown), lines.end());
    }
  }
}

}  // namespace bates_command_test
